// Assembling a 20,000-line program, and disassembling a full-size image.
#include "Assembler.h"
#include "Disassembler.h"

#include <benchmark/benchmark.h>

namespace {

// A firmware-like source: constants, a macro, subroutines with every kind of operand, data
// tables and comments, 20,000 lines in all.
QString GeneratedSource(int lines)
{
    QStringList out;
    out << QStringLiteral("; generated benchmark program") << QStringLiteral("COUNTER = 0x40")
        << QStringLiteral(".equ LIMIT, 0x30") << QStringLiteral(".reserve 12, 8")
        << QStringLiteral(".macro ADDK reg, k") << QStringLiteral("        MOV A,#k")
        << QStringLiteral("        ADD reg,A") << QStringLiteral("@skip:  JBC STATUS, C, @skip")
        << QStringLiteral(".endm") << QStringLiteral(".org 0x20");
    int n = 0;
    // The header is 10 lines and each round adds 15, so 20,000 lines take 1,333 rounds and reach
    // 20,005. The round number n goes into the labels, which keeps them unique.
    while (out.size() < lines) {
        out << QStringLiteral("        .align 32")
            << QStringLiteral("sub%1:                  ; subroutine %1").arg(n)
            << QStringLiteral("        MOV A,#(LIMIT + %1) & 0xFF").arg(n % 200)
            << QStringLiteral("        MOV COUNTER, A")
            << QStringLiteral("        MOV 0x05, COUNTER + 1")
            << QStringLiteral("        ADDK 0x41, %1").arg(n % 256)
            << QStringLiteral("        JEQ A,#0x10,sub%1").arg(n)
            << QStringLiteral("        DJNZ COUNTER, sub%1").arg(n)
            << QStringLiteral("        BSET PORTA, %1").arg(n % 8)
            << QStringLiteral("        TBLRD 0x42,+") << QStringLiteral("        CALL sub%1").arg(n)
            << QStringLiteral("        LCALL sub%1").arg(n) << QStringLiteral("        RET")
            << QStringLiteral("table%1: .db 1, 2, 'x', \"text\"").arg(n)
            << QStringLiteral("        .dw table%1, $ + 1").arg(n);
        ++n;
    }
    // Cuts the overshoot, here the last 5 lines. Lines in a round refer only to labels above them
    // in that round, so cutting from the end leaves no reference without its label.
    while (out.size() > lines)
        out.removeLast();
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void BM_Assemble20000Lines(benchmark::State& state)
{
    // Built once outside the timed loop, so only the assembling is measured.
    const QString source = GeneratedSource(20000);
    for (auto _ : state) {
        kv9asm::AssemblyResult r = kv9asm::AssembleSource(source);
        if (!r.ok)
            state.SkipWithError(qPrintable(r.errors.value(0)));
        benchmark::DoNotOptimize(r.words.data());
    }
    // Counts source lines, so the reported rate is lines per second.
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_Assemble20000Lines)->Unit(benchmark::kMillisecond);

void BM_DisassembleFullImage(benchmark::State& state)
{
    // 0x18000 is 98,304 words. The multiplier is odd, so the first 65,536 words take each 16-bit
    // value exactly once, and the rest repeat the start: image[0] and image[65536] are both 12345.
    std::vector<uint16_t> image(0x18000);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint16_t(i * 40503u + 12345u);
    for (auto _ : state) {
        // Summing the lengths makes each pass format every line and gives the optimizer a result
        // it must keep.
        qint64 chars = 0;
        for (const kv9asm::DisassembledLine& line : kv9asm::DisassembleImage(image))
            chars += kv9asm::FormatLine(line).size();
        benchmark::DoNotOptimize(chars);
    }
    // Counts image words, however many lines they disassemble to.
    state.SetItemsProcessed(state.iterations() * qint64(image.size()));
}
BENCHMARK(BM_DisassembleFullImage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
