// The one piece of the controller that needs widgets: the LCD label.
#include "CEmuCpu.h"

#include <QLabel>
#include <QPixmap>

// The picture is composed at the label's device pixel ratio, so the dots
// stay sharp on a scaled screen.
void CEmuCpu::PaintLCD(QLabel* label, double ratio)
{
    if (!label)
        return;
    const qreal dpr = label->devicePixelRatioF();
    QPixmap picture = QPixmap::fromImage(ComposeLCD(ratio * dpr));
    picture.setDevicePixelRatio(dpr);
    label->setPixmap(picture);
}
