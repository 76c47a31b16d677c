; Decimal function library: the fraction p/q (q < 10000) that a number is.
;
; The continued fraction of y = |x| is taken exactly: the remainders of
; Euclid's algorithm r(n+1) = r(n-1) - a(n+1) r(n), starting from 1 and
; frac y, are multiples of y's last place below y, so they have 16 digits
; at most and every subtraction is exact. Each partial quotient a(n+1)
; (below 10000) is found digit by digit, subtracting r(n) x 10^3, 10^2,
; 10, 1 as often as it goes. The denominators k(n+1) = a(n+1) k(n) + k(n-1)
; are exact integers. A convergent whose next quotient is 10000 or more,
; whose next denominator is, or after which the remainder is 0, is tried:
; p = the integer nearest y k, and it is the answer when p / k rounded to
; 16 digits is y. A fraction that close to y (within half a unit of its
; 16th digit) is a convergent of y whenever y < 1e7.

; fpx_bcdnum: FA := the integer with the BCD digits FP_T6 (thousands,
; hundreds) and FP_T3 (tens, units).
fpx_bcdnum:
        LCALL fpi_clr_r
        FPM_MOVE FPR1, FP_T6
        FPM_MOVE FPR2, FP_T3
        CLR FPRS
        CLR FPREH
        FPM_SETK FPREL, FP_EBIAS+3
        LJMP fpi_pack

; fpx_frac_try: tries the denominator k in FA. Z set when p / k is y
; (FXS6); then FXS9 := k and FXS10 := p. Uses slots 9, 10.
fpx_frac_try:
        FX_ST FXS9
        FX_MUL FXS6
        LCALL fpx_rint
        MOV A,FA_E
        JLE A,#FP_EBIAS+15,fpx_ft_p
        BCLR STATUS,Z                   ; p would not be exact
        RET
fpx_ft_p:
        FX_ST FXS10
        FX_DIV FXS9
        MOV A,#FXS6
        LCALL fpx_ldo
        LCALL fpi_cmp_ao                ; exponent and every digit
        JEQ A,#0,fpx_ft_yes
        BCLR STATUS,Z
        RET
fpx_ft_yes:
        BSET STATUS,Z
        RET

; fp_tofrac: when FA is a fraction p/q, q < 10000, in lowest terms (p/q
; rounded to 16 digits is FA): FA := p (with FA's sign), FB := q, FPS_OK;
; an integer gives q = 1, 0 gives 0/1. Otherwise FPS_DOMAIN, FA and FB
; kept. Slots 1..10.
fp_tofrac:
        LCALL fpx_enter
        MOV A,FA_S
        FX_PUT FPX_SIGN
        CLR FA_S
        FX_ST FXS6                      ; y
        MOV A,FA_E
        JEQ A,#0,fpx_tf_int
        LCALL fpx_isint
        JBC STATUS,Z,fpx_tf_frac
fpx_tf_int:                             ; an integer: q = 1
        FX_LDK fpk_one
        FPM_COPYN FB, FA
        FX_LD FXS0
        LJMP fpx_ok
fpx_tf_frac:
        FX_LD FXS6
        MOV A,FA_E
        JGE A,#FP_EBIAS-4,fpx_tf_go     ; below 1e-4: no p/q with q < 10^4
fpx_tf_bad:
        FX_FAIL FPS_DOMAIN
fpx_tf_go:
        LCALL fpx_trunc
        FX_ST FXS1
        FX_LD FXS6
        FX_SUB FXS1                     ; r0 = frac y, exact
        FX_ST FXS3                      ; r(n)
        FX_LDK fpk_one
        FX_ST FXS2                      ; r(n-1) = 1
        FX_ST FXS5                      ; k(n) = k0 = 1
        FPM_CLRN FA
        FX_ST FXS4                      ; k(n-1) = 0
        MOV A,#40
        FX_PUT FPX_IDX                  ; a bound on the steps
fpx_tf_step:
        FX_GET FPX_IDX
        DEC A,ACC
        FX_PUT FPX_IDX
        JEQ A,#0,fpx_tf_bad
        ; a(n+1) >= 10000, that is r(n-1) >= r(n) x 10^4: try k(n)
        MOV A,#FXS3
        LCALL fpx_ldo
        MOV A,#4
        ADD FPOB_E,A
        FX_LD FXS2
        LCALL fpi_cmp_ao
        JEQ A,#0xFF,fpx_tf_digits
        LJMP fpx_tf_last
fpx_tf_digits:
        ; the digits of a(n+1), from the thousands: FA = r(n-1) loses
        ; r(n) x 10^j while it can (fpi_add keeps FP_T3..FP_T6)
        CLR FP_T6
        CLR FP_T3
        FPM_SETK FP_T4, 4
fpx_tf_digit:
        MOV A,#FXS3
        LCALL fpx_ldo
        DEC A,FP_T4                     ; j = FP_T4 - 1
        ADD FPOB_E,A
        FPM_SETK FPOB_S, 0x80           ; - r(n) x 10^j
        CLR FP_T5                       ; the digit
fpx_tf_sub:
        LCALL fpi_cmp_ao
        JEQ A,#0xFF,fpx_tf_dnext
        LCALL fpi_add                   ; exact
        INC FP_T5
        LJMP fpx_tf_sub
fpx_tf_dnext:
        MOV A,#0                        ; FP_T6:FP_T3 := (FP_T6:FP_T3) << 4 + digit
        RLD FP_T3
        RLD FP_T6
        MOV A,FP_T5
        OR FP_T3,A
        DJNZ FP_T4,fpx_tf_digit
        FX_ST FXS7                      ; r(n+1)
        ; k(n+1) = a(n+1) k(n) + k(n-1)
        LCALL fpx_bcdnum
        FX_MUL FXS5
        FX_ADD FXS4
        MOV A,FA_E
        JGE A,#FP_EBIAS+4,fpx_tf_last   ; 10000 or more: try k(n)
        FX_ST FXS8
        FX_LD FXS5
        FX_ST FXS4
        FX_LD FXS8
        FX_ST FXS5
        FX_LD FXS3
        FX_ST FXS2
        FX_LD FXS7
        FX_ST FXS3
        MOV A,FA_E
        JEQ A,#0,fpx_tf_exact           ; y = p/k(n+1) exactly
        LJMP fpx_tf_step
fpx_tf_exact:
        FX_LD FXS5
        LJMP fpx_tf_try
fpx_tf_last:
        FX_LD FXS5
fpx_tf_try:
        LCALL fpx_frac_try
        JBS STATUS,Z,fpx_tf_found
        LJMP fpx_tf_bad
fpx_tf_found:
        FX_LD FXS9
        FPM_COPYN FB, FA
        FX_LD FXS10
        FX_GET FPX_SIGN
        MOV FA_S,A
        LJMP fpx_ok
