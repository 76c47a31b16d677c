// The one piece of the controller that needs widgets: the LCD label.
#include "CEmuCpu.h"

#include "CIce.h"

#include <CLcdPicture.h>
#include <QLabel>
#include <QPixmap>

// The picture is composed at the label's device pixel ratio, so the dots
// stay sharp on a scaled screen. The label gets a new picture only when it
// would differ from the one it shows: display RAM as the picture reads it
// (blank while the CPU sleeps with MS1 0), the scale and the label itself
// are compared first, so an unchanged frame costs neither a composition nor
// a repaint.
void CEmuCpu::PaintLCD(QLabel* label, double ratio)
{
    if (!label)
        return;
    const qreal dpr = label->devicePixelRatioF();
    const double scale = ratio * dpr;
    const bool sameLabel = label == shownLabel && scale == shownRatio &&
                           label->pixmap(Qt::ReturnByValue).cacheKey() == shownPixmapKey;
    LcdPages pages;
    if (machine) {
        // Taken before the read: a change after it calls the listener again.
        machine->Cpu().LCDRam().TakeChange();
        for (int p = 0; p < CLcdPicture::kPages; ++p)
            machine->GetLCDPage(p, pages[size_t(p)].data());
        if (sameLabel && pages == shownPages)
            return;
        for (int p = 0; p < CLcdPicture::kPages; ++p)
            CLcdPicture::DecodePage(p, pages[size_t(p)].data());
    } else if (sameLabel) {
        return; // without a machine the cells keep their last state
    }
    QPixmap pixmap = QPixmap::fromImage(CLcdPicture::Compose(scale));
    pixmap.setDevicePixelRatio(dpr);
    label->setPixmap(pixmap);
    shownLabel = label;
    shownRatio = scale;
    shownPixmapKey = pixmap.cacheKey();
    if (machine)
        shownPages = pages;
}
