#include "CEmuCpu.h"

#include <FirmwareSymbols.h>

#include "CIce.h"
#include "ClickQueue.h"
#include "DebugLog.h"
#include "HostClock.h"
#include "KeyTable.h"
#include "SanitizerAnnotations.h"
#include "state/CalcResult.h"
#include "state/KeptMemory.h"

#include <OutputFile.h>
#include <snapshot/MachineState.h>

#include <CLcdPicture.h>

#include <QFile>
#include <QLocale>
#include <QObject>
#include <QResource>
#include <QtEndian>

#include <memory>

namespace {

constexpr char kLogSource[] = "emulator/emucpu/CEmuCpu.cpp";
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
constexpr qint64 kMaxImageBytes = CEmuCpu::kMaxImageBytes;
static_assert(kMaxImageBytes == qint64(CCpu::kProgramWords) * 2, "program memory's bytes");

static_assert(CEmuCpu::kSavedDataBytes == KeptMemory::kDataBytes, "the file keeps what ON keeps");
static_assert(CCpu::kCommonRamCells + CEmuCpu::kSavedBanks * CCpu::kBankSize <=
                  CEmuCpu::kSavedDataBytes,
              "common RAM and the kept banks fit the buffer");

} // namespace

CEmuCpu::CEmuCpu() : CEmuCpu(QString::fromLatin1(kBuiltInImagePath)) {}

CEmuCpu::CEmuCpu(const QString& path) : CEmuCpu(path, false) {}

CEmuCpu::CEmuCpu(const QString& path, bool callerDriven) : imagePath(path)
{
    Start(callerDriven);
}

CEmuCpu::CEmuCpu(const EmuStartOptions& options)
    : imagePath(options.imagePath.isEmpty() ? QString::fromLatin1(kBuiltInImagePath)
                                            : options.imagePath),
      memoryPath(options.memoryPath), fresh(options.fresh), imageBytes(options.imageBytes),
      haveImageBytes(options.haveImageBytes)
{
    Start(options.callerDriven);
}

void CEmuCpu::Start(bool callerDriven)
{
    // Made before any loop runs and never changed: the worker thread reads
    // them when it notices a change of the display.
    displayContext = new QObject;
    displayListener = {&CEmuCpu::NoticeDisplayChange, this};

    CClickQueue::Player player;
    player.asleep = [this] { return machine && machine->GetCpuState() == CCpu::Sleeping; };
    player.press = [this](int code) { PressKey(code); };
    player.release = [this](int code) { ReleaseKey(code); };
    player.isHeld = [](int code) { return keys::IsMatrixKey(code); };
    player.on = [this](int code) {
        if (code != keys::kOnKey || !machine)
            return;
        if (machine->GetCpuState() == CCpu::Sleeping) {
            LOG() << "On Key";
            machine->SetICEEvent();
        }
        // The restart also sets the run state from MS0.
        RestartKeepingRam();
    };
    clicks = new CClickQueue(std::move(player), kKeyPressMs, kKeyUpMs);

    machine = new CIce;
    machine->SetCallerDriven(callerDriven);
    machine->SetDebugger(&debugger);
    LoadROMCode();
    LoadImage();
}

CEmuCpu::CEmuCpu(const QString& imageName, const QByteArray& bytes, bool callerDriven)
    : imagePath(imageName), imageBytes(bytes), haveImageBytes(true)
{
    Start(callerDriven);
}

CEmuCpu::~CEmuCpu()
{
    Close();
    delete clicks;
    clicks = nullptr;
    CLcdPicture::ReleasePictures();
    delete[] savedDataMemory;
    savedDataMemory = nullptr;
    // Calls still queued for it are dropped with it.
    delete displayContext;
    displayContext = nullptr;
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
    if (!memoryPath.isEmpty())
        RestoreKeptMemory();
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
        return DownLoadProgram(imageBytes.left(int(kMaxImageBytes)), imageBytes.size() / 2);
    // An image linked in as a resource (the built-in one) is read in place:
    // no file engine, no copy. Looked up without a language, so the
    // system's locale is not asked for.
    if (imagePath.startsWith(QLatin1Char(':'))) {
        const QResource resource(imagePath, QLocale::c());
        if (resource.isValid() && resource.data() &&
            resource.compressionAlgorithm() == QResource::NoCompression) {
            const QByteArray bytes =
                QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                        int(qMin(resource.size(), kMaxImageBytes)));
            return DownLoadProgram(bytes, resource.size() / 2);
        }
    }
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
    return DownLoadProgram(bytes, words);
}

int CEmuCpu::DownLoadProgram(const QByteArray& bytes, qint64 imageWords)
{
    if (!machine)
        return 0;
    // Little-endian words; a trailing odd byte is ignored, and so is what lies beyond
    // program memory.
    // Every word is written before it is read: not cleared first.
    const size_t words = size_t(qMin(qint64(bytes.size()), kMaxImageBytes) / 2);
    const std::unique_ptr<uint16_t[]> image(new uint16_t[words]);
    const uchar* data = reinterpret_cast<const uchar*>(bytes.constData());
    for (size_t k = 0; k < words; ++k)
        image[k] = qFromLittleEndian<quint16>(data + 2 * k);

    // The identity is hashed only when the kept memory is read or written.
    downloadedImage = bytes;
    imageDownloaded = true;
    imageSha256.clear();
    imageSize = 0;

    const int32_t result = machine->DownLoadCode(image.get(), int32_t(words));
    LOG() << imageWords;
    LOG() << result;
    return result;
}

void CEmuCpu::Close()
{
    if (!machine)
        return;
    clicks->Clear(false);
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
    if (!memoryPath.isEmpty())
        SaveKeptMemory();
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
    clicks->Click(keyCode);
}

void CEmuCpu::TypeKeys(const QVector<int>& keyCodes)
{
    if (!machine)
        return;
    for (int code : keyCodes)
        ProcessBtnKey(code);
}

bool CEmuCpu::KeysPending() const
{
    return clicks->Pending();
}

void CEmuCpu::PlayClicks()
{
    clicks->Play();
}

int64_t CEmuCpu::ClickReleaseDue() const
{
    return clicks->ReleaseDue();
}

void CEmuCpu::SetKeysDrainedCallback(std::function<void()> callback)
{
    clicks->SetDrainedCallback(std::move(callback));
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
    const QByteArray bytes = ReadDataMemory();
    std::copy(bytes.begin(), bytes.end(), savedDataMemory);
}

void CEmuCpu::RestoreDataRam()
{
    if (!savedDataMemory)
        return;
    WriteDataMemory(
        QByteArray::fromRawData(reinterpret_cast<const char*>(savedDataMemory), kSavedDataBytes));
    delete[] savedDataMemory;
    savedDataMemory = nullptr;
}

QByteArray CEmuCpu::ReadDataMemory() const
{
    QByteArray bytes(kSavedDataBytes, '\0');
    uint8_t* out = reinterpret_cast<uint8_t*>(bytes.data());
    int32_t common = 0;
    machine->SaveCommonRam(out, &common);
    int32_t cells[CCpu::kBankSize];
    for (int32_t bank = 0; bank < kSavedBanks; ++bank) {
        machine->ReadDataRam(cells, bank, 0, CCpu::kBankSize);
        uint8_t* row = out + common + CCpu::kBankSize * bank;
        for (int32_t k = 0; k < CCpu::kBankSize; ++k)
            row[k] = uint8_t(cells[k] & 0xFF);
    }
    return bytes;
}

void CEmuCpu::WriteDataMemory(const QByteArray& bytes)
{
    const uint8_t* in = reinterpret_cast<const uint8_t*>(bytes.constData());
    int32_t common = 0;
    machine->RestoreCommonRam(in, &common);
    int32_t cells[CCpu::kBankSize];
    for (int32_t bank = 0; bank < kSavedBanks; ++bank) {
        const uint8_t* row = in + common + CCpu::kBankSize * bank;
        for (int32_t k = 0; k < CCpu::kBankSize; ++k)
            cells[k] = row[k];
        machine->WriteDataRam(cells, bank, 0, CCpu::kBankSize);
    }
}

// ---------------------------------------------------------------------------
// Kept memory
// ---------------------------------------------------------------------------

KeptMemory::ImageIdentity CEmuCpu::ImageIdentity()
{
    if (imageDownloaded && imageSha256.isEmpty()) {
        const KeptMemory::ImageIdentity identity = KeptMemory::ImageIdentity::Of(downloadedImage);
        imageSha256 = identity.sha256;
        imageSize = identity.size;
    }
    KeptMemory::ImageIdentity identity;
    identity.size = imageSize;
    identity.sha256 = imageSha256;
    return identity;
}

void CEmuCpu::RestoreKeptMemory()
{
    if (fresh) {
        LOG() << QStringLiteral("kept memory \"%1\" not restored: a fresh start was asked for")
                     .arg(memoryPath);
        return;
    }
    QByteArray data;
    const KeptMemory::Result result = KeptMemory::Load(memoryPath, ImageIdentity(), &data);
    if (!result.ok()) {
        LOG() << QStringLiteral("kept memory \"%1\" not restored: %2; cold start")
                     .arg(memoryPath, result.reason);
        return;
    }
    WriteDataMemory(data);
    LOG() << QStringLiteral("kept memory restored from \"%1\"").arg(memoryPath);
}

void CEmuCpu::SaveKeptMemory()
{
    const KeptMemory::ImageIdentity image = ImageIdentity();
    // Before the first download there is no image, and nothing of its own
    // in memory: the file stays as it is.
    if (!image.IsValid()) {
        LOG() << QStringLiteral("kept memory not saved: no program image was loaded");
        return;
    }
    const QByteArray data =
        savedDataMemory
            ? QByteArray(reinterpret_cast<const char*>(savedDataMemory), kSavedDataBytes)
            : ReadDataMemory();
    QString error;
    if (!KeptMemory::Save(memoryPath, image, data, &error))
        LOG() << QStringLiteral("kept memory not saved to \"%1\": %2").arg(memoryPath, error);
}

void CEmuCpu::ResetMemory()
{
    if (!machine)
        return;
    clicks->Clear(false);
    machine->Stop();
    machine->WaitForLoopEnd();
    delete[] savedDataMemory;
    savedDataMemory = nullptr;
    LOG() << "Reset memory";
    downloadPending = true;
    if (InitialStatus() == 0)
        return;
    // Every bank as at power-up, the stack's too.
    int32_t zeros[CCpu::kBankSize] = {};
    for (int32_t bank = 0; bank < CCpu::kBankedCells / CCpu::kBankSize; ++bank)
        machine->WriteDataRam(zeros, bank, 0, CCpu::kBankSize);
    machine->Reset();
    machine->Run();
}

QString CEmuCpu::ResultText() const
{
    uint8_t bank0[calcresult::kBank0Bytes];
    return ReadBank0(bank0) ? calcresult::AnsText(bank0) : QString();
}

QString CEmuCpu::ShownResultText() const
{
    uint8_t bank0[calcresult::kBank0Bytes];
    return ReadBank0(bank0) ? calcresult::ShownAnsText(bank0) : QString();
}

QString CEmuCpu::DisplayText() const
{
    uint8_t bank0[calcresult::kBank0Bytes];
    if (!ReadBank0(bank0) || !calcresult::HasSignature(bank0))
        return QString();
    if (machine->GetCpuState() == CCpu::Sleeping)
        return QStringLiteral("off");
    const bool paused = machine->PauseLoop();
    int32_t cells[calcresult::kEntryChars];
    machine->ReadDataRam(cells, firmware::CHRBANK, firmware::ENTRY_CHARS - 0x80,
                         calcresult::kEntryChars);
    if (paused)
        machine->ResumeLoop();
    uint8_t chars[calcresult::kEntryChars];
    for (int k = 0; k < calcresult::kEntryChars; ++k)
        chars[k] = uint8_t(cells[k] & 0xFF);
    return QStringLiteral("entry %1, result %2")
        .arg(calcresult::EntryText(chars), calcresult::ShownAnsText(bank0));
}

bool CEmuCpu::ReadBank0(uint8_t* bank0) const
{
    if (!machine)
        return false;
    // A consistent look at bank 0: the worker loop waits between two passes.
    const bool paused = machine->PauseLoop();
    int32_t cells[calcresult::kBank0Bytes];
    machine->ReadDataRam(cells, 0, 0, calcresult::kBank0Bytes);
    if (paused)
        machine->ResumeLoop();
    for (int k = 0; k < calcresult::kBank0Bytes; ++k)
        bank0[k] = uint8_t(cells[k] & 0xFF);
    return true;
}

// ---------------------------------------------------------------------------
// The LCD picture
// ---------------------------------------------------------------------------

void CEmuCpu::LoadImage()
{
    BuildDotTable();
    BuildIconRow();
    // Loaded by the first picture composed: a run that draws none never
    // reads them.
    CLcdPicture::LoadPicturesWhenDrawn();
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
    machine->Cpu().LCDRam().TakeChange();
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

void CEmuCpu::SetDisplayChangedCallback(std::function<void()> callback)
{
    displayChanged = std::move(callback);
    if (!machine)
        return;
    CLCDRam& lcd = machine->Cpu().LCDRam();
    lcd.SetListener(displayChanged ? &displayListener : nullptr);
    // A change made before anyone listened is heard now.
    if (displayChanged && lcd.IsChangePending())
        QMetaObject::invokeMethod(
            displayContext, [this] { DisplayChanged(); }, Qt::QueuedConnection);
}

void CEmuCpu::NoticeDisplayChange(void* controller)
{
    CEmuCpu* emu = static_cast<CEmuCpu*>(controller);
    // The call is queued under Qt's event-queue lock, which orders it before
    // its delivery; the sanitizer cannot see that lock.
    sanitizer::UncheckedScope unchecked;
    QMetaObject::invokeMethod(
        emu->displayContext, [emu] { emu->DisplayChanged(); }, Qt::QueuedConnection);
}

void CEmuCpu::DisplayChanged()
{
    if (displayChanged)
        displayChanged();
}

// ---------------------------------------------------------------------------
// The debugger's side
// ---------------------------------------------------------------------------

bool CEmuCpu::IsStopped() const
{
    return !machine || machine->IsRunning() != 1 || CIce::IsLoopFinished();
}

bool CEmuCpu::Pause()
{
    if (!machine)
        return false;
    if (!IsStopped())
        machine->PauseLoop();
    machine->WaitForLoopEnd();
    return IsStopped();
}

void CEmuCpu::Continue()
{
    // A caller-driven machine goes on when its caller runs passes; a closed
    // or halted one cannot.
    if (!machine || machine->IsCallerDriven() || !IsStopped() || machine->IsRunning() == 1)
        return;
    if (machine->IsInitialized() || machine->IsDebugStopped())
        machine->ResumeLoop();
}

CIce* CEmuCpu::StandingMachine()
{
    if (!machine || !IsStopped())
        return nullptr;
    machine->WaitForLoopEnd();
    return machine;
}

bool CEmuCpu::SaveState(const QString& path, QString* error)
{
    if (!machine) {
        *error = QStringLiteral("The machine is not running.");
        return false;
    }
    const bool wasRunning = !IsStopped();
    Pause();
    const bool halted = machine->IsRunning() == 1 && CIce::IsLoopFinished();
    const QByteArray bytes =
        machinestate::Serialize(*machine, machinestate::RunTotals{machine->LoopPasses(), halted});
    if (wasRunning)
        Continue();
    QString why;
    if (!outputfile::WriteFile(path, bytes, &why)) {
        *error = QStringLiteral("Cannot write %1: %2").arg(path, why);
        return false;
    }
    return true;
}

bool CEmuCpu::LoadState(const QString& path, QString* error)
{
    if (!machine) {
        *error = QStringLiteral("The machine is not running.");
        return false;
    }
    QByteArray bytes;
    machinestate::Result result = machinestate::ReadFile(path, &bytes);
    if (result.ok()) {
        const bool wasRunning = !IsStopped();
        Pause();
        result = machinestate::Load(bytes, *machine, nullptr);
        if (wasRunning)
            Continue();
    }
    if (!result.ok()) {
        *error = QStringLiteral("Cannot load %1: %2").arg(path, result.problem);
        return false;
    }
    return true;
}
