; Decimal function library: exponentials, powers and roots.
;
; e^x = 10^k x e^r with k the integer nearest x / ln 10 and r = x - k ln 10
; (|r| < 1.16), made exact to 16 digits by taking k ln 10 in two parts
; (Cody and Waite): k x the 13-digit head of ln 10 and x minus it are
; exact for |k| < 1000. Then e^r = e^(j/10) x e^t with j = the integer
; nearest 10 r (a table of 25 values) and t = r - j/10 (exact, |t| <=
; 0.05), e^t from its series to t^10. 10^x = 10^n x e^(f ln 10) with n the
; integer nearest x and f = x - n (exact); integer x gives 10^x exactly.
; x^y = e^(y ln x) with y ln x taken beyond 16 digits (fpx_powr), so that a
; large y ln x loses nothing. The x-th root of y is y^(1/x) the same way,
; 1/x in two parts; for an integer index n < 100 the power of ten is taken
; out first, and when the root rounded to 12 digits (8 or fewer of them
; not 0), raised to the n-th power, gives y exactly, the root is that (so
; 8 and 3 give 2 exactly).

; fpx_expm: FA := e^FA for |FA| <= 1.25. Uses slots 1..3 and 5.
fpx_expm:
        FX_ST FXS1                      ; r
        MOV A,FA_E
        JEQ A,#0,fpx_expm_j
        INC FA_E                        ; 10 r, exactly
fpx_expm_j:
        LCALL fpx_rint                  ; j
        FX_ST FXS2
        MOV A,FA_E
        JEQ A,#0,fpx_expm_t
        DEC FA_E                        ; j / 10
fpx_expm_t:
        FX_ST FXS3
        FX_LD FXS1
        FX_SUB FXS3                     ; t = r - j/10, exact
        FX_ST FXS5
        FX_TAB fpk_expc
        MOV A,#11
        LCALL fpx_poly                  ; e^t
        FX_ST FXS1
        FX_LD FXS2
        LCALL fpx_tobin                 ; FP_T0 := |j|
        MOV A,FA_S
        JEQ A,#0,fpx_expm_jpos
        MOV A,FP_T0                     ; 12 - |j|
        SUB A,#12
        LJMP fpx_expm_idx
fpx_expm_jpos:
        MOV A,FP_T0
        ADD A,#12
fpx_expm_idx:
        FX_PUT FPX_IDX
        FX_LD FXS1
        FX_TAB fpk_expj
        FX_GET FPX_IDX
        LCALL fpx_tabidx
        LJMP fpx_mulk                   ; x e^(j/10)

; fpx_kscale: FA := FA x 10^k for the integer k in slot FXS7. FP_ERR:
; FPS_OK, FPS_OVERFLOW or FPS_UNDERFLOW (FA := 0). Uses slot 8.
fpx_kscale:
        FX_ST FXS8
        FX_LD FXS7
        LCALL fpx_tobin
        MOV A,FA_S
        JEQ A,#0,fpx_kscale_pos
        CPL FP_T0                       ; -k, two's complement
        CPL FP_T1
        INC FP_T0
        MOV A,#0
        ADDC FP_T1,A
fpx_kscale_pos:
        MOV A,FP_T0
        FX_PUT FPX_K0
        MOV A,FP_T1
        FX_PUT FPX_K1
        FX_LD FXS8
        FX_GET FPX_K0
        MOV FP_T0,A
        FX_GET FPX_K1
        MOV FP_T1,A
        LJMP fpx_scale

; fpx_big: |FA| >= 1000 (the result is out of range): ACC := FPS_OVERFLOW
; for a positive FA, FPS_UNDERFLOW for a negative one; Z set when |FA| <
; 1000.
fpx_big:
        MOV A,FA_E
        JLE A,#FP_EBIAS+2,fpx_big_no
        MOV A,FA_S
        JEQ A,#0,fpx_big_over
        MOV A,#FPS_UNDERFLOW
        RET
fpx_big_over:
        MOV A,#FPS_OVERFLOW
        RET
fpx_big_no:
        MOV A,#0
        RET

; fpx_exp: FA := e^FA. FP_ERR: FPS_OK, FPS_OVERFLOW (FA kept) or
; FPS_UNDERFLOW (FA := 0). Uses slots 1..8.
fpx_exp:
        MOV A,FA_E
        JEQ A,#0,fpx_exp_one
        LCALL fpx_big
        JEQ A,#0,fpx_exp_go
        MOV FP_ERR,A
        JEQ A,#FPS_OVERFLOW,fpx_exp_ret
        FPM_CLRN FA
fpx_exp_ret:
        RET
fpx_exp_go:
        FX_ST FXS6                      ; x
        FX_MULK fpk_rln10
        LCALL fpx_rint                  ; k
        FX_ST FXS7
        FX_MULK fpk_ln10a               ; exact
        FX_ST FXS8
        FX_LD FXS6
        FX_SUB FXS8                     ; exact
        FX_ST FXS6
        FX_LD FXS7
        FX_MULK fpk_ln10b
        FX_ST FXS8
        FX_LD FXS6
        FX_SUB FXS8                     ; r
        LCALL fpx_expm
        LJMP fpx_kscale
fpx_exp_one:
        LCALL fpi_one_a
        CLR FP_ERR
        RET

; fpx_exp10: FA := 10^FA, as fpx_exp.
fpx_exp10:
        MOV A,FA_E
        JEQ A,#0,fpx_exp_one
        LCALL fpx_big
        JEQ A,#0,fpx_exp10_go
        MOV FP_ERR,A
        JEQ A,#FPS_OVERFLOW,fpx_exp_ret
        FPM_CLRN FA
        RET
fpx_exp10_go:
        FX_ST FXS6
        LCALL fpx_rint                  ; n
        FX_ST FXS7
        FX_LD FXS6
        FX_SUB FXS7                     ; f, exact
        MOV A,FA_E
        JEQ A,#0,fpx_exp10_int
        FX_MULK fpk_ln10
        LCALL fpx_expm
        LJMP fpx_kscale
fpx_exp10_int:
        LCALL fpi_one_a
        LJMP fpx_kscale

; fp_exp: FA := e^FA.
fp_exp:
        LCALL fpx_enter
        LCALL fpx_exp
fpx_exp_out:                            ; leave with fpx_exp's status
        LCALL fpx_status
        JBS STATUS,Z,fpx_exp_ok
        LJMP fpx_fail
fpx_exp_ok:
        LJMP fpx_ok

; fp_exp10: FA := 10^FA (exact for an integer FA).
fp_exp10:
        LCALL fpx_enter
        LCALL fpx_exp10
        LJMP fpx_exp_out

; fpx_odd: for an integer FA, Z clear when it is odd (|FA| >= 1e16 is even).
fpx_odd:
        MOV A,FA_E
        JGE A,#FP_EBIAS+16,fpx_odd_even
        LCALL fpx_tobin
        MOV A,FP_T0
        AND A,#1
        RET
fpx_odd_even:
        MOV A,#0
        RET

; fp_pow: FA := FA ^ FB for every real FB where the result is real. FB is
; kept. An integer FB with |FB| < 100 takes the integer power (fppow.s:
; exact where the result has 16 digits or fewer), 0.5 the square root,
; any other FB e^(FB ln |FA|). A negative FA takes only an integer FB;
; 0^0 is FPS_DOMAIN, 0 to a negative power FPS_DIVZERO.
fp_pow:
        LCALL fpx_enter
        FPM_CLRN FA
        FX_STT FXT_YL                   ; y is FB alone
        FPM_COPYN FA, FB
        MOV A,FA_E
        JEQ A,#0,fpx_pow_int            ; y = 0
        JGE A,#FP_EBIAS+2,fpx_pow_real  ; |y| >= 100
        LCALL fpx_isint
        JBC STATUS,Z,fpx_pow_real
fpx_pow_int:
        FX_LD FXS0
        LCALL fpi_pow
        LJMP fpx_leave
fpx_pow_real:
        ; FA = y. FP_T5 := the sign for a negative x, FPX_IDX := 0 for an
        ; integer y.
        MOV A,#1
        FX_PUT FPX_IDX
        CLR FP_T5
        LCALL fpx_isint
        JBC STATUS,Z,fpx_pow_frac
        MOV A,#0
        FX_PUT FPX_IDX
        LCALL fpx_odd
        JEQ A,#0,fpx_pow_frac
        FPM_SETK FP_T5, 0x80            ; odd y: the sign of x stays
fpx_pow_frac:
        MOV A,FP_T5
        FX_PUT FPX_FLAG
        FX_LD FXS0
        MOV A,FA_S
        JEQ A,#0,fpx_pow_pos
        FX_GET FPX_IDX                  ; x < 0 needs an integer y
        JEQ A,#0,fpx_pow_abs
        FX_FAIL FPS_DOMAIN
fpx_pow_pos:
        MOV A,#0
        FX_PUT FPX_FLAG
fpx_pow_abs:
        CLR FA_S
        MOV A,FA_E
        JEQ A,#0,fpx_pow_zero
        ; y = 0.5: the square root
        MOV A,FB_S
        JEQ A,#0,fpx_pow_half
        LJMP fpx_pow_ln
fpx_pow_half:
        MOV A,FB_E
        JEQ A,#FP_EBIAS-1,fpx_pow_half2
        LJMP fpx_pow_ln
fpx_pow_half2:
        MOV A,FB_M0
        JEQ A,#0x50,fpx_pow_half3
        LJMP fpx_pow_ln
fpx_pow_half3:
        MOV A,FB_M1
        .rept 6, i
        OR A,FB_M2 + i
        .endr
        JBC STATUS,Z,fpx_pow_ln
        LCALL fpi_sqrt
        LJMP fpx_pow_done
fpx_pow_ln:
        LCALL fpx_powr                  ; e^(y ln |x|)
        LCALL fpx_status
        JBS STATUS,Z,fpx_pow_done
        LJMP fpx_fail
fpx_pow_done:
        FX_GET FPX_FLAG
        MOV FA_S,A
        LJMP fpx_ok
fpx_pow_zero:                           ; 0^y, y not 0
        MOV A,FB_S
        JEQ A,#0,fpx_pow_ok0
        FX_FAIL FPS_DIVZERO
fpx_pow_ok0:
        LJMP fpx_ok

; fpx_powr: FA := e^(y ln x) for FA = x > 0 and y = FB + FXT_YL (the rest
; of a y that has more than 16 digits; 0 for fp_pow), with y ln x taken
; beyond 16 digits. FP_ERR: FPS_OK, FPS_OVERFLOW, FPS_UNDERFLOW (FA := 0).
; With x = m 10^E, c the centre of fplog.s and Z = 2(m - c)/(m + c): ln x
; = E ln 10 + ln c + Z + R, R = 2 atanh(Z/2) - Z (below 2e-5 Z). Then
; y E = n + f with n an integer, exact from y's two 8-digit halves;
; y ln c and y Z are exact sums P + p (fpx_twoprod; ln c's rest from
; fpk_lncl, Z's rest from the remainder of the division); what is rounded
; is f ln 10, the rests times y, y R and the sums of the reductions by
; ln 10, each small: the exponent is right to about 1e-16 however large
; y ln x is. Uses slots 1..11 and bank FPX_TBANK.
fpx_powr:
        LCALL fpx_lnparts               ; ln m; FXS1 = m, FXS4 = E
        FX_ST FXS2
        ; y ln x to 16 digits decides the range: |y ln x| >= 1000 is
        ; beyond it on one side
        FX_LD FXS4
        FX_MULK fpk_ln10
        FX_ADD FXS2
        FX_STT FXT_L
        FPM_COPYN FPOB, FB
        LCALL fpi_mul
        MOV A,FP_ERR
        JEQ A,#FPS_UNDERFLOW,fpx_powr_one
        JEQ A,#FPS_OK,fpx_powr_range
        MOV A,FB_S                      ; >= 1e100 (FA = ln x kept)
        XOR A,FA_S
        LJMP fpx_powr_side
fpx_powr_range:
        MOV A,FA_E
        JGE A,#FP_EBIAS+3,fpx_powr_big
        LJMP fpx_powr_go
fpx_powr_big:
        MOV A,FA_S
fpx_powr_side:
        JEQ A,#0,fpx_powr_over
        FPM_CLRN FA
        FPM_ERR FPS_UNDERFLOW
        RET
fpx_powr_over:
        FPM_ERR FPS_OVERFLOW
        RET
fpx_powr_one:                           ; |y ln x| < 1e-99: 1
        LCALL fpi_one_a
        CLR FP_ERR
        RET
fpx_powr_go:
        FPM_COPYN FA, FB
        FX_ST FXS6                      ; y
        FPM_CLRN FA
        FX_ST FXS7                      ; K, the power of ten
        FX_LDT FXT_YL                   ; X, the small part of the exponent:
        FX_OPT FXT_L                    ; first y's rest times ln x
        LCALL fpi_mul
        FX_ST FXS3
        ; y E = n + f: n into K, f ln 10 into X
        FX_LD FXS4
        MOV A,FA_E
        JEQ A,#0,fpx_powr_z
        FX_LD FXS6
        CLR FP_T5
        MOV A,#8
        LCALL fpx_keep
        FX_ST FXS10                     ; y1: y's first 8 digits
        FX_LD FXS6
        FX_SUB FXS10
        FX_ST FXS11                     ; y2 = y - y1, exact
        FX_LD FXS4
        FX_MUL FXS10                    ; y1 E, exact
        FX_ST FXS8
        LCALL fpx_rint
        FX_ST FXS7                      ; n
        FX_LD FXS8
        FX_SUB FXS7                     ; y1 E - n, exact
        FX_ST FXS8
        FX_LD FXS4
        FX_MUL FXS11                    ; y2 E, exact
        FX_ADD FXS8                     ; f
        FX_MULK fpk_ln10
        FX_ADD FXS3
        FX_ST FXS3
fpx_powr_z:
        ; Z = 2(m - c)/(m + c) as Z_hi + Z_lo: 2(m - c) is exact, m + c =
        ; d_hi + d_lo exactly
        FX_LD FXS1
        LCALL fpx_lnp_c
        FPM_COPYN FA, FPOB
        FX_ST FXS2                      ; c
        FX_LD FXS1
        FX_SUB FXS2
        FX_ST FXS4
        FX_ADD FXS4
        FX_ST FXS4                      ; 2(m - c)
        FX_LD FXS1
        FX_ADD FXS2
        FX_ST FXS5                      ; d_hi
        FX_SUB FXS2                     ; d_hi - c, exact
        FX_ST FXS8
        FX_LD FXS1
        FX_SUB FXS8
        FX_ST FXS1                      ; d_lo = m - (d_hi - c), exact
        FX_LD FXS4
        FX_DIV FXS5
        FX_ST FXS2                      ; Z_hi
        FX_ST FXS9
        FX_LD FXS5
        LCALL fpx_twoprod               ; Z_hi d_hi = P + p
        FX_ST FXS10
        FX_LD FXS4
        FX_SUB FXS10                    ; 2(m - c) - P, exact
        FX_SUB FXS8
        FX_ST FXS10
        FX_LD FXS2
        FX_MUL FXS1
        FX_ST FXS8
        FX_LD FXS10
        FX_SUB FXS8                     ; 2(m - c) - Z_hi d
        FX_DIV FXS5
        FX_ST FXS4                      ; Z_lo
        ; R = z w (2/3 + 2w/5 + ..), z = Z/2, w = z^2
        FX_LD FXS2
        FX_MULK fpk_half
        FX_ST FXS10
        FX_MUL FXS10
        FX_ST FXS5
        FX_TAB fpk_atanh
        MOV A,#9
        LCALL fpx_poly
        FX_MUL FXS5
        FX_MUL FXS10                    ; R
        FX_ADD FXS4
        FX_ST FXS4                      ; Z_lo + R
        ; y Z_hi = P2 + p2; X := X + p2 + y (Z_lo + R)
        FX_LD FXS6
        FX_ST FXS9
        FX_LD FXS2
        LCALL fpx_twoprod
        FX_ST FXS2                      ; P2
        FX_LD FXS3
        FX_ADD FXS8
        FX_ST FXS3
        FX_LD FXS6
        FX_MUL FXS4
        FX_ADD FXS3
        FX_ST FXS3
        ; y ln c = P1 + p1 (ln c from the table); X := X + p1 + y rest
        FX_TAB fpk_lnc
        FX_GET FPX_LNI
        LCALL fpx_tabidx
        LCALL fpx_ldk
        LCALL fpx_twoprod
        FX_ST FXS1                      ; P1
        FX_LD FXS3
        FX_ADD FXS8
        FX_ST FXS3
        FX_TAB fpk_lncl
        FX_GET FPX_LNI
        LCALL fpx_tabidx
        LCALL fpx_ldk
        FX_MUL FXS6
        FX_ADD FXS3
        FX_ST FXS3
        ; e^(P1 + P2 + X) = 10^K e^r: each reduced by ln 10, then the sums
        FX_LD FXS1
        LCALL fpx_cw
        FX_ST FXS1
        FX_LD FXS2
        LCALL fpx_cw
        FX_ADD FXS1
        LCALL fpx_cw
        FX_ST FXS1
        FX_LD FXS3
        LCALL fpx_cw
        FX_ADD FXS1
        LCALL fpx_cw
        LCALL fpx_expm
        LJMP fpx_kscale

; fpx_cw: FA := FA - k ln 10 for k the integer nearest FA / ln 10 (|k| <
; 1000: k times the head of ln 10 is exact), and K (FXS7) := K + k. Uses
; slots 8, 10, 11.
fpx_cw:
        FX_ST FXS10
        FX_MULK fpk_rln10
        LCALL fpx_rint
        FX_ST FXS11
        FX_ADD FXS7
        FX_ST FXS7
        FX_LD FXS11
        FX_MULK fpk_ln10a
        FX_ST FXS8
        FX_LD FXS10
        FX_SUB FXS8
        FX_ST FXS10
        FX_LD FXS11
        FX_MULK fpk_ln10b
        FX_ST FXS8
        FX_LD FXS10
        FX_SUB FXS8
        RET

; fpx_root: FA := the root of index FXS9 of FA, with the errors of fp_xroot.
; The index is in FXS9, the caller's FB in FXT_FB; uses slots 1..11 (fpx_exp
; takes 1..8, so |y| waits in FXS10) and bank FPX_TBANK. FB is changed and
; put back.
fpx_root:
        FX_ST FXS6                      ; y
        MOV A,#0
        FX_PUT FPX_Q                    ; 1: a negative integer index
        FX_LD FXS9
        MOV A,FA_E
        JEQ A,#0,fpx_root_domain        ; index 0
        CLR FP_T5
        LCALL fpx_isint
        JBC STATUS,Z,fpx_root_real
        MOV A,FA_S                      ; -n: 1 / the n-th root
        JEQ A,#0,fpx_root_odd
        CLR FA_S
        FX_ST FXS9
        MOV A,#1
        FX_PUT FPX_Q
fpx_root_odd:
        LCALL fpx_odd
        JEQ A,#0,fpx_root_real
        FPM_SETK FP_T5, 0x80            ; an odd index
fpx_root_real:
        MOV A,FP_T5
        FX_PUT FPX_FLAG
        FX_LD FXS6
        MOV A,FA_E
        JEQ A,#0,fpx_root_zero
        MOV A,FA_S
        JEQ A,#0,fpx_root_pos
        FX_GET FPX_FLAG                 ; a negative y needs an odd index
        JEQ A,#0,fpx_root_domain
        LJMP fpx_root_abs
fpx_root_pos:
        MOV A,#0
        FX_PUT FPX_FLAG
fpx_root_abs:
        CLR FA_S
        FX_ST FXS10                     ; |y|
        ; index 2: the square root
        FX_LD FXS9
        MOV A,FA_S
        JEQ A,#0,fpx_root_two
        LJMP fpx_root_ln
fpx_root_two:
        MOV A,FA_E
        JEQ A,#FP_EBIAS,fpx_root_two2
        LJMP fpx_root_ln
fpx_root_two2:
        MOV A,FA_M0
        JEQ A,#0x20,fpx_root_two3
        LJMP fpx_root_ln
fpx_root_two3:
        MOV A,FA_M1
        .rept 6, i
        OR A,FA_M2 + i
        .endr
        JBC STATUS,Z,fpx_root_ln
        FX_LD FXS10
        LCALL fpi_sqrt
        LJMP fpx_root_sign
fpx_root_ln:
        ; For a positive integer index n < 100: |y| = y' x 10^(nk) with y'
        ; in [1, 10^n), and the root is 10^k times that of y' (whose 12-digit
        ; rounding is tried as an exact root).
        MOV A,#0
        FX_PUT FPX_RK
        FX_LD FXS9
        MOV A,FA_S
        JEQ A,#0,fpx_root_n1
        LJMP fpx_root_gen
fpx_root_n1:
        MOV A,FA_E
        JLE A,#FP_EBIAS+1,fpx_root_n2
        LJMP fpx_root_gen
fpx_root_n2:
        LCALL fpx_isint
        JBS STATUS,Z,fpx_root_n3
        LJMP fpx_root_gen
fpx_root_n3:
        LCALL fpx_tobin
        FPM_MOVE FP_T3, FP_T0           ; n
        FX_LD FXS10
        CLR FP_T2                       ; k
        MOV A,FA_E
        ADD A,#256-FP_EBIAS             ; t := e
        MOV FP_T1,A
        JBS FP_T1,7,fpx_root_kneg
fpx_root_kpos:                          ; t >= n: t := t - n, k + 1
        MOV A,FP_T1
        JGE A,FP_T3,fpx_root_kup
        LJMP fpx_root_kset
fpx_root_kup:
        MOV A,FP_T3
        SUB FP_T1,A
        INC FP_T2
        LJMP fpx_root_kpos
fpx_root_kneg:                          ; t < 0: t := t + n, k - 1
        MOV A,FP_T3
        ADD FP_T1,A
        DEC FP_T2
        JBS FP_T1,7,fpx_root_kneg
fpx_root_kset:
        MOV A,FP_T1
        ADD A,#FP_EBIAS
        MOV FA_E,A
        FX_ST FXS10                     ; y'
        MOV A,FP_T2
        FX_PUT FPX_RK
fpx_root_gen:
        ; |y|^(1/x) by fpx_powr, 1/x = y_hi + y_lo with y_lo = (1 - x y_hi)
        ; / x from the exact product x y_hi = P + p
        FX_LD FXS9
        LCALL fpi_inv
        FX_STT FXT_YH
        LCALL fpx_twoprod
        FX_STT FXT_T
        FX_LDK fpk_one
        FX_OPT FXT_T
        LCALL fpx_sub_o                 ; 1 - P, exact
        FX_SUB FXS8
        FX_DIV FXS9
        FX_STT FXT_YL
        FX_LDT FXT_YH
        FPM_COPYN FB, FA
        FX_LD FXS10
        FX_STT FXT_YH                   ; |y'|, for the exact root below
        LCALL fpx_powr
        FX_STT FXT_T
        LCALL fpx_fb_back
        FX_GET FPX_SIGN                 ; the index again (fpx_powr took FXS9):
        JEQ A,#0,fpx_root_idx           ; 3, or |the caller's FA|
        FX_LDK fpk_three
        LJMP fpx_root_idx_st
fpx_root_idx:
        FX_LD FXS0
        CLR FA_S
fpx_root_idx_st:
        FX_ST FXS9
        FX_LDT FXT_T
        LCALL fpx_status
        JBS STATUS,Z,fpx_root_gen_ok
        LJMP fpx_fail
fpx_root_gen_ok:
        LJMP fpx_root_exact
fpx_root_exact:
        ; An integer index 1..99: try the root rounded to 12 digits, when it
        ; has 8 digits or fewer.
        FX_ST FXS6
        FX_LD FXS9
        MOV A,FA_S
        JEQ A,#0,fpx_root_try
        LJMP fpx_root_back
fpx_root_try:
        MOV A,FA_E
        JGE A,#FP_EBIAS+2,fpx_root_back
        LCALL fpx_isint
        JBC STATUS,Z,fpx_root_back
        FPM_COPYN FB, FA                ; the index for fpi_pow
        FX_LD FXS6
        FPM_SETK FP_T5, 1
        MOV A,#12
        LCALL fpx_keep
        FX_ST FXS7                      ; the 12-digit root
        MOV A,FA_M4                     ; an exact n-th root (n >= 2) of 16
        OR A,FA_M5                      ; digits has 8 digits at most
        JBS STATUS,Z,fpx_root_pow
        LJMP fpx_root_fb
fpx_root_pow:
        LCALL fpi_pow
        MOV A,FP_ERR
        JEQ A,#FPS_OK,fpx_root_cmp
        LJMP fpx_root_fb
fpx_root_cmp:
        FX_OPT FXT_YH
        LCALL fpi_cmp_ao
        JEQ A,#0,fpx_root_hit
        LJMP fpx_root_fb
fpx_root_hit:
        FX_LD FXS7
        FX_ST FXS6
fpx_root_fb:
        LCALL fpx_fb_back
fpx_root_back:
        FX_LD FXS6
        FX_GET FPX_RK                   ; x 10^k
        MOV FP_T0,A
        CLR FP_T1
        JBC FP_T0,7,fpx_root_scale
        CPL FP_T1
fpx_root_scale:
        LCALL fpx_scale
        LCALL fpx_status
        JBS STATUS,Z,fpx_root_sign
        LJMP fpx_fail
fpx_root_sign:
        FX_GET FPX_Q
        JEQ A,#0,fpx_root_signed
        LCALL fpi_inv
fpx_root_signed:
        FX_GET FPX_FLAG
        MOV FA_S,A
        LJMP fpx_ok
fpx_root_zero:                          ; the root of 0: 0, or 1/0
        FX_GET FPX_Q
        JEQ A,#0,fpx_root_zsign
        FX_FAIL FPS_DIVZERO
fpx_root_zsign:
        FX_LD FXS9
        MOV A,FA_S
        JEQ A,#0,fpx_root_ok0
        FX_FAIL FPS_DIVZERO
fpx_root_ok0:
        FPM_CLRN FA
        LJMP fpx_ok
fpx_root_domain:
        FX_FAIL FPS_DOMAIN

; fpx_fb_back: FB := the caller's FB, kept in FXT_FB by fp_xroot / fp_cbrt.
fpx_fb_back:
        FX_LDT FXT_FB
        FPM_COPYN FB, FA
        RET

; fp_xroot: FA := the FA-th root of FB (index first: 3 and 8 give 2). A
; negative FB takes an odd integer index (a negative root); index 0:
; FPS_DOMAIN; the root of 0 with a negative index: FPS_DIVZERO. FB is kept.
fp_xroot:
        LCALL fpx_enter
        MOV A,#0
        FX_PUT FPX_SIGN                 ; 0: the index is the caller's FA
        FX_ST FXS9
        FPM_COPYN FA, FB
        FX_STT FXT_FB
        LJMP fpx_root

; fp_cbrt: FA := the cube root of FA (negative for a negative FA).
fp_cbrt:
        LCALL fpx_enter
        MOV A,#1
        FX_PUT FPX_SIGN                 ; 1: the index is 3
        FX_LDK fpk_three
        FX_ST FXS9
        FPM_COPYN FA, FB
        FX_STT FXT_FB
        FX_LD FXS0
        LJMP fpx_root
