; Decimal arithmetic: division and reciprocal.
;
; Long division by repeated subtraction: N (the dividend, then the
; remainder) loses the divisor D as often as it can; the count is the next
; quotient digit, which enters R at its lowest place r19 while R moves up.
; 18 digits are made; as the first may be 0, at least 17 significant digits
; are exact, and the packer's rounding digit with them.

; fp_div: FA := FA / FB. FB is kept. FB = 0 gives FPS_DIVZERO.
fp_div:
        LCALL fpi_enter
        FPM_COPYN FPOB, FB
        LCALL fpi_div
        LJMP fpi_leave

; fp_inv: FA := 1 / FA. FA = 0 gives FPS_DIVZERO.
fp_inv:
        LCALL fpi_enter
        LCALL fpi_inv
        LJMP fpi_leave

; fpi_inv: FA := 1 / FA; FA is kept when it is 0.
fpi_inv:
        MOV A,FA_E
        JEQ A,#0,fpi_div_zero
        FPM_COPYN FPOB, FA
        LCALL fpi_one_a
        LJMP fpi_div

        .macro FPM_DSUB9                ; N0..N8 := N0..N8 - T0..T8
        BSET STATUS,C
        .rept 9, i
        MOV A,FPT8 - i
        DSUBB FPN8 - i,A
        .endr
        .endm

        .macro FPM_DADD9                ; N0..N8 := N0..N8 + T0..T8
        BCLR STATUS,C
        .rept 9, i
        MOV A,FPT8 - i
        DADDC FPN8 - i,A
        .endr
        .endm

; fpi_div: FA := FA / OPB. Uses R, N, T, FP_T0.
fpi_div:
        MOV A,FPOB_E
        JEQ A,#0,fpi_div_zero
        MOV A,FA_E
        JEQ A,#0,fpi_div_done           ; 0 / y = 0
        MOV A,FA_S
        XOR A,FPOB_S
        MOV FPRS,A
        ; RE := EA - EB + 128 (16 bits)
        CLR FPREH
        FPM_MOVE FPREL, FA_E
        MOV A,FPOB_E
        SUB FPREL,A
        MOV A,#0
        SUBB FPREH,A
        MOV A,#FP_EBIAS
        ADD FPREL,A
        MOV A,#0
        ADDC FPREH,A
        ; N := FA's mantissa, T := the divisor's, each below a carry byte.
        CLR FPN0
        .rept 8, i
        FPM_MOVE FPN1 + i, FA_M0 + i
        .endr
        CLR FPT0
        .rept 8, i
        FPM_MOVE FPT1 + i, FPOB_M0 + i
        .endr
        LCALL fpi_clr_r
        FPM_SETK FP_T0, 18
fpi_div_digit:
        MOV A,#0                        ; R up one place
        .rept 10, i
        RLD FPR9 - i
        .endr
fpi_div_sub:
        FPM_DSUB9
        JBC STATUS,C,fpi_div_back
        INC FPR9                        ; the digit counts in r19
        LJMP fpi_div_sub
fpi_div_back:
        FPM_DADD9                       ; one subtraction too many
        MOV A,#0                        ; N := N * 10
        .rept 9, i
        RLD FPN8 - i
        .endr
        DJNZ FP_T0,fpi_div_digit
        LJMP fpi_pack
fpi_div_zero:
        FPM_ERR FPS_DIVZERO
        RET
fpi_div_done:
        CLR FP_ERR
        RET
