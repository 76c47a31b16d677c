; Decimal function library: logarithms.
;
; x = m x 10^E with m in [0.32, 3.2) (the decimal exponent moves by one for
; m >= 3.2, exactly), so x near 1 always has E = 0 and m = x. The first two
; digits of m choose a centre c (two digits and a 5; c = 1 for 0.99 .. 1.1)
; and ln m = ln c + 2 atanh z, z = (m - c)/(m + c), |z| < 0.048, with the
; series of atanh to w^9 (w = z^2, the first term left out below 2e-25).
; m - c is exact, so z and the series keep their relative precision: the
; sum has an error of a few units of the 16th digit, and ln x = E ln 10 +
; ln m as well, as |E ln 10 + ln m| >= 1.15 whenever E is not 0.

; fpx_lnparts: FA := ln m and FXS4 := E for FA = x > 0; FXS2 := 2 atanh z
; and FPX_LNI := the index of c in fpk_lnc (for x^y). Uses slots 1..5.
fpx_lnparts:
        MOV A,FA_E
        ADD A,#256-FP_EBIAS
        MOV FP_T4,A                     ; E, two's complement
        FPM_SETK FA_E, FP_EBIAS         ; m = d1.d2..
        MOV A,FA_M0
        JLE A,#0x31,fpx_lnp_m
        FPM_SETK FA_E, FP_EBIAS-1       ; m >= 3.2: 0.d1d2.., E + 1
        INC FP_T4
fpx_lnp_m:
        FX_ST FXS1                      ; m
        MOV A,FP_T4
        FX_PUT FPX_IDX
        ; FXS4 := E as a number
        MOV A,FP_T4
        JBC ACC,7,fpx_lnp_epos
        CPL A,ACC
        INC A,ACC
fpx_lnp_epos:
        LCALL fp_int_a
        FX_GET FPX_IDX
        JBC ACC,7,fpx_lnp_esign
        LCALL fpx_neg
fpx_lnp_esign:
        FX_ST FXS4
        ; c into OPB: d1 d2 5 of m, or 1
        FX_LD FXS1
        LCALL fpx_lnp_c
        LCALL fpx_sub_o                 ; m - c, exact
        FX_ST FXS3
        FX_LD FXS1
        LCALL fpx_lnp_c
        LCALL fpi_add                   ; m + c
        FX_ST FXS2
        FX_LD FXS3
        FX_DIV FXS2                     ; z
        FX_ST FXS3
        FX_MUL FXS3                     ; w = z^2
        FX_ST FXS5
        FX_TAB fpk_atanh
        MOV A,#10
        LCALL fpx_poly                  ; 2 + 2w/3 + ..
        FX_MUL FXS3                     ; 2 atanh z
        FX_ST FXS2
        ; + ln c, the table's entry d1d2 - 10
        FX_LD FXS1
        MOV A,FA_M0
        MOV FP_T4,A
        FX_LD FXS2                      ; (fpx_ld keeps FP_T4)
        FX_TAB fpk_lnc
        MOVHN A,FP_T4                   ; 10 x d1 + d2 - 10
        MOV FP_T5,A
        BCLR STATUS,C
        RLC FP_T5
        MOV A,FP_T5                     ; 2 d1
        BCLR STATUS,C
        RLC FP_T5
        BCLR STATUS,C
        RLC FP_T5                       ; 8 d1
        ADD FP_T5,A
        MOV A,FP_T4
        AND A,#0x0F
        ADD A,FP_T5
        ADD A,#256-10
        FX_PUT FPX_LNI
        LCALL fpx_tabidx
        LJMP fpx_addk

; fpx_lnp_c: OPB := the centre c for m in FA (FA kept).
fpx_lnp_c:
        CLR FPOB_S
        .rept 6, i
        CLR FPOB_M2 + i
        .endr
        FPM_MOVE FPOB_E, FA_E
        FPM_MOVE FPOB_M0, FA_M0
        FPM_SETK FPOB_M1, 0x50
        MOV A,FA_M0
        JEQ A,#0x10,fpx_lnp_one
        JEQ A,#0x99,fpx_lnp_one
        RET
fpx_lnp_one:
        FPM_SETK FPOB_E, FP_EBIAS
        FPM_SETK FPOB_M0, 0x10
        CLR FPOB_M1
        RET

; fpx_ln: FA := ln FA for FA > 0. Uses slots 1..5.
fpx_ln:
        LCALL fpx_lnparts
        FX_ST FXS2
        FX_LD FXS4
        MOV A,FA_E
        JEQ A,#0,fpx_ln_m
        FX_MULK fpk_ln10
        FX_ADD FXS2
        CLR FP_ERR
        RET
fpx_ln_m:
        FX_LD FXS2
        CLR FP_ERR
        RET

; fpx_log10: FA := log10 FA for FA > 0: E + ln m / ln 10 (exact for powers
; of ten). Uses slots 1..5.
fpx_log10:
        LCALL fpx_lnparts
        FX_MULK fpk_rln10
        FX_ADD FXS4
        CLR FP_ERR
        RET

; fpx_ispos: Z clear when FA > 0 (Z set for FA <= 0).
fpx_ispos:
        MOV A,FA_E
        JEQ A,#0,fpx_ispos_no
        MOV A,FA_S
        JEQ A,#0,fpx_ispos_yes
fpx_ispos_no:
        BSET STATUS,Z
        RET
fpx_ispos_yes:
        BCLR STATUS,Z
        RET

; fp_ln: FA := ln FA; FA <= 0: FPS_DOMAIN.
fp_ln:
        LCALL fpx_enter
        LCALL fpx_ispos
        JBS STATUS,Z,fpx_log_domain
        LCALL fpx_ln
        LJMP fpx_ok
fpx_log_domain:
        FX_FAIL FPS_DOMAIN

; fp_log10: FA := log10 FA; FA <= 0: FPS_DOMAIN.
fp_log10:
        LCALL fpx_enter
        LCALL fpx_ispos
        JBS STATUS,Z,fpx_log_domain
        LCALL fpx_log10
        LJMP fpx_ok

; fp_logab: FA := log base FA of FB = log10 FB / log10 FA. FA <= 0, FA = 1
; or FB <= 0: FPS_DOMAIN. FB is kept.
fp_logab:
        LCALL fpx_enter
        LCALL fpx_ispos
        JBS STATUS,Z,fpx_log_domain
        FPM_COPYN FPOB, FB
        MOV A,FPOB_E
        JEQ A,#0,fpx_log_domain
        MOV A,FPOB_S
        JEQ A,#0,fpx_logab_b
        LJMP fpx_log_domain
fpx_logab_b:
        LCALL fpx_log10
        MOV A,FA_E
        JEQ A,#0,fpx_log_domain         ; base 1
        FX_ST FXS6
        FPM_COPYN FA, FB
        LCALL fpx_log10
        FX_DIV FXS6
        LCALL fpx_status
        JBS STATUS,Z,fpx_logab_ok
        LJMP fpx_fail
fpx_logab_ok:
        LJMP fpx_ok
