#include "CalcResult.h"

#include <FirmwareSymbols.h>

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
constexpr int kMinExponent = firmware::FP_EMIN - firmware::FP_EBIAS;
constexpr int kMaxExponent = firmware::FP_EMAX - firmware::FP_EBIAS;
// Plain decimal for exponents in this range.
constexpr int kPlainLow = -5, kPlainHigh = kDigits - 1;

} // namespace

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
            text += QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
        } else if (digits.size() <= exponent + 1) {
            text += digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
        } else {
            text += digits.left(exponent + 1) + QLatin1Char('.') + digits.mid(exponent + 1);
        }
        return text;
    }
    text += digits.left(1);
    if (digits.size() > 1)
        text += QLatin1Char('.') + digits.mid(1);
    return text + QStringLiteral("E%1").arg(exponent);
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
