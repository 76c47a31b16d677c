// The one piece of the controller that needs widgets: the LCD label.
#include "CEmuCpu.h"

#include <QLabel>
#include <QPixmap>

void CEmuCpu::PaintLCD(QLabel* label, double ratio)
{
    if (!label)
        return;
    label->setPixmap(QPixmap::fromImage(ComposeLCD(ratio)));
}
