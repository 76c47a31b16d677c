// Whole passes of the machine loop per second (the key step, one instruction
// to completion, one display-bus cycle), on the host's clock: with no key
// held (the passes then run back to back while nothing else asks), with a
// key held (every pass takes the key-list mutex, and drives the key's lines
// again when something they depend on has changed), and for the bare
// one-cycle instruction loop.
#include <Assembler.h>
#include <CIce.h>
#include <HostClock.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The CPU benchmark's loop-heavy program: ALU, indirect addressing with
// post-increment, calls, table reads, decrement-and-jump.
const char* const kLoopProgram = R"(
TABLE = 0x400
    LJMP outer
.org 0x20
outer:
    MOV A,#0x33          ; FSR0 and FSR1 post-increment
    MOV PTRCON,A
    MOV A,#0x40
    MOV FSR0,A
    MOV A,#0x80
    MOV FSR1,A
    MOV TABPTRH,#0
    MOV TABPTRM,#((TABLE * 2) >> 8)
    MOV TABPTRL,#((TABLE * 2) & 0xFF)
    MOV A,#16
    MOV 0x7F,A
inner:
    TBLRD 0x70,+         ; a table byte
    MOV A,0x70
    ADD INDF0,A          ; common RAM through FSR0
    XOR A,INDF1          ; banked RAM through FSR1
    MOV INDF1,A
    CALL mix
    DJNZ 0x7F,inner
    JMP outer
mix:
    ADDC A,#3
    RLC 0x71
    RET
.org TABLE
    .dw 0x0102, 0x0304, 0x0506, 0x0708, 0x090A, 0x0B0C, 0x0D0E, 0x0F10
)";

const char* const kNopProgram = R"(
loop:
    NOP
    NOP
    NOP
    NOP
    NOP
    NOP
    NOP
    JMP loop
)";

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

void RunPasses(benchmark::State& state, const char* source, bool keyHeld)
{
    HostClock::UseHostClock();
    auto ice = MakeMachine(source);
    ice->Cpu().RefreshHostClock();
    if (keyHeld)
        ice->KeyDown(Reg::PORTA, 1, Reg::PORTB, 1); // "5", never released
    int64_t passes = 0;
    for (auto _ : state)
        passes += ice->RunPasses(100000);
    if (keyHeld && ice->Cpu().KeyStatus().AcceptFlag(0) != 1)
        state.SkipWithError("the held key was never evaluated");
    state.counters["passes/s"] = benchmark::Counter(double(passes), benchmark::Counter::kIsRate);
    state.counters["ns/pass"] = benchmark::Counter(
        double(passes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
        benchmark::Counter::OneK::kIs1000);
}

void BM_PassesNoKey(benchmark::State& state)
{
    RunPasses(state, kLoopProgram, false);
}
BENCHMARK(BM_PassesNoKey)->Unit(benchmark::kMillisecond);

void BM_PassesKeyHeld(benchmark::State& state)
{
    RunPasses(state, kLoopProgram, true);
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
