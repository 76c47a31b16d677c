; Decimal arithmetic: status codes, RAM map and helper macros.
;
; Included by fpmath.s; places no code.

; --- Status codes (ACC and FP_ERR after a routine) ------------------------
FPS_OK          = 0     ; result in FA
FPS_OVERFLOW    = 1     ; |result| >= 1e100 after rounding; FA unchanged
FPS_UNDERFLOW   = 2     ; 0 < |result| < 1e-99; FA = 0
FPS_DIVZERO     = 3     ; division by zero (x/0, 1/0, 0^-n); FA unchanged
FPS_DOMAIN      = 4     ; root of a negative, non-integer power, 0^0,
                        ; |power| >= 100000; FA unchanged
FPS_SYNTAX      = 5     ; fp_parse: not a number; FA unchanged

; --- Number format ---------------------------------------------------------
; Offsets inside a 10-byte number.
FPN_S           = 0     ; sign: 0x00 positive, 0x80 negative (0 for zero)
FPN_E           = 1     ; exponent + 128 (29..227 for -99..99); 0 for zero
FPN_M           = 2     ; 8 bytes, 16 packed BCD digits, first digit 1..9
FPN_SIZE        = 10
FP_NEGATIVE     = 0x80  ; the sign byte of a negative number
FP_EBIAS        = 128
FP_EMIN         = 29    ; biased exponent of 1e-99
FP_EMAX         = 227   ; biased exponent of 9.999999999999999e99
FP_XMIN         = 1     ; the wider range of the power's intermediate
FP_XMAX         = 254   ; results: 1e-127..9.99e126

; --- Common RAM 0x60..0x7F: owned by the library ---------------------------
        .data fp_common, 0x60, 0x7F
FA:             .ds FPN_SIZE ; number register A: first operand and result
FA_S            = FA+0
FA_E            = FA+1
FA_M0           = FA+2
FA_M1           = FA+3
FA_M2           = FA+4
FA_M3           = FA+5
FA_M4           = FA+6
FA_M5           = FA+7
FA_M6           = FA+8
FA_M7           = FA+9
FB:             .ds FPN_SIZE ; number register B: second operand, kept
FB_S            = FB+0
FB_E            = FB+1
FB_M0           = FB+2
FB_M1           = FB+3
FB_M2           = FB+4
FB_M3           = FB+5
FB_M4           = FB+6
FB_M5           = FB+7
FB_M6           = FB+8
FB_M7           = FB+9
FP_ERR:         .ds 1   ; status of the last routine
FP_SBSR:        .ds 1   ; the caller's BSR0, while a routine runs
FP_SPTR:        .ds 1   ; the caller's PTRCON, while a routine runs
FP_T0:          .ds 1   ; scratch: loop counters and digits
FP_T1:          .ds 1
FP_T2:          .ds 1
FP_T3:          .ds 1
FP_T4:          .ds 1
FP_T5:          .ds 1
FP_T6:          .ds 1
FP_ELO:         .ds 1   ; the packer's exponent range: below FP_ELO + 1 is an
FP_EHI:         .ds 1   ; underflow, FP_EHI and above an overflow (biased)

        .ends

; --- Banked RAM: banks 1 and 2 are the library's ---------------------------
FP_BANK         = 1     ; work registers, addressed directly (BSR0 = 1)
FP_BANK2        = 2     ; the multiplier's table of multiples

; Bank 1.
; R: the result register. 24 digit places r0..r23 in bytes R0..R11: r0 r1
; above the units (carries), r2 the units digit, r3..r17 the rest of a
; 16-digit mantissa (R1..R8 are the mantissa bytes), r18..r23 guard digits.
; R12..R16 extend it for the lower half of a product.
        .data fp_bank1, 0x80, 0xFF, FP_BANK
FPR0:           .ds 1
FPR1:           .ds 1
FPR2:           .ds 1
FPR3:           .ds 1
FPR4:           .ds 1
FPR5:           .ds 1
FPR6:           .ds 1
FPR7:           .ds 1
FPR8:           .ds 1
FPR9:           .ds 1
FPR10:          .ds 1
FPR11:          .ds 1
FPR12:          .ds 1
FPR13:          .ds 1
FPR14:          .ds 1
FPR15:          .ds 1
FPR16:          .ds 1
FPRS:           .ds 1   ; sign of R
FPREL:          .ds 1   ; exponent of r2, + 128, as a 16-bit signed number
FPREH:          .ds 1
FPSTK:          .ds 1   ; sticky: digits shifted out of an addend
; OPB: the second operand of the internal routines, a packed number.
FPOB:           .ds FPN_SIZE
FPOB_S          = FPOB+0
FPOB_E          = FPOB+1
FPOB_M0         = FPOB+2
FPOB_M1         = FPOB+3
FPOB_M2         = FPOB+4
FPOB_M3         = FPOB+5
FPOB_M4         = FPOB+6
FPOB_M5         = FPOB+7
FPOB_M6         = FPOB+8
FPOB_M7         = FPOB+9
; T: addend aligned to R, divisor, or the root's odd subtrahend (12 bytes).
FPT0:           .ds 1
FPT1:           .ds 1
FPT2:           .ds 1
FPT3:           .ds 1
FPT4:           .ds 1
FPT5:           .ds 1
FPT6:           .ds 1
FPT7:           .ds 1
FPT8:           .ds 1
FPT9:           .ds 1
FPT10:          .ds 1
FPT11:          .ds 1
; N: dividend / remainder of the division and the root (11 bytes).
FPN0:           .ds 1
FPN1:           .ds 1
FPN2:           .ds 1
FPN3:           .ds 1
FPN4:           .ds 1
FPN5:           .ds 1
FPN6:           .ds 1
FPN7:           .ds 1
FPN8:           .ds 1
FPN9:           .ds 1
FPN10:          .ds 1
; G: the radicand's digits still to bring down (10 bytes).
FPG0:           .ds 1
FPG1:           .ds 1
FPG2:           .ds 1
FPG3:           .ds 1
FPG4:           .ds 1
FPG5:           .ds 1
FPG6:           .ds 1
FPG7:           .ds 1
FPG8:           .ds 1
FPG9:           .ds 1
; The power's base and the caller's FA (packed numbers), the exponent.
FPPX:           .ds FPN_SIZE ; |x|, 10 bytes
FPPS:           .ds FPN_SIZE ; the caller's FA, 10 bytes, restored on an error
FPPN0:          .ds 1   ; |n| in binary, low byte first (3 bytes)
FPPN1:          .ds 1
FPPN2:          .ds 1
FPPF:           .ds 1   ; power flags: bit 7 negative result, bit 0 n < 0
; The formatter's output.
FP_FMT_STR:     .ds 22  ; the text, NUL-terminated, 22 bytes at most
FP_FMT_ESTR:    .ds 4   ; the exponent's text ("17", "-5"), NUL-terminated,
                        ; empty in fixed notation (4 bytes)
FP_FMT_EXP:     .ds 1   ; the exponent, two's complement (0 in fixed notation)
FP_FMT_SCI:     .ds 1   ; 1: mantissa and exponent, 0: fixed notation
FP_FMT_LEN:     .ds 1   ; length of FP_FMT_STR
; Parser and formatter state; fp_parse's names for the cells it uses.
        .union
FPQ0:           .ds 1
FPQ1:           .ds 1
FPQ2:           .ds 1
FPQ3:           .ds 1
FPQ4:           .ds 1
FPQ5:           .ds 1
FPQ6:           .ds 1
FPQ7:           .ds 1
FPQ8:           .ds 1
FPQ9:           .ds 1
FPQ10:          .ds 1
        .alt
FPP_FLAGS:      .ds 1   ; bit 0 a digit, bit 1 the dot, bit 2 '-', bit 3 'E-'
FPP_NDIG:       .ds 1   ; significant digits kept in R (at most 17)
FPP_NINT:       .ds 1   ; significant digits before the dot
FPP_NZERO:      .ds 1   ; zeros after the dot before the first significant one
FPP_EXPL:       .ds 1   ; the written exponent, 16 bits (stops growing at 1024)
FPP_EXPH:       .ds 1
FPP_LEFT:       .ds 1   ; characters still allowed
        .endu
        .ends

; Bank 2: k x the multiplicand for k = 1..9, 9 bytes each (a carry byte and
; the 8 mantissa bytes), from 0x81 on, so that reading a multiple downwards
; never steps the pointer below the start of the bank.
        .data fp_bank2, 0x80, 0xFF, FP_BANK2
                .ds 1   ; free
FPMT:           .ds 9 * 9
        .ends

; --- Macros ----------------------------------------------------------------

        .macro FPM_MOVE dst, src        ; dst := src (through ACC)
        MOV A,src
        MOV dst,A
        .endm

        .macro FPM_SETK dst, k          ; dst := k (through ACC)
        MOV A,#k
        MOV dst,A
        .endm

        ; Copies a 10-byte number between directly addressed places.
        .macro FPM_COPYN dst, src
        .rept FPN_SIZE, i
        FPM_MOVE dst+i, src+i
        .endr
        .endm

        .macro FPM_CLRN dst             ; a 10-byte number := 0
        .rept FPN_SIZE, i
        CLR dst+i
        .endr
        .endm

        ; The pointer steps of PTRCON for the FSR0..FSR2 bits; the display's
        ; bits (LCDPE, LCD_ID) keep the caller's setting.
        .macro FPM_PTRCON bits
        MOV A,PTRCON
        AND A,#0x44
        OR A,#bits
        MOV PTRCON,A
        .endm

        .macro FPM_REINC                ; RE := RE + 1
        MOV A,#1
        ADD FPREL,A
        MOV A,#0
        ADDC FPREH,A
        .endm

        .macro FPM_REDEC                ; RE := RE - 1
        MOV A,#1
        SUB FPREL,A
        MOV A,#0
        SUBB FPREH,A
        .endm

        .macro FPM_ERR code             ; FP_ERR := code
        MOV A,#code
        MOV FP_ERR,A
        .endm
