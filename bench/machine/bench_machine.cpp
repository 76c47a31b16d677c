// Whole passes of the machine loop per second (the key step, one instruction
// to completion, one display-bus cycle), on the host's clock: with no key
// held (the passes then run back to back while nothing else asks), with a
// key held (the same, as long as the key's lines stay as they are driven:
// the key-list mutex is taken and the lines driven again only when a key is
// posted or something they depend on has changed), and for the bare
// one-cycle instruction loop (held / no key should be close to 1); and under
// a debugger with one breakpoint that the program never reaches.
#include <Assembler.h>
#include <CIce.h>
#include <HostClock.h>
#include <KeyTable.h>
#include <debug/CDebugger.h>

#include <benchmark/benchmark.h>

#include "BenchPrograms.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The CPU benchmark's programs, the loop behind the machine's entry jump.
const std::string kLoopProgram =
    std::string(benchprograms::kMachineEntry) + benchprograms::kLoopProgram;
using benchprograms::kNopProgram;

// A machine as the controller starts it, with the firmware's usual set-up:
// main clock, interrupts enabled (none asks), the display on, the key strobe
// scanning, the scan lines pulled up and ready, the display controller
// selected on PORTD.
std::unique_ptr<CIce> MakeMachine(const char* source)
{
    const kv9asm::AssemblyResult result = kv9asm::AssembleSource(QString::fromUtf8(source));
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(result.errors.join('\n')));
        std::abort();
    }
    auto ice = std::make_unique<CIce>();
    ice->SetBody(BodyName("KRT2480"), 64, 4, 192);
    ice->Initialize();
    std::vector<uint16_t> words = result.words;
    ice->DownLoadCode(words.data(), int32_t(words.size()));
    ice->Reset();
    CSFRRam& regs = ice->Cpu().Registers();
    regs.SetRegister(Reg::SYSCON, 0x15);
    regs.SetRegister(Reg::LCDCON, 0x20);
    regs.SetRegister(Reg::KEYCON, 0xA3);
    regs.SetRegister(Reg::PAPU, 0xFF);
    regs.SetRegister(Reg::PBDC, 0x00);
    regs.SetRegister(Reg::PDECON, 0x00);
    regs.SetRegister(Reg::PORTD, 0x81);
    ice->SyncRunState();
    return ice;
}

void RunPasses(benchmark::State& state, const char* source, bool keyHeld,
               bool oneBreakpoint = false)
{
    HostClock::UseHostClock();
    auto ice = MakeMachine(source);
    ice->Cpu().RefreshHostClock();
    // A debugger with one breakpoint the program never reaches.
    CDebugger debugger;
    if (oneBreakpoint) {
        debugger.AddBreakpoint(0x1FFFF);
        ice->SetDebugger(&debugger);
    }
    if (keyHeld) { // "5", never released
        const KeyTableEntry& key = keys::Entry(keys::kDigit5);
        ice->KeyDown(key.scanRegister, key.scanBit, key.strobeRegister, key.strobeBit);
    }
    int64_t passes = 0;
    for (auto _ : state)
        passes += ice->RunPasses(100000);
    ice->SetDebugger(nullptr);
    if (keyHeld && ice->Cpu().KeyStatus().AcceptFlag(0) != 1)
        state.SkipWithError("the held key was never evaluated");
    state.counters["passes/s"] = benchmark::Counter(double(passes), benchmark::Counter::kIsRate);
    state.counters["ns/pass"] = benchmark::Counter(
        double(passes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
        benchmark::Counter::OneK::kIs1000);
}

void BM_PassesNoKey(benchmark::State& state)
{
    RunPasses(state, kLoopProgram.c_str(), false);
}
BENCHMARK(BM_PassesNoKey)->Unit(benchmark::kMillisecond);

void BM_PassesNoKeyOneBreakpoint(benchmark::State& state)
{
    RunPasses(state, kLoopProgram.c_str(), false, true);
}
BENCHMARK(BM_PassesNoKeyOneBreakpoint)->Unit(benchmark::kMillisecond);

void BM_PassesKeyHeldOneBreakpoint(benchmark::State& state)
{
    RunPasses(state, kLoopProgram.c_str(), true, true);
}
BENCHMARK(BM_PassesKeyHeldOneBreakpoint)->Unit(benchmark::kMillisecond);

void BM_PassesKeyHeld(benchmark::State& state)
{
    RunPasses(state, kLoopProgram.c_str(), true);
}
BENCHMARK(BM_PassesKeyHeld)->Unit(benchmark::kMillisecond);

void BM_PassesNopsNoKey(benchmark::State& state)
{
    RunPasses(state, kNopProgram, false);
}
BENCHMARK(BM_PassesNopsNoKey)->Unit(benchmark::kMillisecond);

void BM_PassesNopsKeyHeld(benchmark::State& state)
{
    RunPasses(state, kNopProgram, true);
}
BENCHMARK(BM_PassesNopsKeyHeld)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
