/*
 * Turns decimals into 250-bit reference values and judges an emulated result against them.
 * Decimals enter MPFR as text, so no double rounds them on the way. CheckAgainst settles the
 * status first, through RangeStatus, then measures the error in units of the 16th digit, then
 * compares both values rounded to ten digits. Digits supplies the decimal expansion for the range
 * test and the comparison, and the tallies gather in the caller's Accuracy until Summary formats
 * them.
 */
#include "MpfrRef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace fwmath {

namespace {

std::string ToDecimal(unsigned __int128 n)
{
    // The loop below would leave an empty string for 0, and FromScaled would then build a text
    // without digits.
    if (n == 0)
        return "0";
    std::string s;
    while (n > 0) {
        s.insert(s.begin(), char('0' + int(n % 10)));
        n /= 10;
    }
    return s;
}

} // namespace

Mp::Mp(const Dec& d) : Mp()
{
    if (d.IsZero()) {
        mpfr_set_zero(v_, 1);
        return;
    }
    // The mantissa is an integer of 16 digits with the point after the first, hence the 15: 1.5
    // has man 1500000000000000 and exp 0 and becomes "1500000000000000e-15".
    const std::string text =
        std::string(d.neg ? "-" : "") + std::to_string(d.man) + "e" + std::to_string(d.exp - 15);
    mpfr_set_str(v_, text.c_str(), 10, MPFR_RNDN);
}

Mp FromScaled(bool neg, unsigned __int128 n, int scale)
{
    Mp out;
    const std::string text =
        std::string(neg ? "-" : "") + ToDecimal(n) + "e" + std::to_string(-scale);
    mpfr_set_str(out.get(), text.c_str(), 10, MPFR_RNDN);
    return out;
}

Mp RadiansPerUnit(int unit)
{
    Mp out;
    if (unit == 1) {
        mpfr_set_ui(out.get(), 1, MPFR_RNDN);
        return out;
    }
    mpfr_const_pi(out.get(), MPFR_RNDN);
    mpfr_div_ui(out.get(), out.get(), unit == 0 ? 180 : 200, MPFR_RNDN);
    return out;
}

namespace {

// The decimal digits of |v| (count of them, rounded to nearest) and the
// exponent of the first: |v| = 0.d1d2.. x 10^exp.
std::string Digits(const Mp& v, int count, long& exp)
{
    // MPFR puts the point before the first digit, so 12.5 comes back as "125..." with e = 2. Zero
    // and infinity have no such digits and must be sorted out before the call.
    mpfr_exp_t e = 0;
    char* s = mpfr_get_str(nullptr, &e, 10, size_t(count), v.get(), MPFR_RNDN);
    std::string out = s[0] == '-' ? s + 1 : s;
    mpfr_free_str(s);
    exp = long(e);
    return out;
}

} // namespace

int RangeStatus(const Mp& v)
{
    if (mpfr_zero_p(v.get()))
        return kOk;
    if (mpfr_inf_p(v.get()))
        return kOverflow;
    // Rounding comes before the range test because it can carry: seventeen nines times a power
    // just below 1e100 become 1e100, e is 101, and the status is overflow.
    long e = 0;
    const std::string d = Digits(v, 16, e); // rounded to nearest: ties are of no concern here
    // |v| = 0.d1..d16 x 10^e: the library's exponent is e - 1.
    if (e - 1 >= 100)
        return kOverflow;
    if (e - 1 < -99)
        return kUnderflow;
    return kOk;
}

int RandomArgumentCount(int release, int sanitized)
{
    // The variable wins in both builds; text that is not a number gives 0 from atoi, which is
    // raised to 1.
    if (const char* env = std::getenv("FWMATH_ARGUMENTS"))
        return std::max(1, std::atoi(env));
#ifdef FWMATH_SANITIZED
    (void)release;
    return sanitized;
#else
    (void)sanitized;
    return release;
#endif
}

std::string Accuracy::Summary(const std::string& name) const
{
    std::ostringstream out;
    out << name << ": " << checked << " arguments, worst error " << worstUnits
        << " units of the 16th digit (at " << worstCase << "), " << shownWrong
        << " shown roundings wrong, " << nearBoundary << " within 1e-12 of a boundary";
    return out.str();
}

bool CheckAgainst(const std::string& what, int gotStatus, const Dec& got, const Mp& want,
                  bool exactZero, double maxUnits, Accuracy& acc)
{
    const int wantStatus = exactZero ? kOk : RangeStatus(want);
    if (gotStatus != wantStatus) {
        ADD_FAILURE() << what << ": status " << gotStatus << ", expected " << wantStatus << " (FA "
                      << ToString(got) << ")";
        return false;
    }
    // An expected error status has no value to compare, so it passes here without counting in
    // checked.
    if (wantStatus != kOk)
        return true;
    ++acc.checked;
    if (!mpfr_number_p(want.get())) {
        ADD_FAILURE() << what << ": the reference is not a finite number";
        return false;
    }
    if (exactZero || mpfr_zero_p(want.get())) {
        if (!got.IsZero()) {
            ADD_FAILURE() << what << ": " << ToString(got) << ", expected exactly 0";
            return false;
        }
        return true;
    }
    // The error in units of the 16th digit of the exact value.
    long e = 0;
    const std::string d = Digits(want, 30, e);
    Mp diff(got);
    mpfr_sub(diff.get(), diff.get(), want.get(), MPFR_RNDN);
    mpfr_abs(diff.get(), diff.get(), MPFR_RNDN);
    Mp unit;
    // The unit is 10^(e-16): for 12.5, e is 2 and the unit 1e-14, the place of its 16th digit.
    mpfr_set_ui(unit.get(), 10, MPFR_RNDN);
    mpfr_pow_si(unit.get(), unit.get(), e - 16, MPFR_RNDN);
    mpfr_div(diff.get(), diff.get(), unit.get(), MPFR_RNDN);
    const double units = mpfr_get_d(diff.get(), MPFR_RNDN);
    if (units > acc.worstUnits) {
        acc.worstUnits = units;
        acc.worstCase = what;
    }
    bool ok = true;
    if (units > maxUnits) {
        ADD_FAILURE() << what << ": " << ToString(got) << ", exact 0." << d << "e" << e << ": "
                      << units << " units of the 16th digit";
        ok = false;
    }
    // The exact value rounded half away from zero to 10 digits, and how far
    // it lies from a rounding boundary (digits 11.. against 5000..).
    const std::string tail = d.substr(10, 15);
    const double frac = std::stod("0." + tail);
    const double mantissa = std::stod(d.substr(0, 1) + "." + d.substr(1, 9));
    // frac counts in units of the tenth digit, which is 1e-9 of the leading one, so a relative
    // 1e-12 is mantissa * 1e-3 here: for a mantissa of 2, frac from 0.498 to 0.502. The verdict on
    // the units still stands.
    if (std::fabs(frac - 0.5) < mantissa * 1e-3) {
        ++acc.nearBoundary;
        return ok;
    }
    unsigned __int128 ten = 0;
    for (int i = 0; i < 10; ++i)
        ten = ten * 10 + unsigned(d[size_t(i)] - '0');
    // A tie cannot reach this line, as the boundary test has already returned for it.
    if (frac > 0.5)
        ++ten;
    const bool neg = mpfr_sgn(want.get()) < 0;
    const RefResult shown = Round16(neg, ten, int(e) - 10);
    const RefResult gotRounded = Round10(got);
    const Dec gotShown = gotRounded.value;
    if (gotRounded.status != shown.status || gotShown != shown.value) {
        ++acc.shownWrong;
        ADD_FAILURE() << what << ": shows " << ToString(gotShown) << ", the exact value 0." << d
                      << "e" << e << " shows " << ToString(shown.value);
        ok = false;
    }
    return ok;
}

} // namespace fwmath
