// The built-in calculator firmware's last result, read from its data memory.
//
// The firmware marks bank 0 as its own with the signature "KV9U" at 0x80
// and a check byte at 0x84 (0x5A plus every byte of Ans at 0x90 and of M at
// 0xA0, modulo 256); Ans is a number of its arithmetic library: byte 0 the
// sign (0x00 or 0x80), byte 1 the exponent + 128, bytes 2..9 sixteen packed
// BCD digits d1..d16 (d1 in the high nibble, 1..9), the value
// d1.d2..d16 x 10^exponent; zero is ten 0 bytes.
#pragma once

#include <QString>

#include <cstdint>

namespace calcresult {

// Bank 0 from 0x80 to 0xAF: what the functions below read.
constexpr int kBank0Bytes = 0x30;

// True when the bytes carry the firmware's signature and a matching check byte.
bool HasSignature(const uint8_t* bank0);

// A library number as text with every one of its digits, trailing zeros
// dropped: plain decimal from 1e-5 up to 16 integer digits ("46",
// "-0.3333333333333333", "0.00001234"), else a mantissa and a decimal
// exponent ("1.219326311126353E17", "-2.5E-7"). Empty for bytes that are
// not a valid number.
QString NumberText(const uint8_t* number);

// Ans as text when the signature holds, else an empty string.
QString AnsText(const uint8_t* bank0);

// Bank 0 from 0x80 up to the number format at 0xFB: what ShownAnsText reads.
constexpr int kBank0SetupBytes = 0x7C;

// The number format of the setup (bank 0, 0xFB): 0 Norm, 0x10 + f Fix f
// (f 0..9), 0x20 + s Sci s (s 1..10, 0 for 10).
//
// A library number as the display shows it in that format, rounded half
// away from zero to the digits shown: Norm 10 significant digits, trailing
// zeros dropped, plain from 1e-9 up to below 1e10, else a mantissa and an
// exponent ("1.234567891E12"); Fix f with f places, as many as 10 digits
// leave (Norm from 1e10 on); Sci s with s significant digits, trailing zeros
// kept, always an exponent. Empty for bytes that are not a valid number, or
// when rounding carries beyond 9.999999999E99.
QString ShownText(const uint8_t* number, uint8_t format);

// Ans as the display shows it when the signature holds, else empty.
QString ShownAnsText(const uint8_t* bank0WithSetup);

} // namespace calcresult
