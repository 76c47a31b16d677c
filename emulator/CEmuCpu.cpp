#include "CEmuCpu.h"

#include "CIce.h"
#include "DebugLog.h"
#include "HostClock.h"
#include "KeyTable.h"

#include <CLcdPicture.h>

#include <QFile>
#include <QtEndian>

#include <vector>

namespace {

constexpr char kLogSource[] = "emulator/CEmuCpu.cpp";
#define LOG() KV9_DEBUG_FROM(kLogSource)

// The body the calculator is built on and its sizes.
constexpr const char* kBody = "KRT2480";
constexpr int32_t kBankCount = 64;
constexpr int32_t kSecondBankCount = 4;
constexpr int32_t kLcdColumns = 192;

constexpr int kStartPauseMs = 100;
constexpr int kStopPauseMs = 50;
constexpr int kRestartPauseMs = 50;

// Program memory takes this many bytes of an image; the rest is dropped.
constexpr qint64 kMaxImageBytes = qint64(CCpu::kProgramWords) * 2;

} // namespace

CEmuCpu::CEmuCpu() : CEmuCpu(QString::fromLatin1(kImagePath)) {}

CEmuCpu::CEmuCpu(const QString& path) : CEmuCpu(path, false) {}

CEmuCpu::CEmuCpu(const QString& path, bool callerDriven) : imagePath(path)
{
    machine = new CIce;
    machine->SetCallerDriven(callerDriven);
    LoadROMCode();
    LoadImage();
}

CEmuCpu::CEmuCpu(const QString& imageName, const QByteArray& bytes, bool callerDriven)
    : imagePath(imageName), imageBytes(bytes), haveImageBytes(true)
{
    machine = new CIce;
    machine->SetCallerDriven(callerDriven);
    LoadROMCode();
    LoadImage();
}

CEmuCpu::~CEmuCpu()
{
    Close();
    CLcdPicture::ReleasePictures();
    delete[] savedDataMemory;
    savedDataMemory = nullptr;
}

// ---------------------------------------------------------------------------
// Start-up and shut-down
// ---------------------------------------------------------------------------

void CEmuCpu::LoadROMCode()
{
    if (!machine)
        return;
    machine->SetBody(BodyName(kBody), kBankCount, kSecondBankCount, kLcdColumns);
    SVFreeRun();
    HostClock::SleepMs(kStartPauseMs);
    LOG() << "run4";
}

void CEmuCpu::SVFreeRun()
{
    downloadPending = true;
    if (InitialStatus() == 0)
        return;
    machine->Reset();
    LOG() << "run1";
    LOG() << "run2";
    machine->Run();
    LOG() << "run3";
}

int CEmuCpu::InitialStatus()
{
    if (!machine)
        return 0;
    if (!machine->IsInitialized())
        machine->Initialize();
    if (downloadPending) {
        if (DownLoadInfoToICE() == 0) {
            LOG() << "error-2";
            return 0;
        }
        downloadPending = false;
    }
    return 1;
}

int CEmuCpu::DownLoadInfoToICE()
{
    if (!machine)
        return 0;
    if (haveImageBytes)
        return DownLoadImage(imageBytes.left(int(kMaxImageBytes)), imageBytes.size() / 2);
    QFile file(imagePath);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG() << "Could not open file for reading";
        return 0;
    }
    const QByteArray bytes = file.read(kMaxImageBytes);
    const bool failed = bytes.isEmpty() && file.error() != QFileDevice::NoError;
    // The word count of the whole image, of which program memory keeps the
    // first CCpu::kProgramWords.
    const qint64 words =
        (file.isSequential() ? bytes.size() : qMax(file.size(), qint64(bytes.size()))) / 2;
    file.close();
    if (failed) {
        LOG() << "Could not open file for reading";
        return 0;
    }
    return DownLoadImage(bytes, words);
}

int CEmuCpu::DownLoadImage(const QByteArray& bytes, qint64 imageWords)
{
    if (!machine)
        return 0;
    // Little-endian words; a trailing odd byte is ignored, and so is what lies beyond
    // program memory.
    std::vector<uint16_t> image(size_t(qMin(qint64(bytes.size()), kMaxImageBytes) / 2));
    const uchar* data = reinterpret_cast<const uchar*>(bytes.constData());
    for (size_t k = 0; k < image.size(); ++k)
        image[k] = qFromLittleEndian<quint16>(data + 2 * k);

    const int32_t result = machine->DownLoadCode(image.data(), int32_t(image.size()));
    LOG() << imageWords;
    LOG() << result;
    return result;
}

void CEmuCpu::Close()
{
    if (!machine)
        return;
    machine->SetICEEvent();
    LOG() << "close1";
    machine->Stop();
    LOG() << "close2";
    HostClock::SleepMs(kStopPauseMs);
    if (!machine->IsLoopFinished()) {
        HostClock::SleepMs(kStopPauseMs);
        LOG() << "close2-1";
    }
    LOG() << "close3";
    // The container goes only once its loop has ended.
    machine->WaitForLoopEnd();
    delete machine;
    machine = nullptr;
    LOG() << "close4";
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

void CEmuCpu::ProcessBtnKey(int keyCode)
{
    if (keyCode < keys::kFirstKey || keyCode > keys::kLastKey || !machine)
        return;
    const int32_t state = machine->GetCpuState();
    if (keyCode == keys::kOnKey) {
        if (state == CCpu::Sleeping) {
            LOG() << "On Key";
            machine->SetICEEvent();
        }
        // The restart also sets the run state from MS0.
        RestartKeepingRam();
        return;
    }
    // Asleep, the calculator hears only ON.
    if (state == CCpu::Sleeping)
        return;
    PressKey(keyCode);
    HostClock::SleepMs(kKeyPressMs);
    ReleaseKey(keyCode);
}

bool CEmuCpu::PressKey(int keyCode)
{
    if (!keys::IsMatrixKey(keyCode) || !machine)
        return false;
    const KeyTableEntry& key = keys::Entry(keyCode);
    machine->KeyDown(key.scanRegister, key.scanBit, key.strobeRegister, key.strobeBit);
    return true;
}

bool CEmuCpu::ReleaseKey(int keyCode)
{
    if (!keys::IsMatrixKey(keyCode) || !machine)
        return false;
    const KeyTableEntry& key = keys::Entry(keyCode);
    machine->KeyUp(key.scanRegister, key.scanBit, key.strobeRegister, key.strobeBit);
    return true;
}

// ON: the firmware starts again from its reset with the program downloaded
// anew, while its data memory survives. When the download fails the machine
// stays stopped and the saved memory is kept: the next ON that downloads
// restores it.
//
// The run state follows MS0 of the fresh reset before the loop starts: set
// from this thread while the loop runs, it could undo a SLEEP that the
// restarted firmware has just executed.
void CEmuCpu::RestartKeepingRam()
{
    machine->Stop();
    machine->WaitForLoopEnd();
    SaveDataRam();
    HostClock::SleepMs(kRestartPauseMs);
    downloadPending = true;
    if (InitialStatus() == 0) {
        machine->SyncRunState();
        return;
    }
    machine->Reset();
    RestoreDataRam();
    machine->SyncRunState();
    machine->Run();
}

void CEmuCpu::SaveDataRam()
{
    // Memory kept from an ON whose download failed is still the firmware's:
    // since then the machine has only been initialized, never run.
    if (savedDataMemory)
        return;
    savedDataMemory = new uint8_t[kSavedDataBytes]();
    int32_t common = 0;
    machine->SaveCommonRam(savedDataMemory, &common);
    int32_t cells[CCpu::kBankSize];
    for (int32_t bank = 0; bank < kSavedBanks; ++bank) {
        machine->ReadDataRam(cells, bank, 0, CCpu::kBankSize);
        uint8_t* out = savedDataMemory + common + CCpu::kBankSize * bank;
        for (int32_t k = 0; k < CCpu::kBankSize; ++k)
            out[k] = uint8_t(cells[k] & 0xFF);
    }
}

void CEmuCpu::RestoreDataRam()
{
    if (!savedDataMemory)
        return;
    int32_t common = 0;
    machine->RestoreCommonRam(savedDataMemory, &common);
    int32_t cells[CCpu::kBankSize];
    for (int32_t bank = 0; bank < kSavedBanks; ++bank) {
        const uint8_t* in = savedDataMemory + common + CCpu::kBankSize * bank;
        for (int32_t k = 0; k < CCpu::kBankSize; ++k)
            cells[k] = in[k];
        machine->WriteDataRam(cells, bank, 0, CCpu::kBankSize);
    }
    delete[] savedDataMemory;
    savedDataMemory = nullptr;
}

// ---------------------------------------------------------------------------
// The LCD picture
// ---------------------------------------------------------------------------

void CEmuCpu::LoadImage()
{
    BuildDotTable();
    BuildIconRow();
    CLcdPicture::LoadPictures();
    LOG() << "LoadImage";
}

void CEmuCpu::BuildDotTable()
{
    CLcdPicture::BuildDotTable();
}

void CEmuCpu::BuildIconRow()
{
    CLcdPicture::BuildIconRow();
}

void CEmuCpu::DecodeLCDRam()
{
    if (!machine)
        return;
    int32_t page[CLcdPicture::kColumns];
    for (int p = 0; p < CLcdPicture::kPages; ++p) {
        machine->GetLCDPage(p, page);
        CLcdPicture::DecodePage(p, page);
    }
}

QImage CEmuCpu::ComposeLCD(double ratio)
{
    DecodeLCDRam();
    return CLcdPicture::Compose(ratio);
}
