; Decimal arithmetic: integer powers.
;
; x^n for an integer n with |n| <= 99999: square and multiply over the bits
; of |n| from the top, then one reciprocal for a negative n. Each step is
; rounded to 16 digits and a step's error is doubled by every squaring after
; it, so the relative error grows with |n|: it stays below |n| x 1e-15.

; fpi_pow: FA := FA ^ FB, FB an integer; fp_pow (fpexp.s) takes this way
; for integer powers below 100. FB is kept.
;   y = 0: 1, but 0^0 gives FPS_DOMAIN.
;   x = 0: 0 for y > 0, FPS_DIVZERO for y < 0.
;   y not an integer: FPS_DOMAIN.
;   |y| >= 100000: (+-1)^y as it is, anything else FPS_DOMAIN.
; Uses everything fpi_mul and fpi_div use, FPPX, FPPS, FPPN, FPPF,
; FPQ0..FPQ7, FP_T1..FP_T5.
fpi_pow:
        FPM_COPYN FPPS, FA
        CLR FPPF
        MOV A,FB_E
        JEQ A,#0,fpi_pow_n0
        JLE A,#FP_EBIAS-1,fpi_pow_domain ; 0 < |y| < 1
        ; Take the integer digits of y off the top of a copy, making |n| in
        ; binary on the way (meaningful while there are at most 5); what
        ; stays must be 0. FP_T2 keeps the units digit.
        ADD A,#256-FP_EBIAS+1           ; the count of integer digits
        JLE A,#16,fpi_pow_count
        MOV A,#16
fpi_pow_count:
        MOV FP_T1,A
        .rept 8, i
        FPM_MOVE FPQ0 + i, FB_M0 + i
        .endr
        CLR FPPN0
        CLR FPPN1
        CLR FPPN2
fpi_pow_digit:
        MOV A,#0
        .rept 8, i
        RLD FPQ7 - i
        .endr
        MOV FP_T2,A
        BCLR STATUS,C                   ; n := n x 10 + digit
        RLC FPPN0
        RLC FPPN1
        RLC FPPN2
        FPM_MOVE FP_T3, FPPN0
        FPM_MOVE FP_T4, FPPN1
        FPM_MOVE FP_T5, FPPN2
        BCLR STATUS,C
        RLC FPPN0
        RLC FPPN1
        RLC FPPN2
        BCLR STATUS,C
        RLC FPPN0
        RLC FPPN1
        RLC FPPN2
        MOV A,FP_T3
        ADD FPPN0,A
        MOV A,FP_T4
        ADDC FPPN1,A
        MOV A,FP_T5
        ADDC FPPN2,A
        MOV A,FP_T2
        ADD FPPN0,A
        MOV A,#0
        ADDC FPPN1,A
        ADDC FPPN2,A
        DJNZ FP_T1,fpi_pow_digit
        MOV A,FPQ0
        .rept 7, i
        OR A,FPQ1 + i
        .endr
        JBC STATUS,Z,fpi_pow_domain     ; a fraction is left
        MOV A,FB_E
        JLE A,#FP_EBIAS+15,fpi_pow_parity
        CLR FP_T2                       ; y >= 1e16 ends in 0: even
fpi_pow_parity:
        MOV A,FB_S
        JEQ A,#0,fpi_pow_npos
        BSET FPPF,0                     ; y < 0
fpi_pow_npos:
        MOV A,FA_S
        JEQ A,#0,fpi_pow_cases
        JBC FP_T2,0,fpi_pow_cases
        BSET FPPF,7                     ; x < 0 and y odd: a negative result
fpi_pow_cases:
        MOV A,FA_E
        JEQ A,#0,fpi_pow_x0
        MOV A,FB_E
        JGE A,#FP_EBIAS+5,fpi_pow_big
        ; x^|n|: FPPX := |x|, FA := |x| for the top bit of n. For a
        ; negative y, x^|n| may lie just outside the range while its
        ; reciprocal does not: the steps then run in a wider range.
        JBC FPPF,0,fpi_pow_start
        FPM_SETK FP_ELO, FP_XMIN-1
        FPM_SETK FP_EHI, FP_XMAX+1
fpi_pow_start:
        CLR FA_S
        FPM_COPYN FPPX, FA
        FPM_SETK FP_T1, 24
fpi_pow_top:                            ; shift n up to its top bit
        DEC FP_T1
        BCLR STATUS,C
        RLC FPPN0
        RLC FPPN1
        RLC FPPN2
        JBC STATUS,C,fpi_pow_top
        MOV A,FP_T1                     ; the bits below the top one
        JEQ A,#0,fpi_pow_sign
fpi_pow_bit:
        FPM_COPYN FPOB, FA              ; FA := FA^2
        LCALL fpi_mul
        MOV A,FP_ERR
        JEQ A,#FPS_OK,fpi_pow_sq_ok
        LJMP fpi_pow_range
fpi_pow_sq_ok:
        BCLR STATUS,C
        RLC FPPN0
        RLC FPPN1
        RLC FPPN2
        JBC STATUS,C,fpi_pow_next
        FPM_COPYN FPOB, FPPX            ; FA := FA x |x|
        LCALL fpi_mul
        MOV A,FP_ERR
        JEQ A,#FPS_OK,fpi_pow_next
        LJMP fpi_pow_range
fpi_pow_next:
        DJNZ FP_T1,fpi_pow_bit
fpi_pow_sign:
        JBC FPPF,0,fpi_pow_signed
        LCALL fpi_range_normal
        LCALL fpi_inv                   ; y < 0: 1 / x^|n|
        MOV A,FP_ERR
        JEQ A,#FPS_OK,fpi_pow_signed
        JEQ A,#FPS_UNDERFLOW,fpi_pow_ret
        LJMP fpi_pow_restore
fpi_pow_signed:
        JBC FPPF,7,fpi_pow_ok
        MOV A,FA_E
        JEQ A,#0,fpi_pow_ok
        FPM_SETK FA_S, 0x80
fpi_pow_ok:
        CLR FP_ERR
fpi_pow_ret:
        RET

; x^|n| left the range on the way. As |x|^k grows (or shrinks) with k, the
; final power lies beyond it too; for a negative y (wider range) the
; reciprocal then lies beyond the other end of the normal range.
fpi_pow_range:
        LCALL fpi_range_normal
        MOV A,FP_ERR
        JBS FPPF,0,fpi_pow_range_neg
        JEQ A,#FPS_UNDERFLOW,fpi_pow_ret ; FA is 0
        LJMP fpi_pow_restore
fpi_pow_range_neg:
        JEQ A,#FPS_UNDERFLOW,fpi_pow_to_over
        FPM_CLRN FA                     ; 1 / (beyond 1e100): below 1e-99
        FPM_ERR FPS_UNDERFLOW
        RET
fpi_pow_to_over:
        FPM_ERR FPS_OVERFLOW
fpi_pow_restore:
        FPM_COPYN FA, FPPS
        RET

fpi_pow_n0:                             ; x^0 = 1, 0^0 undefined
        MOV A,FA_E
        JEQ A,#0,fpi_pow_domain
        LCALL fpi_one_a
        LJMP fpi_pow_ok
fpi_pow_x0:                             ; 0^y
        JBS FPPF,0,fpi_pow_divzero
        LJMP fpi_pow_ok
fpi_pow_divzero:
        FPM_ERR FPS_DIVZERO
        RET
fpi_pow_big:                            ; |y| >= 100000: only |x| = 1
        MOV A,FA_E
        JEQ A,#FP_EBIAS,fpi_pow_big_e
        LJMP fpi_pow_domain
fpi_pow_big_e:
        MOV A,FA_M0
        JEQ A,#0x10,fpi_pow_big_m
        LJMP fpi_pow_domain
fpi_pow_big_m:
        MOV A,FA_M1
        .rept 6, i
        OR A,FA_M2 + i
        .endr
        JBC STATUS,Z,fpi_pow_domain
        LCALL fpi_one_a                 ; 1 or -1
        LJMP fpi_pow_signed
fpi_pow_domain:
        FPM_ERR FPS_DOMAIN
        FPM_COPYN FA, FPPS
        RET
