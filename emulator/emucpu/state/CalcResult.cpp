/*
 * Reads the calculator's number cells, display flags and entry characters out of raw RAM bytes and
 * gives them as text. A result is read only after HasSignature has accepted bank 0; then
 * NumberText writes all its digits, or ShownText unpacks, rounds and lays it out by the format
 * byte. Bytes that do not form a valid number give an empty string, which the callers pass on as
 * "no result", so a true zero has to come out as visible text. EntryText stands apart and checks
 * no signature.
 */
#include "CalcResult.h"

#include <FirmwareSymbols.h>

#include <QRegularExpression>

namespace calcresult {

namespace {

constexpr int kBankedFirst = 0x80; // the data address of a bank's first cell

// Where a cell of bank 0 stands in the bytes.
constexpr int At(int address)
{
    return address - kBankedFirst;
}
static_assert(At(firmware::SIG) >= 0 && At(firmware::KEPT_LAST) < kBank0Bytes &&
                  At(firmware::SIGSUM) < kBank0Bytes,
              "the signature and the cells under it lie in bank 0");

constexpr uint8_t kSignature[] = {firmware::SIG_TEXT0, firmware::SIG_TEXT1, firmware::SIG_TEXT2,
                                  firmware::SIG_TEXT3};
constexpr int kNumberBytes = firmware::FPN_SIZE;
constexpr int kDigits = (firmware::FPN_SIZE - firmware::FPN_M) * 2;
// The stored exponent carries a bias; both limits are taken without it, so that they compare with
// the true power of ten.
constexpr int kMinExponent = firmware::FP_EMIN - firmware::FP_EBIAS;
constexpr int kMaxExponent = firmware::FP_EMAX - firmware::FP_EBIAS;
// Plain decimal for exponents in this range.
constexpr int kPlainLow = -5, kPlainHigh = kDigits - 1;

} // namespace

// The text alone could survive while the cells under it changed, so a checksum must agree too: the
// seed plus each cell from KEPT_FIRST to KEPT_LAST, kept to eight bits, so 0xF0 plus 0x20 wraps to
// 0x10.
bool HasSignature(const uint8_t* bank0)
{
    for (int k = 0; k < int(sizeof kSignature); ++k)
        if (bank0[At(firmware::SIG) + k] != kSignature[k])
            return false;
    uint8_t sum = uint8_t(firmware::SIG_SEED);
    for (int a = firmware::KEPT_FIRST; a <= firmware::KEPT_LAST; ++a)
        sum = uint8_t(sum + bank0[At(a)]);
    return sum == bank0[At(firmware::SIGSUM)];
}

QString NumberText(const uint8_t* number)
{
    bool zero = true;
    // Zero is all bytes 0 and has to be caught here, since its leading digit 0 would be refused
    // below as not normalised.
    for (int k = 0; k < kNumberBytes; ++k)
        zero = zero && number[k] == 0;
    if (zero)
        return QStringLiteral("0");
    const uint8_t sign = number[firmware::FPN_S];
    if (sign != 0x00 && sign != firmware::FP_NEGATIVE)
        return QString();
    const int exponent = int(number[firmware::FPN_E]) - firmware::FP_EBIAS;
    if (exponent < kMinExponent || exponent > kMaxExponent)
        return QString();
    QString digits;
    for (int k = 0; k < kDigits; ++k) {
        // Two decimal digits to a byte, the high half first: 0x12 gives 1, then 2. A half above 9
        // is no digit and refuses the number.
        const int d = (number[firmware::FPN_M + k / 2] >> (k % 2 ? 0 : 4)) & 0x0F;
        if (d > 9)
            return QString();
        digits.append(QChar('0' + d));
    }
    if (digits.at(0) == QLatin1Char('0'))
        return QString(); // not normalised
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    QString text = sign ? QStringLiteral("-") : QString();
    if (exponent >= kPlainLow && exponent <= kPlainHigh) {
        if (exponent < 0) {
            // Digits 25 with exponent -3 get two zeros after the point: 0.0025.
            text += QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
        } else if (digits.size() <= exponent + 1) {
            // Digits 12 with exponent 3 are filled up to 1200.
            text += digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
        } else {
            // Digits 12345 with exponent 2 are split after the third: 123.45.
            text += digits.left(exponent + 1) + QLatin1Char('.') + digits.mid(exponent + 1);
        }
        return text;
    }
    text += digits.left(1);
    if (digits.size() > 1)
        text += QLatin1Char('.') + digits.mid(1);
    return text + QStringLiteral("E%1").arg(exponent);
}

namespace {

constexpr int kShownDigits = 10;

// Digits of a library number: d[0] the first (1..9), value d0.d1.. x 10^e.
struct tDigits
{
    bool negative = false;
    int exponent = 0;
    QString digits; // empty for 0
};

// NumberText serves as the check, so the digits can be taken below without testing them again.
// Unlike its text they keep their trailing zeros; a zero leaves the digits empty and the exponent
// 0.
bool Unpack(const uint8_t* number, tDigits* out)
{
    const QString text = NumberText(number);
    if (text.isEmpty())
        return false;
    *out = tDigits();
    if (text == QLatin1String("0"))
        return true;
    out->negative = number[firmware::FPN_S] == firmware::FP_NEGATIVE;
    out->exponent = int(number[firmware::FPN_E]) - firmware::FP_EBIAS;
    for (int k = 0; k < kDigits; ++k)
        out->digits.append(
            QChar('0' + ((number[firmware::FPN_M + k / 2] >> (k % 2 ? 0 : 4)) & 0x0F)));
    return true;
}

// Rounded half away from zero to `count` significant digits (0 or fewer:
// to 0 or to the power of ten above).
void RoundTo(tDigits* n, int count)
{
    if (n->digits.isEmpty() || count >= n->digits.size())
        return;
    const bool up = count >= 0 && n->digits.at(count) >= QLatin1Char('5');
    // 0.006 to two places arrives with exponent -3 and count 0: the 6 rounds up to a single 1 with
    // exponent -2, which is 0.01. 0.0006 arrives with count -1 and becomes 0.
    if (count <= 0) {
        // 0.0x: the first digit is at the place of the rounding or beyond.
        const bool half = count == 0 && n->digits.at(0) >= QLatin1Char('5');
        if (half) {
            n->digits = QStringLiteral("1");
            n->exponent += 1;
        } else {
            n->digits.clear();
        }
        return;
    }
    QString kept = n->digits.left(count);
    if (up) {
        // The carry runs left through the nines. 9.996 to three digits keeps 999, turns it into
        // 000, then puts a 1 in front and drops the last 0: digits 100 with the exponent one
        // higher, 10.0.
        int k = count - 1;
        while (k >= 0 && kept.at(k) == QLatin1Char('9'))
            kept[k--] = QLatin1Char('0');
        if (k < 0) {
            kept.prepend(QLatin1Char('1'));
            kept.chop(1);
            n->exponent += 1;
        } else {
            kept[k] = QChar(kept.at(k).unicode() + 1);
        }
    }
    n->digits = kept;
}

// `places` digits after the point (trailing zeros dropped when `trim`).
QString Plain(const tDigits& n, int places, bool trim)
{
    QString whole, fraction;
    const QString digits = n.digits;
    // place is a power of ten and at the index of its digit. For 0.05, with exponent -2, the units
    // place gives -2, outside the digits, and so a 0; the second place after the point gives index
    // 0, the 5. Empty digits give zeros throughout.
    for (int place = qMax(n.exponent, 0); place >= 0; --place) {
        const int at = n.exponent - place;
        whole.append(at >= 0 && at < digits.size() ? digits.at(at) : QLatin1Char('0'));
    }
    for (int place = 1; place <= places; ++place) {
        const int at = n.exponent + place;
        fraction.append(at >= 0 && at < digits.size() ? digits.at(at) : QLatin1Char('0'));
    }
    if (trim)
        while (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
    return whole + (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction);
}

QString Mantissa(const tDigits& n, int count, bool trim)
{
    // Padded or cut to exactly count digits, so a lone 5 with count 3 and exponent 4 reads 5.00E4.
    QString digits = n.digits.leftJustified(count, QLatin1Char('0'), true);
    if (trim)
        while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
    return digits.left(1) + (digits.size() > 1 ? QLatin1Char('.') + digits.mid(1) : QString()) +
           QStringLiteral("E%1").arg(n.exponent);
}

} // namespace

QString ShownText(const uint8_t* number, uint8_t format)
{
    tDigits n;
    if (!Unpack(number, &n))
        return QString();
    // The high half of the format byte picks the layout: 2 is a mantissa with a set number of
    // digits, where parameter 0 means ten, and 1 is a fixed number of places. Everything else, and
    // fixed numbers from 1e10 on, take the last branch.
    const int kind = format >> 4, parameter = format & 0x0F;
    QString text;
    if (kind == 2) {
        const int count = parameter == 0 ? kShownDigits : qMin(parameter, kShownDigits);
        RoundTo(&n, count);
        if (n.digits.isEmpty())
            n.digits = QStringLiteral("0");
        text = Mantissa(n, count, false);
    } else if (kind == 1 && parameter <= 9 && (n.digits.isEmpty() || n.exponent < 10)) {
        // The places are turned into significant digits: 12.345 to two places has exponent 1, so
        // four digits are kept, giving 12.35.
        RoundTo(&n, qMin(n.exponent + 1 + parameter, kShownDigits));
        // Worked out after the rounding, which may have raised the exponent. Whole part and
        // fraction share ten digits: 12345678.9 with five places set has room for two and reads
        // 12345678.90.
        const int places =
            n.exponent < 0 ? parameter : qMin(parameter, kShownDigits - 1 - n.exponent);
        if (n.digits.isEmpty() || n.exponent < 10)
            text = Plain(n, places, false);
        else
            text = Mantissa(n, kShownDigits, true); // rounded up to 1e10
    } else {
        RoundTo(&n, kShownDigits);
        if (n.digits.isEmpty())
            text = QStringLiteral("0");
        else if (n.exponent >= -9 && n.exponent < 10)
            text = Plain(n, kShownDigits - 1 - n.exponent, true);
        else
            text = Mantissa(n, kShownDigits, true);
    }
    // Checked only now, because rounding up can carry the largest numbers one power of ten past
    // the limit.
    if (n.exponent > kMaxExponent)
        return QString();
    // The sign depends on the text as rounded: -0.001 to two places reads 0.00, without a minus.
    const bool zero = !text.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (n.negative && !zero ? QStringLiteral("-") : QString()) + text;
}

QString ShownAnsText(const uint8_t* bank0)
{
    if (!HasSignature(bank0))
        return QString();
    return ShownText(bank0 + At(firmware::ANS), bank0[At(firmware::NFMT)]);
}

QString EntryText(const uint8_t* chars)
{
    struct tSign
    {
        int code;
        const char* text;
    };
    static const tSign kSigns[] = {
        {firmware::CH_MUL, "\u00d7"},       {firmware::CH_DIV, "\u00f7"},
        {firmware::CH_SQRT, "\u221a"},      {firmware::CH_SQR, "\u00b2"},
        {firmware::CH_INV, "\u207b\u00b9"}, {firmware::CH_EXP, "E"},
        {firmware::CH_NEG, "\u207b"},       {firmware::CH_CUBE, "\u00b3"},
        {firmware::CH_SUPX, "\u02e3"},      {firmware::CH_PI, "\u03c0"},
        {firmware::CH_THETA, "\u03b8"},     {firmware::CH_DEG, "\u00b0"},
        {firmware::CH_SUPR, "\u02b3"},      {firmware::CH_SUPG, "\u1d4d"},
        {firmware::CH_FRAC, "\u231f"},
    };
    QString text;
    for (int k = 0; k < kEntryChars; ++k) {
        const int code = chars[k];
        // A code with no known sign becomes a space, so later characters keep their position; the
        // table is searched afterwards and wins over plain ASCII.
        QString c = code >= 0x20 && code < 0x7F ? QString(QChar(code)) : QStringLiteral(" ");
        for (const tSign& sign : kSigns)
            if (sign.code == code)
                c = QString::fromUtf8(sign.text);
        text += c;
    }
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

QString AnsText(const uint8_t* bank0)
{
    if (!HasSignature(bank0))
        return QString();
    return NumberText(bank0 + At(firmware::ANS));
}

} // namespace calcresult

namespace calcresult {

namespace {
constexpr int kCommonFirst = 0x40; // the data address of common RAM's first cell
static_assert(firmware::FLAGS >= kCommonFirst && firmware::FLAGS < kCommonFirst + 64,
              "the display flags lie in common RAM");
} // namespace

QString ShownResultText(const uint8_t* commonRam, const uint8_t* bank0, QString* why)
{
    auto fail = [why](const QString& text) {
        if (why)
            *why = text;
        return QString();
    };
    // The signature comes first, since the flags mean something only under this firmware; an error
    // is then reported ahead of a missing result. On success why is left untouched.
    if (!HasSignature(bank0))
        return fail(QStringLiteral("not the calculator firmware, or its memory is not intact"));
    const uint8_t flags = commonRam[firmware::FLAGS - kCommonFirst];
    if (flags & (1 << firmware::F_ERROR))
        return fail(QStringLiteral("the display shows an error"));
    if (!(flags & (1 << firmware::F_RESULT)))
        return fail(QStringLiteral("the display shows an entry, not yet computed"));
    const QString text = AnsText(bank0);
    if (text.isEmpty())
        return fail(QStringLiteral("Ans is not a valid number"));
    return text;
}

} // namespace calcresult
