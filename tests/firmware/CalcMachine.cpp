#include "CalcMachine.h"

#include <Assembler.h>
#include <HostClock.h>

#include <gtest/gtest.h>

#include <sstream>

namespace fwcalc {

namespace {

constexpr int kPORTA = 0x31, kPORTB = 0x37, kPADC = 0x33, kPBDC = 0x39, kKEYCON = 0x30,
              kSYSCON = 0x20, kPORTD = 0x3D, kPORTE = 0x3E, kPAPU = 0x32, kPBPU = 0x38;

const KeyInfo kKeys[] = {
    {1, "0", 0, 3},      {2, "1", 0, 0},      {3, "2", 0, 1},      {4, "3", 0, 2},
    {5, "4", 1, 0},      {6, "5", 1, 1},      {7, "6", 1, 2},      {8, "7", 2, 0},
    {9, "8", 2, 1},      {10, "9", 2, 2},     {11, "AC", 3, 5},    {12, "Add", 1, 3},
    {13, "Alpha", 7, 1}, {14, "Ans", 1, 5},   {15, "Sum", 6, 3},   {16, "Cos", 4, 4},
    {17, "Del", 2, 5},   {18, "Div", 2, 4},   {19, "DMS", 4, 1},   {20, "Dot", 0, 4},
    {21, "Down", 6, 2},  {22, "Eng", 3, 1},   {23, "Equ", 0, 6},   {24, "Frac", 5, 0},
    {25, "Calc", 6, 1},  {26, "Left", 7, 2},  {27, "Ln", 6, 5},    {28, "VarX", 6, 4},
    {29, "LogXY", 5, 4}, {30, "LPar", 3, 2},  {31, "Menu", 7, 5},  {32, "M+", 4, 5},
    {33, "Mul", 2, 3},   {34, "Neg", 4, 0},   {36, "Optn", 6, 0},  {37, "PowX2", 5, 2},
    {38, "PowXY", 5, 3}, {39, "RCL", 3, 0},   {40, "Right", 7, 4}, {41, "RPar", 3, 3},
    {42, "SD", 3, 4},    {43, "Shift", 7, 0}, {44, "Sin", 4, 3},   {45, "Sqrt", 5, 1},
    {46, "Sub", 1, 4},   {47, "Tan", 5, 5},   {48, "Up", 7, 3},    {49, "Inv", 4, 2},
    {50, "x10", 0, 5},
};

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

const KeyInfo* FindKey(const std::string& name)
{
    for (const KeyInfo& k : kKeys)
        if (name == k.name)
            return &k;
    return nullptr;
}

const std::vector<uint16_t>& CalcMachine::Image()
{
    const kv9asm::AssemblyResult& program = Program();
    if (!program.ok)
        ADD_FAILURE() << "the firmware does not assemble:\n"
                      << program.errors.join('\n').toStdString();
    return program.words;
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
    HostClock::UseVirtualClock(1000000);
    cpu_ = std::make_unique<CCpu>();
    eventStart_ = int32_t(Symbol("key_event"));
    eventEnd_ = int32_t(Symbol("main_event_done"));
}

CalcMachine::~CalcMachine()
{
    cpu_.reset();
    HostClock::UseHostClock();
}

void CalcMachine::Boot()
{
    cpu_->Initialize(64, 4, 3, BodyName("KRT2480"), 0, 0, 0);
    std::vector<uint16_t> words = Image();
    for (size_t i = 12; i < 20 && i < words.size(); ++i)
        words[i] = 0; // the download zeroes words 12..19
    cpu_->LoadProgram(words.data(), 0, int32_t(words.size()));
    ResetRegisters();
    cpu_->LCDRam().Clear();
    busState_ = column_ = page_ = 0;
    held_ = nullptr;
    heldAccepted_ = false;
    releasePosted_ = false;
    inEvent_ = false;
    cpu_->SetRunState(cpu_->Registers().GetMS0() ? CCpu::RunMain : CCpu::RunSub);
}

// The register writes of the machine's reset, in their order.
void CalcMachine::ResetRegisters()
{
    static const int kWrites[][2] = {
        {0x01, 0x00}, {0x02, 0x00}, {0x06, 0x00}, {0x05, 0x00}, {0x04, 0x80}, {0x11, 0x80},
        {0x0B, 0x00}, {0x0C, 0x00}, {0x0D, 0x00}, {0x0F, 0xC0}, {0x21, 0xF0}, {0x31, 0xFF},
        {0x32, 0x00}, {0x33, 0xFF}, {0x37, 0xFF}, {0x38, 0x00}, {0x39, 0xFF}, {0x3A, 0xFF},
        {0x3B, 0x00}, {0x3C, 0xFF}, {0x30, 0x00}, {0x34, 0x00}, {0x22, 0x00}, {0x25, 0x00},
        {0x2A, 0x00}, {0x2C, 0x00}, {0x36, 0x00}, {0x35, 0x00}, {0x24, 0x00}, {0x3F, 0x33},
    };
    cpu_->Registers().SetPC(0);
    for (const auto& w : kWrites)
        cpu_->Registers().SetRegister(w[0], w[1]);
    cpu_->Registers().SetRegister(kSYSCON, 0x10 | ((cpu_->ReadProgramWord(12) >> 9) & 1));
}

void CalcMachine::PowerUp()
{
    Boot();
    EXPECT_TRUE(RunUntilWaiting())
        << "the firmware does not reach its key wait (PC 0x" << std::hex
        << cpu_->Registers().GetPC() << ", run state " << cpu_->GetRunState() << ")";
}

void CalcMachine::On()
{
    // Common RAM and banks 0..63 survive, each cell as its low byte.
    uint8_t common[64];
    int32_t count = 0;
    cpu_->SaveCommonRam(common, &count);
    std::vector<int32_t> banks(64 * 128);
    for (int b = 0; b < 64; ++b)
        cpu_->ReadDataRam(&banks[size_t(b) * 128], b, 0, 128);
    Boot();
    cpu_->RestoreCommonRam(common, &count);
    for (int b = 0; b < 64; ++b) {
        for (int i = 0; i < 128; ++i)
            banks[size_t(b) * 128 + i] &= 0xFF;
        cpu_->WriteDataRam(&banks[size_t(b) * 128], b, 0, 128);
    }
    EXPECT_TRUE(RunUntilWaiting()) << "the firmware does not come back after ON";
}

bool CalcMachine::Press(const std::string& name)
{
    const KeyInfo* key = FindKey(name);
    if (!key) {
        ADD_FAILURE() << "no key " << name;
        return false;
    }
    if (cpu_->GetRunState() == CCpu::Sleeping)
        return true; // keys other than ON are ignored while the CPU sleeps
    held_ = key;
    heldAccepted_ = false;
    RunFor(kPressNanoseconds);
    releasePosted_ = true;
    Pass();
    const bool back = RunUntilWaiting();
    EXPECT_TRUE(back) << "the firmware does not come back after " << name;
    return back;
}

bool CalcMachine::Hold(const std::string& name)
{
    const KeyInfo* key = FindKey(name);
    if (!key) {
        ADD_FAILURE() << "no key " << name;
        return false;
    }
    if (cpu_->GetRunState() == CCpu::Sleeping)
        return false;
    held_ = key;
    heldAccepted_ = false;
    return true;
}

void CalcMachine::Release()
{
    releasePosted_ = true;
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
    for (int64_t i = 0; i < maxPasses; ++i) {
        const int state = cpu_->GetRunState();
        if (!held_ && state == CCpu::Sleeping) {
            inEvent_ = false; // off: the event does not come back
            return true;
        }
        if (!held_ && !inEvent_ && state == CCpu::Idle)
            return true;
        Pass();
    }
    return false;
}

void CalcMachine::RunFor(int64_t nanoseconds)
{
    for (int64_t t = 0; t < nanoseconds; t += kPassNanoseconds)
        Pass();
}

// One pass of the machine loop.
void CalcMachine::Pass()
{
    HostClock::AdvanceVirtual(kPassNanoseconds);
    if (releasePosted_) {
        releasePosted_ = false;
        ReleaseKey();
    }
    EvaluateKey();
    if (cpu_->GetRunState() == CCpu::Sleeping) {
        if (cpu_->WakeupFromPorta())
            cpu_->SetRunState(cpu_->Registers().GetMS0() ? CCpu::RunMain : CCpu::RunSub);
    } else {
        int32_t result = CCpu::NothingCompleted;
        for (int guard = 0; guard < 16 && result == CCpu::NothingCompleted; ++guard)
            result = cpu_->Drive();
        if (result == CCpu::UnknownInstruction) {
            ADD_FAILURE() << "unknown instruction at " << std::hex << cpu_->Registers().GetPC();
            cpu_->SetRunState(CCpu::Sleeping);
        } else {
            cpu_->ApplyClockSelect();
            const int state = cpu_->GetRunState();
            if (state == CCpu::RunMain || state == CCpu::RunSub) {
                const int32_t pc = cpu_->Registers().GetPC();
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
        }
    }
    LcdBusCycle();
}

// The key joins its strobe and scan lines: the scan line takes the strobe's
// level (a strobe low, or the hardware scan, pulls it to 0).
void CalcMachine::EvaluateKey()
{
    if (!held_)
        return;
    CSFRRam& r = cpu_->Registers();
    if (r.GetSFRBANK())
        return;
    const int a = held_->scan, b = held_->strobe;
    bool ready;
    if (((r.GetRegister(kPADC) >> a) & 1) == 0)
        ready = false;
    else if ((r.GetRegister(kKEYCON) >> 6) & 1)
        ready = true;
    else
        ready = ((r.GetRegister(kKEYCON) >> 7) & 1) != 0;
    if (!ready)
        return;
    heldAccepted_ = true;
    const double scanLevel = ((r.GetRegister(kPORTA) >> a) & 1) ? 0.6 : 0.4;
    double strobeLevel;
    if (r.GetRegister(kPBDC) == 0xFF)
        strobeLevel = 0.9;
    else if ((r.GetRegister(kKEYCON) >> 6) & 1)
        strobeLevel = 0.0;
    else
        strobeLevel = ((r.GetRegister(kPORTB) >> b) & 1) ? 0.9 : 0.0;
    const int level = (scanLevel + strobeLevel) * 0.5 >= 0.5 ? 1 : 0;
    r.SetExternalDrive(1);
    r.SetRegisterBit(kPORTA, a, level);
    r.SetRegisterBit(kPORTB, b, level);
    r.SetExternalDrive(0);
}

void CalcMachine::ReleaseKey()
{
    if (!held_)
        return;
    CSFRRam& r = cpu_->Registers();
    if (heldAccepted_) {
        r.SetRawBit(kPORTA, held_->scan, r.GetRawBit(kPAPU, held_->scan));
        r.SetRawBit(kPORTB, held_->strobe, r.GetRawBit(kPBPU, held_->strobe));
    }
    held_ = nullptr;
    heldAccepted_ = false;
}

void CalcMachine::LcdBusCycle()
{
    const CSFRRam& r = cpu_->Registers();
    const int cs = r.GetRawBit(kPORTD, 4), a0 = r.GetRawBit(kPORTD, 6), wr = r.GetRawBit(kPORTD, 7),
              rd = r.GetRawBit(kPORTD, 0);
    auto advance = [this] {
        if (++column_ == 192) {
            column_ = 0;
            ++page_;
        }
    };
    switch (busState_) {
    case 0:
        if (cs == 0)
            busState_ = 1;
        break;
    case 1:
        if (cs == 1)
            busState_ = 0;
        else if (a0 == 1 && rd == 1 && wr == 0)
            busState_ = 32;
        else if (a0 == 0 && rd == 1 && wr == 0)
            busState_ = 16;
        else if (rd == 0 && wr == 1)
            ADD_FAILURE() << "the firmware reads the display controller";
        break;
    case 16:
        if (wr == 1) {
            LcdCommand(r.GetRegister(kPORTE));
            busState_ = 1;
        }
        break;
    case 32:
        if (cs == 1 || a0 == 0 || rd == 0) {
            busState_ = 1;
        } else if (wr == 1) {
            cpu_->LCDRam().Write(page_, column_, r.GetRegister(kPORTE));
            advance();
            busState_ = 1;
        }
        break;
    default: busState_ = 1; break;
    }
}

void CalcMachine::LcdCommand(int c)
{
    if ((c & 0xF0) == 0xB0)
        page_ = c & 0x0F;
    else if ((c & 0xF0) == 0x10)
        column_ = ((c & 0x0F) << 4) | (column_ & 0x0F);
    else if ((c & 0xF0) == 0x00)
        column_ = (column_ & 0xF0) | (c & 0x0F);
}

int CalcMachine::Cell(int page, int column) const
{
    if (DisplayBlank())
        return 0;
    return cpu_->LCDRam().Read(page, column) & 0xFF;
}

bool CalcMachine::DisplayBlank() const
{
    return cpu_->GetRunState() == CCpu::Sleeping && cpu_->Registers().GetMS1() == 0;
}

int CalcMachine::Banked(int bank, int offset) const
{
    int32_t cell = 0;
    cpu_->ReadDataRam(&cell, bank, offset, 1);
    return cell & 0xFF;
}

int CalcMachine::Common(int address) const
{
    return cpu_->GetSFRegister(address);
}

} // namespace fwcalc
