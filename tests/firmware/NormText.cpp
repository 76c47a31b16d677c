// The display's decimal text of a reference value.
#include "NormText.h"

#include <algorithm>

namespace fwcalc {

// Turns a high-precision number into the text the display should show, so that tests can compare
// strings. NormText takes 40 digits from MPFR, rounds to the first ten by hand, strips trailing
// zeros and then places the point or the power of ten. DecimalText feeds it the quotient of two
// decimal strings and gives back an empty text when the rounding is too close to call.
std::string NormText(const mpfr_t v, bool* nearTie)
{
    *nearTie = false;
    if (mpfr_zero_p(v))
        return "0";
    mpfr_exp_t exp10 = 0;
    char* raw = mpfr_get_str(nullptr, &exp10, 10, 40, v, MPFR_RNDN);
    std::string digits = raw;
    mpfr_free_str(raw);
    const bool negative = digits[0] == '-';
    if (negative)
        digits.erase(0, 1);
    // Within 1e-12 of a tie: digits 11..22 are 4999.. or 5000...
    const std::string tail = digits.substr(10, 12);
    *nearTie = tail == "499999999999" || tail == "500000000000";
    std::string kept = digits.substr(0, 10);
    int e = int(exp10) - 1; // v = d1.d2... x 10^e
    if (digits[10] >= '5') {
        int i = 9;
        while (i >= 0 && kept[size_t(i)] == '9')
            kept[size_t(i--)] = '0';
        // Ten nines carry out of the top digit: 9999999999.5 becomes 1000000000 with e raised from
        // 9 to 10, which then selects the power-of-ten form.
        if (i < 0) {
            kept = "1000000000";
            ++e;
        } else {
            ++kept[size_t(i)];
        }
    }
    while (kept.size() > 1 && kept.back() == '0')
        kept.pop_back();
    std::string text = negative ? "-" : "";
    if (e >= 10 || e < -9) {
        text += kept.substr(0, 1);
        if (kept.size() > 1)
            text += "." + kept.substr(1);
        return text + " x10 " + std::to_string(e);
    }
    if (e >= 0) {
        std::string intPart = kept.substr(0, std::min(kept.size(), size_t(e + 1)));
        while (intPart.size() < size_t(e + 1))
            intPart += '0';
        text += intPart;
        if (kept.size() > size_t(e + 1))
            text += "." + kept.substr(size_t(e + 1));
        return text;
    }
    // For 0.05, e is -2, so one zero goes between the point and the 5.
    return text + "0." + std::string(size_t(-e - 1), '0') + kept;
}

std::string DecimalText(const std::string& p, const std::string& q)
{
    mpfr_t a, b;
    mpfr_inits2(512, a, b, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_str(a, p.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(b, q.c_str(), 10, MPFR_RNDN);
    mpfr_div(a, a, b, MPFR_RNDN);
    bool nearTie = false;
    std::string text = NormText(a, &nearTie);
    mpfr_clears(a, b, static_cast<mpfr_ptr>(nullptr));
    return nearTie ? std::string() : text;
}

} // namespace fwcalc
