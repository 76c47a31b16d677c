// The LCD picture on a view (the window's label through PaintLCD).
#include "CEmuCpu.h"

#include "CIce.h"
#include "LcdView.h"

#include <CLcdPicture.h>

// The picture is composed at the view's device pixel ratio, so the dots
// stay sharp on a scaled screen. The view gets a new picture only when it
// would differ from the one it shows: display RAM as the picture reads it
// (blank while the CPU sleeps with MS1 0), the scale and the view itself
// are compared first, so an unchanged frame costs neither a composition nor
// a repaint.
void CEmuCpu::PaintLCDView(LcdView& view, double ratio)
{
    const qreal dpr = view.DevicePixelRatio();
    const double scale = ratio * dpr;
    const bool sameView =
        view.Target() == shownTarget && scale == shownRatio && view.PictureKey() == shownPixmapKey;
    LcdPages pages;
    if (machine) {
        // Taken before the read: a change after it calls the listener again.
        machine->Cpu().LCDRam().TakeChange();
        for (int p = 0; p < CLcdPicture::kPages; ++p)
            machine->GetLCDPage(p, pages[size_t(p)].data());
        if (sameView && pages == shownPages)
            return;
        for (int p = 0; p < CLcdPicture::kPages; ++p)
            CLcdPicture::DecodePage(p, pages[size_t(p)].data());
    } else if (sameView) {
        return; // without a machine the cells keep their last state
    }
    shownPixmapKey = view.ShowPicture(CLcdPicture::Compose(scale), dpr);
    shownTarget = view.Target();
    shownRatio = scale;
    if (machine)
        shownPages = pages;
}
