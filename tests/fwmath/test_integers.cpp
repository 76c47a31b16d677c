// Factorials, permutations and combinations against MPFR (exact integers
// where they have 15 digits or fewer), and the domain errors.
#include "FwMathTest.h"
#include "MpfrRef.h"

#include <cstdlib>
#include <iostream>

namespace fwmath {
namespace {

int ArgumentCount()
{
    if (const char* env = std::getenv("FWMATH_ARGUMENTS"))
        return std::max(1, std::atoi(env));
#ifdef FWMATH_SANITIZED
    return 200;
#else
    return 3000;
#endif
}

class Integers : public FwMathTest
{
};

// n (n-1) .. (n-k+1) / divisor!, in MPFR.
Mp FallingProduct(uint64_t n, uint64_t k, uint64_t divisor)
{
    Mp out(1);
    for (uint64_t i = 0; i < k; ++i)
        mpfr_mul_ui(out.get(), out.get(), (unsigned long)(n - i), MPFR_RNDN);
    for (uint64_t i = 2; i <= divisor; ++i)
        mpfr_div_ui(out.get(), out.get(), (unsigned long)i, MPFR_RNDN);
    return out;
}

TEST_F(Integers, FactorialOfEveryIntegerUpTo69)
{
    Accuracy acc;
    for (int n = 0; n <= 69; ++n) {
        const Outcome got = Run("fp_fact", D(std::to_string(n)));
        CheckAgainst("fp_fact(" + std::to_string(n) + ")", got.status, got.value,
                     FallingProduct(uint64_t(n), uint64_t(n), 0), false, 0.5, acc);
    }
    std::cout << "  " << acc.Summary("fp_fact") << "\n";
    EXPECT_EQ(ToString(Run("fp_fact", D("17")).value), ToString(D("355687428096000")));
    for (const char* x : {"70", "71", "-1", "2.5", "1e20", "-0.5", "1e-99"}) {
        const Outcome got = Run("fp_fact", D(x));
        EXPECT_EQ(got.status, kDomain) << x;
        EXPECT_EQ(got.value, D(x)) << x;
    }
}

TEST_F(Integers, PermutationsAndCombinations)
{
    std::mt19937_64 rng(8128);
    Accuracy perm, comb;
    const int count = ArgumentCount();
    for (int i = 0; i < count; ++i) {
        // n: small, around the table's end (1000), or large up to 1e10
        uint64_t n;
        switch (i % 4) {
        case 0: n = rng() % 70; break;
        case 1: n = 900 + rng() % 200; break;
        case 2: n = rng() % 10000000000ULL; break;
        default: n = rng() % 1000; break;
        }
        uint64_t r = n == 0 ? 0 : rng() % (n + 1);
        if (i % 3 == 0)
            r = std::min<uint64_t>(n, rng() % 80);
        if (i % 5 == 0)
            r = n - std::min<uint64_t>(n, rng() % 80);
        const Dec dn = D(std::to_string(n)), dr = D(std::to_string(r));
        const std::string args = "(" + std::to_string(n) + ", " + std::to_string(r) + ")";
        const uint64_t rc = std::min(r, n - r);
        if (r <= 200) {
            const Outcome p = Run("fp_npr", dn, dr);
            CheckAgainst("fp_npr" + args, p.status, p.value, FallingProduct(n, r, 0), false, 40,
                         perm);
        }
        if (rc <= 400) {
            const Outcome c = Run("fp_ncr", dn, dr);
            CheckAgainst("fp_ncr" + args, c.status, c.value, FallingProduct(n, rc, rc), false, 40,
                         comb);
        }
    }
    std::cout << "  " << perm.Summary("fp_npr") << "\n  " << comb.Summary("fp_ncr") << "\n";
    struct Case
    {
        const char* routine;
        const char* n;
        const char* r;
        int status;
        const char* want;
    };
    const Case cases[] = {
        {"fp_npr", "10", "3", kOk, "720"},
        {"fp_ncr", "10", "3", kOk, "120"},
        {"fp_ncr", "50", "25", kOk, "126410606437752"},
        {"fp_ncr", "52", "5", kOk, "2598960"},
        {"fp_npr", "5", "0", kOk, "1"},
        {"fp_ncr", "5", "5", kOk, "1"},
        {"fp_ncr", "0", "0", kOk, "1"},
        {"fp_npr", "1e10", "1", kOk, "1e10"},
        {"fp_ncr", "1e10", "9999999999", kOk, "1e10"},
        {"fp_npr", "70", "68", kOk, "5.989285834984945e99"},
        {"fp_npr", "70", "70", kOverflow, ""},
        {"fp_ncr", "400", "200", kOverflow, ""},
        {"fp_ncr", "1e10", "50", kOverflow, ""},
        {"fp_npr", "1e10", "41", kOverflow, ""},
        {"fp_ncr", "3", "4", kDomain, ""},
        {"fp_npr", "3", "-1", kDomain, ""},
        {"fp_ncr", "-3", "1", kDomain, ""},
        {"fp_ncr", "5.5", "2", kDomain, ""},
        {"fp_npr", "5", "2.5", kDomain, ""},
        {"fp_ncr", "1e16", "2", kDomain, ""},
    };
    for (const Case& c : cases) {
        const Outcome got = Run(c.routine, D(c.n), D(c.r));
        EXPECT_EQ(got.status, c.status) << c.routine << "(" << c.n << ", " << c.r << ")";
        EXPECT_EQ(ToString(got.value), ToString(c.status == kOk ? D(c.want) : D(c.n)))
            << c.routine << "(" << c.n << ", " << c.r << ")";
    }
}

} // namespace
} // namespace fwmath
