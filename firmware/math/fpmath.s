; KV-9 Ultra firmware: decimal floating-point arithmetic.
;
; .include this file once, anywhere in program memory (it places no .org);
; it includes the rest of firmware/math/. All jumps and calls inside are
; long ones, so it may cross 8192-word page boundaries; it must lie within
; one 64K-word half, which its two-word conditional jumps cannot leave (the
; assembler reports it otherwise). It takes about 13,600 words: the
; arithmetic about 2,500, the scientific functions' code about 4,400 and
; their tables (fptab.s) about 6,700, most of them the table of n! up to
; 1000.
;
; NUMBER FORMAT (10 bytes)
;   byte 0      sign: 0x00 positive, 0x80 negative
;   byte 1      exponent + 128 (FP_EBIAS): 29..227 for 1e-99..9.99e99
;   bytes 2..9  16 packed BCD digits d1 d2 .. d16, two per byte, d1 in the
;               high nibble of byte 2; value = d1.d2..d16 x 10^exponent
;   A number is normalised: d1 is 1..9. Zero is all 10 bytes 0 (never -0).
;   Constants for fp_ldk_a in program memory are the same 10 bytes, e.g.
;       one:  .db 0x00, 128, 0x10, 0, 0, 0, 0, 0, 0, 0
;
; PRECISION AND ROUNDING
;   Every result is rounded half away from zero to 16 digits from digits
;   that are exact up to the rounding digit: addition and subtraction keep
;   six guard digits and a sticky digit, multiplication the whole 32-digit
;   product, division and square root make 18 digits. So +, -, x, /, 1/x,
;   x^2 and the square root are correctly rounded; x^n rounds once per step.
;   fp_round10 and fp_fmt round to the display's 10 digits the same way.
;   A result of magnitude 1e100 or more (after rounding) is FPS_OVERFLOW;
;   one below 1e-99 is flushed to 0 and reported as FPS_UNDERFLOW.
;
; RAM
;   0x60..0x69  FA, number register A: first operand and result
;   0x6A..0x73  FB, number register B: second operand, never changed
;               (except by fp_clr_b, fp_ld_b, fp_ldk_b, fp_mov_ab, fp_swap,
;               and fp_pol, fp_rec, fp_tofrac, which return a second result)
;   0x74        FP_ERR, the status of the last routine
;   0x75..0x7F  the library's scratch (saved BSR0 and PTRCON, counters)
;   banks 1, 2  the library's work registers and tables (fpram.s); the
;               formatter's output lies in bank 1 (FP_FMT_STR ..)
;   bank 24     the scientific functions' number slots FXS0..FXS11
;               (fpframe.s)
;   bank 25     the scientific functions' byte cells (fpframe.s)
;   bank 26     fpx_twoprod's and fpx_powr's number slots (fpframe.s)
;   Common RAM 0x40..0x5F and all other banks are left to the rest of the
;   firmware. Banks 63 and 64 hold the hardware stack.
;
; CALLING CONVENTION
;   LCALL a routine with its operands in FA (and FB). It returns the status
;   in ACC and FP_ERR, with Z set when it is FPS_OK (JBC STATUS,Z,error).
;   Status codes (fpram.s): FPS_OK 0, FPS_OVERFLOW 1, FPS_UNDERFLOW 2,
;   FPS_DIVZERO 3, FPS_DOMAIN 4, FPS_SYNTAX 5. On an error FA keeps the value
;   it had at the call, except for FPS_UNDERFLOW, which leaves FA = 0.
;   Operands must be numbers in the format above. Kept: BSR0, PTRCON, FB
;   (but see above),
;   common RAM 0x40..0x5F, banks 0, 3..23 and 27..62. Changed: ACC,
;   STATUS, FSR0, FSR1/BSR1, FSR2/BSR2, TABPTR, 0x75..0x7F and banks 1, 2,
;   24, 25 and 26. A call takes at most 8 entries of the hardware stack, its own
;   return address included (the arithmetic's routines at most 4).
;   The routines that take an angle unit read it in ACC at the call: 0
;   degrees, 1 radians, 2 grads.
;   The routines are not re-entrant: an interrupt handler must not call them
;   and must keep every register it changes.
;
; ROUTINES, with the most instructions one call takes (the LCALL and the
; return included): the worst operands measured on the emulated CPU, rounded
; up (tests/fwmath/test_budget.cpp holds the routines to these numbers)
;   fp_clr_a / fp_clr_b     FA / FB := 0                                 30
;   fp_ld_a / fp_ld_b       FA / FB := 10 bytes at BSR1:FSR1             40
;   fp_st_a / fp_st_b       10 bytes at BSR1:FSR1 := FA / FB             40
;   fp_ldk_a / fp_ldk_b     FA / FB := 10 bytes at TABPTR (program mem.) 40
;   fp_int_a                FA := ACC (0..255)                          165
;   fp_mov_ab / fp_mov_ba   FB := FA / FA := FB                          40
;   fp_swap                 FA <-> FB                                    80
;   fp_neg / fp_abs         FA := -FA / |FA|                             25
;   fp_cmp                  ACC := 0 (FA = FB), 1 (FA > FB), 0xFF (less);
;                           Z set when equal                             50
;   fp_add / fp_sub         FA := FA + FB / FA - FB                     650
;   fp_mul / fp_sqr         FA := FA x FB / FA x FA                    1150
;   fp_div                  FA := FA / FB; FB = 0: FPS_DIVZERO         4900
;   fp_inv                  FA := 1 / FA; FA = 0: FPS_DIVZERO          4900
;   fp_sqrt                 FA := square root; FA < 0: FPS_DOMAIN      8800
;   fp_pow                  FA := FA ^ FB, every real FB where the   115000
;                           result is real (fpexp.s): integer FB below
;                           100 by multiplications (exact where the
;                           result has 16 digits), 0.5 the square root,
;                           else e^(FB ln |FA|) with FB ln |FA| beyond
;                           16 digits; FA < 0 takes only an integer FB,
;                           0^0 FPS_DOMAIN, 0^-y FPS_DIVZERO
;   fp_round10              FA := FA rounded to 10 digits               140
;   fp_fmt                  the display text of FA (fpfmt.s)            400
;   fp_parse                FA := the number written at BSR1:FSR1      5000
;                           (fpparse.s; about 20 per character, here
;                           for the longest text, 253 characters)
;
; SCIENTIFIC FUNCTIONS (each within 150,000 instructions; FA unchanged on an
; error but FPS_UNDERFLOW; results within about 12 units of the 16th digit,
; as tests/fwmath check against MPFR)
;   fp_ln                   FA := ln FA; FA <= 0: FPS_DOMAIN (fplog.s) 25000
;   fp_log10                FA := log10 FA (exact for powers of ten)  25000
;   fp_logab                FA := log base FA of FB; FA <= 0, FA = 1,  50000
;                           FB <= 0: FPS_DOMAIN
;   fp_exp                  FA := e^FA (fpexp.s)                      23000
;   fp_exp10                FA := 10^FA (exact for an integer FA)     21000
;   fp_xroot                FA := the FA-th root of FB (3, 8 give 2);135000
;                           FB < 0 with an odd integer index: the
;                           negative root; other FB < 0 and index 0:
;                           FPS_DOMAIN; 0 with a negative index:
;                           FPS_DIVZERO; exact roots of integer index
;                           are exact
;   fp_cbrt                 FA := the cube root of FA (27 gives 3)   125000
;   fp_sin / fp_cos         FA := sin / cos FA, the unit in ACC       42000
;                           (fptrig.s); exact 0, 0.5, 1 at the
;                           multiples of 30 and 90 degrees (50, 100
;                           grads); |x| >= 1e10 degrees, 1.745329252e8
;                           radians (174532925.1994330), 1.111111111e10
;                           grads (11111111111.11112): FPS_DOMAIN
;   fp_tan                  FA := tan FA, the unit in ACC; FPS_DOMAIN  46000
;                           where the cosine is 0 (90 degrees, 100
;                           grads); tan 45 degrees = 1 exactly
;   fp_angle_cvt            FA := FA from the unit ACC >> 4 to the      4000
;                           unit ACC & 0x0F (90 degrees give 100 grads)
;   fp_asin                 FA := asin FA in the unit in ACC          42000
;                           (fpatan.s); |FA| > 1: FPS_DOMAIN
;   fp_acos                 FA := acos FA (0..180 degrees); |FA| > 1:  45000
;                           FPS_DOMAIN
;   fp_atan                 FA := atan FA in the unit in ACC          32000
;   fp_pol                  (FA = x, FB = y) -> FA := r, FB := the     42000
;                           angle in the unit in ACC, -180 < angle <=
;                           180 degrees, 0 at the origin; changes FB
;   fp_rec                  (FA = r, FB = angle in the unit in ACC) -> 46000
;                           FA := x, FB := y; changes FB; the angle's
;                           bounds as for fp_sin
;   A unit above 2 in ACC is FPS_DOMAIN for every routine that takes one.
;   fp_fact                 FA := FA! for an integer 0..69, else         1000
;                           FPS_DOMAIN (fpcomb.s; a table of n!)
;   fp_npr                  FA := n! / (n-r)!, n = FA, r = FB          45000
;                           integers, 0 <= r <= n < 1e16, else
;                           FPS_DOMAIN; >= 1e100: FPS_OVERFLOW
;   fp_ncr                  FA := n! / (r! (n-r)!), as fp_npr          82000
;                           (results below 1e15 are exact integers)
;   fp_int                  FA := the integer part of FA (toward 0)      700
;                           (fpround.s)
;   fp_fracpart             FA := FA - its integer part                 1100
;   fp_round_digits         FA := FA rounded half away from zero to      700
;                           ACC (1..16) significant digits
;   fp_round_fix            FA := FA rounded half away from zero to      700
;                           ACC (0..9) digits after the point
;   (both: another ACC FPS_DOMAIN, rounding up to 1e100 FPS_OVERFLOW)
;   fp_tofrac               FA := p, FB := q when FA is the fraction   45000
;                           p/q, q < 10000, in lowest terms (p/q
;                           rounded to 16 digits is FA; the sign on p,
;                           q = 1 for an integer), else FPS_DOMAIN with
;                           FA and FB kept (fpfrac.s); changes FB. The
;                           smallest such q below |FA| = 1e7; above, a
;                           convergent of FA's continued fraction
;
; CONSTANTS (fptab.s), 10-byte numbers for fp_ldk_a / fp_ldk_b:
;   fpk_pi                  3.141592653589793
;   fpk_e                   2.718281828459045

        .include "fpram.s"
        .include "fpcore.s"
        .include "fpadd.s"
        .include "fpmul.s"
        .include "fpdiv.s"
        .include "fpsqrt.s"
        .include "fppow.s"
        .include "fpfmt.s"
        .include "fpparse.s"
        .include "fpframe.s"
        .include "fplog.s"
        .include "fpexp.s"
        .include "fptrig.s"
        .include "fpatan.s"
        .include "fpcomb.s"
        .include "fpround.s"
        .include "fpfrac.s"
        .include "fptab.s"
