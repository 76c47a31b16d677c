// Arbitrary-precision references for the decimal function library (MPFR),
// independent of the firmware's algorithms, and the check of a result
// against them: every shown (10-digit) digit right, and the error in units
// of the 16th digit.
#pragma once

#include "DecimalRef.h"

#include <mpfr.h>

#include <string>

namespace fwmath {

// A number of kMpfrBits bits (about 75 decimal digits).
constexpr mpfr_prec_t kMpfrBits = 250;

class Mp
{
public:
    Mp() { mpfr_init2(v_, kMpfrBits); }
    explicit Mp(const Dec& d);
    explicit Mp(long n) : Mp() { mpfr_set_si(v_, n, MPFR_RNDN); }
    Mp(const Mp& o) : Mp() { mpfr_set(v_, o.v_, MPFR_RNDN); }
    Mp& operator=(const Mp& o)
    {
        mpfr_set(v_, o.v_, MPFR_RNDN);
        return *this;
    }
    ~Mp() { mpfr_clear(v_); }
    mpfr_ptr get() { return v_; }
    mpfr_srcptr get() const { return v_; }

private:
    mpfr_t v_;
};

// The exact decimal x = n / 10^scale as an Mp (n an integer up to 2^127).
Mp FromScaled(bool neg, unsigned __int128 n, int scale);

// Pi / 180, pi / 200 or 1 for the angle units 0 (degrees), 1 (radians),
// 2 (grads).
Mp RadiansPerUnit(int unit);

// The status the library gives for the exact value v: FPS_OVERFLOW when v
// rounded to 16 digits is 1e100 or more, FPS_UNDERFLOW when it is below
// 1e-99 (but not 0), else FPS_OK.
int RangeStatus(const Mp& v);

// How many random arguments a test of one function takes: `release`, or
// `sanitized` under the sanitizers (which run the emulated CPU about ten
// times slower); the environment variable FWMATH_ARGUMENTS overrides both.
int RandomArgumentCount(int release, int sanitized);

// The record of one function's checks.
struct Accuracy
{
    int checked = 0;       // arguments with a value compared
    int nearBoundary = 0;  // of them, within 1e-12 of a 10-digit boundary
    int shownWrong = 0;    // 10-digit roundings that differ
    double worstUnits = 0; // the largest error in units of the 16th digit
    std::string worstCase; // the argument of that error
    std::string Summary(const std::string& name) const;
};

// Compares a result (status and value) with the exact value want: adds a
// failure when the status differs, when the 10-digit rounding differs
// (unless want lies within a relative 1e-12 of a rounding boundary), or when
// the error exceeds maxUnits units of the 16th digit. exactZero: want is
// exactly 0 (the result must be 0). Returns false on a failure.
bool CheckAgainst(const std::string& what, int gotStatus, const Dec& got, const Mp& want,
                  bool exactZero, double maxUnits, Accuracy& acc);

} // namespace fwmath
