// Emulated instructions per second through CCpu::Drive on a loop-heavy
// program (ALU, indirect addressing with post-increment, calls, table reads,
// decrement-and-jump), with the host's clock and with the virtual clock, and
// as the ceiling a bare fetch-and-dispatch loop over the same instruction
// stream: the loop program's own sequence of addresses, with the semantics
// stripped. The steady batch of the machine loop runs the program once with
// nothing set and once under one breakpoint.
#include <Assembler.h>
#include <CCpu.h>
#include <HostClock.h>
#include <Krt2480Isa.h>

#include <benchmark/benchmark.h>

#include "BenchPrograms.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using benchprograms::kLoopProgram;
using benchprograms::kNopProgram;

std::vector<uint16_t> AssembleLoop(const char* source = kLoopProgram)
{
    const kv9asm::AssemblyResult result = kv9asm::AssembleSource(QString::fromUtf8(source));
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(result.errors.join('\n')));
        std::abort();
    }
    return result.words;
}

std::unique_ptr<CCpu> MakeCpu(const char* source = kLoopProgram)
{
    auto cpu = std::make_unique<CCpu>();
    cpu->Initialize(64, 4, 3, BodyName("KRT2480"), 0, 0, 0);
    const std::vector<uint16_t> words = AssembleLoop(source);
    cpu->LoadProgram(words.data(), 0, int32_t(words.size()));
    CSFRRam& regs = cpu->Registers();
    regs.SetPC(0);
    regs.SetRegister(Reg::FSR2, 0x80);
    regs.SetRegister(Reg::STATUS, 0xC0);
    // As the firmware runs: main clock, interrupts enabled (none asks), the
    // display on and the key strobe scanning line 3.
    regs.SetRegister(Reg::SYSCON, 0x15);
    regs.SetRegister(Reg::LCDCON, 0x20);
    regs.SetRegister(Reg::KEYCON, 0xA3);
    return cpu;
}

void RunDrive(benchmark::State& state, const char* source = kLoopProgram)
{
    const auto owner = MakeCpu(source);
    CCpu& cpu = *owner; // the run loop's view: no pointer to reload per step
    int64_t instructions = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i)
            instructions += cpu.Drive() == CCpu::Completed;
    }
    state.counters["instructions/s"] =
        benchmark::Counter(double(instructions), benchmark::Counter::kIsRate);
}

void BM_DriveHostClock(benchmark::State& state)
{
    HostClock::UseHostClock();
    RunDrive(state);
}
BENCHMARK(BM_DriveHostClock)->Unit(benchmark::kMillisecond);

void BM_DriveVirtualClock(benchmark::State& state)
{
    HostClock::UseVirtualClock(1);
    RunDrive(state);
    HostClock::UseHostClock();
}
BENCHMARK(BM_DriveVirtualClock)->Unit(benchmark::kMillisecond);

// The same program as the machine loop runs it in its steady passes, with
// nothing set and under a debugger with one breakpoint (at an address the
// program never reaches, so that every instruction is looked up).
void RunSteady(benchmark::State& state, bool oneBreakpoint)
{
    HostClock::UseHostClock();
    const auto owner = MakeCpu();
    CCpu& cpu = *owner;
    std::vector<uint64_t> breakpoints(0x20000 / 64, 0);
    if (oneBreakpoint)
        breakpoints.back() = uint64_t(1) << 63; // 0x1FFFF
    int64_t instructions = 0;
    for (auto _ : state) {
        for (int done = 0; done < 100000;) {
            int32_t stop = CCpu::kRanAll;
            const int64_t n =
                oneBreakpoint ? cpu.RunSteadyInstructionsToBreakpoint(256, stop, breakpoints.data())
                              : cpu.RunSteadyInstructions(256, stop);
            if (n == 0) {
                // The clock settling or a reading due: one step the long way,
                // and the run loop's work done as the loop would.
                done += cpu.Drive() == CCpu::Completed;
                cpu.ApplyClockSelect();
                cpu.Registers().TakeChangedInputs(WatchedInput::RunLoopGroups);
            }
            done += int(n);
            instructions += n;
        }
    }
    state.counters["instructions/s"] =
        benchmark::Counter(double(instructions), benchmark::Counter::kIsRate);
}

void BM_SteadyNothingSet(benchmark::State& state)
{
    RunSteady(state, false);
}
BENCHMARK(BM_SteadyNothingSet)->Unit(benchmark::kMillisecond);

void BM_SteadyOneBreakpoint(benchmark::State& state)
{
    RunSteady(state, true);
}
BENCHMARK(BM_SteadyOneBreakpoint)->Unit(benchmark::kMillisecond);

void BM_DriveNops(benchmark::State& state)
{
    HostClock::UseHostClock();
    RunDrive(state, kNopProgram);
}
BENCHMARK(BM_DriveNops)->Unit(benchmark::kMillisecond);

// The addresses of the instructions the loop program executes, one outer
// loop from address 0 until it is back there: the CPU runs the program once
// to record them.
std::vector<uint32_t> LoopProgramTrace()
{
    HostClock::UseVirtualClock(1);
    const auto cpu = MakeCpu();
    std::vector<uint32_t> trace;
    do {
        trace.push_back(uint32_t(cpu->Registers().GetPC()));
        if (cpu->ExecuteInstruction() != 0 || trace.size() > 100000) {
            std::fprintf(stderr, "the loop program does not come back to address 0\n");
            std::abort();
        }
    } while (cpu->Registers().GetPC() != 0);
    HostClock::UseHostClock();
    return trace;
}

// One stub per instruction, each with a body of its own so that the
// dispatch stays a real one: what the ceiling executes of an instruction.
using Stub = uint32_t (*)(uint32_t acc, uint16_t w);
template <krt2480::Op op> uint32_t StubOf(uint32_t acc, uint16_t w)
{
    return acc + w + uint32_t(op);
}
constexpr Stub kStubs[] = {
    &StubOf<krt2480::Op::Unknown>,
#define KRT2480_INSTRUCTION(name, ...) &StubOf<krt2480::Op::name>,
#include <Krt2480Instructions.inc>
#undef KRT2480_INSTRUCTION
};

// The ceiling: fetch the word at the next address of the loop program's
// stream, classify it through a table of every word, as the CPU's decoder
// does, and call its instruction's stub through a table, as the CPU calls
// the runner.
void BM_BareFetchDispatch(benchmark::State& state)
{
    const std::vector<uint16_t> words = AssembleLoop();
    const std::vector<uint32_t> trace = LoopProgramTrace();
    static std::array<krt2480::Op, 0x10000> ops;
    for (uint32_t w = 0; w < 0x10000; ++w)
        ops[w] = krt2480::Classify(uint16_t(w));
    const size_t length = trace.size();
    size_t next = 0;
    int64_t instructions = 0;
    uint32_t acc = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i) {
            const uint16_t w = words[trace[next]];
            acc = kStubs[size_t(ops[w])](acc, w);
            next = next + 1 == length ? 0 : next + 1;
            ++instructions;
        }
        benchmark::DoNotOptimize(acc);
    }
    state.counters["instructions/s"] =
        benchmark::Counter(double(instructions), benchmark::Counter::kIsRate);
    state.counters["stream"] = double(length);
}
BENCHMARK(BM_BareFetchDispatch)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
