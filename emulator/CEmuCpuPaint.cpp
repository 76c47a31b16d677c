// The one piece of the controller that needs widgets: the LCD label.
#include "CEmuCpu.h"

#include "CIce.h"

#include <CLcdPicture.h>
#include <QLabel>
#include <QPixmap>

// The label gets a new picture only when the picture would differ from the
// one it shows: display RAM as the picture reads it (blank while the CPU
// sleeps with MS1 0), the ratio and the label itself are compared first, so
// an unchanged frame costs neither a composition nor a repaint.
void CEmuCpu::PaintLCD(QLabel* label, double ratio)
{
    if (!label)
        return;
    const bool sameLabel = label == shownLabel && ratio == shownRatio &&
                           label->pixmap(Qt::ReturnByValue).cacheKey() == shownPixmapKey;
    LcdPages pages;
    if (machine) {
        for (int p = 0; p < CLcdPicture::kPages; ++p)
            machine->GetLCDPage(p, pages[size_t(p)].data());
        if (sameLabel && pages == shownPages)
            return;
        for (int p = 0; p < CLcdPicture::kPages; ++p)
            CLcdPicture::DecodePage(p, pages[size_t(p)].data());
    } else if (sameLabel) {
        return; // without a machine the cells keep their last state
    }
    const QImage picture = CLcdPicture::Compose(ratio);
    const QPixmap pixmap = QPixmap::fromImage(picture);
    label->setPixmap(pixmap);
    shownLabel = label;
    shownRatio = ratio;
    shownPixmapKey = pixmap.cacheKey();
    if (machine)
        shownPages = pages;
}
