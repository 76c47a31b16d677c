; Decimal function library: sine, cosine, tangent, angle units.
;
; The angle unit comes in ACC: 0 degrees, 1 radians, 2 grads (FPX_UNIT).
; The argument is reduced to t = x - k x (a right angle), |t| <= 45 degrees,
; and the quadrant k mod 4. In degrees and grads k x 90 (100) has at most 11
; digits and the difference is exact, so every multiple of a right angle
; reduces to exactly 0; t then goes to radians by one multiplication. In
; radians k x pi/2 is taken off in four parts, three of seven digits (exact
; products for |k| < 1e9) and the rest: pi/2 to 37 digits, which keeps t
; right to the 16th digit for every argument below 1.75e8. sin t and cos t
; come from their series to t^19 and t^20. A reduced 30 degrees gives sin
; 0.5 exactly, 45 degrees (50 grads) sin = cos = the rounded sqrt(2)/2, so
; that sin 30 = 0.5, tan 45 = 1, cos 90 = 0 exactly.
;
; The largest argument is 1e10 degrees and the same angle in the other
; units: |x| >= 1e10 degrees, >= 174532925.1994330 radians or >=
; 11111111111.11112 grads is FPS_DOMAIN, as is a unit above 2.

; fpx_unitk: TABPTR := the entry of the angle unit FPX_UNIT in the table of
; three at TABPTR.
fpx_unitk:
        FX_GET FPX_UNIT
        LJMP fpx_tabidx

; fpx_getunit: FPX_UNIT := the unit in FPX_ARG; Z clear for a unit above 2.
fpx_getunit:
        FX_GET FPX_ARG
        FX_PUT FPX_UNIT
        JGE A,#3,fpx_unit_bad
        BSET STATUS,Z
        RET
fpx_unit_bad:
        BCLR STATUS,Z
        RET

; fpx_trigred: reduces FA = x (unit FPX_UNIT): FXS1 := t in radians, FPX_Q
; := k mod 4 (bits 0, 1), bit 4 set for |t| = 30 degrees, bit 5 for |t| =
; 45 degrees. Z clear (FPS_DOMAIN in ACC) when |x| is beyond the bound.
; Uses slots 1..4.
fpx_trigred:
        FX_ST FXS1                      ; x
        CLR FA_S
        FX_TAB fpk_tmax0
        LCALL fpx_unitk
        LCALL fpx_ldko
        LCALL fpi_cmp_ao                ; |x| against the bound
        JEQ A,#0xFF,fpx_tr_ok
        MOV A,#FPS_DOMAIN
        BCLR STATUS,Z
        RET
fpx_tr_ok:
        MOV A,#0
        FX_PUT FPX_Q
        FX_GET FPX_UNIT
        JEQ A,#1,fpx_tr_rad
        ; Degrees, grads: k = nearest x / right, t = x - k right (exact)
        FX_LD FXS1
        FX_TAB fpk_right0
        LCALL fpx_unitk
        LCALL fpx_divk
        LCALL fpx_rint
        FX_ST FXS4                      ; k
        FX_TAB fpk_right0
        LCALL fpx_unitk
        LCALL fpx_mulk                  ; k x right, exact
        FX_ST FXS2
        FX_LD FXS1
        FX_SUB FXS2                     ; d, exact
        FX_ST FXS1
        ; |d| = 30 degrees, 45 degrees, 50 grads?
        MOV A,FA_E
        JEQ A,#FP_EBIAS+1,fpx_tr_tens
        LJMP fpx_tr_torad
fpx_tr_tens:
        MOV A,FA_M1
        .rept 6, i
        OR A,FA_M2 + i
        .endr
        JBC STATUS,Z,fpx_tr_torad
        FX_GET FPX_UNIT
        JEQ A,#2,fpx_tr_grad
        MOV A,FA_M0
        JEQ A,#0x30,fpx_tr_30
        JEQ A,#0x45,fpx_tr_45
        LJMP fpx_tr_torad
fpx_tr_grad:
        MOV A,FA_M0
        JEQ A,#0x50,fpx_tr_45
        LJMP fpx_tr_torad
fpx_tr_30:
        MOV A,#0x10
        LJMP fpx_tr_flag
fpx_tr_45:
        MOV A,#0x20
fpx_tr_flag:
        FX_PUT FPX_Q
fpx_tr_torad:
        FX_TAB fpk_cvt+5                ; degrees (grads) to radians
        FX_GET FPX_UNIT
        JEQ A,#0,fpx_tr_deg
        FX_TAB fpk_cvt+35
fpx_tr_deg:
        LCALL fpx_mulk
        FX_ST FXS1
        MOV A,FP_ERR
        JEQ A,#FPS_OK,fpx_tr_quadrant
        FX_GET FPX_Q                    ; t below 1e-99: sin, tan underflow
        OR A,#0x40
        FX_PUT FPX_Q
        LJMP fpx_tr_quadrant
fpx_tr_rad:
        ; Radians: k = nearest 2x/pi; t = x - k (p1 + p2 + p3 + p4)
        FX_LD FXS1
        FX_MULK fpk_2bypi
        LCALL fpx_rint
        FX_ST FXS4                      ; k
        MOV A,FA_E
        JEQ A,#0,fpx_tr_quadrant        ; k = 0: t = x
        FX_TAB fpk_hpi1
        LCALL fpx_tr_part
        FX_TAB fpk_hpi2
        LCALL fpx_tr_part
        FX_TAB fpk_hpi3
        LCALL fpx_tr_part
        FX_TAB fpk_hpi4
        LCALL fpx_tr_part
fpx_tr_quadrant:                        ; FPX_Q |= k mod 4
        FX_LD FXS4
        LCALL fpx_tobin
        MOV A,FA_S
        JEQ A,#0,fpx_tr_q
        CPL FP_T0
        INC FP_T0
fpx_tr_q:
        MOV A,FP_T0
        AND A,#3
        MOV FP_T0,A
        FX_GET FPX_Q
        OR A,FP_T0
        FX_PUT FPX_Q
        MOV A,#0
        BSET STATUS,Z
        RET

; fpx_tr_part: FXS1 := FXS1 - k x the part of pi/2 at TABPTR (k in FXS4).
fpx_tr_part:
        FX_LD FXS4
        LCALL fpx_mulk
        FX_ST FXS2
        FX_LD FXS1
        FX_SUB FXS2
        FX_ST FXS1
        RET

; fpx_sincos: FXS2 := sin t, FXS3 := cos t for t in FXS1 and the flags of
; FPX_Q (30 and 45 degrees). Uses slots 1..3 and 5.
fpx_sincos:
        FX_LD FXS1
        FX_MUL FXS1
        FX_ST FXS5                      ; w = t^2
        FX_TAB fpk_sinc
        MOV A,#10
        LCALL fpx_poly
        FX_MUL FXS1
        FX_ST FXS2                      ; sin t
        FX_TAB fpk_cosc
        MOV A,#11
        LCALL fpx_poly
        FX_ST FXS3                      ; cos t
        FX_GET FPX_Q
        JBS ACC,4,fpx_sc_30
        JBS ACC,5,fpx_sc_45
        RET
fpx_sc_30:                              ; sin = +-0.5
        FX_LDK fpk_half
        LJMP fpx_sc_sign
fpx_sc_45:                              ; sin = +-cos = +-sqrt(2)/2
        FX_LDK fpk_s45
        FX_ST FXS3
fpx_sc_sign:
        FX_ST FXS2
        FX_LD FXS1
        MOV A,FA_S
        FX_PUT FPX_IDX
        FX_LD FXS2
        FX_GET FPX_IDX
        MOV FA_S,A
        FX_ST FXS2
        RET

; fpx_sinq / fpx_cosq: FA := sin x / cos x from FXS2, FXS3 and the
; quadrant: sin x = s, c, -s, -c and cos x = c, -s, -c, s for k = 0..3.
fpx_sinq:
        FX_GET FPX_Q
        AND A,#3
        LJMP fpx_q_pick
fpx_cosq:
        FX_GET FPX_Q
        INC A,ACC
        AND A,#3
fpx_q_pick:                             ; ACC = 0..3: s, c, -s, -c
        MOV FP_T4,A
        JBS FP_T4,0,fpx_q_c
        FX_LD FXS2
        LJMP fpx_q_sign
fpx_q_c:
        FX_LD FXS3
fpx_q_sign:
        JBC FP_T4,1,fpx_q_done
        LCALL fpx_neg
fpx_q_done:
        RET

; fpx_trig: the common start: unit, reduction, series. Z clear (status in
; ACC) on an error.
fpx_trig:
        LCALL fpx_getunit
        JBS STATUS,Z,fpx_trig_go
        MOV A,#FPS_DOMAIN
        RET
fpx_trig_go:
        FX_LD FXS0
        LCALL fpx_trigred
        JBS STATUS,Z,fpx_trig_sc
        RET
fpx_trig_sc:
        LCALL fpx_sincos
        BSET STATUS,Z
        RET

; fp_sin: FA := sin FA, the angle in the unit in ACC.
fp_sin:
        LCALL fpx_enter
        LCALL fpx_trig
        JBS STATUS,Z,fpx_sin_go
        LJMP fpx_fail
fpx_sin_go:
        LCALL fpx_sinq
fpx_sin_under:                          ; sin, tan of an angle below 1e-99 rad
        FX_GET FPX_Q
        JBS ACC,6,fpx_sin_uf
        LJMP fpx_ok
fpx_sin_uf:
        FX_FAIL FPS_UNDERFLOW

; fp_cos: FA := cos FA, the angle in the unit in ACC.
fp_cos:
        LCALL fpx_enter
        LCALL fpx_trig
        JBS STATUS,Z,fpx_cos_go
        LJMP fpx_fail
fpx_cos_go:
        LCALL fpx_cosq
        LJMP fpx_ok

; fp_tan: FA := tan FA, the angle in the unit in ACC; FPS_DOMAIN where the
; cosine is 0 (an odd multiple of 90 degrees).
fp_tan:
        LCALL fpx_enter
        LCALL fpx_trig
        JBS STATUS,Z,fpx_tan_go
        LJMP fpx_fail
fpx_tan_go:
        LCALL fpx_cosq
        MOV A,FA_E
        JEQ A,#0,fpx_tan_domain
        FX_ST FXS4
        LCALL fpx_sinq
        FX_DIV FXS4
        LCALL fpx_status
        JBS STATUS,Z,fpx_tan_ok
        LJMP fpx_fail
fpx_tan_ok:
        LJMP fpx_sin_under
fpx_tan_domain:
        FX_FAIL FPS_DOMAIN

; fp_angle_cvt: FA := FA converted from the unit ACC >> 4 to the unit ACC &
; 0x0F (0 degrees, 1 radians, 2 grads); a unit above 2: FPS_DOMAIN.
; Degrees to grads divide by 0.9, so that 90 gives 100 exactly.
fp_angle_cvt:
        LCALL fpx_enter
        FX_GET FPX_ARG
        AND A,#0x0F
        JGE A,#3,fpx_cvt_bad
        MOV FP_T4,A                     ; to
        FX_GET FPX_ARG
        SWAP A,ACC
        AND A,#0x0F
        JGE A,#3,fpx_cvt_bad
        MOV FP_T5,A                     ; from
        ADD A,FP_T5
        ADD A,FP_T5
        ADD A,FP_T4                     ; 3 from + to
        JEQ A,#2,fpx_cvt_dg
        FX_PUT FPX_IDX
        FX_TAB fpk_cvt
        FX_GET FPX_IDX
        LCALL fpx_tabidx
        LCALL fpx_mulk
        LJMP fpx_exp_out
fpx_cvt_dg:
        FX_TAB fpk_cvt+30               ; 0.9
        LCALL fpx_divk
        LJMP fpx_exp_out
fpx_cvt_bad:
        FX_FAIL FPS_DOMAIN
