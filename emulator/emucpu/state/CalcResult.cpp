#include "CalcResult.h"

namespace calcresult {

namespace {

constexpr int kSignatureAt = 0x00; // 0x80
constexpr int kCheckAt = 0x04;     // 0x84
constexpr int kAnsAt = 0x10;       // 0x90
constexpr int kMemAt = 0x20;       // 0xA0
constexpr int kNumberBytes = 10;
constexpr uint8_t kCheckSeed = 0x5A;
constexpr int kExponentBias = 128;
constexpr int kMinExponent = -99, kMaxExponent = 99;
constexpr int kDigits = 16;
// Plain decimal for exponents in this range.
constexpr int kPlainLow = -5, kPlainHigh = kDigits - 1;

} // namespace

bool HasSignature(const uint8_t* bank0)
{
    if (bank0[kSignatureAt] != 'K' || bank0[kSignatureAt + 1] != 'V' ||
        bank0[kSignatureAt + 2] != '9' || bank0[kSignatureAt + 3] != 'U')
        return false;
    uint8_t sum = kCheckSeed;
    for (int k = 0; k < kNumberBytes; ++k)
        sum = uint8_t(sum + bank0[kAnsAt + k] + bank0[kMemAt + k]);
    return sum == bank0[kCheckAt];
}

QString NumberText(const uint8_t* number)
{
    bool zero = true;
    for (int k = 0; k < kNumberBytes; ++k)
        zero = zero && number[k] == 0;
    if (zero)
        return QStringLiteral("0");
    const uint8_t sign = number[0];
    if (sign != 0x00 && sign != 0x80)
        return QString();
    const int exponent = int(number[1]) - kExponentBias;
    if (exponent < kMinExponent || exponent > kMaxExponent)
        return QString();
    QString digits;
    for (int k = 0; k < kDigits; ++k) {
        const int d = (number[2 + k / 2] >> (k % 2 ? 0 : 4)) & 0x0F;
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
    return NumberText(bank0 + kAnsAt);
}

} // namespace calcresult
