// The library's digit loops rest on three decimal instructions of the CPU:
// DADDC A,r, DADDC r,A and DSUBB r,A. Here they run on the emulated CPU for
// every pair of two-digit operands and both carries, against plain
// two-digit decimal arithmetic: the sum or difference, and the carry out
// (C = 1 after a subtraction means that nothing was borrowed).
#include <Assembler.h>
#include <CCpu.h>
#include <HostClock.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

int Bcd(int v)
{
    return (v / 10) << 4 | (v % 10);
}

// Runs a snippet that leaves its result in 0x43 and STATUS in 0x44, for the
// operands a in 0x40, b in 0x41 and the carry in STATUS.
class DigitProgram
{
public:
    explicit DigitProgram(const char* body)
    {
        HostClock::UseVirtualClock(1000000);
        cpu_ = std::make_unique<CCpu>();
        cpu_->Initialize(64, 4, 3, BodyName("KRT2480"), 0, 0, 0);
        const QString text = QStringLiteral("        .org 0\n"
                                            "        MOV A,0x42\n"
                                            "        MOV STATUS,A\n") +
                             QString::fromUtf8(body) +
                             QStringLiteral("        MOV A,STATUS\n"
                                            "        MOV 0x44,A\n"
                                            "        .dw 0x0003\n");
        const kv9asm::AssemblyResult r = kv9asm::AssembleSource(text);
        EXPECT_TRUE(r.ok) << r.errors.join('\n').toStdString();
        cpu_->LoadProgram(r.words.data(), 0, int32_t(r.words.size()));
    }
    ~DigitProgram() { HostClock::UseHostClock(); }

    // Returns result | carry << 8.
    int Run(int a, int b, int carry)
    {
        cpu_->SetRegister(0x40, a);
        cpu_->SetRegister(0x41, b);
        cpu_->SetRegister(0x42, carry);
        cpu_->Registers().SetPC(0);
        for (int i = 0; i < 64; ++i)
            if (cpu_->ExecuteInstruction() == CCpu::UnknownInstruction)
                break;
        return cpu_->GetSFRegister(0x43) | (cpu_->GetSFRegister(0x44) & 1) << 8;
    }

private:
    std::unique_ptr<CCpu> cpu_;
};

TEST(DigitInstructions, AddWithCarryIsDecimalForEveryDigitPair)
{
    DigitProgram acc("        MOV A,0x40\n        DADDC A,0x41\n        MOV 0x43,A\n");
    DigitProgram reg("        MOV A,0x41\n        DADDC 0x40,A\n        MOV A,0x40\n"
                     "        MOV 0x43,A\n");
    int failures = 0;
    for (int a = 0; a < 100 && failures < 5; ++a)
        for (int b = 0; b < 100; ++b)
            for (int c = 0; c < 2; ++c) {
                const int sum = a + b + c;
                const int want = Bcd(sum % 100) | (sum >= 100 ? 1 : 0) << 8;
                const int gotAcc = acc.Run(Bcd(a), Bcd(b), c);
                const int gotReg = reg.Run(Bcd(a), Bcd(b), c);
                if (gotAcc != want || gotReg != want) {
                    ADD_FAILURE() << a << " + " << b << " + " << c << ": want 0x" << std::hex
                                  << want << ", DADDC A,r 0x" << gotAcc << ", DADDC r,A 0x"
                                  << gotReg;
                    ++failures;
                }
            }
}

TEST(DigitInstructions, SubtractWithBorrowIsDecimalForEveryDigitPair)
{
    DigitProgram reg("        MOV A,0x41\n        DSUBB 0x40,A\n        MOV A,0x40\n"
                     "        MOV 0x43,A\n");
    int failures = 0;
    for (int a = 0; a < 100 && failures < 5; ++a)
        for (int b = 0; b < 100; ++b)
            for (int c = 0; c < 2; ++c) {
                // C = 1 going in means no borrow.
                const int diff = a - b - (1 - c);
                const int want = Bcd((diff + 100) % 100) | (diff >= 0 ? 1 : 0) << 8;
                const int got = reg.Run(Bcd(a), Bcd(b), c);
                if (got != want) {
                    ADD_FAILURE() << a << " - " << b << " with C " << c << ": want 0x" << std::hex
                                  << want << ", got 0x" << got;
                    ++failures;
                }
            }
}

} // namespace
