// Sine, cosine, tangent and the angle units against MPFR: random arguments
// over the whole allowed range in each unit, multiples of a right angle and
// arguments next to them, the largest arguments, and the exact cases.
#include "FwMathTest.h"
#include "MpfrRef.h"

#include <cstdlib>
#include <iostream>

namespace fwmath {
namespace {

// Shared by the random loops of this file, so changing the two numbers changes the length of them
// together.
int ArgumentCount()
{
    return RandomArgumentCount(1500, 100);
}

const char* const kUnitNames[] = {"degrees", "radians", "grads", "(no unit)"};
// An index outside 0..2 falls back to entry 3, so the tests that pass unit 3 on purpose can still
// print a name instead of reading past the array.
const char* UnitName(int unit)
{
    return kUnitNames[unit >= 0 && unit < 3 ? unit : 3];
}

// An angle reduced exactly: for degrees and grads x modulo a full turn in
// exact decimal arithmetic (so multiples of a right angle are exact), in
// radians as MPFR reduces it. Radians of the reduced angle, and whether sin
// or cos is exactly 0.
struct Reduced
{
    // The flags come from integer arithmetic and not from radians: pi has no finite binary form,
    // so the sine of a rounded 180 degrees is a tiny number and not 0. In radians cosZero stays
    // false, as no decimal argument is an exact odd multiple of pi/2.
    Mp radians;
    bool sinZero = false;
    bool cosZero = false;
};

// Gives 1 for n <= 0. The largest power that fits in 128 bits is 10^38; Reduce stays below it by
// handling scales above 25 separately.
unsigned __int128 Pow10(int n)
{
    unsigned __int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// Works on integers scaled by the same power of ten, which keeps the remainder exact. For -30
// degrees man is 3e15 and scale 14, so mod is 3.6e16, r goes from 3e15 to 3.3e16, and the angle
// used is 330 degrees.
Reduced Reduce(const Dec& x, int unit)
{
    Reduced out;
    // Radians take no decimal reduction, since a full turn is not a decimal number; MPFR reduces
    // the argument itself. Zero leaves here in each unit, with only the sine marked as exactly 0.
    if (unit == 1 || x.IsZero()) {
        out.radians = Mp(x);
        out.sinZero = x.IsZero();
        return out;
    }
    const unsigned full = unit == 0 ? 360 : 400;
    const int scale = 15 - x.exp; // x = man / 10^scale
    // Also bounds the modulus: at scale 25 it is at most 400 * 10^25 = 4e27, well inside 128 bits.
    // Both flags stay false, because a tiny nonzero angle has neither a zero sine nor a zero
    // cosine, and the sign of x is kept.
    if (scale > 25) {             // |x| < 1e-10: nothing to take off
        out.radians = Mp(x);
        mpfr_mul(out.radians.get(), out.radians.get(), RadiansPerUnit(unit).get(), MPFR_RNDN);
        return out;
    }
    // Either the modulus or the mantissa is scaled up, never divided down, so no digit of x is
    // lost before the remainder is taken.
    unsigned __int128 num = x.man, mod = full;
    if (scale >= 0)
        mod *= Pow10(scale);
    else
        num *= Pow10(-scale);
    unsigned __int128 r = num % mod;
    // Moves a negative angle into [0, full turn). The test for 0 keeps -720 degrees at 0 instead
    // of turning it into a whole turn.
    if (x.neg && r != 0)
        r = mod - r;
    // The sine is 0 at multiples of half a turn. The cosine is 0 a quarter turn away from those:
    // 90 + 90 = 180 and 270 + 90 = 360 both leave 0, while 0 + 90 does not. 360 and 400 divide by
    // 4, so the halves and quarters are exact.
    out.sinZero = r % (mod / 2) == 0;
    out.cosZero = (r + mod / 4) % (mod / 2) == 0;
    // With a negative scale the mantissa was already multiplied out, so r is a whole number of
    // units and no decimal places remain to be taken off.
    out.radians = FromScaled(false, r, scale > 0 ? scale : 0);
    mpfr_mul(out.radians.get(), out.radians.get(), RadiansPerUnit(unit).get(), MPFR_RNDN);
    return out;
}

class Trig : public FwMathTest
{
protected:
    // Builds the reference from the reduced angle, runs the routine on the original x and lets
    // CheckAgainst compare them within maxUnits. Differences are collected in acc_ until Report
    // prints them; a failed comparison counts towards Enough.
    void Check(const char* routine, int unit, const Dec& x, double maxUnits = 8)
    {
        const Reduced r = Reduce(x, unit);
        Mp want;
        bool zero = false;
        // Held as a std::string so that == compares the text; on two const char pointers it would
        // compare addresses.
        const std::string name = routine;
        if (name == "fp_sin") {
            mpfr_sin(want.get(), r.radians.get(), MPFR_RNDN);
            zero = r.sinZero;
        } else if (name == "fp_cos") {
            mpfr_cos(want.get(), r.radians.get(), MPFR_RNDN);
            zero = r.cosZero;
        } else {
            // At an odd multiple of a right angle MPFR would return a huge finite tangent, because
            // the angle in radians is rounded. There is no value to compare, so only the domain
            // status is checked and the accuracy figures are left alone.
            if (r.cosZero) {
                const Outcome got = RunAcc(routine, unit, x);
                EXPECT_EQ(got.status, kDomain) << "tan " << ToString(x) << " " << UnitName(unit);
                return;
            }
            mpfr_tan(want.get(), r.radians.get(), MPFR_RNDN);
            zero = r.sinZero;
        }
        const Outcome got = RunAcc(routine, unit, x);
        const std::string what = name + "(" + ToString(x) + " " + UnitName(unit) + ")";
        if (!CheckAgainst(what, got.status, got.value, want, zero, maxUnits, acc_))
            ++failures_;
    }
    // Exact results (the text of the value) or FPS_DOMAIN with FA kept.
    struct UnitCase
    {
        const char* routine;
        int unit;
        const char* x;
        const char* want; // nullptr: FPS_DOMAIN
    };
    // Taking the array by reference lets the compiler deduce N, so a table can grow without a
    // count to keep in step.
    template <size_t N> void CheckCases(const UnitCase (&cases)[N])
    {
        for (const UnitCase& c : cases) {
            const Outcome got = RunAcc(c.routine, c.unit, D(c.x));
            const std::string what = std::string(c.routine) + " " + c.x + " " + UnitName(c.unit);
            if (!c.want) {
                EXPECT_EQ(got.status, kDomain) << what;
                // The argument is expected back unchanged in FA, so an error must not leave a
                // partial result there.
                EXPECT_EQ(got.value, D(c.x)) << what << ": FA changed on an error";
                continue;
            }
            EXPECT_EQ(got.status, kOk) << what;
            // The expected text goes through D and ToString as well, so a table may write a number
            // in a handier form than ToString prints.
            EXPECT_EQ(ToString(got.value), ToString(D(c.want))) << what;
        }
    }
    // Call it once per routine, after its last argument: it clears the figures and the failure
    // count, so ten failures in one routine do not silence the next.
    void Report(const std::string& name)
    {
        std::cout << "  " << acc_.Summary(name) << "\n";
        acc_ = Accuracy();
        failures_ = 0;
    }
    // Ends the random loops early, so that a broken routine gives a readable number of messages
    // instead of thousands.
    bool Enough() const { return failures_ >= 10; }

    // A fixed seed, and a new fixture object for each test, make the arguments repeatable and
    // independent of which other tests ran.
    std::mt19937_64 rng{1789};
    Accuracy acc_;
    int failures_ = 0;
};

// Arguments for one unit: log-uniform magnitudes up to the bound, integers,
// multiples of a right angle and their neighbours.
Dec Argument(std::mt19937_64& rng, int unit, int i)
{
    // The highest decimal exponent to draw. In radians exponent 8 goes beyond the bound of about
    // 1.745e8, so callers must drop the arguments that are too large; in degrees exponent 9 stays
    // below 1e10.
    const int top = unit == 1 ? 8 : 9;
    switch (i % 5) {
    case 0: return RandomDec(rng, -99, top);
    case 1: return RandomDec(rng, -3, 3);
    case 2: { // an integer number of degrees (grads), or a multiple of pi/2 nearby
        if (unit == 1) {
            // k runs from -100000 to 99999. The remainder is converted to a signed type before the
            // subtraction, which would otherwise wrap around in unsigned arithmetic.
            const double k = double(int64_t(rng() % 200000) - 100000);
            char text[64];
            // Fifteen decimals after the leading digit make 16 significant digits, as many as the
            // Dec values in the tables carry.
            std::snprintf(text, sizeof text, "%.15e", k * 1.5707963267948966);
            return D(text);
        }
        return D(std::to_string(int64_t(rng() % 20000000) - 10000000));
    }
    case 3: { // next to a multiple of a right angle
        const int64_t k = int64_t(rng() % 2000) - 1000;
        const Dec right = unit == 0 ? D("90") : unit == 2 ? D("100") : D("1.570796326794897");
        // The sum is rounded to the digits of a Dec, so a small offset can vanish: next to 45000
        // the last digit is worth 1e-11 and an offset of 1e-14 is lost. Exact multiples therefore
        // turn up here too, which Check has to recognise through the zero flags.
        Dec off = RandomDec(rng, -15, -6);
        return Add(Mul(D(std::to_string(k)), right).value, off).value;
    }
    // Stays in the top two decades, where taking off full turns costs the most leading digits.
    default: return RandomDec(rng, top - 1, top);
    }
}

TEST_F(Trig, SineCosineTangentInEveryUnit)
{
    const int n = ArgumentCount();
    for (const char* routine : {"fp_sin", "fp_cos", "fp_tan"}) {
        for (int unit = 0; unit < 3; ++unit) {
            for (int i = 0; i < n && !Enough(); ++i) {
                const Dec x = Argument(rng, unit, i);
                // Argument can exceed the range in radians only; the limit is the same angle as
                // 1e10 degrees.
                if (unit == 1 && std::fabs(double(ToLongDouble(x))) >= 1.745329251994329e8)
                    continue; // beyond the bound: in the table below
                Check(routine, unit, x);
            }
        }
        Report(routine);
    }
}

TEST_F(Trig, ExactValuesInDegreesAndGrads)
{
    // The large entries show that reduction is exact near the bound: 9000000090 is 25000000 full
    // turns plus 90, where the tangent has no value, and 9999999900 leaves 180.
    const UnitCase cases[] = {
        {"fp_sin", 0, "30", "0.5"},
        {"fp_sin", 0, "150", "0.5"},
        {"fp_sin", 0, "-30", "-0.5"},
        {"fp_sin", 0, "210", "-0.5"},
        {"fp_sin", 0, "180", "0"},
        {"fp_sin", 0, "-720", "0"},
        {"fp_sin", 0, "90", "1"},
        {"fp_sin", 0, "270", "-1"},
        {"fp_cos", 0, "90", "0"},
        {"fp_cos", 0, "60", "0.5"},
        {"fp_cos", 0, "120", "-0.5"},
        {"fp_cos", 0, "0", "1"},
        {"fp_cos", 0, "180", "-1"},
        {"fp_tan", 0, "45", "1"},
        {"fp_tan", 0, "135", "-1"},
        {"fp_tan", 0, "-45", "-1"},
        {"fp_tan", 0, "180", "0"},
        {"fp_tan", 0, "90", nullptr},
        {"fp_tan", 0, "-90", nullptr},
        {"fp_tan", 0, "270", nullptr},
        {"fp_tan", 0, "9000000090", nullptr},
        {"fp_sin", 0, "9999999900", "0"},
        {"fp_cos", 0, "9999999900", "-1"},
        {"fp_sin", 0, "1e10", nullptr},
        {"fp_cos", 0, "-1e10", nullptr},
        {"fp_sin", 2, "100", "1"},
        {"fp_cos", 2, "100", "0"},
        {"fp_tan", 2, "50", "1"},
        {"fp_tan", 2, "100", nullptr},
        {"fp_sin", 2, "200", "0"},
        {"fp_sin", 2, "11111111111.11112", nullptr},
        {"fp_sin", 1, "0", "0"},
        {"fp_cos", 1, "0", "1"},
        {"fp_tan", 1, "0", "0"},
        {"fp_sin", 1, "174532925.199433", nullptr},
        {"fp_sin", 1, "-9.999999999999999e99", nullptr},
        {"fp_sin", 1, "1e-99", "1e-99"},
        {"fp_tan", 1, "1e-99", "1e-99"},
    };
    CheckCases(cases);
    // The largest arguments still taken.
    for (int unit = 0; unit < 3; ++unit) {
        // The three limits are one angle, just under 1e10 degrees. One more step in the last
        // digit, 174532925.199433 rad or 11111111111.11112 grads, is refused in the table above.
        const char* x = unit == 0   ? "9999999999.999999"
                        : unit == 1 ? "174532925.1994329"
                                    : "11111111111.11111";
        for (const char* r : {"fp_sin", "fp_cos", "fp_tan"})
            Check(r, unit, D(x));
    }
    // A unit above 2.
    EXPECT_EQ(RunAcc("fp_sin", 3, D("1")).status, kDomain);
}

// The inverse functions: the exact value in radians divided by the unit.
Mp InUnit(Mp radians, int unit)
{
    // The parameter is a copy, so the caller's value in radians survives the division in place.
    mpfr_div(radians.get(), radians.get(), RadiansPerUnit(unit).get(), MPFR_RNDN);
    return radians;
}

// A number in [-1, 1]: log-uniform, or next to +-1.
Dec UnitInterval(std::mt19937_64& rng, int i)
{
    if (i % 3 == 0) {
        // Subtracting a number that may be as small as 1e-16 reaches 0.9999999999999999, where the
        // slopes of arcsine and arccosine grow without limit. The sign is drawn afterwards, so
        // both ends of the interval are covered.
        Dec d = RandomDec(rng, -16, -1, false);
        Dec x = Sub(D("1"), d).value;
        x.neg = (rng() & 1) != 0;
        return x;
    }
    return RandomDec(rng, -99, -1);
}

TEST_F(Trig, InverseFunctionsInEveryUnit)
{
    const int n = ArgumentCount();
    for (const char* routine : {"fp_atan", "fp_asin", "fp_acos"}) {
        const std::string name = routine;
        for (int unit = 0; unit < 3; ++unit) {
            for (int i = 0; i < n && !Enough(); ++i) {
                const Dec x = name == "fp_atan" ? RandomDec(rng, -99, 99) : UnitInterval(rng, i);
                // Starts as the argument and is overwritten by the function, which MPFR allows for
                // the same variable as input and output.
                Mp want(x);
                if (name == "fp_atan")
                    mpfr_atan(want.get(), want.get(), MPFR_RNDN);
                else if (name == "fp_asin")
                    mpfr_asin(want.get(), want.get(), MPFR_RNDN);
                else
                    mpfr_acos(want.get(), want.get(), MPFR_RNDN);
                const Outcome got = RunAcc(routine, unit, x);
                if (!CheckAgainst(name + "(" + ToString(x) + ") in " + UnitName(unit), got.status,
                                  got.value, InUnit(want, unit), false, 10, acc_))
                    ++failures_;
            }
        }
        Report(routine);
    }
    // Values a random argument would hardly hit: ends of the interval, exact angles and the first
    // number past 1. The arctangent of -1e-99 is the argument times 180/pi, hence
    // -5.729577951308232e-98.
    const UnitCase cases[] = {
        {"fp_atan", 0, "1", "45"},
        {"fp_atan", 0, "-1", "-45"},
        {"fp_atan", 2, "1", "50"},
        {"fp_atan", 0, "0", "0"},
        {"fp_atan", 0, "1e99", "90"},
        {"fp_atan", 0, "-1e-99", "-5.729577951308232e-98"},
        {"fp_asin", 0, "1", "90"},
        {"fp_asin", 0, "-1", "-90"},
        {"fp_asin", 0, "0.5", "30"},
        {"fp_asin", 0, "-0.5", "-30"},
        {"fp_asin", 0, "0", "0"},
        {"fp_asin", 2, "1", "100"},
        {"fp_acos", 0, "0", "90"},
        {"fp_acos", 0, "1", "0"},
        {"fp_acos", 0, "-1", "180"},
        {"fp_acos", 0, "0.5", "60"},
        {"fp_acos", 0, "-0.5", "120"},
        {"fp_acos", 1, "-1", "3.141592653589793"},
        {"fp_asin", 0, "1.000000000000001", nullptr},
        {"fp_asin", 0, "-2", nullptr},
        {"fp_acos", 0, "1.000000000000001", nullptr},
        {"fp_acos", 1, "-9.999999999999999e99", nullptr},
        {"fp_atan", 3, "1", nullptr},
    };
    CheckCases(cases);
}

TEST_F(Trig, PolarAndRectangularCoordinates)
{
    const int n = ArgumentCount();
    // Each call yields two results of different kinds, so four separate accuracies are kept here
    // and the fixture's acc_ is not used.
    Accuracy radius, angle, xs, ys;
    for (int i = 0; i < n && !Enough(); ++i) {
        const int unit = i % 3;
        // Each seventh pair has y equal to x, which puts the point on the diagonal. Since 7 and 3
        // share no factor, these pairs pass through all three units.
        const Dec x = RandomDec(rng, -40, 40), y = i % 7 == 0 ? x : RandomDec(rng, -40, 40);
        const Outcome got = RunPacked("fp_pol", Pack(x), Pack(y), false, unit);
        Mp r(x), t;
        mpfr_hypot(r.get(), r.get(), Mp(y).get(), MPFR_RNDN);
        // atan2 takes y first. It picks the quadrant from both signs, so (-1, -1) gives -135
        // degrees and not 45.
        mpfr_atan2(t.get(), Mp(y).get(), Mp(x).get(), MPFR_RNDN);
        const std::string what =
            "fp_pol(" + ToString(x) + ", " + ToString(y) + ") " + UnitName(unit);
        // The radius comes back in FA and the angle in FB, so FB must be read before the next run.
        // A wrong radius skips the angle check, and the pair counts as one failure.
        if (!CheckAgainst(what, got.status, got.value, r, false, 8, radius) ||
            !CheckAgainst(what + " angle", got.status, Unpack(m.FB()), InUnit(t, unit), false, 8,
                          angle))
            ++failures_;
    }
    // The failure count carries over from the loop above, so ten failures there also end this one.
    for (int i = 0; i < n && !Enough(); ++i) {
        const int unit = i % 3;
        const Dec r = RandomDec(rng, -40, 40), t = Argument(rng, unit, i);
        if (unit == 1 && std::fabs(double(ToLongDouble(t))) >= 1.745329251994329e8)
            continue;
        const Outcome got = RunPacked("fp_rec", Pack(r), Pack(t), false, unit);
        const Reduced red = Reduce(t, unit);
        Mp c, s;
        mpfr_cos(c.get(), red.radians.get(), MPFR_RNDN);
        mpfr_sin(s.get(), red.radians.get(), MPFR_RNDN);
        // Where the sine or cosine is exactly 0 the product still holds rounding noise; the zero
        // flags passed to CheckAgainst below tell it so.
        mpfr_mul(c.get(), c.get(), Mp(r).get(), MPFR_RNDN);
        mpfr_mul(s.get(), s.get(), Mp(r).get(), MPFR_RNDN);
        const std::string what =
            "fp_rec(" + ToString(r) + ", " + ToString(t) + ") " + UnitName(unit);
        if (RangeStatus(s) == kUnderflow || RangeStatus(c) == kUnderflow)
            continue; // a part below 1e-99: in the table
        if (!CheckAgainst(what + " x", got.status, got.value, c, red.cosZero, 10, xs) ||
            !CheckAgainst(what + " y", got.status, Unpack(m.FB()), s, red.sinZero, 10, ys))
            ++failures_;
    }
    std::cout << "  " << radius.Summary("fp_pol radius") << "\n  " << angle.Summary("fp_pol angle")
              << "\n  " << xs.Summary("fp_rec x") << "\n  " << ys.Summary("fp_rec y") << "\n";
    struct Case
    {
        const char* routine;
        int unit;
        const char* a;
        const char* b;
        int status;
        const char* wantA;
        const char* wantB;
    };
    // wantA and wantB are FA and FB after the call, errors included. On overflow and domain errors
    // both operands stay; 9e99 times the root of 2 is about 1.27e100, too large. On underflow FA
    // becomes 0 and FB keeps the angle: 1e-99 * cos 30 is 8.7e-100.
    const Case cases[] = {
        {"fp_pol", 0, "1", "1", kOk, "1.414213562373095", "45"},
        {"fp_pol", 0, "3", "4", kOk, "5", "53.13010235415598"},
        {"fp_pol", 0, "-1", "0", kOk, "1", "180"},
        {"fp_pol", 0, "0", "-2", kOk, "2", "-90"},
        {"fp_pol", 0, "-1", "-1", kOk, "1.414213562373095", "-135"},
        {"fp_pol", 2, "0", "1", kOk, "1", "100"},
        {"fp_pol", 0, "0", "0", kOk, "0", "0"},
        {"fp_pol", 0, "1e99", "1e99", kOk, "1.414213562373095e99", "45"},
        {"fp_pol", 0, "9e99", "9e99", kOverflow, "9e99", "9e99"},
        {"fp_pol", 0, "1e-99", "1e99", kOk, "1e99", "90"},
        {"fp_rec", 0, "2", "30", kOk, "1.732050807568877", "1"},
        {"fp_rec", 0, "1", "90", kOk, "0", "1"},
        {"fp_rec", 0, "5", "180", kOk, "-5", "0"},
        {"fp_rec", 2, "1", "-100", kOk, "0", "-1"},
        {"fp_rec", 0, "1", "1e10", kDomain, "1", "1e10"},
        {"fp_rec", 0, "1e-99", "30", kUnderflow, "0", "30"},
        {"fp_rec", 3, "1", "30", kDomain, "1", "30"},
    };
    for (const Case& c : cases) {
        const Outcome got = RunPacked(c.routine, Pack(D(c.a)), Pack(D(c.b)), false, c.unit);
        EXPECT_EQ(got.status, c.status) << c.routine << "(" << c.a << ", " << c.b << ")";
        EXPECT_EQ(ToString(got.value), ToString(D(c.wantA)))
            << c.routine << "(" << c.a << ", " << c.b << ")";
        EXPECT_EQ(ToString(Unpack(m.FB())), ToString(D(c.wantB)))
            << c.routine << "(" << c.a << ", " << c.b << ") FB";
    }
}

// An angle below 1e-99 radians still gives its sine's part: y = r angle.
TEST_F(Trig, RectangularPartOfATinyAngle)
{
    // -7e-99 grads is about -1.1e-100 radians, too small for a Dec, yet times 3e17 it is
    // -3.298672286e-83. A routine that flushed the angle to 0 would return y = 0. The comparison
    // is made on ten digits.
    const Outcome got = RunPacked("fp_rec", Pack(D("3e17")), Pack(D("-7e-99")), false, 2);
    EXPECT_EQ(got.status, kOk);
    EXPECT_EQ(ToString(got.value), ToString(D("3e17")));
    EXPECT_EQ(ToString(Round10(Unpack(m.FB())).value), ToString(D("-3.298672286e-83")));
}

TEST_F(Trig, AngleUnitConversion)
{
    struct Case
    {
        int from, to;
        const char* x;
        const char* want;
    };
    // The unit byte holds the source in its high four bits and the target in the low ones, so
    // degrees to grads is 0x02.
    const Case cases[] = {
        {0, 2, "90", "100"},
        {2, 0, "100", "90"},
        {0, 0, "12.5", "12.5"},

        {0, 2, "1", "1.111111111111111"},
        {0, 2, "-45", "-50"},
        {1, 1, "2", "2"},
    };
    for (const Case& c : cases) {
        const Outcome got = RunAcc("fp_angle_cvt", c.from << 4 | c.to, D(c.x));
        EXPECT_EQ(got.status, kOk) << c.x;
        EXPECT_EQ(ToString(got.value), ToString(D(c.want)))
            << c.x << " from " << c.from << " to " << c.to;
    }
    // Either half of the unit byte may be out of range. The last two cases leave the number range
    // by the factor alone: 1e-99 degrees is about 1.7e-101 rad, and the largest radian value grows
    // about 57 times.
    EXPECT_EQ(RunAcc("fp_angle_cvt", 0x03, D("1")).status, kDomain);
    EXPECT_EQ(RunAcc("fp_angle_cvt", 0x30, D("1")).status, kDomain);
    EXPECT_EQ(RunAcc("fp_angle_cvt", 0x01, D("1e-99")).status, kUnderflow);
    EXPECT_EQ(RunAcc("fp_angle_cvt", 0x10, D("9.999999999999999e99")).status, kOverflow);
    // Random angles against MPFR.
    std::mt19937_64 rng(5);
    Accuracy acc;
    for (int i = 0; i < ArgumentCount(); ++i) {
        const int from = int(rng() % 3), to = int(rng() % 3);
        // Exponents stop at 90 because the conversion factors lie between about 0.016 and 64, so
        // no result can overflow or underflow.
        const Dec x = RandomDec(rng, -90, 90);
        Mp want(x);
        // Goes through radians whatever the pair, so equal units come back to x within MPFR's
        // rounding.
        mpfr_mul(want.get(), want.get(), RadiansPerUnit(from).get(), MPFR_RNDN);
        mpfr_div(want.get(), want.get(), RadiansPerUnit(to).get(), MPFR_RNDN);
        const Outcome got = RunAcc("fp_angle_cvt", from << 4 | to, x);
        CheckAgainst("fp_angle_cvt(" + ToString(x) + ", " + std::to_string(from) + " to " +
                         std::to_string(to) + ")",
                     got.status, got.value, want, false, 3, acc);
    }
    std::cout << "  " << acc.Summary("fp_angle_cvt") << "\n";
}

} // namespace
} // namespace fwmath
