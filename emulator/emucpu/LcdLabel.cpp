// The controller's one widget operation: the LCD picture on the window's
// label. Only this file needs QtWidgets, so a program that never draws a
// label (the headless runner) does not load them.
#include "EmuController.h"

#include "LcdView.h"

#include <QLabel>
#include <QPixmap>

namespace {

class LabelView final : public LcdView
{
public:
    explicit LabelView(QLabel& label) : label(label) {}

    const void* Target() const override { return &label; }
    qreal DevicePixelRatio() const override { return label.devicePixelRatioF(); }
    qint64 PictureKey() const override { return label.pixmap(Qt::ReturnByValue).cacheKey(); }
    qint64 ShowPicture(const QImage& picture, qreal devicePixelRatio) override
    {
        QPixmap pixmap = QPixmap::fromImage(picture);
        pixmap.setDevicePixelRatio(devicePixelRatio);
        label.setPixmap(pixmap);
        return pixmap.cacheKey();
    }

private:
    QLabel& label;
};

} // namespace

void EmuController::PaintLCD(QLabel* label, double ratio)
{
    if (!label)
        return;
    LabelView view(*label);
    PaintLCDView(view, ratio);
}
