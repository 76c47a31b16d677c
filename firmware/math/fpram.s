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
FP_EBIAS        = 128
FP_EMIN         = 29    ; biased exponent of 1e-99
FP_EMAX         = 227   ; biased exponent of 9.999999999999999e99
FP_XMIN         = 1     ; the wider range of the power's intermediate
FP_XMAX         = 254   ; results: 1e-127..9.99e126

; --- Common RAM 0x60..0x7F: owned by the library ---------------------------
FA              = 0x60  ; number register A: first operand and result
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
FB              = 0x6A  ; number register B: second operand, kept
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
FP_ERR          = 0x74  ; status of the last routine
FP_SBSR         = 0x75  ; the caller's BSR0, while a routine runs
FP_SPTR         = 0x76  ; the caller's PTRCON, while a routine runs
FP_T0           = 0x77  ; scratch: loop counters and digits
FP_T1           = 0x78
FP_T2           = 0x79
FP_T3           = 0x7A
FP_T4           = 0x7B
FP_T5           = 0x7C
FP_T6           = 0x7D
FP_ELO          = 0x7E  ; the packer's exponent range: below FP_ELO + 1 is an
FP_EHI          = 0x7F  ; underflow, FP_EHI and above an overflow (biased)

; --- Banked RAM: banks 1 and 2 are the library's ---------------------------
FP_BANK         = 1     ; work registers, addressed directly (BSR0 = 1)
FP_BANK2        = 2     ; the multiplier's table of multiples

; Bank 1.
; R: the result register. 24 digit places r0..r23 in bytes R0..R11: r0 r1
; above the units (carries), r2 the units digit, r3..r17 the rest of a
; 16-digit mantissa (R1..R8 are the mantissa bytes), r18..r23 guard digits.
; R12..R16 extend it for the lower half of a product.
FPR0            = 0x80
FPR1            = 0x81
FPR2            = 0x82
FPR3            = 0x83
FPR4            = 0x84
FPR5            = 0x85
FPR6            = 0x86
FPR7            = 0x87
FPR8            = 0x88
FPR9            = 0x89
FPR10           = 0x8A
FPR11           = 0x8B
FPR12           = 0x8C
FPR13           = 0x8D
FPR14           = 0x8E
FPR15           = 0x8F
FPR16           = 0x90
FPRS            = 0x91  ; sign of R
FPREL           = 0x92  ; exponent of r2, + 128, as a 16-bit signed number
FPREH           = 0x93
FPSTK           = 0x94  ; sticky: digits shifted out of an addend
; OPB: the second operand of the internal routines, a packed number.
FPOB            = 0x95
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
FPT0            = 0x9F
FPT1            = 0xA0
FPT2            = 0xA1
FPT3            = 0xA2
FPT4            = 0xA3
FPT5            = 0xA4
FPT6            = 0xA5
FPT7            = 0xA6
FPT8            = 0xA7
FPT9            = 0xA8
FPT10           = 0xA9
FPT11           = 0xAA
; N: dividend / remainder of the division and the root (11 bytes).
FPN0            = 0xAB
FPN1            = 0xAC
FPN2            = 0xAD
FPN3            = 0xAE
FPN4            = 0xAF
FPN5            = 0xB0
FPN6            = 0xB1
FPN7            = 0xB2
FPN8            = 0xB3
FPN9            = 0xB4
FPN10           = 0xB5
; G: the radicand's digits still to bring down (10 bytes).
FPG0            = 0xB6
FPG1            = 0xB7
FPG2            = 0xB8
FPG3            = 0xB9
FPG4            = 0xBA
FPG5            = 0xBB
FPG6            = 0xBC
FPG7            = 0xBD
FPG8            = 0xBE
FPG9            = 0xBF
; The power's base and the caller's FA (packed numbers), the exponent.
FPPX            = 0xC0  ; |x|, 10 bytes
FPPS            = 0xCA  ; the caller's FA, 10 bytes, restored on an error
FPPN0           = 0xD4  ; |n| in binary, low byte first (3 bytes)
FPPN1           = 0xD5
FPPN2           = 0xD6
FPPF            = 0xD7  ; power flags: bit 7 negative result, bit 0 n < 0
; The formatter's output.
FP_FMT_STR      = 0xD8  ; the text, NUL-terminated, 22 bytes at most
FP_FMT_ESTR     = 0xEE  ; the exponent's text ("17", "-5"), NUL-terminated,
                        ; empty in fixed notation (4 bytes)
FP_FMT_EXP      = 0xF2  ; the exponent, two's complement (0 in fixed notation)
FP_FMT_SCI      = 0xF3  ; 1: mantissa and exponent, 0: fixed notation
FP_FMT_LEN      = 0xF4  ; length of FP_FMT_STR
; Parser and formatter state.
FPQ0            = 0xF5
FPQ1            = 0xF6
FPQ2            = 0xF7
FPQ3            = 0xF8
FPQ4            = 0xF9
FPQ5            = 0xFA
FPQ6            = 0xFB
FPQ7            = 0xFC
FPQ8            = 0xFD
FPQ9            = 0xFE
FPQ10           = 0xFF

; Bank 2: k x the multiplicand for k = 1..9, 9 bytes each (a carry byte and
; the 8 mantissa bytes), from 0x81 on, so that reading a multiple downwards
; never steps the pointer below the start of the bank.
FPMT            = 0x81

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
        FPM_MOVE dst+0, src+0
        FPM_MOVE dst+1, src+1
        FPM_MOVE dst+2, src+2
        FPM_MOVE dst+3, src+3
        FPM_MOVE dst+4, src+4
        FPM_MOVE dst+5, src+5
        FPM_MOVE dst+6, src+6
        FPM_MOVE dst+7, src+7
        FPM_MOVE dst+8, src+8
        FPM_MOVE dst+9, src+9
        .endm

        .macro FPM_CLRN dst             ; a 10-byte number := 0
        CLR dst+0
        CLR dst+1
        CLR dst+2
        CLR dst+3
        CLR dst+4
        CLR dst+5
        CLR dst+6
        CLR dst+7
        CLR dst+8
        CLR dst+9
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
