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
        MOV A,FPT8
        DSUBB FPN8,A
        MOV A,FPT7
        DSUBB FPN7,A
        MOV A,FPT6
        DSUBB FPN6,A
        MOV A,FPT5
        DSUBB FPN5,A
        MOV A,FPT4
        DSUBB FPN4,A
        MOV A,FPT3
        DSUBB FPN3,A
        MOV A,FPT2
        DSUBB FPN2,A
        MOV A,FPT1
        DSUBB FPN1,A
        MOV A,FPT0
        DSUBB FPN0,A
        .endm

        .macro FPM_DADD9                ; N0..N8 := N0..N8 + T0..T8
        BCLR STATUS,C
        MOV A,FPT8
        DADDC FPN8,A
        MOV A,FPT7
        DADDC FPN7,A
        MOV A,FPT6
        DADDC FPN6,A
        MOV A,FPT5
        DADDC FPN5,A
        MOV A,FPT4
        DADDC FPN4,A
        MOV A,FPT3
        DADDC FPN3,A
        MOV A,FPT2
        DADDC FPN2,A
        MOV A,FPT1
        DADDC FPN1,A
        MOV A,FPT0
        DADDC FPN0,A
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
        FPM_MOVE FPN1, FA_M0
        FPM_MOVE FPN2, FA_M1
        FPM_MOVE FPN3, FA_M2
        FPM_MOVE FPN4, FA_M3
        FPM_MOVE FPN5, FA_M4
        FPM_MOVE FPN6, FA_M5
        FPM_MOVE FPN7, FA_M6
        FPM_MOVE FPN8, FA_M7
        CLR FPT0
        FPM_MOVE FPT1, FPOB_M0
        FPM_MOVE FPT2, FPOB_M1
        FPM_MOVE FPT3, FPOB_M2
        FPM_MOVE FPT4, FPOB_M3
        FPM_MOVE FPT5, FPOB_M4
        FPM_MOVE FPT6, FPOB_M5
        FPM_MOVE FPT7, FPOB_M6
        FPM_MOVE FPT8, FPOB_M7
        LCALL fpi_clr_r
        FPM_SETK FP_T0, 18
fpi_div_digit:
        MOV A,#0                        ; R up one place
        RLD FPR9
        RLD FPR8
        RLD FPR7
        RLD FPR6
        RLD FPR5
        RLD FPR4
        RLD FPR3
        RLD FPR2
        RLD FPR1
        RLD FPR0
fpi_div_sub:
        FPM_DSUB9
        JBC STATUS,C,fpi_div_back
        INC FPR9                        ; the digit counts in r19
        LJMP fpi_div_sub
fpi_div_back:
        FPM_DADD9                       ; one subtraction too many
        MOV A,#0                        ; N := N * 10
        RLD FPN8
        RLD FPN7
        RLD FPN6
        RLD FPN5
        RLD FPN4
        RLD FPN3
        RLD FPN2
        RLD FPN1
        RLD FPN0
        DJNZ FP_T0,fpi_div_digit
        LJMP fpi_pack
fpi_div_zero:
        FPM_ERR FPS_DIVZERO
        RET
fpi_div_done:
        CLR FP_ERR
        RET
