; Decimal function library: inverse trigonometric functions, polar and
; rectangular coordinates.
;
; atan v for v >= 0: v > 1 takes atan v = (a right angle) - atan(1/v). Then
; c = i/8 with i the integer nearest 8v (0..8), u = (v - c)/(1 + vc) (v - c
; is exact), |u| <= 1/16, and atan v = atan c + atan u with atan c from a
; table in each unit (45 degrees and 50 grads exactly) and atan u from its
; series to u^21, in radians, then in the unit. asin x = atan(x / sqrt((1 -
; x)(1 + x))) and acos x = atan(sqrt((1 - x)(1 + x)) / x) (a straight angle
; minus that for x < 0), so that neither loses digits near |x| = 1.
; asin 0.5 and acos 0.5 give a third and two thirds of a right angle (30
; and 60 degrees exactly).

; fpx_atanu: FA := atan FA for FA >= 0, in the unit FPX_UNIT. Uses slots
; 1..5.
fpx_atanu:
        MOV A,#0
        FX_PUT FPX_AINV
        FX_TAB fpk_one
        LCALL fpx_ldko
        LCALL fpi_cmp_ao
        JEQ A,#1,fpx_atanu_inv
        LJMP fpx_atanu_v
fpx_atanu_inv:
        LCALL fpi_inv                   ; below 1e-99 it is 0
        MOV A,#1
        FX_PUT FPX_AINV
fpx_atanu_v:
        FX_ST FXS1                      ; v <= 1
        FX_MULK fpk_eight
        LCALL fpx_rint
        LCALL fpx_tobin
        MOV A,FP_T0
        FX_PUT FPX_IDX                  ; i
        LCALL fp_int_a
        FX_MULK fpk_eighth
        FX_ST FXS2                      ; c
        FX_MUL FXS1
        FX_ADDK fpk_one
        FX_ST FXS4                      ; 1 + vc
        FX_LD FXS1
        FX_SUB FXS2                     ; v - c, exact
        FX_DIV FXS4
        FX_ST FXS3                      ; u
        FX_MUL FXS3
        FX_ST FXS5
        FX_TAB fpk_atanc
        MOV A,#11
        LCALL fpx_poly
        FX_MUL FXS3                     ; atan u, radians
        FX_TAB fpk_cvt+15               ; radians to the unit
        LCALL fpx_unitk
        LCALL fpx_mulk
        FX_ST FXS3
        FX_TAB fpk_atan0                ; + atan c in the unit
        FX_GET FPX_UNIT
        MOV FP_T4,A
        ADD A,FP_T4
        ADD A,FP_T4
        MOV FP_T4,A
        ADD A,FP_T4
        ADD A,FP_T4                     ; 9 x unit
        MOV FP_T4,A
        FX_GET FPX_IDX
        ADD A,FP_T4
        LCALL fpx_tabidx
        LCALL fpx_addk
        FX_GET FPX_AINV
        JEQ A,#0,fpx_atanu_done
        FX_ST FXS3                      ; a right angle minus it
        FX_TAB fpk_right0
        LCALL fpx_unitk
        LCALL fpx_ldk
        FX_SUB FXS3
fpx_atanu_done:
        CLR FP_ERR
        RET

; fpx_rightk: FA := a right angle in the unit; fpx_flatk: a straight one.
fpx_rightk:
        FX_TAB fpk_right0
        LCALL fpx_unitk
        LJMP fpx_ldk
fpx_flatk:
        FX_TAB fpk_flat0
        LCALL fpx_unitk
        LJMP fpx_ldk

; fpx_invstart: the start of fp_asin, fp_acos, fp_atan: the unit (Z clear
; for a bad one), FPX_SIGN := the sign of x, FA := |x|.
fpx_invstart:
        LCALL fpx_getunit
        JBS STATUS,Z,fpx_inv_go
        RET
fpx_inv_go:
        MOV A,FA_S
        FX_PUT FPX_SIGN
        CLR FA_S
        BSET STATUS,Z
        RET

; fpx_signed: FA := FA with the sign FPX_SIGN (0 stays 0); leaves FPS_OK.
fpx_signed:
        MOV A,FA_E
        JEQ A,#0,fpx_signed_ok
        FX_GET FPX_SIGN
        MOV FA_S,A
fpx_signed_ok:
        LJMP fpx_ok

; fpx_cmp1: ACC := 0, 1, 0xFF as |FA| =, >, < 1.
fpx_cmp1:
        FX_TAB fpk_one
        LCALL fpx_ldko
        LJMP fpi_cmp_ao

; fpx_half: Z set when |FA| = 0.5.
fpx_half:
        FX_TAB fpk_half
        LCALL fpx_ldko
        LCALL fpi_cmp_ao
        JEQ A,#0,fpx_half_yes
        BCLR STATUS,Z
        RET
fpx_half_yes:
        BSET STATUS,Z
        RET

; fpx_cosine_of: FA := sqrt((1 - |x|)(1 + |x|)) for |x| = FA <= 1 (FA
; kept in FXS6). Uses slots 1, 2.
fpx_cosine_of:
        FX_ST FXS6
        FX_LDK fpk_one
        FX_SUB FXS6                     ; 1 - |x|, exact
        FX_ST FXS1
        FX_LD FXS6
        FX_ADDK fpk_one
        FX_MUL FXS1
        LJMP fpi_sqrt

; fp_atan: FA := atan FA in the unit in ACC (-90..90 degrees).
fp_atan:
        LCALL fpx_enter
        LCALL fpx_invstart
        JBS STATUS,Z,fpx_atan_go
        FX_FAIL FPS_DOMAIN
fpx_atan_go:
        MOV A,FA_E
        JEQ A,#0,fpx_atan_zero
        LCALL fpx_atanu
        LJMP fpx_signed
fpx_atan_zero:
        LJMP fpx_ok

; fp_asin: FA := asin FA in the unit in ACC (-90..90 degrees); |FA| > 1:
; FPS_DOMAIN.
fp_asin:
        LCALL fpx_enter
        LCALL fpx_invstart
        JBS STATUS,Z,fpx_asin_go
fpx_asin_bad:
        FX_FAIL FPS_DOMAIN
fpx_asin_go:
        MOV A,FA_E
        JEQ A,#0,fpx_atan_zero          ; asin 0 = 0
        LCALL fpx_cmp1
        JEQ A,#1,fpx_asin_bad
        JEQ A,#0,fpx_asin_one
        LCALL fpx_half
        JBS STATUS,Z,fpx_asin_half
        LCALL fpx_cosine_of
        FX_ST FXS7
        FX_LD FXS6
        FX_DIV FXS7                     ; |x| / sqrt(1 - x^2)
        LCALL fpx_atanu
        LJMP fpx_signed
fpx_asin_one:                           ; +-a right angle
        LCALL fpx_rightk
        LJMP fpx_signed
fpx_asin_half:                          ; +-a third of a right angle
        LCALL fpx_rightk
        FX_DIVK fpk_three
        LJMP fpx_signed

; fp_acos: FA := acos FA in the unit in ACC (0..180 degrees); |FA| > 1:
; FPS_DOMAIN.
fp_acos:
        LCALL fpx_enter
        LCALL fpx_invstart
        JBS STATUS,Z,fpx_acos_go
fpx_acos_bad:
        FX_FAIL FPS_DOMAIN
fpx_acos_go:
        MOV A,FA_E
        JEQ A,#0,fpx_acos_right         ; acos 0: a right angle
        LCALL fpx_cmp1
        JEQ A,#1,fpx_acos_bad
        JEQ A,#0,fpx_acos_one
        LCALL fpx_half
        JBS STATUS,Z,fpx_acos_half
        LCALL fpx_cosine_of
        FX_DIV FXS6                     ; sqrt(1 - x^2) / |x|
        LCALL fpx_atanu
        LJMP fpx_acos_side
fpx_acos_half:                          ; two thirds of a right angle
        LCALL fpx_rightk
        FX_MULK fpk_two
        FX_DIVK fpk_three
fpx_acos_side:                          ; x < 0: a straight angle minus it
        FX_GET FPX_SIGN
        JEQ A,#0,fpx_acos_done
        FX_ST FXS7
        LCALL fpx_flatk
        FX_SUB FXS7
fpx_acos_done:
        LJMP fpx_ok
fpx_acos_one:                           ; acos 1 = 0, acos -1 = a straight angle
        FX_GET FPX_SIGN
        JEQ A,#0,fpx_acos_zero
        LCALL fpx_flatk
        LJMP fpx_ok
fpx_acos_zero:
        FPM_CLRN FA
        LJMP fpx_ok
fpx_acos_right:
        LCALL fpx_rightk
        LJMP fpx_ok

; fp_pol: (FA = x, FB = y) -> FA := r = sqrt(x^2 + y^2), FB := the angle
; of (x, y) in the unit in ACC, -180 < angle <= 180 degrees (0 for the
; origin). r >= 1e100: FPS_OVERFLOW. FB changes; on an error FA and FB
; are kept.
fp_pol:
        LCALL fpx_enter
        FPM_COPYN FA, FB
        FX_ST FXS11                     ; the caller's FB
        LCALL fpx_getunit
        JBS STATUS,Z,fpx_pol_go
        FX_FAIL FPS_DOMAIN
fpx_pol_go:
        ; FXS8 := |x|, FXS9 := |y|; FPX_AINV-like flag in FPX_IDX: 1
        ; when |y| > |x|
        FX_LD FXS0
        CLR FA_S
        FX_ST FXS8
        FX_LD FXS11
        CLR FA_S
        FX_ST FXS9
        MOV A,FA_E
        JEQ A,#0,fpx_pol_y0
        LJMP fpx_pol_ratio
fpx_pol_y0:
        FX_LD FXS8
        MOV A,FA_E
        JEQ A,#0,fpx_pol_origin
fpx_pol_ratio:
        FX_LD FXS9                      ; |y| against |x|
        MOV A,#FXS8
        LCALL fpx_ldo
        LCALL fpi_cmp_ao
        MOV FP_T4,A
        FX_PUT FPX_SIGN                 ; 1: |y| > |x|
        JEQ A,#1,fpx_pol_ybig
        FX_LD FXS9
        FX_DIV FXS8                     ; q = |y| / |x| <= 1
        LJMP fpx_pol_q
fpx_pol_ybig:
        FX_LD FXS8
        FX_DIV FXS9                     ; q = |x| / |y| < 1
fpx_pol_q:
        CLR FP_ERR                      ; (q below 1e-99 is 0)
        FX_ST FXS10
        ; r = max x sqrt(1 + q^2)
        FX_MUL FXS10
        FX_ADDK fpk_one
        LCALL fpi_sqrt
        FX_ST FXS7
        FX_GET FPX_SIGN
        JEQ A,#1,fpx_pol_rmy
        FX_LD FXS8
        LJMP fpx_pol_r
fpx_pol_rmy:
        FX_LD FXS9
fpx_pol_r:
        FX_MUL FXS7
        LCALL fpx_status
        JBS STATUS,Z,fpx_pol_rok
        LJMP fpx_pol_fail
fpx_pol_rok:
        FX_ST FXS7                      ; r
        ; the angle: atan q, or a right angle minus it
        FX_LD FXS10
        LCALL fpx_atanu
        FX_ST FXS10
        FX_GET FPX_SIGN
        JEQ A,#1,fpx_pol_comp
        LJMP fpx_pol_x
fpx_pol_comp:
        LCALL fpx_rightk
        FX_SUB FXS10
        FX_ST FXS10
fpx_pol_x:                              ; x < 0: a straight angle minus it
        FX_LD FXS0
        MOV A,FA_S
        JEQ A,#0,fpx_pol_y
        LCALL fpx_flatk
        FX_SUB FXS10
        FX_ST FXS10
fpx_pol_y:                              ; y < 0: the negative angle
        FX_LD FXS11
        MOV A,FA_S
        FX_PUT FPX_SIGN
        FX_LD FXS10
        MOV A,FA_E
        JEQ A,#0,fpx_pol_out
        FX_GET FPX_SIGN
        MOV FA_S,A
fpx_pol_out:
        FPM_COPYN FB, FA
        FX_LD FXS7
        LJMP fpx_ok
fpx_pol_origin:                         ; r = 0, angle 0
        FPM_CLRN FA
        FPM_CLRN FB
        LJMP fpx_ok
fpx_pol_fail:                           ; FA and FB as at the call
        MOV FP_T4,A
        FX_LD FXS11
        FPM_COPYN FB, FA
        MOV A,FP_T4
        LJMP fpx_fail

; fp_rec: (FA = r, FB = angle in the unit in ACC) -> FA := r cos angle, FB
; := r sin angle. The angle's bounds are those of fp_sin (FPS_DOMAIN); a
; part below 1e-99 but not 0 is FPS_UNDERFLOW. FB changes; on an error FA
; and FB are kept.
fp_rec:
        LCALL fpx_enter
        FPM_COPYN FA, FB
        FX_ST FXS11
        LCALL fpx_getunit
        JBS STATUS,Z,fpx_rec_go
        FX_FAIL FPS_DOMAIN
fpx_rec_go:
        FX_LD FXS11
        LCALL fpx_trigred
        JBS STATUS,Z,fpx_rec_sc
        LJMP fpx_pol_fail
fpx_rec_sc:
        LCALL fpx_sincos
        LCALL fpx_sinq
        FX_MUL FXS0                     ; y = r sin
        LCALL fpx_status
        JBS STATUS,Z,fpx_rec_y
        LJMP fpx_pol_fail
fpx_rec_y:
        FX_GET FPX_Q                    ; an angle below 1e-99 rad: sin = angle,
        JBC ACC,6,fpx_rec_yok           ; y = r x angle (in the unit) x factor
        FX_LD FXS0
        FX_MUL FXS11
        FX_TAB fpk_cvt+5
        FX_GET FPX_UNIT
        JEQ A,#0,fpx_rec_tiny
        FX_TAB fpk_cvt+35
fpx_rec_tiny:
        LCALL fpx_mulk
        LCALL fpx_status
        JBS STATUS,Z,fpx_rec_yok
        LJMP fpx_pol_fail
fpx_rec_yok:
        FX_ST FXS7
        LCALL fpx_cosq
        FX_MUL FXS0                     ; x = r cos
        LCALL fpx_status
        JBS STATUS,Z,fpx_rec_x
        LJMP fpx_pol_fail
fpx_rec_x:
        FX_ST FXS8
        FX_LD FXS7
        FPM_COPYN FB, FA
        FX_LD FXS8
        LJMP fpx_ok
