// A manual probe: FWMATH_PROBE="fp_ln 2 [b] [acc]" runs one routine and prints
// its result and instruction count (the test does nothing without it).
#include "FwMathTest.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

namespace fwmath {
namespace {

class Probe : public FwMathTest
{
};

TEST_F(Probe, RunsTheRoutineNamedInTheEnvironment)
{
    const char* probe = std::getenv("FWMATH_PROBE");
    // GTEST_SKIP leaves the test here, so a normal run reports it as skipped and calls no routine.
    if (!probe)
        GTEST_SKIP() << "FWMATH_PROBE is not set";
    std::istringstream in(probe);
    // Operands missing from the variable keep these defaults, because a read at the end of the
    // stream leaves its target unchanged: "fp_ln 2" runs with b = 0 and acc = 0.
    std::string routine, a = "0", b = "0";
    int acc = 0;
    in >> routine >> a >> b >> acc;
    m.SetData(0x0A, acc);
    m.SetFA(Pack(D(a)));
    m.SetFB(Pack(D(b)));
    m.SetData(0x02, 0);
    const int64_t count = m.Call(routine);
    std::cout << routine << "(" << a << ", " << b << ", " << acc
              << ") = " << ToString(Unpack(m.FA())) << " FB " << ToString(Unpack(m.FB()))
              << " status " << m.Acc() << ", " << count << " instructions\n";
    // Read after the call, so the slots show what the routine left behind. They lie kNumberBytes
    // apart from FXS0 on, and the address is made relative to the start of the banked area.
    if (std::getenv("FWMATH_PROBE_SLOTS"))
        for (int bank : {firmware::FPX_BANK, firmware::FPX_TBANK})
            for (int slot = 0; slot < 12; ++slot) {
                Packed p{};
                for (int i = 0; i < kNumberBytes; ++i)
                    p[size_t(i)] = uint8_t(
                        m.Banked(bank, firmware::FXS0 - kBankedFirst + slot * kNumberBytes + i));
                std::cout << "  bank " << bank << " slot " << slot << ": " << ToString(Unpack(p))
                          << "\n";
            }
}

} // namespace
} // namespace fwmath
