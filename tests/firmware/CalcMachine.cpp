/*
 * Runs the assembled calculator firmware on an emulated chip under a virtual clock and reports
 * trouble as test failures. PowerUp builds the emulator from a temporary image file, and the
 * methods that touch the machine need it alive. Key presses set heldCode_ and releasing_; time
 * then moves through Pass, which steps the clock and the machine, settles a posted release and
 * counts the instructions of key events.
 */
#include "CalcMachine.h"

#include <Assembler.h>
#include <CEmuCpu.h>
#include <CIce.h>
#include <HostClock.h>
#include <KeyTable.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

namespace fwcalc {

namespace {

// Assembled on the first call, then shared. Errors stay in the result for Image to report.
const kv9asm::AssemblyResult& Program()
{
    static const kv9asm::AssemblyResult result = [] {
        kv9asm::AssemblyOptions options;
        options.sizeBytes = 196608;
        return kv9asm::AssembleFile(QStringLiteral(FWCALC_DIR "/main.s"), options);
    }();
    return result;
}

} // namespace

const std::vector<uint16_t>& CalcMachine::Image()
{
    const kv9asm::AssemblyResult& program = Program();
    if (!program.ok)
        ADD_FAILURE() << "the firmware does not assemble:\n"
                      << program.errors.join('\n').toStdString();
    return program.words;
}

const QString& CalcMachine::ImageFile()
{
    // Declared ahead of path, whose initializer uses it; the static keeps the file until the
    // process ends.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("calc.kxm"));
        QFile file(p);
        // Two bytes per word are expected, so a short write is a failure too.
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(kv9asm::ImageBytes(Image())) != qint64(Image().size() * 2))
            ADD_FAILURE() << "cannot write the image " << p.toStdString();
        return p;
    }();
    return path;
}

int64_t CalcMachine::Symbol(const std::string& name)
{
    const auto& symbols = Program().symbols;
    const auto it = symbols.find(QString::fromStdString(name));
    if (it == symbols.end()) {
        ADD_FAILURE() << "no symbol " << name;
        return -1;
    }
    return it.value();
}

CalcMachine::CalcMachine()
{
    // Set before PowerUp creates the emulator, so that the machine starts on virtual time.
    HostClock::UseVirtualClock(1000000);
    eventStart_ = int32_t(Symbol("key_event"));
    eventEnd_ = int32_t(Symbol("main_event_done"));
}

CalcMachine::~CalcMachine()
{
    // The emulator goes first, while the virtual clock is still in force.
    emu_.reset();
    HostClock::UseHostClock();
}

CIce& CalcMachine::Ice() const
{
    return *emu_->Machine();
}

CCpu& CalcMachine::Cpu()
{
    return Ice().Cpu();
}

const CCpu& CalcMachine::Cpu() const
{
    return Ice().Cpu();
}

int CalcMachine::RunState() const
{
    return Ice().GetCpuState();
}

void CalcMachine::PowerUp(const QString& memoryPath)
{
    EmuStartOptions options;
    options.imagePath = ImageFile();
    options.memoryPath = memoryPath;
    options.callerDriven = true;
    // lastEvent_ and longestEvent_ are not cleared here; they carry over until ResetEventCount.
    inEvent_ = false;
    heldCode_ = 0;
    releasing_ = false;
    // The new emulator is built before the old one is destroyed, so call PowerOff first when it
    // must find the memory file already saved.
    emu_ = std::make_unique<CEmuCpu>(options);
    // ASSERT leaves the method here, because Ice() below would dereference the null machine.
    ASSERT_NE(emu_->Machine(), nullptr);
    ASSERT_EQ(Ice().IsRunning(), 1) << "the image was not downloaded";
    EXPECT_TRUE(RunUntilWaiting())
        << "the firmware does not reach its key wait (PC 0x" << std::hex
        << Cpu().Registers().GetPC() << ", run state " << RunState() << ")";
}

void CalcMachine::PowerOff()
{
    emu_.reset();
}

void CalcMachine::On()
{
    inEvent_ = false;
    heldCode_ = 0;
    releasing_ = false;
    emu_->ProcessBtnKey(keys::kOnKey);
    EXPECT_TRUE(RunUntilWaiting()) << "the firmware does not come back after ON";
}

bool CalcMachine::Hold(const std::string& name)
{
    const int code = keys::CodeOf(name.c_str());
    if (code < 0 || !keys::IsMatrixKey(code)) {
        ADD_FAILURE() << "no matrix key " << name;
        return false;
    }
    if (RunState() == CCpu::Sleeping)
        return false; // keys other than ON are ignored while the CPU sleeps
    heldCode_ = code;
    releasing_ = false;
    return emu_->PressKey(code);
}

void CalcMachine::Release()
{
    // heldCode_ stays set until the next pass has taken the release, which keeps RunUntilWaiting
    // from returning too early. With nothing posted, the key counts as up at once.
    if (heldCode_ && emu_->ReleaseKey(heldCode_))
        releasing_ = true;
    else
        heldCode_ = 0;
}

bool CalcMachine::Press(const std::string& name)
{
    if (keys::CodeOf(name.c_str()) < 0) {
        ADD_FAILURE() << "no key " << name;
        return false;
    }
    // A key ignored during sleep counts as success, so PressKeys can go on through its list.
    if (!Hold(name))
        return RunState() == CCpu::Sleeping;
    RunFor(kPressNanoseconds);
    Release();
    const bool back = RunUntilWaiting();
    EXPECT_TRUE(back) << "the firmware does not come back after " << name;
    return back;
}

bool CalcMachine::PressKeys(const std::string& names)
{
    std::istringstream in(names);
    std::string name;
    while (in >> name)
        if (!Press(name))
            return false;
    return true;
}

bool CalcMachine::RunUntilWaiting(int64_t maxPasses)
{
    // The state is tested before each pass, so a machine that already waits returns without
    // moving. The default limit is 20 virtual seconds: 20000000 passes of 1000 ns.
    for (int64_t i = 0; i < maxPasses; ++i) {
        const int state = RunState();
        const bool keyDown = heldCode_ != 0;
        if (!keyDown && state == CCpu::Sleeping) {
            inEvent_ = false; // off: the event does not come back
            return true;
        }
        // Idle with a port-A wake: the firmware waits for a key (while a key
        // is held, or until it has seen the keys up, it idles between scans
        // with PAWAKE clear).
        if (!keyDown && !inEvent_ && state == CCpu::Idle &&
            Cpu().Registers().GetRegister(Reg::PAWAKE) != 0)
            return true;
        Pass();
    }
    return false;
}

void CalcMachine::RunFor(int64_t nanoseconds)
{
    // Rounds up to whole passes: 1500 ns runs two.
    for (int64_t t = 0; t < nanoseconds; t += kPassNanoseconds)
        Pass();
}

// One pass of the machine loop, with the measurement of key events.
void CalcMachine::Pass()
{
    HostClock::AdvanceVirtual(kPassNanoseconds);
    if (Ice().Pass() == 0) {
        ADD_FAILURE() << "the machine halted at " << std::hex << Cpu().Registers().GetPC();
        return;
    }
    if (releasing_) {
        releasing_ = false; // the pass took the release
        heldCode_ = 0;
    }
    const int state = RunState();
    if (state != CCpu::RunMain && state != CCpu::RunSub)
        return;
    const int32_t pc = Cpu().Registers().GetPC();
    // Counting comes before the address tests: the pass that lands on eventStart_ sets 0, and the
    // one that lands on eventEnd_ is included. If the third counted pass after the start lands
    // there, the event is 3 long.
    if (inEvent_)
        ++eventCount_;
    if (pc == eventStart_) {
        inEvent_ = true;
        eventCount_ = 0;
    } else if (inEvent_ && pc == eventEnd_) {
        inEvent_ = false;
        lastEvent_ = eventCount_;
        if (eventCount_ > longestEvent_)
            longestEvent_ = eventCount_;
    }
}

int CalcMachine::Cell(int page, int column) const
{
    if (DisplayBlank())
        return 0;
    return Cpu().LCDRam().Read(page, column) & 0xFF;
}

bool CalcMachine::DisplayBlank() const
{
    return RunState() == CCpu::Sleeping && Cpu().Registers().GetMS1() == 0;
}

int CalcMachine::Banked(int bank, int offset) const
{
    int32_t cell = 0;
    Cpu().ReadDataRam(&cell, bank, offset, 1);
    return cell & 0xFF;
}

void CalcMachine::WriteBank0(int address, int value)
{
    int32_t cell = value;
    // Offsets in the bank start at data address 0x80, so 0x80 becomes 0 and 0xFF becomes 127.
    Cpu().WriteDataRam(&cell, 0, address - 0x80, 1);
}

int CalcMachine::Common(int address) const
{
    return Cpu().GetSFRegister(address);
}

} // namespace fwcalc
