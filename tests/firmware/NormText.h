// The display's decimal text of a reference value, rounded to the shown
// digits independently of the firmware.
#pragma once

#include <mpfr.h>

#include <string>

namespace fwcalc {

// The display's Norm text of v: 10 significant digits, rounded half away from
// zero, trailing zeros dropped, fixed notation for 1e-9 <= |v| < 1e10, else
// "m x10 e". Sets *nearTie when v lies within a relative 1e-12 of a rounding
// boundary, where the 256-bit reference cannot decide for the firmware.
std::string NormText(const mpfr_t v, bool* nearTie);

// The Norm text of the exact quotient p / q of two decimal integers ("" when
// it lies too near a rounding boundary to call).
std::string DecimalText(const std::string& p, const std::string& q);

} // namespace fwcalc
