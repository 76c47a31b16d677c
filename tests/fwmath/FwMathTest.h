// The fixture of the arithmetic tests: one emulated CPU with the library,
// calls that check the calling convention on every run, and comparison with
// the exact reference.
#pragma once

#include "DecimalRef.h"
#include "MathCpu.h"

#include <gtest/gtest.h>

#include <string>

namespace fwmath {

// What the caller keeps across a call: a bank and a PTRCON of its own.
constexpr int kCallerBank = 5;
constexpr int kCallerPtrcon = 0x64; // LCDPE and LCD_ID set, FSR1_ID set
// ... and the common RAM below the library's, from its first cell.
constexpr int kCommonFirst = 0x40;
constexpr int kCallerCommon = firmware::FA - kCommonFirst;

struct Outcome
{
    int status = -1;
    Dec value;         // FA after the call
    Packed raw{};      // FA's bytes
    int64_t count = 0; // instructions
};

class FwMathTest : public ::testing::Test
{
protected:
    // Calls the routine with FA = a (and FB = b) and checks what every routine
    // promises: ACC = FP_ERR, Z set exactly for FPS_OK, BSR0 and PTRCON as
    // the caller had them, FB unchanged, the caller's common RAM (below FA)
    // and the caller's bank untouched, and a canonical number in FA.
    Outcome Run(const std::string& routine, const Dec& a, const Dec& b = Dec())
    {
        return RunPacked(routine, Pack(a), Pack(b));
    }

    // As Run, with ACC = acc at the call (an angle unit, a count of digits).
    Outcome RunAcc(const std::string& routine, int acc, const Dec& a, const Dec& b = Dec())
    {
        return RunPacked(routine, Pack(a), Pack(b), true, acc);
    }

    // As Run, for the routines whose job is to change FB.
    Outcome RunPacked(const std::string& routine, const Packed& a, const Packed& b,
                      bool keepsFB = true, int acc = 0)
    {
        m.SetFA(a);
        m.SetFB(b);
        for (int i = 0; i < kCallerCommon; ++i)
            m.SetData(kCommonFirst + i, 0xA5 ^ i);
        for (int i = 0; i < 128; ++i)
            m.SetBanked(kCallerBank, i, i * 7);
        m.SetData(0x02, kCallerBank);
        m.SetData(0x21, kCallerPtrcon);
        m.SetData(0x0A, acc);
        Outcome out;
        out.count = m.Call(routine);
        out.status = m.Acc();
        out.raw = m.FA();
        out.value = Unpack(out.raw);
        EXPECT_EQ(m.StatusByte(), out.status) << routine << ": ACC and FP_ERR differ";
        EXPECT_EQ((m.Data(0x0F) >> 2) & 1, out.status == kOk ? 1 : 0)
            << routine << ": Z does not tell the status";
        EXPECT_EQ(m.Data(0x02), kCallerBank) << routine << " changed BSR0";
        EXPECT_EQ(m.Data(0x21), kCallerPtrcon) << routine << " changed PTRCON";
        if (keepsFB) {
            EXPECT_EQ(m.FB(), b) << routine << " changed FB";
        }
        for (int i = 0; i < kCallerCommon; ++i)
            if (m.Data(kCommonFirst + i) != (0xA5 ^ i)) {
                ADD_FAILURE() << routine << " wrote common RAM 0x" << std::hex << kCommonFirst + i;
                break;
            }
        for (int i = 0; i < 128; ++i)
            if (m.Banked(kCallerBank, i) != ((i * 7) & 0xFF)) {
                ADD_FAILURE() << routine << " wrote bank " << kCallerBank;
                break;
            }
        EXPECT_EQ(Pack(out.value), out.raw) << routine << " left a non-canonical number";
        return out;
    }

    // The result against the reference: the value when it succeeds, FA = 0
    // on underflow, and FA as it was on any other error.
    static ::testing::AssertionResult Matches(const RefResult& want, const Outcome& got,
                                              const Dec& before)
    {
        if (got.status != want.status)
            return ::testing::AssertionFailure()
                   << "status " << got.status << ", expected " << want.status << " (FA "
                   << ToString(got.value) << ", expected " << ToString(want.value) << ")";
        const Dec expected = want.status == kOk          ? want.value
                             : want.status == kUnderflow ? Dec()
                                                         : before;
        if (got.value != expected)
            return ::testing::AssertionFailure()
                   << "FA " << ToString(got.value) << ", expected " << ToString(expected);
        return ::testing::AssertionSuccess();
    }

    MathCpu m;
};

} // namespace fwmath
