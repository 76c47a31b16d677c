; Decimal function library: integer and fractional parts, rounding to a
; number of digits. Each works on the digits directly (fpx_keep): exact.

; fp_int: FA := the integer part of FA (toward zero: -2.5 gives -2).
fp_int:
        LCALL fpx_enter
        LCALL fpx_trunc
        LJMP fpx_ok

; fp_fracpart: FA := FA - its integer part (-2.5 gives -0.5), exact.
fp_fracpart:
        LCALL fpx_enter
        LCALL fpx_trunc
        FX_ST FXS1
        FX_LD FXS0
        FX_SUB FXS1
        LJMP fpx_ok

; fp_round_digits: FA := FA rounded half away from zero to ACC significant
; digits (1..16; else FPS_DOMAIN). Rounding up to 1e100: FPS_OVERFLOW.
fp_round_digits:
        LCALL fpx_enter
        FPM_SETK FP_T5, 1
        FX_GET FPX_ARG
        JEQ A,#0,fpx_rnd_bad
        JGE A,#17,fpx_rnd_bad
        LCALL fpx_keep
        LJMP fpx_exp_out
fpx_rnd_bad:
        FX_FAIL FPS_DOMAIN

; fp_round_fix: FA := FA rounded half away from zero to ACC digits after
; the point (0..9; else FPS_DOMAIN). Rounding up to 1e100: FPS_OVERFLOW.
fp_round_fix:
        LCALL fpx_enter
        FX_GET FPX_ARG
        JGE A,#10,fpx_rnd_bad
        MOV FP_T4,A
        FPM_SETK FP_T5, 1
        LCALL fpx_intdigits             ; digits above the point, + ACC
        ADD A,FP_T4
        LCALL fpx_keep
        LJMP fpx_exp_out
