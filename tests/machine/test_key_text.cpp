// Text typed as keys, and the calculator's numbers read back as text.
#include <KeyTable.h>
#include <KeyText.h>
#include <state/CalcResult.h>

#include <FirmwareSymbols.h>

#include <gtest/gtest.h>

#include <QString>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace keys;

struct Typed
{
    const char* text;
    std::vector<int> codes;
};

const Typed kTyped[] = {
    {"", {}},
    {"   \t\n", {}},
    {"0123456789",
     {kDigit0, kDigit1, kDigit2, kDigit3, kDigit4, kDigit5, kDigit6, kDigit7, kDigit8, kDigit9}},
    {"12*(3+4)=", {kDigit1, kDigit2, kMul, kLPar, kDigit3, kAdd, kDigit4, kRPar, kEqu}},
    {" 1 . 5 / 2 ^ 3 - 4 ",
     {kDigit1, kDot, kDigit5, kDiv, kDigit2, kPowXY, kDigit3, kSub, kDigit4}},
    // An exponent's sign is the (-) key; its plus types nothing.
    {"1e-5", {kDigit1, kX10, kNeg, kDigit5}},
    {"1E+5", {kDigit1, kX10, kDigit5}},
    {"2E 3", {kDigit2, kX10, kDigit3}},
    {"e - 3", {kX10, kNeg, kDigit3}},
    // Elsewhere a minus is the minus key, a plus the plus key.
    {"-2*-3", {kSub, kDigit2, kMul, kSub, kDigit3}},
    {"1e5-2", {kDigit1, kX10, kDigit5, kSub, kDigit2}},
    {"1e5+-2", {kDigit1, kX10, kDigit5, kAdd, kSub, kDigit2}},
    {"==", {kEqu, kEqu}},
};

TEST(KeyText, TextTypesItsKeys)
{
    for (const Typed& t : kTyped) {
        const keytext::Keys keys = keytext::Parse(QString::fromUtf8(t.text));
        EXPECT_TRUE(keys.ok()) << t.text;
        EXPECT_EQ(std::vector<int>(keys.codes.begin(), keys.codes.end()), t.codes) << t.text;
    }
}

TEST(KeyText, TheFirstCharacterThatCannotBeTypedIsNamed)
{
    const struct
    {
        const char* text;
        int failedAt;
    } cases[] = {
        {"x", 0},      {"12+x", 3},  {"1,5", 1},  {"3 % 4", 2},     {"2×3", 1},
        {"sin(1)", 0}, {"1e5e", -1}, {"(1)]", 3}, {"1\u00a0+", -1}, {"a1+b", 0},
    };
    for (const auto& c : cases) {
        const keytext::Keys keys = keytext::Parse(QString::fromUtf8(c.text));
        EXPECT_EQ(keys.failedAt, c.failedAt) << c.text;
        if (c.failedAt >= 0) {
            EXPECT_TRUE(keys.codes.isEmpty()) << c.text;
        }
    }
}

// Library numbers: sign, exponent + bias, 16 BCD digits.
std::array<uint8_t, firmware::FPN_SIZE> Number(bool negative, int exponent, const char* digits)
{
    std::array<uint8_t, firmware::FPN_SIZE> n{};
    n[firmware::FPN_S] = negative ? firmware::FP_NEGATIVE : 0x00;
    n[firmware::FPN_E] = uint8_t(exponent + firmware::FP_EBIAS);
    for (int k = 0; k < 16 && digits[k]; ++k)
        n[size_t(firmware::FPN_M + k / 2)] |= uint8_t((digits[k] - '0') << (k % 2 ? 0 : 4));
    return n;
}

TEST(CalcResult, NumbersReadWithEveryDigit)
{
    const struct
    {
        std::array<uint8_t, firmware::FPN_SIZE> number;
        const char* text;
    } cases[] = {
        {{}, "0"},
        {Number(false, 1, "46"), "46"},
        {Number(false, -1, "3333333333333333"), "0.3333333333333333"},
        {Number(true, -1, "1428571428571429"), "-0.1428571428571429"},
        {Number(false, 15, "9999999999999999"), "9999999999999999"},
        {Number(false, 15, "1"), "1000000000000000"},
        {Number(false, 16, "1"), "1E16"},
        {Number(false, 17, "1219326311126353"), "1.219326311126353E17"},
        {Number(false, -5, "1234"), "0.00001234"},
        {Number(false, -6, "1234"), "1.234E-6"},
        {Number(true, -8, "3333333333333333"), "-3.333333333333333E-8"},
        {Number(false, 0, "12345678901234"), "1.2345678901234"},
        {Number(false, 99, "9999999999"), "9.999999999E99"},
        {Number(false, -99, "1"), "1E-99"},
        {Number(false, 2, "125"), "125"},
        {Number(false, 2, "12505"), "125.05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calcresult::NumberText(c.number.data()).toStdString(), c.text) << c.text;
}

TEST(CalcResult, BytesThatAreNoNumberReadAsNothing)
{
    std::array<uint8_t, firmware::FPN_SIZE> badDigit = Number(false, 1, "46");
    badDigit[5] = 0x0A;
    std::array<uint8_t, firmware::FPN_SIZE> badSign = Number(false, 1, "46");
    badSign[0] = 0x01;
    std::array<uint8_t, firmware::FPN_SIZE> leadingZero = Number(false, 1, "046");
    std::array<uint8_t, firmware::FPN_SIZE> minusZero{};
    minusZero[0] = 0x80;
    for (const auto& n : {badDigit, badSign, leadingZero, minusZero, Number(false, 100, "1"),
                          Number(false, -100, "1")})
        EXPECT_TRUE(calcresult::NumberText(n.data()).isEmpty());
}

// A bank 0 as the firmware leaves it: the signature, and the check byte over
// the kept cells from Ans to the number format.
struct Bank0
{
    uint8_t bytes[calcresult::kBank0Bytes] = {};
    uint8_t& operator[](int address) { return bytes[address - 0x80]; }
    void Seal()
    {
        const uint8_t text[] = {firmware::SIG_TEXT0, firmware::SIG_TEXT1, firmware::SIG_TEXT2,
                                firmware::SIG_TEXT3};
        for (int k = 0; k < 4; ++k)
            (*this)[firmware::SIG + k] = text[k];
        int sum = firmware::SIG_SEED;
        for (int a = firmware::KEPT_FIRST; a <= firmware::KEPT_LAST; ++a)
            sum += (*this)[a];
        (*this)[firmware::SIGSUM] = uint8_t(sum);
    }
};

TEST(CalcResult, AnsIsReadOnlyUnderTheFirmwaresSignature)
{
    Bank0 b;
    const auto ans = Number(false, 1, "84");
    std::copy(ans.begin(), ans.end(), &b[firmware::ANS]);
    b.Seal();
    EXPECT_EQ(calcresult::AnsText(b.bytes), QStringLiteral("84"));
    ++b[firmware::SIGSUM];
    EXPECT_TRUE(calcresult::AnsText(b.bytes).isEmpty()) << "check byte";
    --b[firmware::SIGSUM];
    b[firmware::SIG + 3] = 'u';
    EXPECT_TRUE(calcresult::AnsText(b.bytes).isEmpty()) << "signature";
}

// Every cell under the check counts, the setup and the variables as much as
// Ans and M; the cells after it (Ran#'s seed) do not.
TEST(CalcResult, TheCheckCoversEveryKeptCell)
{
    const struct
    {
        const char* what;
        int address;
    } cells[] = {
        {"M", firmware::MEM},
        {"A", firmware::VARS},
        {"F", firmware::VARS + 5 * firmware::FPN_SIZE + 9},
        {"X", firmware::VAR_X},
        {"Y", firmware::VAR_Y + 9},
        {"angle unit", firmware::ANGLE},
        {"number format", firmware::NFMT},
        {"the free cells after Ans", firmware::ANS + firmware::FPN_SIZE},
    };
    for (const auto& c : cells) {
        Bank0 b;
        const auto ans = Number(true, 0, "5");
        std::copy(ans.begin(), ans.end(), &b[firmware::ANS]);
        b[c.address] = 1;
        b.Seal();
        EXPECT_EQ(calcresult::AnsText(b.bytes), QStringLiteral("-5")) << c.what << " stored";
        b[c.address] = 2;
        EXPECT_TRUE(calcresult::AnsText(b.bytes).isEmpty()) << c.what << " changed unsealed";
    }
    Bank0 b;
    b.Seal();
    b[firmware::RAN_SEED] = 0x33;
    EXPECT_EQ(calcresult::AnsText(b.bytes), QStringLiteral("0")) << "not under the check";
}

} // namespace
