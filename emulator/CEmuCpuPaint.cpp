// The one piece of the controller that needs widgets: the LCD label.
#include "CEmuCpu.h"

#include <QLabel>
#include <QPixmap>

// The picture is composed at every refresh, but the label gets it only when
// it differs from the one the label shows: an unchanged frame costs neither
// a conversion nor a repaint.
void CEmuCpu::PaintLCD(QLabel* label, double ratio)
{
    if (!label)
        return;
    const QImage picture = ComposeLCD(ratio);
    if (label == shownLabel && label->pixmap(Qt::ReturnByValue).cacheKey() == shownPixmapKey &&
        picture == shownPicture)
        return;
    const QPixmap pixmap = QPixmap::fromImage(picture);
    label->setPixmap(pixmap);
    shownLabel = label;
    shownPicture = picture;
    shownPixmapKey = pixmap.cacheKey();
}
