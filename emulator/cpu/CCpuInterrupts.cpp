// Interrupts (their entry, the check before the fetch and its gate), the
// port-A wake-up test and SLEEP's low-power states.
#include "CCpu.h"

#include "HostClock.h"

namespace {

// Interrupt vectors.
constexpr int32_t kPortAVector = 2;
constexpr int32_t kTimerVector = 8;

} // namespace

void CCpu::EnterInterrupt(int32_t vector)
{
    Push(registers.GetPC());
    registers.SetPC(vector);
    registers.SetGLINTD(0);
    ++interruptEntries;
    lastEntryAddress = registers.GetPC();
}

// Before every fetch. Port-A requests are levels: every enabled line at 0
// enters vector 2, every timer with its interrupt enabled and an overflow
// pending enters vector 8; entries made in one check nest.
void CCpu::CheckInterrupts()
{
    // Every entry writes GLINTD, and every overflow taken is a change, so
    // the gate is reassessed before the next fetch.
    if (registers.GetGLINTD() != 1 || repeatTarget != 0)
        return;
    const int32_t portEnable = registers.GetBitSCAN() ? 1 : registers.GetKE();
    if (portEnable) {
        // Entering an interrupt touches neither PAXIE nor PORTA.
        const int32_t requests =
            registers.GetRawRegister(Reg::PAXIE) & ~registers.GetRawRegister(Reg::PORTA) & 0xFF;
        for (int32_t i = 0; requests && i < 8; ++i) {
            if ((requests >> i) & 1) {
                registers.SetRawBit(Reg::PAIF, i, 1);
                EnterInterrupt(kPortAVector);
            }
        }
    }
    ForEachTimer([&](auto& timer) {
        if (timer.InterruptEnabled() && timer.TakeOverflow()) {
            registers.SetTMRXI(timer.kNumber, 1);
            EnterInterrupt(kTimerVector);
        }
    });
}

// Whether the check would enter anything now: the conditions of
// CheckInterrupts without its effects.
bool CCpu::InterruptWouldBeEntered() const
{
    if (registers.GetGLINTD() != 1 || repeatTarget != 0)
        return false;
    const int32_t portEnable = registers.GetBitSCAN() ? 1 : registers.GetKE();
    if (portEnable &&
        (registers.GetRawRegister(Reg::PAXIE) & ~registers.GetRawRegister(Reg::PORTA) & 0xFF) != 0)
        return true;
    return (timer0.InterruptEnabled() && timer0.GetOverflow() == 1) ||
           (timer1.InterruptEnabled() && timer1.GetOverflow() == 1) ||
           (timer2.InterruptEnabled() && timer2.GetOverflow() == 1);
}

void CCpu::ReassessInterruptGate()
{
    registers.TakeChangedInputs(WatchedInput::Interrupt);
    registers.SetAttention(CpuReason::kInterruptGateOpen, InterruptWouldBeEntered());
}

int32_t CCpu::WakeupFromPorta() const
{
    if (!IsKrt2480())
        return 0;
    if (!registers.GetBitSCAN()) {
        for (int32_t j = 0; j < 8; ++j)
            if (registers.GetRegisterBit(Reg::PAPU, j) && registers.GetPAWAKEBit(j) &&
                !registers.GetPORTABit(j))
                return 1;
        return 0;
    }
    if (!registers.GetMS1())
        return 0;
    for (int32_t j = 0; j < 8; ++j)
        if (registers.GetPAWAKEBit(j) && !registers.GetPORTABit(j))
            return 1;
    return 0;
}

// SLEEP: MS1 selects the idle state (timer 1 and the keys keep running) or
// the sleep state, which the worker thread enters after a 10 ms pause.
void CCpu::EnterLowPower()
{
    if (registers.GetMS1()) {
        SetRunState(Idle);
        return;
    }
    HostClock::SleepMs(10);
    SetRunState(Sleeping);
}
