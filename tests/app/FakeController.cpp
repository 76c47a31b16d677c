/*
 * Stands in for the emulator controller behind the window under test. The window gets an instance
 * through MakeController; calls that act leave a trace in the shared record behind Log, while the
 * query methods answer from fields a test has filled in beforehand. Pictures are real: the
 * constructor builds the static LCD cell table and ComposeLCD draws whatever cells are on.
 */
#include "FakeController.h"

#include "CLcdPicture.h"
#include "ImageButton.h"
#include "LcdView.h"
#include "mainwindow.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

namespace fake {

tControllerLog& Log()
{
    // Built on first use and kept until the program ends, so the record can still be read after
    // the controller that wrote it is gone.
    static tControllerLog log;
    return log;
}

std::unique_ptr<EmuController> MakeController(const EmuStartOptions& options)
{
    return std::make_unique<Controller>(options);
}

// The cell table as the controller builds it, so the tests can switch cells on.
Controller::Controller(const EmuStartOptions& options)
{
    ++Log().constructed;
    Log().imagePath = options.imagePath;
    Log().memoryPath = options.memoryPath;
    Log().fresh = options.fresh;
    CLcdPicture::BuildDotTable();
    CLcdPicture::BuildIconRow();
    CLcdPicture::LoadPictures();
}

Controller::~Controller()
{
    ++Log().destroyed;
    // Runs while the window is being torn down: what still hangs below it is counted here. With no
    // MainWindow among the top-level widgets the counts keep their -1.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<MainWindow*>(widget)) {
            Log().timersAtDestruction = window->findChildren<QTimer*>().size();
            Log().buttonsAtDestruction = window->findChildren<ImageButton*>().size();
        }
    CLcdPicture::ReleasePictures();
}

void Controller::ProcessBtnKey(int keyCode)
{
    Log().keys.push_back(keyCode);
}

// Each a click, in order: the controller's queue paces them.
void Controller::TypeKeys(const QVector<int>& keyCodes)
{
    for (int code : keyCodes)
        ProcessBtnKey(code);
}

void Controller::SetDisplayChangedCallback(std::function<void()> callback)
{
    Log().displayChanged = std::move(callback);
}

bool Controller::KeysPending() const
{
    return Log().keysPending;
}

QString Controller::ResultText() const
{
    return Log().result;
}

QString Controller::ShownResultText() const
{
    return Log().shownResult;
}

QString Controller::DisplayText() const
{
    return Log().displayText;
}

void Controller::ResetMemory()
{
    ++Log().memoryResets;
}

// As the controller does: composed at the label's device pixel ratio.
void Controller::PaintLCDView(LcdView& view, double ratio)
{
    ++Log().paints;
    const qreal dpr = view.DevicePixelRatio();
    // At ratio 0.5 on a screen of ratio 2 the picture is composed at 1.0, one picture pixel per
    // device pixel.
    const QImage picture = ComposeLCD(ratio * dpr);
    Log().lastPicture = picture.size();
    view.ShowPicture(picture, dpr);
}

QImage Controller::ComposeLCD(double ratio)
{
    return CLcdPicture::Compose(ratio);
}

} // namespace fake
