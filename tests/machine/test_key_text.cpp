// Text typed as keys, and the calculator's numbers read back as text.
#include <KeyTable.h>
#include <KeyText.h>
#include <state/CalcResult.h>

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

// Library numbers: sign, exponent + 128, 16 BCD digits.
std::array<uint8_t, 10> Number(bool negative, int exponent, const char* digits)
{
    std::array<uint8_t, 10> n{};
    n[0] = negative ? 0x80 : 0x00;
    n[1] = uint8_t(exponent + 128);
    for (int k = 0; k < 16 && digits[k]; ++k)
        n[2 + k / 2] |= uint8_t((digits[k] - '0') << (k % 2 ? 0 : 4));
    return n;
}

TEST(CalcResult, NumbersReadWithEveryDigit)
{
    const struct
    {
        std::array<uint8_t, 10> number;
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
    std::array<uint8_t, 10> badDigit = Number(false, 1, "46");
    badDigit[5] = 0x0A;
    std::array<uint8_t, 10> badSign = Number(false, 1, "46");
    badSign[0] = 0x01;
    std::array<uint8_t, 10> leadingZero = Number(false, 1, "046");
    std::array<uint8_t, 10> minusZero{};
    minusZero[0] = 0x80;
    for (const auto& n : {badDigit, badSign, leadingZero, minusZero, Number(false, 100, "1"),
                          Number(false, -100, "1")})
        EXPECT_TRUE(calcresult::NumberText(n.data()).isEmpty());
}

// Bank 0 from 0x80: the signature, the check byte over Ans and M.
TEST(CalcResult, AnsIsReadOnlyUnderTheFirmwaresSignature)
{
    uint8_t bank0[calcresult::kBank0Bytes] = {'K', 'V', '9', 'U'};
    const std::array<uint8_t, 10> ans = Number(false, 1, "84");
    const std::array<uint8_t, 10> m = Number(true, 0, "5");
    std::copy(ans.begin(), ans.end(), bank0 + 0x10);
    std::copy(m.begin(), m.end(), bank0 + 0x20);
    int sum = 0x5A;
    for (int k = 0; k < 10; ++k)
        sum += ans[size_t(k)] + m[size_t(k)];
    bank0[4] = uint8_t(sum);
    EXPECT_EQ(calcresult::AnsText(bank0), QStringLiteral("84"));
    ++bank0[4];
    EXPECT_TRUE(calcresult::AnsText(bank0).isEmpty()) << "check byte";
    --bank0[4];
    bank0[3] = 'u';
    EXPECT_TRUE(calcresult::AnsText(bank0).isEmpty()) << "signature";
}

} // namespace
