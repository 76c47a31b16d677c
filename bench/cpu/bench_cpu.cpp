// Emulated instructions per second through CCpu::Drive on a loop-heavy
// program (ALU, indirect addressing with post-increment, calls, table reads,
// decrement-and-jump), with the host's clock and with the virtual clock, and
// a bare fetch-and-dispatch loop over the same words as the ceiling.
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

void BM_DriveNops(benchmark::State& state)
{
    HostClock::UseHostClock();
    RunDrive(state, kNopProgram);
}
BENCHMARK(BM_DriveNops)->Unit(benchmark::kMillisecond);

// The ceiling: fetch a word, classify it through the same kind of table,
// dispatch on the instruction and move on, over the same program words.
void BM_BareFetchDispatch(benchmark::State& state)
{
    const std::vector<uint16_t> words = AssembleLoop();
    static std::array<krt2480::Op, 0x10000> ops;
    for (uint32_t w = 0; w < 0x10000; ++w)
        ops[w] = krt2480::Classify(uint16_t(w));
    const uint32_t size = uint32_t(words.size());
    int64_t instructions = 0;
    uint32_t acc = 0;
    for (auto _ : state) {
        uint32_t pc = 0;
        for (int i = 0; i < 100000; ++i) {
            const uint16_t w = words[pc];
            switch (ops[w]) {
            case krt2480::Op::JMP:
            case krt2480::Op::CALL: pc = krt2480::FieldPgofs(w); break;
            case krt2480::Op::DJNZ_R:
            case krt2480::Op::JEQ_A_K:
                acc += w;
                pc += 2;
                break;
            case krt2480::Op::RET: pc = 0; break;
            case krt2480::Op::ADD_A_R:
            case krt2480::Op::ADD_R_A:
                acc += w & 0xFF;
                ++pc;
                break;
            case krt2480::Op::XOR_A_R:
                acc ^= w;
                ++pc;
                break;
            default:
                acc += 1;
                ++pc;
                break;
            }
            if (pc >= size)
                pc = 0;
            ++instructions;
        }
        benchmark::DoNotOptimize(acc);
    }
    state.counters["instructions/s"] =
        benchmark::Counter(double(instructions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareFetchDispatch)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
