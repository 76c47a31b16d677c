; Decimal arithmetic: entry and exit, the result packer, moves, sign and
; comparison.

; --- Entry and exit ----------------------------------------------------------

; Called first by every public routine: keeps the caller's BSR0 and PTRCON,
; selects the work bank and sets the packer's normal exponent range
; (fpi_range_normal does only the last).
fpi_enter:
        FPM_MOVE FP_SBSR, BSR0
        FPM_MOVE FP_SPTR, PTRCON
        MOV BSR0,#FP_BANK
        CLR FP_ERR
fpi_range_normal:
        FPM_SETK FP_ELO, FP_EMIN-1
        FPM_SETK FP_EHI, FP_EMAX+1
        RET

; Jumped to at the end of every public routine: restores the caller's BSR0
; and PTRCON and returns the status in ACC (Z set when it is FPS_OK).
fpi_leave:
        FPM_MOVE PTRCON, FP_SPTR
        FPM_MOVE BSR0, FP_SBSR
        MOV A,FP_ERR
        RET

; --- The result packer -------------------------------------------------------

; fpi_pack: FA := sign FPRS, exponent FPREH:FPREL (of digit r2, + 128) and
; the digits r0..r23 of R, normalised and rounded half away from zero to 16
; digits (the first digit below them decides). Sets FP_ERR: FPS_OVERFLOW
; leaves FA as it was, FPS_UNDERFLOW sets FA to 0. The range is that of
; FP_ELO and FP_EHI: 1e-99..9.99e99 unless the power widens it.
fpi_pack:
        MOV A,FPR0
        .rept 11, i
        OR A,FPR1 + i
        .endr
        JBS STATUS,Z,fpi_pack_zero
fpi_pack_right:                         ; digits above the units: shift down
        MOV A,FPR0
        JEQ A,#0,fpi_pack_left
        MOV A,#0
        .rept 12, i
        RRD FPR0 + i
        .endr
        FPM_REINC
        LJMP fpi_pack_right
fpi_pack_left:                          ; no units digit yet: shift up
        MOVHN A,FPR1
        JGE A,#1,fpi_pack_round
        MOV A,#0
        .rept 11, i
        RLD FPR11 - i
        .endr
        FPM_REDEC
        LJMP fpi_pack_left
fpi_pack_round:                         ; r18 >= 5: one up in r17
        MOV A,FPR9
        JLE A,#0x49,fpi_pack_range
        BCLR STATUS,C
        MOV A,#1
        DADDC FPR8,A
        MOV A,#0
        .rept 7, i
        DADDC FPR7 - i,A
        .endr
        JBC STATUS,C,fpi_pack_range
        FPM_SETK FPR1, 0x10             ; 9.99..9 became 10.00..0
        FPM_REINC
fpi_pack_range:
        MOV A,FPREH
        JEQ A,#0,fpi_pack_small
        JBS FPREH,7,fpi_pack_under
        LJMP fpi_pack_over
fpi_pack_small:
        MOV A,FPREL
        JLE A,FP_ELO,fpi_pack_under
        JGE A,FP_EHI,fpi_pack_over
        FPM_MOVE FA_S, FPRS
        FPM_MOVE FA_E, FPREL
        .rept 8, i
        FPM_MOVE FA_M0 + i, FPR1 + i
        .endr
        CLR FP_ERR
        RET
fpi_pack_zero:
        FPM_CLRN FA
        CLR FP_ERR
        RET
fpi_pack_under:
        FPM_CLRN FA
        FPM_ERR FPS_UNDERFLOW
        RET
fpi_pack_over:
        FPM_ERR FPS_OVERFLOW
        RET

; fpi_clr_r: R0..R16 := 0.
fpi_clr_r:
        .rept 17, i
        CLR FPR0 + i
        .endr
        RET

; fpi_one_a: FA := 1.
fpi_one_a:
        FPM_CLRN FA
        FPM_SETK FA_E, FP_EBIAS
        FPM_SETK FA_M0, 0x10
        RET

; --- Clearing, loading, storing, moving -------------------------------------

; fp_clr_a: FA := 0.
fp_clr_a:
        LCALL fpi_enter
        FPM_CLRN FA
        LJMP fpi_leave

; fp_clr_b: FB := 0.
fp_clr_b:
        LCALL fpi_enter
        FPM_CLRN FB
        LJMP fpi_leave

; fp_ld_a: FA := the 10 bytes at BSR1:FSR1 (banked RAM, read upwards);
; FSR1/BSR1 are left after the number.
fp_ld_a:
        LCALL fpi_enter
        MOV A,#FA
        LJMP fpi_load
; fp_ld_b: FB := the 10 bytes at BSR1:FSR1, as fp_ld_a.
fp_ld_b:
        LCALL fpi_enter
        MOV A,#FB
fpi_load:
        MOV FSR0,A
        FPM_PTRCON 0x33                 ; FSR0 and FSR1 step upwards
        FPM_SETK FP_T0, FPN_SIZE
        REPEAT FP_T0
        MOV INDF0,INDF1
        LJMP fpi_leave

; fp_st_a: the 10 bytes at BSR1:FSR1 := FA; FSR1/BSR1 are left after them.
fp_st_a:
        LCALL fpi_enter
        MOV A,#FA
        LJMP fpi_store
; fp_st_b: the 10 bytes at BSR1:FSR1 := FB, as fp_st_a.
fp_st_b:
        LCALL fpi_enter
        MOV A,#FB
fpi_store:
        MOV FSR0,A
        FPM_PTRCON 0x33
        FPM_SETK FP_T0, FPN_SIZE
        REPEAT FP_T0
        MOV INDF1,INDF0
        LJMP fpi_leave

; fp_ldk_a: FA := the 10-byte constant at TABPTR (a program-memory byte
; address, as .db places it); TABPTR is left after the constant.
fp_ldk_a:
        LCALL fpi_enter
        MOV A,#FA
        LJMP fpi_loadk
; fp_ldk_b: FB := the constant at TABPTR, as fp_ldk_a.
fp_ldk_b:
        LCALL fpi_enter
        MOV A,#FB
fpi_loadk:
        MOV FSR0,A
        FPM_PTRCON 0x11                 ; FSR0 steps upwards
        FPM_SETK FP_T0, FPN_SIZE
        REPEAT FP_T0
        TBLRD INDF0,+
        LJMP fpi_leave

; fp_mov_ab: FB := FA.
fp_mov_ab:
        LCALL fpi_enter
        FPM_COPYN FB, FA
        LJMP fpi_leave

; fp_mov_ba: FA := FB.
fp_mov_ba:
        LCALL fpi_enter
        FPM_COPYN FA, FB
        LJMP fpi_leave

; fp_swap: FA and FB change places.
fp_swap:
        LCALL fpi_enter
        FPM_COPYN FPOB, FA
        FPM_COPYN FA, FB
        FPM_COPYN FB, FPOB
        LJMP fpi_leave

; fp_int_a: FA := ACC, read as an unsigned integer 0..255.
fp_int_a:
        MOV FP_T1,A                     ; before fpi_enter changes ACC
        LCALL fpi_enter
        LCALL fpi_clr_r
        CLR FP_T2                       ; hundreds
        MOV A,FP_T1
fpi_int_h:
        JLE A,#99,fpi_int_t0
        ADD A,#0x9C                     ; -100
        INC FP_T2
        LJMP fpi_int_h
fpi_int_t0:
        CLR FP_T3                       ; tens
fpi_int_t:
        JLE A,#9,fpi_int_u
        ADD A,#0xF6                     ; -10
        INC FP_T3
        LJMP fpi_int_t
fpi_int_u:
        SWAP A,ACC
        MOV FPR2,A                      ; units in r4
        MOV A,FP_T2
        SWAP A,ACC
        OR A,FP_T3
        MOV FPR1,A                      ; hundreds in r2, tens in r3
        CLR FPRS
        CLR FPREH
        FPM_SETK FPREL, FP_EBIAS+2
        LCALL fpi_pack
        LJMP fpi_leave

; --- Sign and comparison -----------------------------------------------------

; fp_neg: FA := -FA (0 stays 0).
fp_neg:
        LCALL fpi_enter
        MOV A,FA_E
        JEQ A,#0,fpi_neg_done
        MOV A,FA_S
        XOR A,#0x80
        MOV FA_S,A
fpi_neg_done:
        LJMP fpi_leave

; fp_abs: FA := |FA|.
fp_abs:
        LCALL fpi_enter
        CLR FA_S
        LJMP fpi_leave

; fp_cmp: compares FA with FB. ACC := 0 when equal, 1 when FA > FB, 0xFF
; when FA < FB; Z is set when equal. FA and FB are kept; FP_ERR := 0.
fp_cmp:
        LCALL fpi_enter
        MOV A,FA_S
        JEQ A,FB_S,fpi_cmp_mag
        ; Signs differ (a zero is positive): the positive one is greater.
        JEQ A,#0,fpi_cmp_gt
        LJMP fpi_cmp_lt
fpi_cmp_mag:
        LCALL fpi_cmp_ab                ; ACC := sign of |FA| - |FB|
        JEQ A,#0,fpi_cmp_eq
        MOV FP_T0,A
        MOV A,FA_S
        JEQ A,#0,fpi_cmp_keep
        MOV A,FP_T0                     ; both negative: the order turns
        XOR A,#0xFE
        LJMP fpi_cmp_out
fpi_cmp_keep:
        MOV A,FP_T0
        LJMP fpi_cmp_out
fpi_cmp_gt:
        MOV A,#1
        LJMP fpi_cmp_out
fpi_cmp_lt:
        MOV A,#0xFF
        LJMP fpi_cmp_out
fpi_cmp_eq:
        MOV A,#0
fpi_cmp_out:
        MOV FP_T0,A
        FPM_MOVE PTRCON, FP_SPTR
        FPM_MOVE BSR0, FP_SBSR
        MOV A,FP_T0                     ; Z as the result
        RET

        ; One byte of a magnitude comparison: equal goes on, else decide.
        .macro FPM_CMPB x, y
        MOV A,x
        JEQ A,y,@next
        JGE A,y,fpi_cmpab_gt
        LJMP fpi_cmpab_lt
@next:
        .endm

; fpi_cmp_ab: ACC := 0 if |FA| = |FB|, 1 if |FA| > |FB|, 0xFF if less
; (exponent first, then the digits; zero has the smallest exponent).
fpi_cmp_ab:
        FPM_CMPB FA_E, FB_E
        .rept 8, i
        FPM_CMPB FA_M0 + i, FB_M0 + i
        .endr
        MOV A,#0
        RET
fpi_cmpab_gt:
        MOV A,#1
        RET
fpi_cmpab_lt:
        MOV A,#0xFF
        RET
