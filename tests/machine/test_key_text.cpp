// Text typed as keys, and the calculator's numbers read back as text.
#include <KeyTable.h>
#include <KeyText.h>
#include <state/CalcResult.h>

#include <FirmwareSymbols.h>

#include <gtest/gtest.h>

#include <QString>

#include <array>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace keys;

// Checks the conversion of typed text to key codes, first for whole strings and then one character
// at a time, and the reading of raw number bytes back as text. The tests run mostly from tables
// that pair an input with its expected result, and a failed comparison prints the case. Number
// packs digits into the byte layout the number readers take, and Bank0 places such bytes in a
// memory image. Seal has to run after the last write to a cell it sums, since it works out the
// check byte from what the bank holds then.
struct Typed
{
    // UTF-8, converted with fromUtf8 before parsing, because names such as √( or cos⁻¹( hold
    // characters outside ASCII.
    const char* text;
    std::vector<int> codes;
};

// A shifted function is two codes, kShift and then the key. A function name takes its opening
// parenthesis with it, so "sin(30)" gives kSin, 3, 0, kRPar with no kLPar, while the power sign
// does not, so "10^(2)" does type kLPar. The comma is a shifted key as well: kShift, kRPar.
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
    // Elsewhere e is the constant and E the variable.
    {"e - 3", {kShift, kDMS, kSub, kDigit3}},
    {"2*e", {kDigit2, kMul, kShift, kDMS}},
    {"E+1", {kAlpha, kCos, kAdd, kDigit1}},
    {".5e2", {kDot, kDigit5, kX10, kDigit2}},
    // Elsewhere a minus is the minus key, a plus the plus key.
    {"-2*-3", {kSub, kDigit2, kMul, kSub, kDigit3}},
    {"1e5-2", {kDigit1, kX10, kDigit5, kSub, kDigit2}},
    {"1e5+-2", {kDigit1, kX10, kDigit5, kAdd, kSub, kDigit2}},
    {"==", {kEqu, kEqu}},
    // Names as written: the function keys with their parenthesis.
    {"sin(30)", {kSin, kDigit3, kDigit0, kRPar}},
    {"SIN(", {kSin}},
    {"asin(", {kShift, kSin}},
    {"cos⁻¹(", {kShift, kCos}},
    {"arctan(", {kShift, kTan}},
    {"sqrt(2)", {kSqrt, kDigit2, kRPar}},
    {"√(2)", {kSqrt, kDigit2, kRPar}},
    {"cbrt(", {kShift, kSqrt}},
    {"∛(", {kShift, kSqrt}},
    {"ln(", {kLn}},
    {"log(2,8)", {kLogXY, kDigit2, kShift, kRPar, kDigit8, kRPar}},
    {"exp(", {kShift, kLn}},
    {"e^(", {kShift, kLn}},
    {"10^(2)", {kDigit1, kDigit0, kPowXY, kLPar, kDigit2, kRPar}},
    {"Pol(", {kShift, kAdd}},
    {"Rnd(", {kShift, kDigit0}},
    {"Ran#", {kShift, kDot}},
    {"sinh(1)", {kOptn, kDigit1, kDigit1, kRPar}},
    {"acosh(", {kOptn, kDigit5}},
    {"abs(", {kOptn, kDigit7}},
    {"∫(x,0,3)", {kShift, kVarX, kVarX, kShift, kRPar, kDigit0, kShift, kRPar, kDigit3, kRPar}},
    {"d/dx(", {kShift, kSum}},
    {"Σ(", {kSum}},
    // Constants, variables and the postfix signs.
    {"pi", {kShift, kX10}},
    {"2π", {kDigit2, kShift, kX10}},
    {"Ans", {kAns}},
    {"ans", {kAns}},
    {"x", {kVarX}},
    {"AB", {kAlpha, kNeg, kAlpha, kDMS}},
    {"CDF", {kAlpha, kInv, kAlpha, kSin, kAlpha, kTan}},
    {"XYM", {kAlpha, kRPar, kAlpha, kSD, kAlpha, kMPlus}},
    {"A+Ans", {kAlpha, kNeg, kAdd, kAns}},
    {"5!", {kDigit5, kShift, kInv}},
    {"50%", {kDigit5, kDigit0, kShift, kLPar}},
    {"30°", {kDigit3, kDigit0, kDMS}},
    {"2²³⁻¹", {kDigit2, kPowX2, kShift, kPowX2, kInv}},
    {"6×2÷3−1", {kDigit6, kMul, kDigit2, kDiv, kDigit3, kSub, kDigit1}},
    {"sin(30)+ln(100)=",
     {kSin, kDigit3, kDigit0, kRPar, kAdd, kLn, kDigit1, kDigit0, kDigit0, kRPar, kEqu}},
};

TEST(KeyText, TextTypesItsKeys)
{
    for (const Typed& t : kTyped) {
        const keytext::Keys keys = keytext::Parse(QString::fromUtf8(t.text));
        // Empty and blank texts succeed with no codes, so success has to be read from ok() and not
        // from the number of codes.
        EXPECT_TRUE(keys.ok()) << t.text;
        EXPECT_EQ(std::vector<int>(keys.codes.begin(), keys.codes.end()), t.codes) << t.text;
    }
}

// A name is refused as a whole at its first letter: "sin30" fails at 0, not at 3, because sin
// needs its parenthesis. Case matters for single letters, so "xy" fails at 1 although "XYM" types
// three variables.
TEST(KeyText, TheFirstCharacterThatCannotBeTypedIsNamed)
{
    const struct
    {
        const char* text;
        // Zero-based position in the text, or -1 when all of it can be typed. Spaces type nothing
        // but still count: in "3 & 4" the sign is at 2.
        int failedAt;
    } cases[] = {
        {"q", 0},
        {"12+q", 3},
        {"1;5", 1},
        {"3 & 4", 2},
        {"2#3", 1},
        {"sin30", 0},
        {"1e5e", -1},
        {"(1)]", 3},
        {"1\u00a0+", -1},
        {"a1+b", 0},
        // A name cut short is refused where it starts.
        {"2+sqrt", 2},
        {"√2", 0},
        {"3*si", 2},
        {"xy", 1},
        {"Ansa", 3},
    };
    for (const auto& c : cases) {
        const keytext::Keys keys = keytext::Parse(QString::fromUtf8(c.text));
        EXPECT_EQ(keys.failedAt, c.failedAt) << c.text;
        // A failure gives back no codes at all, not even those before the bad character: "12+q"
        // must not leave 12+ to be typed.
        if (c.failedAt >= 0) {
            EXPECT_TRUE(keys.codes.isEmpty()) << c.text;
        }
    }
}

// The PC map feeds the converter a character at a time: a name waits until
// it is whole, or until a character shows it is none; then the letters that
// start no name type their fallback keys.
TEST(KeyText, TypedOneCharacterAtATime)
{
    // Stands in for the PC map's own keys: s and l have a fallback, and other letters get an empty
    // list, which means no key.
    const keytext::Typist::Fallback mnemonics = [](QChar c) {
        return c == QLatin1Char('s')   ? QVector<int>{kSin}
               : c == QLatin1Char('l') ? QVector<int>{kLn}
                                       : QVector<int>();
    };
    struct
    {
        const char* typed;
        // One inner list for each character, empty while the converter waits. In "s3" the s gives
        // nothing; the 3 then shows that no name is coming, so that single feed returns both the
        // fallback kSin and kDigit3.
        std::vector<std::vector<int>> keysAfterEach; // the keys each character types
        const char* pending;                         // what waits at the end
    } const cases[] = {
        {"sin(", {{}, {}, {}, {kSin}}, ""},     {"sinh", {{}, {}, {}, {}}, "sinh"},
        {"s3", {{}, {kSin, kDigit3}}, ""},      {"lx", {{}, {kLn, kVarX}}, ""},
        {"A+", {{}, {kAlpha, kNeg, kAdd}}, ""}, {"An", {{}, {}}, "An"},
        {"x2", {{kVarX}, {kDigit2}}, ""},       {"1e-", {{kDigit1}, {}, {kX10, kNeg}}, ""},
        {"pi", {{}, {kShift, kX10}}, ""},       {"q1", {{}, {kDigit1}}, ""}, // q types nothing
    };
    for (const auto& c : cases) {
        // A new Typist for each case, since waiting letters carry over from one Feed to the next.
        keytext::Typist typist(mnemonics);
        const QString typed = QString::fromUtf8(c.typed);
        std::vector<std::vector<int>> got;
        for (int k = 0; k < typed.size(); ++k) {
            const keytext::Keys keys = typist.Feed(typed.at(k), k);
            // Empty results are stored too, which keeps the lists lined up with the characters.
            got.emplace_back(keys.codes.begin(), keys.codes.end());
        }
        EXPECT_EQ(got, c.keysAfterEach) << c.typed;
        EXPECT_EQ(typist.Pending().toStdString(), c.pending) << c.typed;
    }

    // What waits can be taken back, a letter or all of it; the end of the
    // text decides what is left.
    keytext::Typist typist(mnemonics);
    // The steps from here to the end share one Typist, so each depends on what the step before
    // left waiting.
    for (QChar c : QStringLiteral("sin"))
        typist.Feed(c);
    EXPECT_TRUE(typist.DropLast());
    EXPECT_EQ(typist.Pending(), QStringLiteral("si"));
    typist.Cancel();
    // DropLast reports whether there was a letter to take back; after Cancel there is none.
    EXPECT_FALSE(typist.DropLast());
    typist.Feed(QLatin1Char('A'));
    // A waits because it could begin Ans. The end of the text settles it as the variable, typed
    // kAlpha, kNeg.
    EXPECT_EQ(typist.Finish().codes, (QVector<int>{kAlpha, kNeg}));
    // The position reported is the one handed to Feed, not a count of the characters fed so far.
    // With neither a name nor a fallback for q, it fails at once.
    EXPECT_EQ(typist.Feed(QLatin1Char('q'), 7).failedAt, 7) << "a character with no key";
    typist.Feed(QLatin1Char('p'), 8);
    // p could begin pi, so Feed only holds it. Finish finds the name incomplete and without a
    // fallback, and reports the position remembered from Feed.
    EXPECT_EQ(typist.Finish().failedAt, 8) << "a name cut short by the end";
}

// Every name types keys the calculator has, and no two names are the same.
TEST(KeyText, EveryNameTypesRealKeys)
{
    // Names are lowered before they go in, so two that differ only in case count as the same.
    std::set<std::string> seen;
    for (const keytext::tName& name : keytext::Names()) {
        // insert returns false in second for a name already present. Names of one character are
        // excused, because there case does tell keys apart: e is the constant and E the variable.
        EXPECT_TRUE(seen.insert(QString::fromUtf8(name.text).toLower().toStdString()).second ||
                    QString::fromUtf8(name.text).size() == 1)
            << name.text;
        // Later slots may hold kNull where a name needs fewer keys, but the first slot gets no
        // such allowance.
        EXPECT_TRUE(keys::IsMatrixKey(name.keys[0])) << name.text;
        for (int code : name.keys)
            EXPECT_TRUE(code == kNull || keys::IsMatrixKey(code)) << name.text;
    }
}

// Library numbers: sign, exponent + bias, 16 BCD digits.
std::array<uint8_t, firmware::FPN_SIZE> Number(bool negative, int exponent, const char* digits)
{
    // Must start as zeros: the digits are ORed in below, and places that are not given have to
    // read as 0.
    std::array<uint8_t, firmware::FPN_SIZE> n{};
    n[firmware::FPN_S] = negative ? firmware::FP_NEGATIVE : 0x00;
    n[firmware::FPN_E] = uint8_t(exponent + firmware::FP_EBIAS);
    // Two digits share a byte, the even-numbered one in the high half: "125" becomes 0x12, 0x50.
    // Digits after the sixteenth are dropped.
    for (int k = 0; k < 16 && digits[k]; ++k)
        n[size_t(firmware::FPN_M + k / 2)] |= uint8_t((digits[k] - '0') << (k % 2 ? 0 : 4));
    return n;
}

// The first digit counts as the units digit before the exponent is applied, so 12505 with exponent
// 2 reads 125.05. Exponents from -5 to 15 are written out in full; at -6 and 16 the text changes
// to E notation. Trailing zeros after the point are left out.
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

// As the display shows it, by the setup's number format, rounded half away
// from zero from the 16 digits.
TEST(CalcResult, NumbersReadAsTheDisplayShowsThem)
{
    constexpr uint8_t kNorm = 0x00;
    // The low half of the format byte carries the count of decimal places, so fix(2) is 0x12.
    auto fix = [](int f) { return uint8_t(0x10 + f); };
    // The count here is of significant digits, not decimals: sci(3) shows 1234 as 1.23E3. A count
    // of 0 shows ten digits.
    auto sci = [](int s) { return uint8_t(0x20 + s); };
    // At most ten digits are shown, which also limits fix: 9999.5 with nine places has room for
    // only six, 9999.500000. Rounding can carry into the exponent, so 9999999999.5 becomes 1E10
    // and leaves plain notation, and at exponent 99 the same carry leaves no text. A negative
    // value that rounds to zero loses its sign. In the default format exponents from -9 to 9 are
    // written out.
    const struct
    {
        std::array<uint8_t, firmware::FPN_SIZE> number;
        uint8_t format;
        const char* text;
    } cases[] = {
        {Number(false, 0, "5105170185988091"), kNorm, "5.105170186"},
        {Number(false, -1, "3333333333333333"), kNorm, "0.3333333333"},
        {Number(false, -1, "6666666666666667"), kNorm, "0.6666666667"},
        {Number(true, 0, "25"), kNorm, "-2.5"},
        {{}, kNorm, "0"},
        {Number(false, 9, "99999999995"), kNorm, "1E10"},
        {Number(false, 9, "99999999994"), kNorm, "9999999999"},
        {Number(false, -9, "1234567891234"), kNorm, "0.000000001234567891"},
        {Number(false, -10, "12"), kNorm, "1.2E-10"},
        {Number(false, 11, "123456789012"), kNorm, "1.23456789E11"},
        {Number(true, 99, "9999999999"), kNorm, "-9.999999999E99"},
        {Number(false, 99, "99999999995"), kNorm, ""}, // rounds beyond the range
        {Number(false, -1, "3333333333333333"), fix(2), "0.33"},
        {Number(false, 3, "99995"), fix(9), "9999.500000"},
        {Number(false, -3, "96"), fix(2), "0.01"},
        {Number(false, -3, "4"), fix(2), "0.00"},
        {Number(true, -3, "4"), fix(2), "0.00"},
        {Number(false, 0, "25"), fix(0), "3"},
        {Number(false, 0, "2"), fix(3), "2.000"},
        {Number(false, 10, "1"), fix(2), "1E10"},
        {Number(false, 3, "1234"), sci(3), "1.23E3"},
        {Number(false, -1, "5"), sci(3), "5.00E-1"},
        {Number(false, -1, "3333333333333333"), sci(0), "3.333333333E-1"},
        {Number(false, 0, "9996"), sci(3), "1.00E1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calcresult::ShownText(c.number.data(), c.format).toStdString(), c.text)
            << c.text << " format " << int(c.format);
}

// Each array breaks one rule of the format, and an empty text is the answer to all of them.
// Exponents of 100 and -100 are one step past the 99 and -99 that read correctly above.
TEST(CalcResult, BytesThatAreNoNumberReadAsNothing)
{
    std::array<uint8_t, firmware::FPN_SIZE> badDigit = Number(false, 1, "46");
    // A half byte of ten is no decimal digit.
    badDigit[5] = 0x0A;
    std::array<uint8_t, firmware::FPN_SIZE> badSign = Number(false, 1, "46");
    // The sign byte may hold only zero or the negative mark.
    badSign[0] = 0x01;
    // A number other than zero must not begin with a zero digit, so 46 written as 046 is refused
    // although its value would be clear.
    std::array<uint8_t, firmware::FPN_SIZE> leadingZero = Number(false, 1, "046");
    std::array<uint8_t, firmware::FPN_SIZE> minusZero{};
    // Zero has one form only, without a sign.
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
    // Takes the firmware's own address: the bank starts at 0x80, so address 0x80 is bytes[0].
    // Nothing checks the range, and a lower address would fall before the array. The reference it
    // returns lets tests change cells in place.
    uint8_t& operator[](int address) { return bytes[address - 0x80]; }
    void Seal()
    {
        const uint8_t text[] = {firmware::SIG_TEXT0, firmware::SIG_TEXT1, firmware::SIG_TEXT2,
                                firmware::SIG_TEXT3};
        for (int k = 0; k < 4; ++k)
            (*this)[firmware::SIG + k] = text[k];
        // The sum runs in an int from a fixed starting value, and only its low byte is stored: a
        // total of 0x1FE would be kept as 0xFE.
        int sum = firmware::SIG_SEED;
        // Both end cells belong to the sum, hence the <=.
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
    // One step off is enough to make Ans unreadable.
    ++b[firmware::SIGSUM];
    EXPECT_TRUE(calcresult::AnsText(b.bytes).isEmpty()) << "check byte";
    // Puts the check byte right again, so that the next failure comes from the signature change.
    --b[firmware::SIGSUM];
    b[firmware::SIG + 3] = 'u';
    EXPECT_TRUE(calcresult::AnsText(b.bytes).isEmpty()) << "signature";
}

// Every cell under the check counts, the setup and the variables as much as
// Ans and M; the cells after it (Ran#'s seed) do not.
TEST(CalcResult, TheCheckCoversEveryKeptCell)
{
    // The addresses are spread over different places in the kept range; the + 9 entries pick the
    // tenth byte of a number, beyond its sign and exponent.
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
        // Stored before Seal, so the check byte accounts for it. A 1 here need not form a valid
        // number, as only Ans is read back.
        b[c.address] = 1;
        b.Seal();
        EXPECT_EQ(calcresult::AnsText(b.bytes), QStringLiteral("-5")) << c.what << " stored";
        // Going from 1 to 2 without sealing again puts the sum off by one. Ans itself is still a
        // valid -5, so only the check can refuse it.
        b[c.address] = 2;
        EXPECT_TRUE(calcresult::AnsText(b.bytes).isEmpty()) << c.what << " changed unsealed";
    }
    Bank0 b;
    b.Seal();
    // Written after Seal on purpose: if this cell were summed, Ans would no longer read.
    b[firmware::RAN_SEED] = 0x33;
    EXPECT_EQ(calcresult::AnsText(b.bytes), QStringLiteral("0")) << "not under the check";
}

} // namespace
