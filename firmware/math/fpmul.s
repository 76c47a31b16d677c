; Decimal arithmetic: multiplication.
;
; The multiples 1..9 of FA's mantissa are made once, in bank 2. Then, for
; each digit of the multiplier from the last to the first, the product in R
; moves down one place and the multiple that the digit selects is added at
; the top (Horner's rule: x * 0.d1..d16 = (..(x*d16/10 + x*d15)/10 ..) +
; x*d1). The product of two 16-digit mantissas is exact in R0..R16 (32
; digits), so the packer's rounding digit is exact.

; fp_mul: FA := FA * FB. FB is kept.
fp_mul:
        LCALL fpi_enter
        FPM_COPYN FPOB, FB
        LCALL fpi_mul
        LJMP fpi_leave

; fp_sqr: FA := FA * FA.
fp_sqr:
        LCALL fpi_enter
        FPM_COPYN FPOB, FA
        LCALL fpi_mul
        LJMP fpi_leave

        ; One multiple: MT(k) := MT(k-1) + MT(1), 9 bytes, bank 2 direct.
        .macro FPM_MTNEXT k
        BCLR STATUS,C
        MOV A,FPMT+9*(k-2)+8
        DADDC A,FPMT+8
        MOV FPMT+9*(k-1)+8,A
        MOV A,FPMT+9*(k-2)+7
        DADDC A,FPMT+7
        MOV FPMT+9*(k-1)+7,A
        MOV A,FPMT+9*(k-2)+6
        DADDC A,FPMT+6
        MOV FPMT+9*(k-1)+6,A
        MOV A,FPMT+9*(k-2)+5
        DADDC A,FPMT+5
        MOV FPMT+9*(k-1)+5,A
        MOV A,FPMT+9*(k-2)+4
        DADDC A,FPMT+4
        MOV FPMT+9*(k-1)+4,A
        MOV A,FPMT+9*(k-2)+3
        DADDC A,FPMT+3
        MOV FPMT+9*(k-1)+3,A
        MOV A,FPMT+9*(k-2)+2
        DADDC A,FPMT+2
        MOV FPMT+9*(k-1)+2,A
        MOV A,FPMT+9*(k-2)+1
        DADDC A,FPMT+1
        MOV FPMT+9*(k-1)+1,A
        MOV A,FPMT+9*(k-2)+0
        DADDC A,FPMT+0
        MOV FPMT+9*(k-1)+0,A
        .endm

; fpi_mul: FA := FA * OPB. Uses R, bank 2, FSR1/BSR1, TABPTR, FP_T0.
fpi_mul:
        MOV A,FA_E
        JEQ A,#0,fpi_mul_done           ; 0 * y = 0
        MOV A,FPOB_E
        JEQ A,#0,fpi_mul_zero           ; x * 0 = 0
        MOV A,FA_S
        XOR A,FPOB_S
        MOV FPRS,A
        ; RE := EA + EB - 128 (16 bits)
        CLR FPREH
        FPM_MOVE FPREL, FA_E
        MOV A,FPOB_E
        ADD FPREL,A
        MOV A,#0
        ADDC FPREH,A
        MOV A,#FP_EBIAS
        SUB FPREL,A
        MOV A,#0
        SUBB FPREH,A
        ; The multiples, in bank 2.
        MOV BSR0,#FP_BANK2
        CLR FPMT+0
        FPM_MOVE FPMT+1, FA_M0
        FPM_MOVE FPMT+2, FA_M1
        FPM_MOVE FPMT+3, FA_M2
        FPM_MOVE FPMT+4, FA_M3
        FPM_MOVE FPMT+5, FA_M4
        FPM_MOVE FPMT+6, FA_M5
        FPM_MOVE FPMT+7, FA_M6
        FPM_MOVE FPMT+8, FA_M7
        FPM_MTNEXT 2
        FPM_MTNEXT 3
        FPM_MTNEXT 4
        FPM_MTNEXT 5
        FPM_MTNEXT 6
        FPM_MTNEXT 7
        FPM_MTNEXT 8
        FPM_MTNEXT 9
        MOV BSR0,#FP_BANK
        LCALL fpi_clr_r
        ; Read the multiples downwards through FSR1 in bank 2; TBLRDA finds
        ; the last byte of multiple d.
        FPM_SETK BSR1, FP_BANK2
        FPM_PTRCON 0x02                 ; FSR1 steps downwards
        MOV TABPTRL,#(fpi_mt_last*2)&0xFF
        MOV TABPTRM,#((fpi_mt_last*2)>>8)&0xFF
        MOV TABPTRH,#(fpi_mt_last*2)>>16
        .rept 8, i
        MOVLN A,FPOB_M7 - i
        LCALL fpi_mul_step
        MOVHN A,FPOB_M7 - i
        LCALL fpi_mul_step
        .endr
        LJMP fpi_pack
fpi_mul_zero:
        FPM_CLRN FA
fpi_mul_done:
        CLR FP_ERR
        RET

; fpi_mul_step: R := R / 10 + (multiple ACC) at R0..R8.
fpi_mul_step:
        MOV FP_T0,A
        MOV A,#0
        .rept 17, i
        RRD FPR0 + i
        .endr
        MOV A,FP_T0
        JEQ A,#0,fpi_mul_step_done
        TBLRDA FSR1
        BCLR STATUS,C
        .rept 9, i
        MOV A,INDF1
        DADDC FPR8 - i,A
        .endr
fpi_mul_step_done:
        RET

; The last byte of each multiple, for digits 0..9.
fpi_mt_last:
        .db 0, FPMT+8, FPMT+17, FPMT+26, FPMT+35, FPMT+44
        .db FPMT+53, FPMT+62, FPMT+71, FPMT+80
