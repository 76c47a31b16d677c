; KV-9 Ultra firmware: the hyperbolic functions and their inverses.
;
; Built from the library's public routines, one call after the other
; (numbers kept in bank XBANK between them); each routine takes x in FA
; and returns the status in ACC (Z set when FPS_OK) with the result in FA,
; as a library routine does. They are named hyp_*, not fp_*: the labels fp_*
; are the library's entry points (firmware/math), which its tests call.
;   sinh x   |x| < 0.5: x (1 + x^2/6 (1 + x^2/20 (...))), the series to
;            x^15, which the 16 digits need; else (e^|x| - e^-|x|) / 2;
;            |x| >= 20: e^(|x| - ln 2) (e^-|x| is below the 16th digit)
;   cosh x   (e^|x| + e^-|x|) / 2; |x| >= 20: e^(|x| - ln 2)
;   tanh x   |x| < 0.5: sinh x / sqrt(1 + sinh^2 x); |x| >= 20: +-1; else
;            (e^2|x| - 1) / (e^2|x| + 1)
;   asinh x  ln1p(|x| + x^2 / (1 + sqrt(1 + x^2))); |x| >= 1e8:
;            ln |x| + ln 2
;   acosh x  x >= 1: ln1p((x - 1) + sqrt((x - 1)(x + 1))); x >= 1e8:
;            ln x + ln 2; x < 1: FPS_DOMAIN
;   atanh x  |x| < 1: ln1p(2|x| / (1 - |x|)) / 2; else FPS_DOMAIN
; with ln1p(u) = ln(w) u / (w - 1) for w = 1 + u rounded (u when w is 1),
; which keeps the digits that ln(1 + u) would lose for a small u. The odd
; functions take the sign of x; |x| < 1e-8 gives x for sinh, tanh, asinh
; and atanh (the next term is below the 16th digit). Each routine takes at
; most about 60,000 instructions (tests/firmware).


        .macro HY_ST s          ; slot s := FA
        MOV A,#XBANK
        MOV BSR1,A
        MOV A,#s
        MOV FSR1,A
        LCALL fp_st_a
        .endm

        .macro HY_LD s          ; FA := slot s
        MOV A,#XBANK
        MOV BSR1,A
        MOV A,#s
        MOV FSR1,A
        LCALL fp_ld_a
        .endm

        .macro HY_LDB s         ; FB := slot s
        MOV A,#XBANK
        MOV BSR1,A
        MOV A,#s
        MOV FSR1,A
        LCALL fp_ld_b
        .endm

        .macro HY_K k           ; FB := the constant k
        TABPTR_AT k
        LCALL fp_ldk_b
        .endm

        .macro HY_TERM r        ; FA := 1 + FA x^2 r (x^2 in slot 1)
        HY_LDB HY_S1
        LCALL fp_mul
        HY_K r
        LCALL fp_mul
        HY_K fpk_one
        LCALL fp_add
        .endm

        .macro HY_CHK           ; on an error: return it
        JBS STATUS,Z,@ok
        RET
@ok:
        .endm

; hy_small: Z set when |FA| < ACC's power of ten (biased exponent ACC).
hy_small:
        MOV T7,A
        MOV A,FA_E
        JEQ A,#0,hy_yes
        JLE A,T7,hy_small_le
        JMP hy_no
hy_small_le:
        JEQ A,T7,hy_no
hy_yes:
        BSET STATUS,Z
        RET
hy_no:
        BCLR STATUS,Z
        RET

; hy_half: for |FA| < 1: C set when |FA| >= 0.5.
hy_half:
        BCLR STATUS,C
        MOV A,FA_E
        JLE A,#FP_EBIAS-2,hy_half_no
        MOV A,FA_M0
        JLE A,#0x49,hy_half_no
        BSET STATUS,C
hy_half_no:
        RET

; hy_ok: ACC := FPS_OK, Z set.
hy_ok:
        MOV A,#FPS_OK
        TST ACC
        RET

; hy_signed: FA := FA with the sign of x (slot 0); FPS_OK.
hy_signed:
        MOV A,#XBANK
        MOV BSR2,A
        MOV A,#HY_S0
        MOV FSR2,A
        MOV A,INDF2
        JEQ A,#0,hy_ok
        LCALL fp_neg
        JMP hy_ok

; hy_series: FA := sinh x for |x| < 0.5 (x in slot 0, slot 1 changed).
hy_series:
        HY_LD HY_S0
        MOV A,#FP_EBIAS-8
        CALL hy_small
        JBS STATUS,Z,hy_ok              ; below 1e-8: x
        LCALL fp_sqr
        HY_ST HY_S1                     ; x^2
        TABPTR_AT fpk_one
        LCALL fp_ldk_a
        HY_TERM hy_r210
        HY_TERM hy_r156
        HY_TERM hy_r110
        HY_TERM hy_r72
        HY_TERM hy_r42
        HY_TERM hy_r20
        HY_TERM hy_r6
        HY_LDB HY_S0
        LCALL fp_mul
        JMP hy_ok

; hy_exp_abs: FA := e^(|x| x ACC) for ACC 1 or 2 (x in slot 0).
hy_exp_abs:
        MOV T6,A
        HY_LD HY_S0
        LCALL fp_abs
        MOV A,T6
        JEQ A,#1,hy_exp_go
        LCALL fp_mov_ab
        LCALL fp_add
hy_exp_go:
        LJMP fp_exp

; hy_big: for |x| >= 20 (x in slot 0): C set and FA := e^(|x| - ln 2)
; with its status (Z set when FPS_OK); else C clear.
hy_big:
        HY_LD HY_S0
        MOV A,#FP_EBIAS+1
        CALL hy_small
        JBS STATUS,Z,hy_big_no          ; below 10
        HY_K hy_twenty
        LCALL fp_abs
        LCALL fp_cmp
        JEQ A,#0xFF,hy_big_no           ; below 20
        HY_K hy_ln2
        LCALL fp_sub
        LCALL fp_exp
        MOV T6,A
        BSET STATUS,C
        MOV A,T6
        RET
hy_big_no:
        BCLR STATUS,C
        RET

hyp_sinh:
        HY_ST HY_S0
        CALL hy_big
        JBS STATUS,C,hy_big_done
        HY_LD HY_S0
        MOV A,#FP_EBIAS
        CALL hy_small
        JBC STATUS,Z,hy_sinh_exp
        CALL hy_half
        JBS STATUS,C,hy_sinh_exp        ; 0.5 and above
        CALL hy_series
        RET
hy_sinh_exp:
        MOV A,#1
        CALL hy_exp_abs
        HY_CHK
        HY_ST HY_S1                     ; E
        LCALL fp_inv
        LCALL fp_mov_ab
        HY_LD HY_S1
        LCALL fp_sub                    ; E - 1/E
        HY_K fpk_half
        LCALL fp_mul
        JMP hy_signed
hy_big_done:                            ; e^(|x| - ln 2), its sign for sinh
        HY_CHK
        JMP hy_signed

hyp_cosh:
        HY_ST HY_S0
        CALL hy_big
        JBS STATUS,C,hy_cosh_big
        MOV A,#1
        CALL hy_exp_abs
        HY_CHK
        HY_ST HY_S1
        LCALL fp_inv
        HY_LDB HY_S1
        LCALL fp_add                    ; E + 1/E
        HY_K fpk_half
        LCALL fp_mul
        JMP hy_ok
hy_cosh_big:
        HY_CHK
        JMP hy_ok

hyp_tanh:
        HY_ST HY_S0
        MOV A,#FP_EBIAS
        CALL hy_small
        JBC STATUS,Z,hy_tanh_large
        CALL hy_half
        JBS STATUS,C,hy_tanh_exp
        CALL hy_series                  ; s = sinh x
        HY_ST HY_S2
        LCALL fp_sqr
        HY_K fpk_one
        LCALL fp_add
        LCALL fp_sqrt                   ; cosh x
        LCALL fp_mov_ab
        HY_LD HY_S2
        LCALL fp_div
        JMP hy_ok
hy_tanh_large:
        HY_K hy_twenty
        LCALL fp_abs
        LCALL fp_cmp
        JEQ A,#0xFF,hy_tanh_exp
        TABPTR_AT fpk_one               ; 20 and above: +-1
        LCALL fp_ldk_a
        JMP hy_signed
hy_tanh_exp:
        MOV A,#2
        CALL hy_exp_abs
        HY_CHK
        HY_ST HY_S1                     ; E2
        HY_K fpk_one
        LCALL fp_add
        HY_ST HY_S2                     ; E2 + 1
        HY_LD HY_S1
        HY_K fpk_one
        LCALL fp_sub                    ; E2 - 1
        HY_LDB HY_S2
        LCALL fp_div
        JMP hy_signed

; hy_ln1p: FA := ln(1 + FA) for FA >= 0.
hy_ln1p:
        HY_ST HY_S4                     ; u
        HY_K fpk_one
        LCALL fp_add
        HY_ST HY_S5                     ; w
        HY_K fpk_one
        LCALL fp_cmp
        JBC STATUS,Z,hy_ln1p_go
        HY_LD HY_S4                     ; w = 1: u
        JMP hy_ok
hy_ln1p_go:
        LCALL fp_ln
        HY_CHK
        HY_ST HY_S6                     ; ln w
        HY_LD HY_S5
        HY_K fpk_one
        LCALL fp_sub                    ; w - 1
        LCALL fp_mov_ab
        HY_LD HY_S4
        LCALL fp_div                    ; u / (w - 1)
        HY_LDB HY_S6
        LCALL fp_mul
        JMP hy_ok

; hy_log2x: FA := ln |x| + ln 2 (x in slot 0).
hy_log2x:
        HY_LD HY_S0
        LCALL fp_abs
        LCALL fp_ln
        HY_CHK
        HY_K hy_ln2
        LCALL fp_add
        JMP hy_ok

hyp_asinh:
        HY_ST HY_S0
        MOV A,#FP_EBIAS-8
        CALL hy_small
        JBS STATUS,Z,hy_ok              ; below 1e-8: x
        MOV A,FA_E
        JGE A,#FP_EBIAS+8,hy_asinh_big
        LCALL fp_abs
        HY_ST HY_S3                     ; t
        LCALL fp_sqr
        HY_ST HY_S1                     ; t^2
        HY_K fpk_one
        LCALL fp_add
        LCALL fp_sqrt
        HY_K fpk_one
        LCALL fp_add
        LCALL fp_mov_ab
        HY_LD HY_S1
        LCALL fp_div                    ; t^2 / (1 + sqrt(1 + t^2))
        HY_LDB HY_S3
        LCALL fp_add
        CALL hy_ln1p
        HY_CHK
        JMP hy_signed
hy_asinh_big:
        CALL hy_log2x
        HY_CHK
        JMP hy_signed

hyp_acosh:
        HY_ST HY_S0
        MOV A,FA_S
        JEQ A,#0,hy_acosh_pos
hy_domain:
        HY_LD HY_S0
        MOV A,#FPS_DOMAIN
        TST ACC
        RET
hy_acosh_pos:
        HY_K fpk_one
        LCALL fp_cmp
        JEQ A,#0xFF,hy_domain           ; below 1
        MOV A,FA_E
        JGE A,#FP_EBIAS+8,hy_log2x
        LCALL fp_sub                    ; x - 1
        HY_ST HY_S1
        HY_LD HY_S0
        HY_K fpk_one
        LCALL fp_add                    ; x + 1
        HY_LDB HY_S1
        LCALL fp_mul
        LCALL fp_sqrt
        HY_LDB HY_S1
        LCALL fp_add
        JMP hy_ln1p

hyp_atanh:
        HY_ST HY_S0
        MOV A,#FP_EBIAS-8
        CALL hy_small
        JBS STATUS,Z,hy_ok
        LCALL fp_abs
        HY_ST HY_S1                     ; t
        HY_K fpk_one
        LCALL fp_cmp
        JEQ A,#0xFF,hy_atanh_in
        JMP hy_domain                   ; |x| >= 1
hy_atanh_in:
        LCALL fp_swap
        LCALL fp_sub                    ; 1 - t
        HY_ST HY_S2
        HY_LD HY_S1
        HY_LDB HY_S1
        LCALL fp_add                    ; 2t
        HY_LDB HY_S2
        LCALL fp_div                    ; 2t / (1 - t)
        CALL hy_ln1p
        HY_CHK
        HY_K fpk_half
        LCALL fp_mul
        JMP hy_signed

hy_twenty:
        .db 0x00, 129, 0x20, 0, 0, 0, 0, 0, 0, 0
hy_ln2:
        .db 0x00, 127, 0x69, 0x31, 0x47, 0x18, 0x05, 0x59, 0x94, 0x53
hy_r6:                                  ; 1/6, 1/20, ... 1/210: the series
        .db 0x00, 127, 0x16, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x67
hy_r20:
        .db 0x00, 126, 0x50, 0, 0, 0, 0, 0, 0, 0
hy_r42:
        .db 0x00, 126, 0x23, 0x80, 0x95, 0x23, 0x80, 0x95, 0x23, 0x81
hy_r72:
        .db 0x00, 126, 0x13, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x89
hy_r110:
        .db 0x00, 125, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x91
hy_r156:
        .db 0x00, 125, 0x64, 0x10, 0x25, 0x64, 0x10, 0x25, 0x64, 0x10
hy_r210:
        .db 0x00, 125, 0x47, 0x61, 0x90, 0x47, 0x61, 0x90, 0x47, 0x62
