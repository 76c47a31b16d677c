// The library's constants and tables in program memory (fptab.s, generated)
// against MPFR: every entry the exact value rounded to 16 digits, the split
// constants exact where the algorithms rely on it.
#include "FwMathTest.h"
#include "MpfrRef.h"

#include <functional>

namespace fwmath {
namespace {

class Tables : public FwMathTest
{
protected:
    // The 10 bytes of entry i of the table at a label.
    Packed Entry(const std::string& label, int i = 0)
    {
        // The symbol's value is doubled to make a byte address; entry 3 then starts 30 bytes after
        // it.
        const int64_t at = m.Symbol(label) * 2 + 10 * i;
        Packed p{};
        for (int k = 0; k < kNumberBytes; ++k)
            p[size_t(k)] = uint8_t(m.ProgramByte(at + k));
        return p;
    }
    // Entries first..last of a table are f(i) correctly rounded.
    void ExpectRounded(const std::string& label, int count, const std::function<Mp(int)>& f)
    {
        Accuracy acc;
        for (int i = 0; i < count; ++i) {
            const Dec got = Unpack(Entry(label, i));
            // Packing the unpacked number again must give the same bytes. This catches an entry
            // with the right value in an unusual encoding, which the comparison of values below
            // would let pass.
            EXPECT_EQ(Pack(got), Entry(label, i)) << label << "[" << i << "] is not canonical";
            const Mp want = f(i);
            EXPECT_TRUE(CheckAgainst(label + "[" + std::to_string(i) + "]", kOk, got, want,
                                     mpfr_zero_p(want.get()) != 0, 0.5, acc));
        }
    }
};

Mp Pi()
{
    Mp out;
    mpfr_const_pi(out.get(), MPFR_RNDN);
    return out;
}

Mp Scaled(Mp v, double factor)
{
    // v is a copy, so the caller's number stays as it is. The factors used here, 0.5 and 1e10, are
    // exact as doubles and bring in no error.
    mpfr_mul_d(v.get(), v.get(), factor, MPFR_RNDN);
    return v;
}

Mp Quot(long a, long b)
{
    Mp out(a);
    mpfr_div_si(out.get(), out.get(), b, MPFR_RNDN);
    return out;
}

// The centre c of fplog.s for the first digits d1d2 = i of m.
Mp Centre(int i)
{
    // A centre of 1 makes ln c exactly zero for the first and the last interval.
    if (i == 10 || i == 99)
        return Mp(1);
    // The middle of the interval, divided by 10 from i = 32 on: i = 12 gives 25/20 = 1.25, the
    // middle of 1.2 to 1.3, and i = 50 gives 101/200 = 0.505, a tenth of 5.05.
    return i < 32 ? Quot(2 * i + 1, 20) : Quot(2 * i + 1, 200);
}

TEST_F(Tables, ConstantsAreCorrectlyRounded)
{
    // ExpectRounded wants a function of the index; this wraps a single constant as one that
    // ignores it.
    const auto one = [](Mp v) { return [v](int) { return v; }; };
    Mp e, ln10, half, s45;
    mpfr_exp(e.get(), Mp(1).get(), MPFR_RNDN);
    mpfr_log_ui(ln10.get(), 10, MPFR_RNDN);
    mpfr_sqrt_ui(s45.get(), 2, MPFR_RNDN);
    mpfr_div_ui(s45.get(), s45.get(), 2, MPFR_RNDN);
    Mp rln10(1), twoByPi(2);
    mpfr_div(rln10.get(), rln10.get(), ln10.get(), MPFR_RNDN);
    mpfr_div(twoByPi.get(), twoByPi.get(), Pi().get(), MPFR_RNDN);
    ExpectRounded("fpk_pi", 1, one(Pi()));
    ExpectRounded("fpk_e", 1, one(e));
    ExpectRounded("fpk_ln10", 1, one(ln10));
    ExpectRounded("fpk_rln10", 1, one(rln10));
    ExpectRounded("fpk_s45", 1, one(s45));
    ExpectRounded("fpk_2bypi", 1, one(twoByPi));
    ExpectRounded("fpk_half", 1, one(Quot(1, 2)));
    ExpectRounded("fpk_eighth", 1, one(Quot(1, 8)));
    for (const auto& [label, v] : std::vector<std::pair<const char*, long>>{
             {"fpk_one", 1}, {"fpk_two", 2}, {"fpk_three", 3}, {"fpk_eight", 8}})
        ExpectRounded(label, 1, one(Mp(v)));
    // A right and a straight angle in each unit.
    ExpectRounded("fpk_right0", 3,
                  [](int u) { return u == 1 ? Scaled(Pi(), 0.5) : Mp(u == 0 ? 90 : 100); });
    // Unit 0 is degrees, 1 radians, and 2 has 100 to the right angle. The other tables by unit use
    // the same order.
    ExpectRounded("fpk_flat0", 3, [](int u) { return u == 1 ? Pi() : Mp(u == 0 ? 180 : 200); });
    // The factors between the units: from f to t at 3f + t.
    ExpectRounded("fpk_cvt", 9, [](int i) {
        // Radians per unit f over radians per unit t: i = 1 is f = 0, t = 1 and gives pi/180, i =
        // 3 gives its inverse, and i = 0, 4 and 8 give 1.
        Mp v = RadiansPerUnit(i / 3);
        mpfr_div(v.get(), v.get(), RadiansPerUnit(i % 3).get(), MPFR_RNDN);
        return v;
    });
}

TEST_F(Tables, SplitConstantsAddUpAndHaveTheirDigitCounts)
{
    // ln 10 = head (13 digits) + rest; pi/2 = three parts of 7 digits + rest.
    const Dec head = Unpack(Entry("fpk_ln10a"));
    // The last three of 16 mantissa digits must be zero. A 13-digit head times a whole number
    // below 1000 still fits 16 digits, so that product needs no rounding.
    EXPECT_EQ(head.man % 1000, 0u) << "the head of ln 10 has more than 13 digits";
    Mp sum(head), ln10;
    mpfr_add(sum.get(), sum.get(), Mp(Unpack(Entry("fpk_ln10b"))).get(), MPFR_RNDN);
    mpfr_log_ui(ln10.get(), 10, MPFR_RNDN);
    mpfr_sub(sum.get(), sum.get(), ln10.get(), MPFR_RNDN);
    // The rest is about 4.6e-14 and has 16 digits, so its own rounding adds at most 5e-30.
    EXPECT_LT(std::fabs(mpfr_get_d(sum.get(), MPFR_RNDN)), 1e-29);
    Mp half = Scaled(Pi(), 0.5);
    for (int part = 1; part <= 4; ++part) {
        const Dec p = Unpack(Entry("fpk_hpi" + std::to_string(part)));
        if (part < 4) {
            EXPECT_EQ(p.man % 1000000000ULL, 0u) << "part " << part << " has more than 7 digits";
        }
        // Takes the parts off one by one, so that what remains is the error of the whole split.
        // Three parts of 7 digits cover about 21 digits of pi/2, and the 16 of the rest reach down
        // to about 1e-36.
        mpfr_sub(half.get(), half.get(), Mp(p).get(), MPFR_RNDN);
    }
    EXPECT_LT(std::fabs(mpfr_get_d(half.get(), MPFR_RNDN)), 1e-36);
    // The bounds of the trigonometric functions: 1e10 degrees, rounded up.
    for (int unit = 0; unit < 3; ++unit) {
        const Dec bound = Unpack(Entry("fpk_tmax0", unit));
        Mp exact = Scaled(RadiansPerUnit(0), 1e10);
        mpfr_div(exact.get(), exact.get(), RadiansPerUnit(unit).get(), MPFR_RNDN);
        // Together with the check one unit lower, this proves the bound is the smallest 16-digit
        // number that is not below the exact limit.
        EXPECT_GE(mpfr_cmp(Mp(bound).get(), exact.get()), 0) << "unit " << unit;
        Dec below = bound;
        --below.man;
        EXPECT_LT(mpfr_cmp(Mp(below).get(), exact.get()), 0) << "unit " << unit;
    }
}

TEST_F(Tables, SeriesCoefficientsAndTables)
{
    ExpectRounded("fpk_lnc", 90, [](int i) {
        Mp v = Centre(i + 10);
        mpfr_log(v.get(), v.get(), MPFR_RNDN);
        return v;
    });
    // Holds what rounding cut off fpk_lnc. The reference subtracts the entry actually stored
    // there, so the two tables must be changed together.
    ExpectRounded("fpk_lncl", 90, [this](int i) {
        Mp v = Centre(i + 10);
        mpfr_log(v.get(), v.get(), MPFR_RNDN);
        mpfr_sub(v.get(), v.get(), Mp(Unpack(Entry("fpk_lnc", i))).get(), MPFR_RNDN);
        return v;
    });
    // The coefficients run from the highest power down, the order Horner's scheme takes them in:
    // 2/19 first and 2/1 last. The four series tables below do the same.
    ExpectRounded("fpk_atanh", 10, [](int i) { return Quot(2, 2 * (9 - i) + 1); });
    ExpectRounded("fpk_atanc", 11,
                  [](int i) { return Quot((10 - i) % 2 ? -1 : 1, 2 * (10 - i) + 1); });
    const auto factorial = [](int n) {
        Mp v;
        mpfr_fac_ui(v.get(), (unsigned long)n, MPFR_RNDN);
        return v;
    };
    ExpectRounded("fpk_expc", 11, [&](int i) {
        Mp v(1);
        mpfr_div(v.get(), v.get(), factorial(10 - i).get(), MPFR_RNDN);
        return v;
    });
    ExpectRounded("fpk_sinc", 10, [&](int i) {
        // Entry 0 is -1/19! and entry 9 is 1/1!; the sign follows n, not the index.
        const int n = 9 - i;
        Mp v(n % 2 ? -1 : 1);
        mpfr_div(v.get(), v.get(), factorial(2 * n + 1).get(), MPFR_RNDN);
        return v;
    });
    ExpectRounded("fpk_cosc", 11, [&](int i) {
        const int n = 10 - i;
        Mp v(n % 2 ? -1 : 1);
        mpfr_div(v.get(), v.get(), factorial(2 * n).get(), MPFR_RNDN);
        return v;
    });
    // e^-1.2 to e^1.2 in steps of 0.1, with entry 12 being e^0 = 1.
    ExpectRounded("fpk_expj", 25, [](int i) {
        Mp v = Quot(i - 12, 10);
        mpfr_exp(v.get(), v.get(), MPFR_RNDN);
        return v;
    });
    for (int unit = 0; unit < 3; ++unit)
        ExpectRounded("fpk_atan" + std::to_string(unit), 9, [unit](int i) {
            Mp v = Quot(i, 8);
            mpfr_atan(v.get(), v.get(), MPFR_RNDN);
            mpfr_div(v.get(), v.get(), RadiansPerUnit(unit).get(), MPFR_RNDN);
            return v;
        });
}

TEST_F(Tables, FactorialsUpTo1000)
{
    // The exponent e of the first digit (16 bits), then 16 digits rounded
    // half away from zero: n! = d1.d2..d16 x 10^e.
    Accuracy acc;
    for (int n = 0; n <= 1000; ++n) {
        const Packed p = Entry("fpk_factx", n);
        // The low byte comes first. Two bytes are needed because 1000! is about 4e2567.
        const int exponent = p[0] | p[1] << 8;
        // With the first two bytes overwritten, Unpack reads the other eight as d1.d2..d16 with
        // exponent 0. The reference is scaled down to match: 120 = 5! has exponent 2 and is
        // compared as 1.2.
        Packed mantissa = p;
        mantissa[0] = 0;
        mantissa[1] = 128;
        Mp want, scale(10);
        mpfr_fac_ui(want.get(), (unsigned long)n, MPFR_RNDN);
        mpfr_pow_si(scale.get(), scale.get(), -exponent, MPFR_RNDN);
        mpfr_mul(want.get(), want.get(), scale.get(), MPFR_RNDN);
        EXPECT_TRUE(
            CheckAgainst(std::to_string(n) + "!", kOk, Unpack(mantissa), want, false, 0.5, acc));
    }
}

} // namespace
} // namespace fwmath
