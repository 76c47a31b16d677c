// The arithmetic unit against the arithmetic it stands for: every operand pair
// is checked against exact integer arithmetic, not against the unit's own
// formulas.
#include <CAlu.h>

#include <gtest/gtest.h>

#include <iterator>

namespace {

// Reads a byte as two's complement: 0x7F stays 127 and 0x80 becomes -128. The argument must lie in
// 0..255.
int Signed(int x)
{
    return x >= 0x80 ? x - 0x100 : x;
}

// The tests fill this by position, so the order of the fields matters. Conditions given as bool
// become 0 or 1, the form the unit's fields are compared in.
struct Flags
{
    int result, C, DC, Z, OV, SLE, SGE;
};

// Names the operands in a failure message. The longest op used here gives 48 characters, well
// within the buffer; longer text would be cut off.
std::string Describe(const char* op, int a, int b, int c)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s a=0x%02X b=0x%02X c=%d", op, a, b, c);
    return text;
}

// The caller passes withSigned as false for decimal operations, whose expected OV, SLE and SGE are
// mere placeholders. A failed ASSERT leaves this helper but not the caller's loops, so one fault
// can be reported for many operand pairs.
void ExpectFlags(const CAlu& alu, const Flags& want, bool withSigned, const std::string& what)
{
    ASSERT_EQ(alu.result, want.result) << what;
    ASSERT_EQ(alu.C, want.C) << what << " C";
    ASSERT_EQ(alu.DC, want.DC) << what << " DC";
    ASSERT_EQ(alu.Z, want.Z) << what << " Z";
    if (!withSigned)
        return;
    ASSERT_EQ(alu.OV, want.OV) << what << " OV";
    ASSERT_EQ(alu.SLE, want.SLE) << what << " SLE";
    ASSERT_EQ(alu.SGE, want.SGE) << what << " SGE";
}

TEST(Alu, AddMatchesIntegerArithmeticForEveryOperandPair)
{
    CAlu alu;
    for (int c = 0; c <= 1; ++c)
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b) {
                // The signed flags follow the exact sum, not the result byte. For 0x7F + 0x01 the
                // sum is 128: the result is 0x80, OV is 1, SLE 0 and SGE 1, although the byte
                // alone reads as negative.
                const int s = Signed(a) + Signed(b) + c;
                const Flags want{(a + b + c) & 0xFF,
                                 a + b + c > 0xFF,
                                 (a & 15) + (b & 15) + c > 15,
                                 ((a + b + c) & 0xFF) == 0,
                                 s < -128 || s > 127,
                                 s <= 0,
                                 s >= 0};
                alu.Add(a, b, c);
                ExpectFlags(alu, want, true, Describe("Add", a, b, c));
            }
}

// With and without the borrow, Subtract behaves as a - b - borrow: C and DC
// report "no borrow" from the byte and the low digit, OV a signed overflow,
// SLE and SGE the sign of the exact signed difference.
TEST(Alu, SubtractMatchesIntegerArithmeticWithAndWithoutBorrow)
{
    CAlu alu;
    for (int c = 0; c <= 1; ++c)
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b) {
                // Signed and unsigned views can disagree. For 0x00 - 0x80 the signed difference is
                // 0 + 128 = 128, so OV and SGE are 1, while the unsigned one is -128, so C is 0.
                const int d = Signed(a) - Signed(b) - c;
                const Flags want{(a - b - c) & 0xFF,
                                 a - b - c >= 0,
                                 (a & 15) - (b & 15) - c >= 0,
                                 ((a - b - c) & 0xFF) == 0,
                                 d < -128 || d > 127,
                                 d <= 0,
                                 d >= 0};
                alu.Subtract(a, b, c);
                ExpectFlags(alu, want, true, Describe("Subtract", a, b, c));
            }
}

// The borrow is folded into the addend: operandB reads 0x100 and carryIn 0, though 0xFF and 1 were
// passed. The exact difference is -256, whose low byte is 0, so Z is 1 while C and DC still report
// a borrow.
TEST(Alu, SubtractKeepsItsMinuendAndReportsTheAddendItUsed)
{
    CAlu alu;
    alu.Subtract(0x00, 0xFF, 1); // the addend of 0x100 adds nothing
    EXPECT_EQ(alu.operandA, 0x00);
    EXPECT_EQ(alu.operandB, 0x100);
    EXPECT_EQ(alu.carryIn, 0);
    EXPECT_EQ(alu.result, 0x00);
    EXPECT_EQ(alu.C, 0);
    EXPECT_EQ(alu.DC, 0);
    EXPECT_EQ(alu.Z, 1);
}

// Packs a number from 0 to 99 into two decimal digits: 47 becomes 0x47.
int Bcd(int n)
{
    return (n / 10) << 4 | n % 10;
}

TEST(Alu, DecimalAddMatchesDecimalArithmeticForEveryBcdPair)
{
    CAlu alu;
    for (int c = 0; c <= 1; ++c)
        for (int x = 0; x < 100; ++x)
            for (int y = 0; y < 100; ++y) {
                const int sum = x + y + c;
                // For 58 + 67 + 1 = 126 the result is 0x26 with C set, and DC is set because 8 + 7
                // + 1 reaches 10. A sum of exactly 100 gives result 0 with both Z and C set.
                const Flags want{
                    Bcd(sum % 100), sum >= 100, x % 10 + y % 10 + c >= 10, sum % 100 == 0, 0, 0, 0};
                alu.DecimalAdd(Bcd(x), Bcd(y), c);
                ExpectFlags(alu, want, false, Describe("DecimalAdd", Bcd(x), Bcd(y), c));
            }
}

TEST(Alu, DecimalSubtractMatchesDecimalArithmeticForEveryBcdPair)
{
    CAlu alu;
    for (int c = 0; c <= 1; ++c)
        for (int x = 0; x < 100; ++x)
            for (int y = 0; y < 100; ++y) {
                const int diff = x - y - c;
                // Adding 100 before the remainder keeps it from going negative: 12 - 34 = -22
                // gives 78, so 0x78 with C 0. The lowest difference, 0 - 99 - 1 = -100, gives 0,
                // so Z is set together with a borrow.
                const Flags want{Bcd((diff + 100) % 100),
                                 diff >= 0,
                                 x % 10 - y % 10 - c >= 0,
                                 (diff + 100) % 100 == 0,
                                 0,
                                 0,
                                 0};
                alu.DecimalSubtract(Bcd(x), Bcd(y), c);
                ExpectFlags(alu, want, false, Describe("DecimalSubtract", Bcd(x), Bcd(y), c));
                // Unlike Subtract, the decimal form leaves the operand and the borrow as they were
                // passed.
                EXPECT_EQ(alu.operandB, Bcd(y));
                EXPECT_EQ(alu.carryIn, c);
            }
}

// The CPU's byte operations leave the unit exactly as Add and Subtract do,
// once its flag fields are brought up to date; a decimal operation after
// one keeps the flags it does not set.
TEST(Alu, ByteOperationsLeaveTheUnitAsAddAndSubtract)
{
    CAlu fast, reference;
    fast.UseFlagTables();
    // Compares all ten fields of the two units. UpdateFlagFields must run first, since the byte
    // operations may leave the flag fields of fast out of date.
    auto same = [&](const char* what, int a, int b, int c) {
        fast.UpdateFlagFields();
        const int got[] = {fast.operandA, fast.operandB, fast.carryIn, fast.result, fast.C,
                           fast.DC,       fast.Z,        fast.OV,      fast.SLE,    fast.SGE};
        const int want[] = {reference.operandA, reference.operandB, reference.carryIn,
                            reference.result,   reference.C,        reference.DC,
                            reference.Z,        reference.OV,       reference.SLE,
                            reference.SGE};
        for (size_t i = 0; i < std::size(got); ++i)
            ASSERT_EQ(got[i], want[i]) << Describe(what, a, b, c) << " field " << i;
    };
    for (int c = 0; c <= 1; ++c)
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b) {
                // The calls inside the assertions drive both units in step. StatusBits and
                // CarryOut are compared before same() updates the fields, so they must be right
                // without that update.
                ASSERT_EQ(fast.AddBytes(a, b, c), reference.Add(a, b, c));
                ASSERT_EQ(fast.StatusBits(), reference.StatusBits());
                ASSERT_EQ(fast.CarryOut(), reference.C);
                same("AddBytes", a, b, c);
                ASSERT_EQ(fast.SubtractBytes(a, b, c), reference.Subtract(a, b, c));
                ASSERT_EQ(fast.StatusBits(), reference.StatusBits());
                same("SubtractBytes", a, b, c);
            }
    // The exact difference is -128 - 1 = -129, which overflows, so OV is 1 when the decimal
    // operation starts. No UpdateFlagFields stands between the two, so DecimalAdd itself has to
    // preserve the pending flag.
    fast.SubtractBytes(0x80, 0x01, 0); // OV, SLE, SGE: 1, 0, 1
    reference.Subtract(0x80, 0x01, 0);
    fast.DecimalAdd(0x12, 0x34, 0);
    reference.DecimalAdd(0x12, 0x34, 0);
    same("DecimalAdd after SubtractBytes", 0x12, 0x34, 0);
    // Comparing the units would also pass if both had lost OV, so its value is checked on its own.
    EXPECT_EQ(fast.OV, 1);
}

} // namespace
