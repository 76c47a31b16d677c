// The CPU's construction and configuration, and the copies in and out of its
// memories (program, banked and common RAM).
//
// The CPU's other parts, each in a file of its own in this folder:
//   CCpuEngine.cpp      drive steps, machine cycles, clock readings and the
//                       peripheral tick; the decoder and the runner table
//   CCpuRest.cpp        the rest while the CPU is idle or asleep
//   CCpuDataSpace.*     the data address space: registers, RAM, the indirect
//                       registers' pointer steps, the display's data port,
//                       the stack and carries into register pairs
//   CCpuInterrupts.*    interrupt entry and its gate, the port-A wake-up,
//                       the key strobe and SLEEP's low-power states
//   CCpuDecode.h        the decoder's table of every first word
//   CCpuExecutors.h     the executors of the instructions, by kind
//   CCpuRunners.h       the steady path's runner of an instruction, made in
//                       the units CCpuRunners0.cpp .. CCpuRunners3.cpp
#include "CCpu.h"

#include "CCpuDecode.h"
#include "HostClock.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------
// Construction and configuration
// ---------------------------------------------------------------------------

CCpu::CCpu() : decoder(&Decoder()), runnerOfWord(decoder->runner.data())
{
    registers.SetAttention(CpuReason::kClockNotSteady, true);
    alu.UseFlagTables();
    // The timers are attached from the start so that nothing can reach an
    // unattached one; Initialize attaches them again, which clears them.
    timer0.Bind(systemClock, registers);
    timer1.Bind(systemClock, registers);
    timer2.Bind(systemClock, registers);
    RefreshHostClock();
}

void CCpu::RefreshHostClock()
{
    counterFrequency = HostClock::Frequency();
    if (counterFrequency <= 0)
        counterFrequency = 1;
    // elapsed us = counts x 1e6 / frequency >= 30  <=>  counts >= ceil(30 x frequency / 1e6)
    tickThreshold = (int64_t(kPeripheralTickMicroseconds) * counterFrequency + 999999) / 1000000;
    clockCheckSpacing = int64_t(kClockCheckMicroseconds) * counterFrequency / 1000000;
    restMargin = int64_t(kRestMarginMicroseconds) * counterFrequency / 1000000;
    minRest = int64_t(kMinRestMicroseconds) * counterFrequency / 1000000;
    PaceClockReadings(!HostClock::IsVirtual());
}

void CCpu::PaceClockReadings(bool paced)
{
    hostPaced = paced;
    registers.SetAttention(CpuReason::kClockEveryStep, !paced);
    clockCheckInterval = 1;
    clockCheckCountdown = 1;
    clockCheckCycle = totalCycles;
}

void CCpu::Initialize(int32_t banks, int32_t param, int32_t family, BodyName name,
                      int32_t driveFlag, int32_t option1, int32_t option2)
{
    if (family == kNoBodyFamily)
        return;

    commonRamSize = 0;
    bodyFamily = family;
    portOption1 = option1;
    portOption2 = option2;
    bodyName = name;
    sfrCount = 0;

    subBody = SubBodyOf(name);
    if (subBody == 0)
        sfrCount = 0x40;
    krt2480Body = bodyFamily == kBodyFamilyKrt && subBody == 0;
    registers.SetAttention(CpuReason::kNoBody, !krt2480Body);
    if (krt2480Body) {
        commonRamSize = kCommonRamCells;
        std::fill(std::begin(commonRam), std::end(commonRam), 0);
    }

    registers.Initialize(bodyFamily, bodyName);
    if (driveFlag != 0)
        registers.SetExternalDrive(1);

    bankCount = banks;
    registers.SetBankCount(bankCount);
    bodyParam = param;

    repeatCount = 0;
    NoteRepeatState();
    SetRunState(RunMain);
    if (!programMemoryClear)
        std::fill(std::begin(programMemory), std::end(programMemory), uint16_t(0));
    programMemoryClear = true;

    cycleCount = 1;
    SetCyclePhase(1);

    keyStatus.Initialize(&registers, bodyFamily, bodyName, driveFlag, portOption1, portOption2);

    RefreshHostClock();
    tickReference = HostClock::Counter();

    timer0.Bind(systemClock, registers);
    timer1.Bind(systemClock, registers);
    timer2.Bind(systemClock, registers);
}

void CCpu::LoadProgram(const uint16_t* words, int32_t start, int32_t count)
{
    if (!words || count <= 0)
        return;
    const int64_t first = start & kProgramAddressMask;
    const int64_t end = std::min<int64_t>(int64_t(start) + count, kProgramWords);
    // Never more words than were given, whatever the unmasked start was.
    const int64_t n = std::min<int64_t>(end - first, count);
    if (n <= 0)
        return;
    std::memcpy(programMemory + first, words, size_t(n) * sizeof(uint16_t));
    programMemoryClear = false;
}

int32_t CCpu::WriteDataRam(const int32_t* cells, int32_t bank, int32_t offset, int32_t count)
{
    const int32_t base = (bank & 0xFF) * kBankSize + (offset & 0x7F);
    for (int32_t i = 0; cells && i < count; ++i) {
        if ((offset & 0x7F) + i > 255)
            break;
        if (base + i >= kBankedCells)
            break;
        bankedRam[base + i] = cells[i];
    }
    return count;
}

int32_t CCpu::ReadDataRam(int32_t* cells, int32_t bank, int32_t offset, int32_t count) const
{
    const int32_t base = (bank & 0xFF) * kBankSize + (offset & 0x7F);
    for (int32_t i = 0; cells && i < count; ++i) {
        if ((offset & 0x7F) + i > 255)
            break;
        if (base + i >= kBankedCells)
            break;
        cells[i] = bankedRam[base + i];
    }
    return count;
}

void CCpu::SaveCommonRam(uint8_t* bytes, int32_t* countOut) const
{
    for (int32_t i = 0; bytes && i < commonRamSize; ++i)
        bytes[i] = uint8_t(commonRam[i] & 0xFF);
    if (countOut)
        *countOut = commonRamSize;
}

void CCpu::RestoreCommonRam(const uint8_t* bytes, int32_t* countOut)
{
    for (int32_t i = 0; bytes && i < commonRamSize; ++i)
        commonRam[i] = bytes[i];
    if (countOut)
        *countOut = commonRamSize;
}
