// The whole machine on the test bench: the container with its worker
// thread, the controller, small programs assembled into image files, the
// diagnostic lines the machine writes, and waits for what the worker thread
// does.
//
// Every fixture runs on the virtual clock: timers and the peripheral tick
// advance only when a test moves the clock, and the controller's pauses
// (HostClock::SleepMs) return at once. The worker thread still runs freely,
// so a test that waits for the firmware polls with a real-time bound.
#pragma once

#include <Assembler.h>
#include <CIce.h>
#include <HostClock.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace machinetest {

// The virtual clock starts here; 0 would mean "no reference time".
constexpr int64_t kClockStart = 1000000;
// One peripheral tick's worth of virtual time.
constexpr int64_t kTickNs = 30000;
// Real-time bound of every wait for the worker thread.
constexpr int kWaitMs = 20000;

// The debug lines the emulator writes (tagged with an emulator/ source),
// collected while an instance lives.
class LogCapture
{
public:
    LogCapture()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().clear();
        previous = qInstallMessageHandler(&LogCapture::Handler);
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList Take()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        QStringList lines = Lines();
        Lines().clear();
        return lines;
    }

private:
    static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type != QtDebugMsg || !context.file ||
            !QByteArray(context.file).startsWith("emulator/"))
            return;
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().append(text);
    }
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static QStringList& Lines()
    {
        static QStringList lines;
        return lines;
    }
    QtMessageHandler previous = nullptr;
};

// Counts its starts in common RAM 0x40 (kept by ON and by the kept-memory
// file) and reports the count in FSR0.
inline constexpr char kStartCounter[] = "    LJMP main\n"
                                        ".org 0x20\n"
                                        "main: INC 0x40\n"
                                        "    MOV A,0x40\n"
                                        "    MOV FSR0,A\n"
                                        "loop: JMP loop\n";

// Assembles the program; fails the test with the assembler's errors.
inline std::vector<uint16_t> Assemble(const char* source, QMap<QString, qint64>* symbols = nullptr)
{
    const kv9asm::AssemblyResult result = kv9asm::AssembleSource(QString::fromUtf8(source));
    EXPECT_TRUE(result.ok) << result.errors.join('\n').toStdString();
    if (symbols)
        *symbols = result.symbols;
    return result.words;
}

// The bytes of an image file: little-endian words.
inline QByteArray ImageBytes(const std::vector<uint16_t>& words)
{
    QByteArray bytes;
    bytes.reserve(int(words.size() * 2));
    for (uint16_t w : words) {
        bytes.append(char(w & 0xFF));
        bytes.append(char(w >> 8));
    }
    return bytes;
}

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Polls until the condition holds or the real-time bound passes.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = kWaitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return condition();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Every fixture: the virtual clock, and a folder for image files.
class MachineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HostClock::UseVirtualClock(kClockStart);
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override { HostClock::UseHostClock(); }

    // Writes the assembled program as an image file and returns its path.
    QString WriteImage(const char* source, const QString& name = QStringLiteral("test.kxm"))
    {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(WriteFile(path, ImageBytes(Assemble(source, &symbols))));
        return path;
    }
    int32_t Label(const char* name) const
    {
        const auto it = symbols.find(QString::fromUtf8(name));
        EXPECT_NE(it, symbols.end()) << "no label " << name;
        return it == symbols.end() ? -1 : int32_t(it.value());
    }

    QTemporaryDir folder;
    QMap<QString, qint64> symbols;
};

// A container as the controller prepares it: the KRT2480 configured and
// initialized, a program downloaded and the registers reset; not running.
class ContainerTest : public MachineTest
{
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        ice = std::make_unique<CIce>();
        ice->SetBody(BodyName("KRT2480"), 64, 4, 192);
        ice->Initialize();
    }
    void TearDown() override
    {
        if (ice) {
            ice->Stop();
            ice->WaitForLoopEnd();
        }
        ice.reset();
        MachineTest::TearDown();
    }
    // Assembles, downloads and resets.
    void Load(const char* source)
    {
        std::vector<uint16_t> words = Assemble(source, &symbols);
        ice->DownLoadCode(words.data(), int32_t(words.size()));
        ice->Reset();
    }

    CSFRRam& Regs() { return ice->Cpu().Registers(); }
    int32_t Reg(int32_t r) const { return ice->Cpu().Registers().GetRegister(r); }
    void SetReg(int32_t r, int32_t v) { ice->Cpu().Registers().SetRegister(r, v); }
    int32_t PC() const { return ice->Cpu().Registers().GetPC(); }

    std::unique_ptr<CIce> ice;
};

} // namespace machinetest
