; Decimal function library: factorial, permutations, combinations.
;
; n! for n <= 1000 comes from a table (fptab.s: 16 correctly rounded digits
; and a 16-bit exponent), so nPr = n! / (n-r)! and nCr = n! / (r! (n-r)!)
; take one or two divisions of mantissas for n <= 1000. Above, nPr is the
; product n (n-1) .. (n-r+1), which passes 1e100 before its 41st factor
; (each is above 960); nCr with r' = min(r, n-r) is the product of r'
; factors divided by r'! once the product passes 1e50 (so that it never
; leaves the range on the way): r' >= 70 gives more than C(1001, 70) >
; 1e108, an overflow, so at most 69 factors. Results below 1e15 are
; rounded to the integer they are (their error is far below 0.5).

; fpx_natural: Z set when FA is an integer 0 <= FA < 1e16.
fpx_natural:
        MOV A,FA_S
        JEQ A,#0,fpx_nat_sign
        BCLR STATUS,Z
        RET
fpx_nat_sign:
        MOV A,FA_E
        JLE A,#FP_EBIAS+15,fpx_nat_int
        BCLR STATUS,Z
        RET
fpx_nat_int:
        LJMP fpx_isint

; fpx_factld: FA := the mantissa of n! (FA_E = 128) and FP_T3:FP_T2 := its
; exponent, n = FP_T1:FP_T0 <= 1000. Uses FP_T0..FP_T4.
fpx_factld:
        FX_TAB fpk_factx
        LCALL fpx_tabidx16
        TBLRD FP_T2,+
        TBLRD FP_T3,+
        CLR FA_S
        FPM_SETK FA_E, FP_EBIAS
        MOV A,#FA_M0
        MOV FSR0,A
        FPM_PTRCON 0x11
        FPM_SETK FP_T4, 8
        REPEAT FP_T4
        TBLRD INDF0,+
        RET

; fpx_ea_add / fpx_ea_sub: FPX_EA := FPX_EA +/- FP_T3:FP_T2.
fpx_ea_add:
        MOV BSR0,#FPX_CBANK
        MOV A,FP_T2
        ADD FPX_EA0,A
        MOV A,FP_T3
        ADDC FPX_EA1,A
        MOV BSR0,#FP_BANK
        RET
fpx_ea_sub:
        MOV BSR0,#FPX_CBANK
        MOV A,FP_T2
        SUB FPX_EA0,A
        MOV A,FP_T3
        SUBB FPX_EA1,A
        MOV BSR0,#FP_BANK
        RET

; fpx_fact_of: FA := the mantissa of k!, k = the 16-bit cell pair at
; ACC (FPX_N0 or FPX_R0, bank 25), and FPX_EA := FPX_EA - its exponent
; (FP_T5 = 0) or + (FP_T5 = 1).
fpx_fact_of:
        MOV FSR1,A
        MOV A,#FPX_CBANK
        MOV BSR1,A
        FPM_PTRCON 0x22
        FPM_MOVE FP_T0, INDF1
        FPM_MOVE FP_T1, INDF1
        LCALL fpx_factld
        MOV A,FP_T5
        JEQ A,#0,fpx_fact_sub
        LJMP fpx_ea_add
fpx_fact_sub:
        LJMP fpx_ea_sub

; fpx_ea_scale: FA := FA x 10^FPX_EA. FP_ERR as fpx_scale.
fpx_ea_scale:
        FX_GET FPX_EA0
        MOV FP_T0,A
        FX_GET FPX_EA1
        MOV FP_T1,A
        LJMP fpx_scale

; fpx_exact_int: FA := FA rounded to an integer when it is below 1e15.
fpx_exact_int:
        MOV A,FA_E
        JGE A,#FP_EBIAS+15,fpx_exact_done
        LJMP fpx_rint
fpx_exact_done:
        RET

; fpx_put16: the cell pair at ACC (bank 25) := FP_T1:FP_T0.
fpx_put16:
        MOV FSR1,A
        MOV A,#FPX_CBANK
        MOV BSR1,A
        FPM_PTRCON 0x22
        FPM_MOVE INDF1, FP_T0
        FPM_MOVE INDF1, FP_T1
        RET

; fp_fact: FA := FA! for an integer 0..69 (1e100 and beyond from 70 on);
; anything else: FPS_DOMAIN.
fp_fact:
        LCALL fpx_enter
        LCALL fpx_natural
        JBS STATUS,Z,fpx_fact_n
fpx_fact_bad:
        FX_FAIL FPS_DOMAIN
fpx_fact_n:
        MOV A,FA_E
        JGE A,#FP_EBIAS+2,fpx_fact_bad
        LCALL fpx_tobin
        MOV A,FP_T0
        JGE A,#70,fpx_fact_bad
        MOV A,#0
        FX_PUT FPX_EA0
        FX_PUT FPX_EA1
        LCALL fpx_factld
        LCALL fpx_ea_add
        LCALL fpx_ea_scale
        LJMP fpx_exact_out

; fpx_comb_args: checks n = FA and r = FB (integers, 0 <= r <= n < 1e16;
; Z clear otherwise); FXS6 := n, FXS7 := r, FXS8 := n - r; FPX_EA := 0.
fpx_comb_args:
        FX_ST FXS6
        LCALL fpx_natural
        JBS STATUS,Z,fpx_ca_n
        RET
fpx_ca_n:
        FPM_COPYN FA, FB
        FX_ST FXS7
        LCALL fpx_natural
        JBS STATUS,Z,fpx_ca_r
        RET
fpx_ca_r:
        FX_LD FXS6
        FX_SUB FXS7
        FX_ST FXS8
        MOV A,FA_S                      ; r > n
        JEQ A,#0,fpx_ca_ok
        BCLR STATUS,Z
        RET
fpx_ca_ok:
        MOV A,#0
        FX_PUT FPX_EA0
        FX_PUT FPX_EA1
        BSET STATUS,Z
        RET

; fpx_small_n: Z set when n (FXS6) <= 1000; then FPX_N := n.
fpx_small_n:
        FX_LD FXS6
        MOV A,FA_E
        JLE A,#FP_EBIAS+2,fpx_sn_yes
        JGE A,#FP_EBIAS+4,fpx_sn_no
        MOV A,FA_M0                     ; 1000..9999: only 1000 itself
        JEQ A,#0x10,fpx_sn_m1
        LJMP fpx_sn_no
fpx_sn_m1:
        MOV A,FA_M1
        JEQ A,#0,fpx_sn_yes
fpx_sn_no:
        BCLR STATUS,Z
        RET
fpx_sn_yes:
        LCALL fpx_tobin
        MOV A,#FPX_N0
        LCALL fpx_put16
        BSET STATUS,Z
        RET

; fpx_exact_out: leaves with the status of FP_ERR, the result rounded to an
; integer below 1e15.
fpx_exact_out:
        LCALL fpx_status
        JBS STATUS,Z,fpx_exact_ok
        LJMP fpx_fail
fpx_exact_ok:
        LCALL fpx_exact_int
        LJMP fpx_ok

; fpx_comb_next: the product loops' step: FXS4 := FA (the product), the
; factor in FXS3 one less, the count in FPX_R0 one less (ACC := it).
fpx_comb_next:
        FX_ST FXS4
        FX_LD FXS3
        FX_SUBK fpk_one
        FX_ST FXS3
        FX_GET FPX_R0
        DEC A,ACC
        FX_PUT FPX_R0
        RET

; fp_npr: FA := n! / (n-r)! for n = FA, r = FB, integers 0 <= r <= n <
; 1e16 (else FPS_DOMAIN); 1e100 or more: FPS_OVERFLOW. FB is kept.
fp_npr:
        LCALL fpx_enter
        LCALL fpx_comb_args
        JBS STATUS,Z,fpx_npr_go
        FX_FAIL FPS_DOMAIN
fpx_npr_go:
        LCALL fpx_small_n
        JBS STATUS,Z,fpx_npr_table
        LJMP fpx_npr_loop
fpx_npr_table:
        FX_LD FXS8
        LCALL fpx_tobin
        MOV A,#FPX_R0
        LCALL fpx_put16                 ; n - r
        CLR FP_T5
        MOV A,#FPX_R0
        LCALL fpx_fact_of
        FX_ST FXS1
        FPM_SETK FP_T5, 1
        MOV A,#FPX_N0
        LCALL fpx_fact_of
        FX_DIV FXS1
        LCALL fpx_ea_scale
        LJMP fpx_exact_out
fpx_npr_loop:                           ; n > 1000: r factors, r <= 40
        FX_LD FXS7
        MOV A,FA_E
        JEQ A,#0,fpx_npr_one
        JGE A,#FP_EBIAS+2,fpx_npr_over
        LCALL fpx_tobin
        MOV A,FP_T0
        JGE A,#41,fpx_npr_over
        FX_PUT FPX_R0                   ; the count
        FX_LDK fpk_one
        FX_ST FXS4                      ; the product
        FX_LD FXS6
        FX_ST FXS3                      ; the factor
fpx_npr_step:
        FX_LD FXS4
        FX_MUL FXS3
        LCALL fpx_status
        JBS STATUS,Z,fpx_npr_next
        LJMP fpx_fail
fpx_npr_next:
        LCALL fpx_comb_next
        JEQ A,#0,fpx_npr_done
        LJMP fpx_npr_step
fpx_npr_done:
        FX_LD FXS4
        CLR FP_ERR
        LJMP fpx_exact_out
fpx_npr_one:
        FX_LDK fpk_one
        LJMP fpx_ok
fpx_npr_over:
        FX_FAIL FPS_OVERFLOW

; fp_ncr: FA := n! / (r! (n-r)!) for n = FA, r = FB, as fp_npr. FB is kept.
fp_ncr:
        LCALL fpx_enter
        LCALL fpx_comb_args
        JBS STATUS,Z,fpx_ncr_go
        FX_FAIL FPS_DOMAIN
fpx_ncr_go:
        ; r' = min(r, n - r) in FXS7
        FX_LD FXS8
        MOV A,#FXS7
        LCALL fpx_ldo
        LCALL fpi_cmp_ao
        JEQ A,#0xFF,fpx_ncr_swap
        LJMP fpx_ncr_r
fpx_ncr_swap:
        FX_ST FXS7                      ; n - r < r: r' = n - r
fpx_ncr_r:
        LCALL fpx_small_n
        JBS STATUS,Z,fpx_ncr_table
        LJMP fpx_ncr_loop
fpx_ncr_table:
        FX_LD FXS7
        LCALL fpx_tobin
        MOV A,#FPX_R0
        LCALL fpx_put16                 ; r'
        CLR FP_T5
        MOV A,#FPX_R0
        LCALL fpx_fact_of
        FX_ST FXS1                      ; r'!
        FX_LD FXS6
        FX_SUB FXS7
        LCALL fpx_tobin
        MOV A,#FPX_R0
        LCALL fpx_put16                 ; n - r'
        CLR FP_T5
        MOV A,#FPX_R0
        LCALL fpx_fact_of
        FX_ST FXS2                      ; (n - r')!
        FPM_SETK FP_T5, 1
        MOV A,#FPX_N0
        LCALL fpx_fact_of
        FX_DIV FXS1
        FX_DIV FXS2
        LCALL fpx_ea_scale
        LJMP fpx_exact_out
fpx_ncr_loop:                           ; n > 1000: r' factors, r' < 70
        FX_LD FXS7
        MOV A,FA_E
        JEQ A,#0,fpx_npr_one
        JGE A,#FP_EBIAS+2,fpx_npr_over
        LCALL fpx_tobin
        MOV A,FP_T0
        JGE A,#70,fpx_npr_over
        FX_PUT FPX_R0                   ; the count
        CLR FP_T1
        MOV A,#0
        FX_PUT FPX_DIVD
        FX_PUT FPX_EA0
        FX_PUT FPX_EA1
        FPM_SETK FP_T5, 1
        LCALL fpx_factld                ; r'! (below 1e99)
        LCALL fpx_ea_add
        LCALL fpx_ea_scale
        FX_ST FXS5
        FX_LDK fpk_one
        FX_ST FXS4
        FX_LD FXS6
        FX_ST FXS3
fpx_ncr_step:
        FX_LD FXS4
        FX_MUL FXS3
        LCALL fpx_status
        JBS STATUS,Z,fpx_ncr_big
        LJMP fpx_fail
fpx_ncr_big:
        FX_GET FPX_DIVD                 ; past 1e50: divide by r'! now
        JEQ A,#0,fpx_ncr_test
        LJMP fpx_ncr_next
fpx_ncr_test:
        MOV A,FA_E
        JGE A,#FP_EBIAS+50,fpx_ncr_div
        LJMP fpx_ncr_next
fpx_ncr_div:
        FX_DIV FXS5
        MOV A,#1
        FX_PUT FPX_DIVD
fpx_ncr_next:
        LCALL fpx_comb_next
        JEQ A,#0,fpx_ncr_done
        LJMP fpx_ncr_step
fpx_ncr_done:
        FX_LD FXS4
        FX_GET FPX_DIVD
        JEQ A,#1,fpx_ncr_out
        FX_DIV FXS5
fpx_ncr_out:
        CLR FP_ERR
        LJMP fpx_exact_out
