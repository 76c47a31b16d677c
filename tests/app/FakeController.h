// A stand-in for the emulator controller, for the window tests: no machine,
// a display of whatever the tests switch on in the LCD cell table, and a
// record of the calls the window makes.
#pragma once

#include "EmuController.h"

#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace fake {

struct tControllerLog
{
    int constructed = 0;
    // What the window asked the controller to start with.
    QString imagePath, memoryPath;
    bool fresh = false;
    int memoryResets = 0;
    // What KeysPending answers: a click still held or waiting.
    bool keysPending = false;
    // What ResultText and ShownResultText answer.
    QString result, shownResult;
    // What DisplayText answers.
    QString displayText;
    int destroyed = 0;
    int paints = 0;
    // What the window gave SetDisplayChangedCallback: a test calls it as
    // the controller does when the display changes.
    std::function<void()> displayChanged;
    QSize lastPicture;
    std::vector<int> keys; // every ProcessBtnKey code, in order
    // What was left of the window when the controller was destroyed.
    int timersAtDestruction = -1;
    int buttonsAtDestruction = -1;
};

tControllerLog& Log();

class Controller final : public EmuController
{
public:
    explicit Controller(const EmuStartOptions& options);
    ~Controller() override;

    void ProcessBtnKey(int keyCode) override;
    void TypeKeys(const QVector<int>& keyCodes) override;
    bool KeysPending() const override;
    void PaintLCDView(LcdView& view, double ratio) override;
    QImage ComposeLCD(double ratio) override;
    void SetDisplayChangedCallback(std::function<void()> callback) override;
    QString ResultText() const override;
    QString ShownResultText() const override;
    QString DisplayText() const override;
    void ResetMemory() override;
};

// For MainWindow::SetControllerFactory.
std::unique_ptr<EmuController> MakeController(const EmuStartOptions& options);

} // namespace fake
