// A stand-in for the emulator controller: no machine, a display of whatever
// the tests switch on in the LCD cell table, and a record of the calls the
// window makes.
#include "CEmuCpu.h"

#include "CLcdPicture.h"
#include "FakeEmuCpu.h"
#include "ImageButton.h"
#include "mainwindow.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

namespace fake {
// Returns one record for the whole program. It outlives the controllers, so a test can read what
// the destructor noted after the window is gone.
tControllerLog& Log()
{
    static tControllerLog log;
    return log;
}
} // namespace fake

CEmuCpu::CEmuCpu(const EmuStartOptions& options)
{
    ++fake::Log().constructed;
    fake::Log().imagePath = options.imagePath;
    fake::Log().memoryPath = options.memoryPath;
    fake::Log().fresh = options.fresh;
    // The cell table has to exist before the window first asks for a picture, so it is built
    // during construction.
    LoadImage();
}

CEmuCpu::~CEmuCpu()
{
    ++fake::Log().destroyed;
    // Counts the timers and key buttons still alive below the window at this moment. The counts
    // stay -1 when no MainWindow is found, which tells that case from a window with nothing left.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<MainWindow*>(widget)) {
            fake::Log().timersAtDestruction = window->findChildren<QTimer*>().size();
            fake::Log().buttonsAtDestruction = window->findChildren<ImageButton*>().size();
        }
    Close();
    CLcdPicture::ReleasePictures();
}

// With no machine behind the display there is nothing to load, run or close, so these steps are
// empty.
void CEmuCpu::LoadROMCode() {}
void CEmuCpu::SVFreeRun() {}
int CEmuCpu::InitialStatus()
{
    return 1;
}
int CEmuCpu::DownLoadInfoToICE()
{
    return 1;
}
void CEmuCpu::Close() {}

void CEmuCpu::ProcessBtnKey(int keyCode)
{
    fake::Log().keys.push_back(keyCode);
}

bool CEmuCpu::KeysPending() const
{
    return fake::Log().keysPending;
}

QString CEmuCpu::ResultText() const
{
    return fake::Log().result;
}

QString CEmuCpu::ShownResultText() const
{
    return fake::Log().shownResult;
}

void CEmuCpu::ResetMemory()
{
    ++fake::Log().memoryResets;
}

void CEmuCpu::LoadImage()
{
    // Dots, icons and pictures are static in CLcdPicture; the destructor releases the pictures
    // again.
    BuildDotTable();
    BuildIconRow();
    CLcdPicture::LoadPictures();
}
void CEmuCpu::BuildDotTable()
{
    CLcdPicture::BuildDotTable();
}
void CEmuCpu::BuildIconRow()
{
    CLcdPicture::BuildIconRow();
}
void CEmuCpu::DecodeLCDRam() {}

// As the controller does: composed at the label's device pixel ratio.
void CEmuCpu::PaintLCD(QLabel* label, double ratio)
{
    ++fake::Log().paints;
    // Without a label the picture is still composed, at ratio 1, and its size recorded; just the
    // hand-over to the label is left out.
    const qreal dpr = label ? label->devicePixelRatioF() : 1.0;
    const QImage picture = ComposeLCD(ratio * dpr);
    fake::Log().lastPicture = picture.size();
    if (label) {
        QPixmap pixmap = QPixmap::fromImage(picture);
        pixmap.setDevicePixelRatio(dpr);
        label->setPixmap(pixmap);
    }
}

QImage CEmuCpu::ComposeLCD(double ratio)
{
    DecodeLCDRam();
    return CLcdPicture::Compose(ratio);
}
