; Decimal arithmetic: rounding to the display's 10 digits and the text the
; display shows.

; fp_round10: FA := FA rounded half away from zero to 10 significant digits.
; FPS_OVERFLOW (FA kept) when that carries it to 1e100.
fp_round10:
        LCALL fpi_enter
        LCALL fpi_round10
        LJMP fpi_leave

; fpi_round10: uses R.
fpi_round10:
        MOV A,FA_E
        JEQ A,#0,fpi_round10_zero
        LCALL fpi_clr_r
        .rept 5, i
        FPM_MOVE FPR1 + i, FA_M0 + i
        .endr
        MOV A,FA_M5                     ; the 11th digit decides
        JLE A,#0x49,fpi_round10_pack
        BCLR STATUS,C
        MOV A,#1
        DADDC FPR5,A
        MOV A,#0
        DADDC FPR4,A
        DADDC FPR3,A
        DADDC FPR2,A
        DADDC FPR1,A
        DADDC FPR0,A                    ; 9.999999999 became 10.00000000
fpi_round10_pack:
        FPM_MOVE FPRS, FA_S
        FPM_MOVE FPREL, FA_E
        CLR FPREH
        LJMP fpi_pack
fpi_round10_zero:
        CLR FP_ERR
        RET

; fp_fmt: the display text of FA, rounded to 10 significant digits. FA is
; kept. In bank 1 (FP_BANK):
;   FP_FMT_STR   the text, NUL-terminated: for 1e-9 <= |x| < 1e10 in fixed
;                notation ("-0.3333333333", "1024", "0"), else the mantissa
;                ("1.219326311"); trailing zeros and a trailing dot dropped,
;                "-" in front of a negative number
;   FP_FMT_LEN   its length without the NUL
;   FP_FMT_SCI   1 when an exponent belongs to it, else 0
;   FP_FMT_EXP   the exponent -99..99 (two's complement), 0 in fixed notation
;   FP_FMT_ESTR  the exponent's text ("17", "-5"), empty in fixed notation
; FPS_OVERFLOW when rounding carries |FA| to 1e100 (the texts are empty).
fp_fmt:
        LCALL fpi_enter
        LCALL fpi_fmt
        LJMP fpi_leave

; One character out through FSR2.
        .macro FPM_PUTC ch
        MOV A,#ch
        MOV INDF2,A
        .endm

; fpi_fmt: uses R, FPPS, FPQ0..FPQ10, FP_T0..FP_T2, FSR2/BSR2.
fpi_fmt:
        CLR FP_FMT_STR
        CLR FP_FMT_ESTR
        CLR FP_FMT_EXP
        CLR FP_FMT_SCI
        CLR FP_FMT_LEN
        FPM_COPYN FPPS, FA              ; the caller's FA, back at the end
        LCALL fpi_round10
        MOV A,FP_ERR
        JEQ A,#FPS_OK,fpi_fmt_go
        RET                             ; FA was not changed
fpi_fmt_go:
        FPM_SETK BSR2, FP_BANK
        FPM_SETK FSR2, FP_FMT_STR
        FPM_PTRCON 0x88                 ; FSR2 steps upwards
        MOV A,FA_E
        JEQ A,#0,fpi_fmt_zero
        MOV A,FA_S
        JEQ A,#0,fpi_fmt_digits
        FPM_PUTC '-'
fpi_fmt_digits:
        ; FPQ0..FPQ4 := the 10 digits; FP_T0 := how many are significant.
        FPM_MOVE FPQ0, FA_M0
        FPM_MOVE FPQ1, FA_M1
        FPM_MOVE FPQ2, FA_M2
        FPM_MOVE FPQ3, FA_M3
        FPM_MOVE FPQ4, FA_M4
        .rept 5, i
        FPM_MOVE FPQ6 + i, FA_M0 + i
        .endr
        FPM_SETK FP_T0, 10
fpi_fmt_trim:
        MOVLN A,FPQ10
        JGE A,#1,fpi_fmt_trimmed
        MOV A,#0
        .rept 5, i
        RRD FPQ6 + i
        .endr
        DEC FP_T0
        LJMP fpi_fmt_trim
fpi_fmt_trimmed:
        MOV A,FA_E
        JLE A,#FP_EBIAS-10,fpi_fmt_sci
        JGE A,#FP_EBIAS+10,fpi_fmt_sci
        JLE A,#FP_EBIAS-1,fpi_fmt_small
        ; 1 <= |x| < 1e10: e + 1 digits before the dot.
        ADD A,#256-FP_EBIAS+1
        MOV FP_T1,A
        MOV FP_T2,A
fpi_fmt_int:
        LCALL fpi_fmt_digit
        DJNZ FP_T1,fpi_fmt_int
        MOV A,FP_T0                     ; significant digits left?
        JLE A,FP_T2,fpi_fmt_end
        MOV A,FP_T2
        SUB FP_T0,A
        LJMP fpi_fmt_frac
fpi_fmt_small:                          ; 1e-9 <= |x| < 1: 0.00ddd
        FPM_PUTC '0'
        FPM_PUTC '.'
        MOV A,FA_E
        SUB A,#FP_EBIAS-1               ; -e - 1 zeros
        JEQ A,#0,fpi_fmt_rest
        MOV FP_T1,A
fpi_fmt_zeros:
        FPM_PUTC '0'
        DJNZ FP_T1,fpi_fmt_zeros
fpi_fmt_rest:
        LCALL fpi_fmt_digit
        DJNZ FP_T0,fpi_fmt_rest
        LJMP fpi_fmt_end
fpi_fmt_sci:                            ; d.ddd and the exponent apart
        LCALL fpi_fmt_digit
        DEC FP_T0
        JBS STATUS,Z,fpi_fmt_exp
fpi_fmt_frac:                           ; "." and FP_T0 more digits
        FPM_PUTC '.'
fpi_fmt_fdig:
        LCALL fpi_fmt_digit
        DJNZ FP_T0,fpi_fmt_fdig
        MOV A,FA_E
        JLE A,#FP_EBIAS-10,fpi_fmt_exp
        JGE A,#FP_EBIAS+10,fpi_fmt_exp
        LJMP fpi_fmt_end
fpi_fmt_exp:
        CLR INDF2                       ; the mantissa ends here
        LCALL fpi_fmt_len
        FPM_SETK FP_FMT_SCI, 1
        MOV A,FA_E
        ADD A,#256-FP_EBIAS
        MOV FP_FMT_EXP,A
        FPM_SETK FSR2, FP_FMT_ESTR
        MOV A,FA_E
        JGE A,#FP_EBIAS,fpi_fmt_epos
        FPM_PUTC '-'
        MOV A,FA_E
        SUB A,#FP_EBIAS                 ; 128 - E = -e
        LJMP fpi_fmt_edig
fpi_fmt_epos:
        ADD A,#256-FP_EBIAS             ; E - 128 = e
fpi_fmt_edig:
        CLR FP_T1                       ; tens
fpi_fmt_etens:
        JLE A,#9,fpi_fmt_eunits
        ADD A,#256-10
        INC FP_T1
        LJMP fpi_fmt_etens
fpi_fmt_eunits:
        MOV FP_T2,A
        MOV A,FP_T1
        JEQ A,#0,fpi_fmt_eone
        OR A,#'0'
        MOV INDF2,A
fpi_fmt_eone:
        MOV A,FP_T2
        OR A,#'0'
        MOV INDF2,A
        CLR INDF2
        LJMP fpi_fmt_done
fpi_fmt_zero:
        FPM_PUTC '0'
fpi_fmt_end:
        CLR INDF2
        LCALL fpi_fmt_len
fpi_fmt_done:
        FPM_COPYN FA, FPPS
        CLR FP_ERR
        RET

; The next digit of FPQ0..FPQ4 out as a character.
fpi_fmt_digit:
        MOV A,#0
        .rept 5, i
        RLD FPQ4 - i
        .endr
        OR A,#'0'
        MOV INDF2,A
        RET

; FP_FMT_LEN := the length of the text that ends before FSR2 (after its NUL).
fpi_fmt_len:
        MOV A,FSR2
        ADD A,#256-FP_FMT_STR-1
        MOV FP_FMT_LEN,A
        RET
