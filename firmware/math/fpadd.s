; Decimal arithmetic: addition and subtraction.
;
; The operand of the larger magnitude goes into R (r2..r17), the other into
; T, shifted down by the difference of the exponents (at most 20 places).
; Digits shifted out of T are remembered in FPSTK; when any was not 0, the
; lowest place of T (r23) is set to an odd digit. R and T then agree in all
; places above r23 with the exact sum, and as the packer never shifts such a
; sum up by more than one place, its rounding digit is always exact: the
; sum and difference are correctly rounded.

; fp_add: FA := FA + FB. FB is kept.
fp_add:
        LCALL fpi_enter
        FPM_COPYN FPOB, FB
        LCALL fpi_add
        LJMP fpi_leave

; fp_sub: FA := FA - FB. FB is kept.
fp_sub:
        LCALL fpi_enter
        FPM_COPYN FPOB, FB
        MOV A,FPOB_S
        XOR A,#0x80
        MOV FPOB_S,A
        LCALL fpi_add
        LJMP fpi_leave

; fpi_add: FA := FA + OPB (with OPB's sign). Uses R, T, FP_T0..FP_T2.
fpi_add:
        MOV A,FPOB_E
        JEQ A,#0,fpi_add_done           ; x + 0 = x
        MOV A,FA_E
        JEQ A,#0,fpi_add_copy           ; 0 + y = y
        ; Which magnitude is larger? FSR0 := the larger, FP_T0 := the other.
        LCALL fpi_cmp_ao
        JEQ A,#0xFF,fpi_add_swap
        FPM_SETK FSR0, FA
        FPM_SETK FP_T0, FPOB
        LJMP fpi_add_load
fpi_add_swap:
        FPM_SETK FSR0, FPOB
        FPM_SETK FP_T0, FA
fpi_add_load:
        FPM_PTRCON 0x11                 ; FSR0 steps upwards
        LCALL fpi_clr_r
        CLR FPT0
        CLR FPT9
        CLR FPT10
        CLR FPT11
        CLR FPSTK
        CLR FPREH
        FPM_MOVE FPRS, INDF0            ; the larger one gives sign and exponent
        FPM_MOVE FPREL, INDF0
        .rept 8, i
        FPM_MOVE FPR1 + i, INDF0
        .endr
        FPM_MOVE FSR0, FP_T0
        FPM_MOVE FP_T1, INDF0           ; the smaller one's sign
        FPM_MOVE FP_T2, INDF0           ; and exponent
        .rept 8, i
        FPM_MOVE FPT1 + i, INDF0
        .endr
        ; FP_T2 := the exponents' difference, at most 20.
        MOV A,FP_T2
        MOV FP_T0,A
        MOV A,FPREL
        MOV FP_T2,A
        MOV A,FP_T0
        SUB FP_T2,A
        MOV A,FP_T2
        JLE A,#20,fpi_add_align
        FPM_SETK FP_T2, 20
fpi_add_align:
        MOV A,FP_T2
        JEQ A,#0,fpi_add_aligned
fpi_add_shift:
        MOV A,#0
        .rept 12, i
        RRD FPT0 + i
        .endr
        AND A,#0x0F                     ; the digit shifted out
        OR FPSTK,A
        DJNZ FP_T2,fpi_add_shift
        MOV A,FPSTK
        JEQ A,#0,fpi_add_aligned
        BSET FPT11,0
fpi_add_aligned:
        MOV A,FPRS
        XOR A,FP_T1
        JEQ A,#0,fpi_add_sum
        BSET STATUS,C                   ; R := R - T (no borrow out: R >= T)
        .rept 12, i
        MOV A,FPT11 - i
        DSUBB FPR11 - i,A
        .endr
        LJMP fpi_pack
fpi_add_sum:
        BCLR STATUS,C                   ; R := R + T
        .rept 12, i
        MOV A,FPT11 - i
        DADDC FPR11 - i,A
        .endr
        LJMP fpi_pack
fpi_add_copy:
        FPM_COPYN FA, FPOB
fpi_add_done:
        CLR FP_ERR
        RET

; fpi_cmp_ao: ACC := 0 if |FA| = |OPB|, 1 if |FA| > |OPB|, 0xFF if less.
fpi_cmp_ao:
        FPM_CMPB FA_E, FPOB_E
        .rept 8, i
        FPM_CMPB FA_M0 + i, FPOB_M0 + i
        .endr
        MOV A,#0
        RET
