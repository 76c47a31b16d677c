// The register file of the KRT2480: 68 special function registers, of which
// 0x00..0x3F are also data addresses and 0x40..0x43 exist only inside the
// machine (0x42 and 0x43 carry the key strobe lines). Registers 0x25..0x3F
// have a second, alternate storage selected by SYSCON's SFRBANK bit.
//
// Writes go through SetRegister, which applies each register's write rule:
// bank registers are bounded, FSR1/FSR2 keep bit 7, a 0-to-1 write of a timer
// enable latches what the timer's start loads from (the CPU starts it: the
// attention word's TimerStart group), and the five ports recompute their pins from
// direction, pull-up and the program's output latch. The raw operations
// bypass the rules.
//
// The GUI thread reads registers (MS1 for the display) while the worker
// thread runs the machine, so every cell is a relaxed atomic.
#pragma once

#include "StateAccess.h"

#include "AttentionWord.h"
#include "BodyName.h"
#include "CompilerHints.h"

#include <atomic>
#include <cstdint>

// Register numbers.
namespace Reg {
constexpr int32_t INDF0 = 0x00;
constexpr int32_t FSR0 = 0x01;
constexpr int32_t BSR0 = 0x02;
constexpr int32_t INDF1 = 0x03;
constexpr int32_t FSR1 = 0x04;
constexpr int32_t BSR1 = 0x05;
constexpr int32_t STKPTR = 0x06;
constexpr int32_t PCL = 0x07;
constexpr int32_t PCM = 0x08;
constexpr int32_t PCH = 0x09;
constexpr int32_t ACC = 0x0A;
constexpr int32_t TABPTRL = 0x0B;
constexpr int32_t TABPTRM = 0x0C;
constexpr int32_t TABPTRH = 0x0D;
constexpr int32_t LCDDATA = 0x0E;
constexpr int32_t STATUS = 0x0F;
constexpr int32_t INDF2 = 0x10;
constexpr int32_t FSR2 = 0x11;
constexpr int32_t BSR2 = 0x12;
constexpr int32_t SYSCON = 0x20;
constexpr int32_t PTRCON = 0x21;
constexpr int32_t LCDCOL = 0x22;
constexpr int32_t LCDPAGE = 0x23;
constexpr int32_t INTFLAG = 0x24;
constexpr int32_t T0CON = 0x25;
constexpr int32_t TRL0L = 0x26;
constexpr int32_t TRL0H = 0x27;
constexpr int32_t T1CON = 0x2A;
constexpr int32_t TRL1 = 0x2B;
constexpr int32_t MWTCON = 0x2C;
constexpr int32_t TRL2 = 0x2D;
constexpr int32_t LCDCON = 0x2E;
constexpr int32_t KEYCON = 0x30;
constexpr int32_t PORTA = 0x31;
constexpr int32_t PAPU = 0x32;
constexpr int32_t PADC = 0x33;
constexpr int32_t PAWAKE = 0x34;
constexpr int32_t PAXIE = 0x35;
constexpr int32_t PAIF = 0x36;
constexpr int32_t PORTB = 0x37;
constexpr int32_t PBPU = 0x38;
constexpr int32_t PBDC = 0x39;
constexpr int32_t PORTC = 0x3A;
constexpr int32_t PCPU = 0x3B;
constexpr int32_t PCDC = 0x3C;
constexpr int32_t PORTD = 0x3D;
constexpr int32_t PORTE = 0x3E;
constexpr int32_t PDECON = 0x3F;
constexpr int32_t STBL = 0x42;
constexpr int32_t STBH = 0x43;
} // namespace Reg

// The timers' registers: the control register (the prescaler field in bits
// 0-1, the enable in bit 3, the interrupt enable in bit 4) and the reload,
// low and high byte (-1: an 8-bit reload). CTimer.h describes the rest.
struct TimerRegisters
{
    int32_t control;
    int32_t reloadLow;
    int32_t reloadHigh;
};
constexpr int32_t kTimerCount = 3;
inline constexpr TimerRegisters kTimerRegisters[kTimerCount] = {
    {Reg::T0CON, Reg::TRL0L, Reg::TRL0H},
    {Reg::T1CON, Reg::TRL1, -1},
    {Reg::MWTCON, Reg::TRL2, -1},
};
// What a timer's start loads from: its control and reload registers (the
// high byte 0 for an 8-bit reload).
struct TimerStartInputs
{
    int32_t control = 0;
    int32_t reloadLow = 0;
    int32_t reloadHigh = 0;
};

// The attention word's groups (AttentionWord.h) that the registers feed.
namespace WatchedInput {
// The groups that a write of each register number feeds (alternate cells
// count as their register).
constexpr uint32_t GroupsOf(int32_t reg)
{
    switch (reg) {
    case Reg::SYSCON: return All;                           // GLINTD, SFRBANK, MS0
    case Reg::KEYCON: return Strobe | Interrupt | KeyLines; // strobe control, SCAN, KE
    case Reg::LCDCON:
    case Reg::STBL:
    case Reg::STBH: return Strobe;
    case Reg::PORTD: return DisplayBus;
    case Reg::PORTA: return Interrupt | KeyLines;
    case Reg::PADC:
    case Reg::PAPU:
    case Reg::PORTB:
    case Reg::PBDC:
    case Reg::PBPU: return KeyLines;
    case Reg::PAXIE:
    case Reg::T0CON:
    case Reg::T1CON:
    case Reg::MWTCON: return Interrupt;
    default: return 0;
    }
}
struct GroupTable
{
    uint32_t of[256];
    constexpr GroupTable() : of()
    {
        for (int32_t r = 0; r < 256; ++r)
            of[r] = GroupsOf(r);
    }
};
inline constexpr GroupTable kGroups{};
} // namespace WatchedInput

// STATUS bits.
namespace StatusBit {
constexpr int32_t C = 0;
constexpr int32_t DC = 1;
constexpr int32_t Z = 2;
constexpr int32_t OV = 3;
constexpr int32_t SLE = 4;
constexpr int32_t SGE = 5;
constexpr int32_t PD = 6;
constexpr int32_t TO = 7;
} // namespace StatusBit

class CSFRRam
{
    friend struct machinestate::Access;

public:
    static constexpr int32_t kRegisterCount = 0x44;
    static constexpr int32_t kAlternateFirst = 0x25;
    static constexpr int32_t kAlternateCount = 0x3F - 0x25 + 1;

    CSFRRam();
    virtual ~CSFRRam() = default;

    CSFRRam(const CSFRRam&) = delete;
    CSFRRam& operator=(const CSFRRam&) = delete;

    // Sets up the registers of the body.
    void Initialize(int32_t family, const BodyName& name);

    // --- Timer starts --------------------------------------------------------
    //
    // A 0-to-1 write of a timer's enable starts the timer with the reload
    // and prescaler as they are before the write. The register file latches
    // them and sets the TimerStart group; the CPU starts the timers from the
    // latches before any of them counts or is read (CCpu::StartTimers).

    // Bit t: timer t has a start latched.
    uint32_t PendingTimerStarts() const { return pendingTimerStarts; }
    const TimerStartInputs& TimerStart(int32_t timer) const { return timerStarts[timer]; }
    void TakeTimerStarts()
    {
        pendingTimerStarts = 0;
        attention &= ~WatchedInput::TimerStart;
    }
    // The start inputs as the registers hold them now.
    TimerStartInputs TimerStartInputsNow(const TimerRegisters& timer) const
    {
        return {GetRawRegister(timer.control), GetRawRegister(timer.reloadLow),
                timer.reloadHigh >= 0 ? GetRawRegister(timer.reloadHigh) : 0};
    }

    // --- Generic access ------------------------------------------------------

    // The register as the program sees it (alternate storage of 0x25..0x3F
    // while SFRBANK is 1).
    KRT_ALWAYS_INLINE int32_t GetRegister(int32_t reg) const
    {
        const uint32_t r = uint32_t(reg) & 0xFF;
        if (IsProgramCounterRegister(r))
            return ProgramCounterRegister(r);
        return GetRegisterOtherThanPC(r);
    }
    // The same for a register known not to be PCL, PCM or PCH.
    KRT_ALWAYS_INLINE int32_t GetRegisterOtherThanPC(int32_t reg) const
    {
        const uint32_t r = uint32_t(reg) & 0xFF;
        if (r - kAlternateFirst < uint32_t(kAlternateCount) && SfrBankSelected())
            return Load(alternateRegs[r - kAlternateFirst]);
        return Load(cells[r]);
    }
    KRT_ALWAYS_INLINE static bool IsProgramCounterRegister(uint32_t reg)
    {
        return reg - Reg::PCL < 3;
    }
    // Writes with the register's rule; register numbers 0x44 and above are
    // ignored.
    KRT_ALWAYS_INLINE void SetRegister(int32_t reg, int32_t value)
    {
        if (uint32_t(reg) >= uint32_t(kRegisterCount))
            return;
        int32_t v = value & 0xFF;
        if (IsPlainRegister(reg)) {
            StoreCell(reg, v);
            return;
        }
        switch (reg) {
        case Reg::BSR0:
        case Reg::BSR1:
        case Reg::BSR2: StoreCell(reg, BoundedBank(v)); return;
        case Reg::FSR1:
        case Reg::FSR2: StoreCell(reg, v | 0x80); return;
        case Reg::PCL:
        case Reg::PCM:
        case Reg::PCH: SetProgramCounterRegister(reg, v); return;
        default: SetRegisterByRule(reg, v);
        }
    }
    int32_t GetRegisterBit(int32_t reg, int32_t bit) const
    {
        return (GetRegister(reg) >> (bit & 7)) & 1;
    }
    void SetRegisterBit(int32_t reg, int32_t bit, int32_t level);

    // Primary storage, without SFRBANK selection and without rules.
    KRT_ALWAYS_INLINE int32_t GetRawRegister(int32_t reg) const
    {
        const uint32_t r = uint32_t(reg) & 0xFF;
        return IsProgramCounterRegister(r) ? ProgramCounterRegister(r) : Load(cells[r]);
    }
    // The alternate cell of 0x25..0x3F, whatever SFRBANK selects (0 for
    // any other register).
    int32_t GetAlternateCell(int32_t reg) const
    {
        const uint32_t k = uint32_t(reg) - kAlternateFirst;
        return k < uint32_t(kAlternateCount) ? Load(alternateRegs[k]) & 0xFF : 0;
    }
    KRT_ALWAYS_INLINE int32_t GetRawBit(int32_t reg, int32_t bit) const
    {
        return (GetRawRegister(reg) >> (bit & 7)) & 1;
    }
    KRT_ALWAYS_INLINE void SetRawBit(int32_t reg, int32_t bit, int32_t level)
    {
        if (uint32_t(reg) >= uint32_t(kRegisterCount))
            return;
        const int32_t mask = 1 << (bit & 7);
        const int32_t v = (GetRawRegister(reg) & ~mask) | ((level & 1) ? mask : 0);
        if (IsProgramCounterRegister(uint32_t(reg)))
            SetProgramCounterRegister(reg, v);
        else
            StoreCell(reg, v);
    }

    // --- Watched inputs -----------------------------------------------------

    // The WatchedInput groups changed since the CPU last took them: every
    // store that changes the value of a watched register (primary or
    // alternate cell) sets its groups.
    KRT_ALWAYS_INLINE uint32_t ChangedInputs() const { return attention & WatchedInput::All; }
    KRT_ALWAYS_INLINE void TakeChangedInputs(uint32_t groups) { attention &= ~groups; }
    // For state outside the register file that feeds the same work (the
    // timers' overflow flags, the CPU's repeat state).
    KRT_ALWAYS_INLINE void NoteChangedInputs(uint32_t groups) { attention |= groups; }

    // The changed groups share one word with the CPU's own reasons to leave
    // its steady path (CpuReason), so that one test at every drive step sees
    // both: 0 means nothing to do but the instruction (AttentionWord.h).
    KRT_ALWAYS_INLINE uint32_t Attention() const { return attention; }
    KRT_ALWAYS_INLINE void SetAttention(uint32_t bits, bool present)
    {
        attention = present ? attention | bits : attention & ~bits;
    }

    // --- Program counter: PCL, PCM and bit 0 of PCH -------------------------

    // Every instruction moves the program counter, so the three registers
    // live in one word (see programCounter) and a jump stores it once.
    KRT_ALWAYS_INLINE int32_t GetPC() const { return Load(programCounter) & 0x1FFFF; }
    // PCL, PCM and PCH := the address's bytes (PCH keeps bit 16 only).
    KRT_ALWAYS_INLINE void SetPC(int32_t pc) { Store(programCounter, pc & 0x1FFFF); }
    KRT_ALWAYS_INLINE void IncrementPC(int32_t n) { SetPC((GetPC() + n) & 0x1FFFF); }

    // The owning CPU's number of data RAM banks, which bounds the bank
    // registers (the CPU sets it when it is configured).
    void SetBankCount(int32_t banks) { bankCount = banks; }
    // What a bank register stores when written with value: banks run
    // 0..bankCount, since the stack's upper half lives in bank bankCount
    // itself, so that value is kept.
    KRT_ALWAYS_INLINE int32_t BoundedBank(int32_t value) const
    {
        int32_t v = value & 0xFF;
        if (v > bankCount)
            v &= bankCount - 1;
        return v & 0xFF;
    }

    // 1 while the key status drives port lines from outside.
    void SetExternalDrive(int32_t flag) { externalDrive = flag; }
    int32_t GetExternalDrive() const { return externalDrive; }

    // The program's last PORTx write (index 0..4 for ports A..E).
    int32_t GetOutputLatch(int32_t port) const
    {
        return uint32_t(port) < 5 ? outputLatch[port] : 0;
    }

    int32_t GetFamily() const { return family; }
    int32_t GetSubBody() const { return subBody; }
    const BodyName& GetBodyName() const { return bodyName; }

    // --- Named read accessors (view: through SFRBANK; primary: raw) ---------

    KRT_ALWAYS_INLINE int32_t GetSTKPTR() const { return GetRegister(Reg::STKPTR); }
    KRT_ALWAYS_INLINE int32_t GetACC() const { return GetRegister(Reg::ACC); }
    KRT_ALWAYS_INLINE int32_t GetBSR0() const { return GetRegister(Reg::BSR0); }
    KRT_ALWAYS_INLINE int32_t GetBSR1() const { return GetRegister(Reg::BSR1); }
    KRT_ALWAYS_INLINE int32_t GetBSR2() const { return GetRegister(Reg::BSR2); }
    KRT_ALWAYS_INLINE int32_t GetTABPTRH() const { return GetRegister(Reg::TABPTRH); }
    KRT_ALWAYS_INLINE int32_t GetTABPTRM() const { return GetRegister(Reg::TABPTRM); }
    KRT_ALWAYS_INLINE int32_t GetTABPTRL() const { return GetRegister(Reg::TABPTRL); }
    KRT_ALWAYS_INLINE int32_t GetCFlag() const { return GetRegister(Reg::STATUS) & 1; }
    KRT_ALWAYS_INLINE int32_t GetCFlagPrime() const { return ~GetRegister(Reg::STATUS) & 1; }
    KRT_ALWAYS_INLINE int32_t GetMS0() const { return GetRegister(Reg::SYSCON) & 1; }
    KRT_ALWAYS_INLINE int32_t GetMS1() const { return (GetRegister(Reg::SYSCON) >> 1) & 1; }
    KRT_ALWAYS_INLINE int32_t GetGLINTD() const { return (GetRegister(Reg::SYSCON) >> 2) & 1; }
    KRT_ALWAYS_INLINE int32_t GetSFRBANK() const { return (GetRegister(Reg::SYSCON) >> 7) & 1; }
    KRT_ALWAYS_INLINE int32_t GetFSR0PE() const { return GetRegister(Reg::PTRCON) & 1; }
    KRT_ALWAYS_INLINE int32_t GetFSR1PE() const { return (GetRegister(Reg::PTRCON) >> 1) & 1; }
    KRT_ALWAYS_INLINE int32_t GetLCDPE() const { return (GetRegister(Reg::PTRCON) >> 2) & 1; }
    KRT_ALWAYS_INLINE int32_t GetFSR2PE() const { return (GetRegister(Reg::PTRCON) >> 3) & 1; }
    KRT_ALWAYS_INLINE int32_t GetFSR0_ID() const { return (GetRegister(Reg::PTRCON) >> 4) & 1; }
    KRT_ALWAYS_INLINE int32_t GetFSR1_ID() const { return (GetRegister(Reg::PTRCON) >> 5) & 1; }
    KRT_ALWAYS_INLINE int32_t GetLCD_ID() const { return (GetRegister(Reg::PTRCON) >> 6) & 1; }
    KRT_ALWAYS_INLINE int32_t GetFSR2_ID() const { return (GetRegister(Reg::PTRCON) >> 7) & 1; }
    KRT_ALWAYS_INLINE int32_t GetSTB3_0() const { return GetRegister(Reg::KEYCON) & 0x0F; }
    KRT_ALWAYS_INLINE int32_t GetALL() const { return (GetRegister(Reg::KEYCON) >> 4) & 1; }
    KRT_ALWAYS_INLINE int32_t GetBitST() const { return (GetRegister(Reg::KEYCON) >> 5) & 1; }
    KRT_ALWAYS_INLINE int32_t GetBitSCAN() const { return GetRawBit(Reg::KEYCON, 6); }
    KRT_ALWAYS_INLINE int32_t GetKE() const { return GetRawBit(Reg::KEYCON, 7); }
    KRT_ALWAYS_INLINE int32_t GetBitLCDON() const { return GetRawBit(Reg::LCDCON, 5); }
    KRT_ALWAYS_INLINE int32_t GetT0PSR() const { return GetRawRegister(Reg::T0CON) & 3; }
    KRT_ALWAYS_INLINE int32_t GetT0CS() const { return GetRawBit(Reg::T0CON, 2); }
    KRT_ALWAYS_INLINE int32_t GetT0EN() const { return GetRawBit(Reg::T0CON, 3); }
    KRT_ALWAYS_INLINE int32_t GetTMR0IE() const { return GetRawBit(Reg::T0CON, 4); }
    KRT_ALWAYS_INLINE int32_t GetT1PSR() const { return GetRawRegister(Reg::T1CON) & 3; }
    KRT_ALWAYS_INLINE int32_t GetT1EN() const { return GetRawBit(Reg::T1CON, 3); }
    KRT_ALWAYS_INLINE int32_t GetTMR1IE() const { return GetRawBit(Reg::T1CON, 4); }
    KRT_ALWAYS_INLINE int32_t GetT1WKEN() const { return GetRawBit(Reg::T1CON, 7); }
    KRT_ALWAYS_INLINE int32_t GetMWTCON() const { return GetRawRegister(Reg::MWTCON); }
    KRT_ALWAYS_INLINE int32_t GetT2PSR() const { return GetRawRegister(Reg::MWTCON) & 3; }
    KRT_ALWAYS_INLINE int32_t GetT2EN() const { return GetRawBit(Reg::MWTCON, 3); }
    KRT_ALWAYS_INLINE int32_t GetTMR2IE() const { return GetRawBit(Reg::MWTCON, 4); }
    KRT_ALWAYS_INLINE int32_t GetTRL0L() const { return GetRawRegister(Reg::TRL0L); }
    KRT_ALWAYS_INLINE int32_t GetTRL0H() const { return GetRawRegister(Reg::TRL0H); }
    KRT_ALWAYS_INLINE int32_t GetTRL1() const { return GetRawRegister(Reg::TRL1); }
    KRT_ALWAYS_INLINE int32_t GetTRL2() const { return GetRawRegister(Reg::TRL2); }
    KRT_ALWAYS_INLINE int32_t GetPORTABit(int32_t n) const { return GetRawBit(Reg::PORTA, n); }
    KRT_ALWAYS_INLINE int32_t GetPAWAKEBit(int32_t n) const { return GetRawBit(Reg::PAWAKE, n); }
    KRT_ALWAYS_INLINE int32_t GetPAXIE(int32_t n) const { return GetRawBit(Reg::PAXIE, n); }
    // The LCD controller's view of its bus: control lines on PORTD, data on
    // PORTE (driven back without the port rule).
    KRT_ALWAYS_INLINE int32_t GetPORTDBit(int32_t n) const { return GetRawBit(Reg::PORTD, n); }
    KRT_ALWAYS_INLINE int32_t GetPORTE() const { return GetRegister(Reg::PORTE); }
    KRT_ALWAYS_INLINE void SetPORTE(int32_t value) { StoreCell(Reg::PORTE, value & 0xFF); }

    // --- Named write accessors (all through SetRegister) --------------------

    KRT_ALWAYS_INLINE void SetCFlag(int32_t x) { SetFlag(Reg::STATUS, StatusBit::C, x); }
    KRT_ALWAYS_INLINE void SetDCFlag(int32_t x) { SetFlag(Reg::STATUS, StatusBit::DC, x); }
    KRT_ALWAYS_INLINE void SetZFlag(int32_t x) { SetFlag(Reg::STATUS, StatusBit::Z, x); }
    KRT_ALWAYS_INLINE void SetOVFlag(int32_t x) { SetFlag(Reg::STATUS, StatusBit::OV, x); }
    KRT_ALWAYS_INLINE void SetSLEFlag(int32_t x) { SetFlag(Reg::STATUS, StatusBit::SLE, x); }
    KRT_ALWAYS_INLINE void SetSGEFlag(int32_t x) { SetFlag(Reg::STATUS, StatusBit::SGE, x); }
    KRT_ALWAYS_INLINE void SetPDFlag(int32_t x) { SetFlag(Reg::STATUS, StatusBit::PD, x); }
    KRT_ALWAYS_INLINE void SetTOFlag(int32_t x) { SetFlag(Reg::STATUS, StatusBit::TO, x); }
    KRT_ALWAYS_INLINE void SetGLINTD(int32_t x) { SetFlag(Reg::SYSCON, 2, x); }
    KRT_ALWAYS_INLINE void SetACC(int32_t v) { SetRegister(Reg::ACC, v); }
    KRT_ALWAYS_INLINE void SetBSR0(int32_t v) { SetRegister(Reg::BSR0, v); }
    KRT_ALWAYS_INLINE void SetBSR1(int32_t v) { SetRegister(Reg::BSR1, v); }
    KRT_ALWAYS_INLINE void SetBSR2(int32_t v) { SetRegister(Reg::BSR2, v); }
    KRT_ALWAYS_INLINE void SetFSR0(int32_t v) { SetRegister(Reg::FSR0, v); }
    KRT_ALWAYS_INLINE void SetFSR1(int32_t v) { SetRegister(Reg::FSR1, v); }
    KRT_ALWAYS_INLINE void SetFSR2(int32_t v) { SetRegister(Reg::FSR2, v); }
    KRT_ALWAYS_INLINE void SetSTKPTR(int32_t v) { SetRegister(Reg::STKPTR, v); }
    KRT_ALWAYS_INLINE void SetTABPTRH(int32_t v) { SetRegister(Reg::TABPTRH, v); }
    KRT_ALWAYS_INLINE void SetTABPTRM(int32_t v) { SetRegister(Reg::TABPTRM, v); }
    KRT_ALWAYS_INLINE void SetTABPTRL(int32_t v) { SetRegister(Reg::TABPTRL, v); }
    KRT_ALWAYS_INLINE void SetTMRXI(int32_t n, int32_t x)
    {
        const int32_t mask = 1 << (n & 7);
        const int32_t old = GetRegister(Reg::INTFLAG);
        SetRegister(Reg::INTFLAG, ((x & 1) ? old | mask : old & ~mask) & 0xFF);
    }

    // Replaces the six arithmetic flags of STATUS at once (bits in STATUS
    // order, only those in mask change); STATUS has no write rule, so this is
    // the same as setting each flag in turn.
    KRT_ALWAYS_INLINE void SetStatusFlags(int32_t mask, int32_t bits)
    {
        SetRegister(Reg::STATUS, (GetRegister(Reg::STATUS) & ~mask) | (bits & mask));
    }

private:
    KRT_ALWAYS_INLINE static int32_t Load(const std::atomic<int32_t>& cell)
    {
        return cell.load(std::memory_order_relaxed);
    }
    KRT_ALWAYS_INLINE static void Store(std::atomic<int32_t>& cell, int32_t v)
    {
        cell.store(v, std::memory_order_relaxed);
    }
    // Every store of a primary or alternate cell goes through these two.
    KRT_ALWAYS_INLINE void StoreCell(int32_t reg, int32_t v) { StoreWatched(cells[reg], reg, v); }
    KRT_ALWAYS_INLINE void StoreAlternate(int32_t reg, int32_t v)
    {
        StoreWatched(alternateRegs[reg - kAlternateFirst], reg, v);
    }
    // Everything that a watched register feeds follows its value, so a
    // store that leaves the value as it was changes nothing for it (the
    // held keys' lines are driven again at every pass).
    KRT_ALWAYS_INLINE void StoreWatched(std::atomic<int32_t>& cell, int32_t reg, int32_t v)
    {
        const uint32_t groups = WatchedInput::kGroups.of[reg & 0xFF];
        if (groups != 0 && Load(cell) != v)
            attention |= groups;
        Store(cell, v);
    }

    KRT_ALWAYS_INLINE bool SfrBankSelected() const { return Load(cells[Reg::SYSCON]) & 0x80; }
    KRT_ALWAYS_INLINE int32_t ProgramCounterRegister(uint32_t reg) const
    {
        return (Load(programCounter) >> (8 * (reg - Reg::PCL))) & 0xFF;
    }
    KRT_ALWAYS_INLINE void SetProgramCounterRegister(int32_t reg, int32_t v)
    {
        const int32_t shift = 8 * (reg - Reg::PCL);
        Store(programCounter, (Load(programCounter) & ~(0xFF << shift)) | ((v & 0xFF) << shift));
    }

    // The registers that simply store what is written: those below 0x25
    // (no alternate storage) but the bank, pointer and program-counter
    // registers, and 0x40..0x43.
    static constexpr uint64_t kRuledBelowAlternates =
        uint64_t(1) << Reg::BSR0 | uint64_t(1) << Reg::BSR1 | uint64_t(1) << Reg::BSR2 |
        uint64_t(1) << Reg::FSR1 | uint64_t(1) << Reg::FSR2 | uint64_t(1) << Reg::PCL |
        uint64_t(1) << Reg::PCM | uint64_t(1) << Reg::PCH;
    static constexpr uint64_t kPlainRegisters =
        ((uint64_t(1) << kAlternateFirst) - 1) & ~kRuledBelowAlternates;
    KRT_ALWAYS_INLINE static bool IsPlainRegister(int32_t reg)
    {
        return reg >= 0x40 || ((kPlainRegisters >> reg) & 1) != 0;
    }

    void SetRegisterByRule(int32_t reg, int32_t v);
    void StorePort(int32_t reg, int32_t v);
    KRT_ALWAYS_INLINE void SetFlag(int32_t reg, int32_t bit, int32_t x)
    {
        SetRegister(reg, GetRegister(reg) & ~(1 << bit));
        SetRegister(reg, GetRegister(reg) | ((x & 1) << bit));
    }

    // Primary storage. Only 0x00..0x43 are registers; the rest of the 256
    // cells are never written, so any 8-bit register number reads in bounds.
    // The cells of PCL, PCM and PCH are not used: programCounter holds them.
    std::atomic<int32_t> cells[256];
    std::atomic<int32_t> alternateRegs[kAlternateCount];
    // PCL in bits 0..7, PCM in 8..15, PCH as written in 16..23; the program
    // counter is the low 17 bits.
    std::atomic<int32_t> programCounter{0};
    uint32_t attention = WatchedInput::All; // changed groups and the CPU's reasons
    TimerStartInputs timerStarts[kTimerCount];
    uint32_t pendingTimerStarts = 0;
    int32_t externalDrive = 0;
    int32_t outputLatch[5] = {}; // A, B, C, D, E
    int32_t family = kNoBodyFamily;
    BodyName bodyName;
    int32_t subBody = kUnknownSubBody;
    int32_t bankCount = 64;
};
