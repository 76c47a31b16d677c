// The built-in calculator firmware's last result, read from its data memory.
//
// The firmware marks bank 0 as its own with the signature "KV9U" (SIG, four
// bytes) and a check byte (SIGSUM): SIG_SEED plus every byte from KEPT_FIRST
// to KEPT_LAST (Ans, M, the variables A..F, X, Y, the angle unit and the
// number format), modulo 256, written anew whenever one of them changes. Ans
// (ANS) is a number of its arithmetic library: the sign byte (0 or
// FP_NEGATIVE), the exponent + FP_EBIAS, then sixteen packed BCD digits
// d1..d16 (d1 in the high nibble, 1..9), the value d1.d2..d16 x 10^exponent;
// zero is all 0 bytes. The names are the firmware's own symbols
// (FirmwareSymbols.h, generated from the firmware's assembly).
#pragma once

#include <QString>

#include <cstdint>

namespace calcresult {

// The cells of bank 0 (data addresses 0x80..0xFF) that the functions below
// read: the whole bank, byte k holding data address 0x80 + k.
constexpr int kBank0Bytes = 128;

// True when the bytes carry the firmware's signature and a check byte that
// matches, computed exactly as the firmware computes it.
bool HasSignature(const uint8_t* bank0);

// A library number as text with every one of its digits, trailing zeros
// dropped: plain decimal from 1e-5 up to 16 integer digits ("46",
// "-0.3333333333333333", "0.00001234"), else a mantissa and a decimal
// exponent ("1.219326311126353E17", "-2.5E-7"). Empty for bytes that are
// not a valid number.
QString NumberText(const uint8_t* number);

// Ans as text when the signature holds, else an empty string.
QString AnsText(const uint8_t* bank0);

// The number format of the setup (NFMT): 0 Norm, 0x10 + f Fix f (f 0..9),
// 0x20 + s Sci s (s 1..10, 0 for 10).
//
// A library number as the display shows it in that format, rounded half
// away from zero to the digits shown: Norm 10 significant digits, trailing
// zeros dropped, plain from 1e-9 up to below 1e10, else a mantissa and an
// exponent ("1.234567891E12"); Fix f with f places, as many as 10 digits
// leave (Norm from 1e10 on); Sci s with s significant digits, trailing zeros
// kept, always an exponent. Empty for bytes that are not a valid number, or
// when rounding carries beyond 9.999999999E99.
QString ShownText(const uint8_t* number, uint8_t format);

// Ans as the display shows it in the setup's number format when the
// signature holds, else empty.
QString ShownAnsText(const uint8_t* bank0);

// The cells of the entry's characters (ENTRY_CHARS in bank CHRBANK).
constexpr int kEntryChars = 128;

// The entry rows as text: the firmware's character codes, its own signs as
// Unicode ("×", "√", "²", "π", ...), trailing blanks dropped.
QString EntryText(const uint8_t* chars);

} // namespace calcresult

namespace calcresult {

// The result the display shows, as text: Ans when the firmware's flags in
// common RAM (the 64 bytes from 0x40) say that a result is shown and no
// error is; else empty, with *why (when given) saying what is shown instead.
QString ShownResultText(const uint8_t* commonRam, const uint8_t* bank0, QString* why);

} // namespace calcresult
