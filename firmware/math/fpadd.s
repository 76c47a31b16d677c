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
        FPM_MOVE FPR1, INDF0
        FPM_MOVE FPR2, INDF0
        FPM_MOVE FPR3, INDF0
        FPM_MOVE FPR4, INDF0
        FPM_MOVE FPR5, INDF0
        FPM_MOVE FPR6, INDF0
        FPM_MOVE FPR7, INDF0
        FPM_MOVE FPR8, INDF0
        FPM_MOVE FSR0, FP_T0
        FPM_MOVE FP_T1, INDF0           ; the smaller one's sign
        FPM_MOVE FP_T2, INDF0           ; and exponent
        FPM_MOVE FPT1, INDF0
        FPM_MOVE FPT2, INDF0
        FPM_MOVE FPT3, INDF0
        FPM_MOVE FPT4, INDF0
        FPM_MOVE FPT5, INDF0
        FPM_MOVE FPT6, INDF0
        FPM_MOVE FPT7, INDF0
        FPM_MOVE FPT8, INDF0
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
        RRD FPT0
        RRD FPT1
        RRD FPT2
        RRD FPT3
        RRD FPT4
        RRD FPT5
        RRD FPT6
        RRD FPT7
        RRD FPT8
        RRD FPT9
        RRD FPT10
        RRD FPT11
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
        MOV A,FPT11
        DSUBB FPR11,A
        MOV A,FPT10
        DSUBB FPR10,A
        MOV A,FPT9
        DSUBB FPR9,A
        MOV A,FPT8
        DSUBB FPR8,A
        MOV A,FPT7
        DSUBB FPR7,A
        MOV A,FPT6
        DSUBB FPR6,A
        MOV A,FPT5
        DSUBB FPR5,A
        MOV A,FPT4
        DSUBB FPR4,A
        MOV A,FPT3
        DSUBB FPR3,A
        MOV A,FPT2
        DSUBB FPR2,A
        MOV A,FPT1
        DSUBB FPR1,A
        MOV A,FPT0
        DSUBB FPR0,A
        LJMP fpi_pack
fpi_add_sum:
        BCLR STATUS,C                   ; R := R + T
        MOV A,FPT11
        DADDC FPR11,A
        MOV A,FPT10
        DADDC FPR10,A
        MOV A,FPT9
        DADDC FPR9,A
        MOV A,FPT8
        DADDC FPR8,A
        MOV A,FPT7
        DADDC FPR7,A
        MOV A,FPT6
        DADDC FPR6,A
        MOV A,FPT5
        DADDC FPR5,A
        MOV A,FPT4
        DADDC FPR4,A
        MOV A,FPT3
        DADDC FPR3,A
        MOV A,FPT2
        DADDC FPR2,A
        MOV A,FPT1
        DADDC FPR1,A
        MOV A,FPT0
        DADDC FPR0,A
        LJMP fpi_pack
fpi_add_copy:
        FPM_COPYN FA, FPOB
fpi_add_done:
        CLR FP_ERR
        RET

; fpi_cmp_ao: ACC := 0 if |FA| = |OPB|, 1 if |FA| > |OPB|, 0xFF if less.
fpi_cmp_ao:
        FPM_CMPB FA_E, FPOB_E
        FPM_CMPB FA_M0, FPOB_M0
        FPM_CMPB FA_M1, FPOB_M1
        FPM_CMPB FA_M2, FPOB_M2
        FPM_CMPB FA_M3, FPOB_M3
        FPM_CMPB FA_M4, FPOB_M4
        FPM_CMPB FA_M5, FPOB_M5
        FPM_CMPB FA_M6, FPOB_M6
        FPM_CMPB FA_M7, FPOB_M7
        MOV A,#0
        RET
