; Decimal function library: the frame of the function routines (entry, exit,
; errors), their number slots in bank 24 and the operations on them.
;
; The function routines (fplog.s, fpexp.s, fptrig.s, fpatan.s, fpround.s,
; fpcomb.s, fpfrac.s) are built from the arithmetic's internal routines
; (fpi_add, fpi_mul, fpi_div, fpi_sqrt, ...), which work on FA and OPB with
; BSR0 = FP_BANK. Intermediate numbers live in slots of 10 bytes in bank
; FPX_BANK, reached through FSR1/BSR1, so BSR0 stays FP_BANK throughout; the
; frame's byte cells in bank FPX_CBANK are read and written with BSR0 =
; FPX_CBANK for a moment.
;
; A public function routine starts with LCALL fpx_enter and ends with LJMP
; fpx_ok (status FPS_OK) or, with the status in ACC, LJMP fpx_fail (FA as at
; the call, or 0 for FPS_UNDERFLOW) or LJMP fpx_leave (FA and FP_ERR as they
; are). Its work is an internal routine fpx_NAME that expects BSR0 =
; FP_BANK, leaves the status in FP_ERR and ACC and may be called by other
; function routines: the public routines never call each other, so the
; frame's cells hold the caller's state for the whole call.

FPX_BANK        = 24            ; the function routines' bank
; Slots: 10-byte numbers in bank 24. Slot 0 keeps the caller's FA. The
; leaf routines (series and reductions: fpx_lnparts, fpx_expm, fpx_sincos,
; fpx_atanr, fpx_poly) use slots 1..5; the routines built on them use
; slots 6..11.
        .data fpx_slots, 0x80, 0xFF, FPX_BANK
FXS0:           .ds FPN_SIZE ; the caller's FA
FXS1:           .ds FPN_SIZE
FXS2:           .ds FPN_SIZE
FXS3:           .ds FPN_SIZE
FXS4:           .ds FPN_SIZE
FXS5:           .ds FPN_SIZE ; fpx_poly's variable
FXS6:           .ds FPN_SIZE
FXS7:           .ds FPN_SIZE
FXS8:           .ds FPN_SIZE
FXS9:           .ds FPN_SIZE
FXS10:          .ds FPN_SIZE
FXS11:          .ds FPN_SIZE
        .ends
FPX_CBANK       = 25            ; the frame's byte cells (BSR0 = FPX_CBANK)
FPX_TBANK       = 26            ; fpx_twoprod's slots (FX_LDT, FX_STT, ...)
        .data fpx_tslots, 0x80, 0xFF, FPX_TBANK
FXT_A1:         .ds FPN_SIZE ; a's first 8 digits
FXT_A2:         .ds FPN_SIZE ; a - a1
FXT_B:          .ds FPN_SIZE ; b
FXT_B1:         .ds FPN_SIZE ; b's first 8 digits
FXT_B2:         .ds FPN_SIZE ; b - b1
FXT_P:          .ds FPN_SIZE ; a x b rounded
FXT_S:          .ds FPN_SIZE ; the rest, summed
FXT_L:          .ds FPN_SIZE ; fpx_powr: ln x to 16 digits
FXT_YL:         .ds FPN_SIZE ; fpx_powr: the rest of y (y = FB + it)
FXT_YH:         .ds FPN_SIZE ; fpx_root: 1 / the index
FXT_FB:         .ds FPN_SIZE ; fp_xroot, fp_cbrt: the caller's FB
FXT_T:          .ds FPN_SIZE ; a number kept for a moment
        .ends
        .data fpx_cells, 0x80, 0xFF, FPX_CBANK
FPX_SBSR:       .ds 1   ; the caller's BSR0
FPX_SPTR:       .ds 1   ; the caller's PTRCON
FPX_ARG:        .ds 1   ; ACC at the call (angle unit, digits)
FPX_TP0:        .ds 1   ; fpx_poly: the table pointer (3 bytes)
FPX_TP1:        .ds 1
FPX_TP2:        .ds 1
FPX_CNT:        .ds 1   ; fpx_poly: coefficients still to come
FPX_FLAG:       .ds 1   ; the public routine's flags (result sign)
FPX_K0:         .ds 1   ; a binary integer kept across calls
FPX_K1:         .ds 1
FPX_Q:          .ds 1   ; the trigonometric quadrant and flags
FPX_IDX:        .ds 1   ; a table index, a flag
FPX_UNIT:       .ds 1   ; the angle unit of the call (0..2)
FPX_RK:         .ds 1   ; fpx_root: the power of ten taken out
FPX_AINV:       .ds 1   ; fpx_atanu: 1 when it took atan(1/v)
FPX_SIGN:       .ds 1   ; the sign of a result (0 or 0x80)
FPX_EA0:        .ds 1   ; fpcomb.s: a power of ten (16 bits)
FPX_EA1:        .ds 1
FPX_N0:         .ds 1   ; fpcomb.s: n (16 bits)
FPX_N1:         .ds 1
FPX_R0:         .ds 1   ; fpcomb.s: r (16 bits)
FPX_R1:         .ds 1
FPX_DIVD:       .ds 1   ; fpcomb.s: 1 once the loop divided by r!
FPX_LNI:        .ds 1   ; fpx_lnparts: the index of c in fpk_lnc
        .ends

; --- Macros ----------------------------------------------------------------

        .macro FX_TAB lab               ; TABPTR := byte address of lab
        MOV TABPTRL,#((lab)*2)&0xFF
        MOV TABPTRM,#(((lab)*2)>>8)&0xFF
        MOV TABPTRH,#((lab)*2)>>16
        .endm

        .macro FX_LD s                  ; FA := slot s
        MOV A,#s
        LCALL fpx_ld
        .endm

        .macro FX_ST s                  ; slot s := FA
        MOV A,#s
        LCALL fpx_st
        .endm

        .macro FX_ADD s                 ; FA := FA + slot s
        MOV A,#s
        LCALL fpx_add
        .endm

        .macro FX_SUB s                 ; FA := FA - slot s
        MOV A,#s
        LCALL fpx_sub
        .endm

        .macro FX_MUL s                 ; FA := FA x slot s
        MOV A,#s
        LCALL fpx_mul
        .endm

        .macro FX_DIV s                 ; FA := FA / slot s
        MOV A,#s
        LCALL fpx_div
        .endm

        .macro FX_LDT s                 ; FA := slot s of bank FPX_TBANK
        MOV A,#s
        LCALL fpx_ldt
        .endm

        .macro FX_STT s                 ; slot s of bank FPX_TBANK := FA
        MOV A,#s
        LCALL fpx_stt
        .endm

        .macro FX_OPT s                 ; OPB := slot s of bank FPX_TBANK
        MOV A,#s
        LCALL fpx_ldot
        .endm

        .macro FX_LDK lab               ; FA := the constant at lab
        FX_TAB lab
        LCALL fpx_ldk
        .endm

        .macro FX_ADDK lab              ; FA := FA + the constant at lab
        FX_TAB lab
        LCALL fpx_addk
        .endm

        .macro FX_SUBK lab              ; FA := FA - the constant at lab
        FX_TAB lab
        LCALL fpx_subk
        .endm

        .macro FX_MULK lab              ; FA := FA x the constant at lab
        FX_TAB lab
        LCALL fpx_mulk
        .endm

        .macro FX_DIVK lab              ; FA := FA / the constant at lab
        FX_TAB lab
        LCALL fpx_divk
        .endm

        .macro FX_NEG                   ; FA := -FA
        LCALL fpx_neg
        .endm

        .macro FX_GET cell              ; ACC := a byte cell of bank 25
        MOV BSR0,#FPX_CBANK
        MOV A,cell
        MOV BSR0,#FP_BANK
        .endm

        .macro FX_PUT cell              ; a byte cell of bank 25 := ACC
        MOV BSR0,#FPX_CBANK
        MOV cell,A
        MOV BSR0,#FP_BANK
        .endm

        .macro FX_FAIL code             ; leave with an error status
        MOV A,#code
        LJMP fpx_fail
        .endm

; --- Entry and exit --------------------------------------------------------

; fpx_enter: the first call of a public function routine. Keeps the
; caller's BSR0, PTRCON, ACC and FA in bank 24; BSR0 := FP_BANK, FP_ERR :=
; FPS_OK, the packer's normal range.
fpx_enter:
        MOV FP_T6,A
        LCALL fpi_enter
        MOV BSR0,#FPX_CBANK
        FPM_MOVE FPX_SBSR, FP_SBSR
        FPM_MOVE FPX_SPTR, FP_SPTR
        FPM_MOVE FPX_ARG, FP_T6
        CLR FPX_FLAG
        MOV BSR0,#FPX_BANK
        FPM_COPYN FXS0, FA
        MOV BSR0,#FP_BANK
        RET

; fpx_ok: leaves with FPS_OK.
fpx_ok:
        CLR FP_ERR
; fpx_leave: leaves with FP_ERR and FA as they are.
fpx_leave:
        MOV BSR0,#FPX_CBANK
        FPM_MOVE FP_SBSR, FPX_SBSR
        FPM_MOVE FP_SPTR, FPX_SPTR
        MOV BSR0,#FP_BANK
        LJMP fpi_leave

; fpx_fail: leaves with the status in ACC: FA := 0 for FPS_UNDERFLOW, the
; caller's FA for any other.
fpx_fail:
        MOV FP_ERR,A
        JEQ A,#FPS_UNDERFLOW,fpx_fail_zero
        MOV BSR0,#FPX_BANK
        FPM_COPYN FA, FXS0
        LJMP fpx_leave
fpx_fail_zero:
        FPM_CLRN FA
        LJMP fpx_leave

; fpx_status: ACC := FP_ERR, Z set when it is FPS_OK (after an internal
; routine that leaves ACC otherwise).
fpx_status:
        MOV A,FP_ERR
        RET

; --- Slots -----------------------------------------------------------------

; fpx_ld: FA := the slot at ACC. fpx_ldo: OPB := the slot at ACC.
; fpx_ldt, fpx_ldot: the same for the slots of bank FPX_TBANK.
fpx_ldt:
        MOV FSR1,A
        MOV A,#FPX_TBANK
        MOV BSR1,A
        MOV A,#FA
        LJMP fpx_copy_bank
fpx_ldot:
        MOV FSR1,A
        MOV A,#FPX_TBANK
        MOV BSR1,A
        MOV A,#FPOB
        LJMP fpx_copy_bank
fpx_ld:
        MOV FSR1,A
        MOV A,#FA
        LJMP fpx_copy_in
fpx_ldo:
        MOV FSR1,A
        MOV A,#FPOB
fpx_copy_in:                            ; 10 bytes from FSR1 (bank 24) to ACC
        MOV FSR0,A
        MOV A,#FPX_BANK
        MOV BSR1,A
        LJMP fpx_copy_go
fpx_copy_bank:                          ; the same, BSR1 set
        MOV FSR0,A
fpx_copy_go:
        FPM_PTRCON 0x33
        FPM_SETK FP_T0, FPN_SIZE
        REPEAT FP_T0
        MOV INDF0,INDF1
        RET

; fpx_st: the slot at ACC := FA. fpx_stt: the same in bank FPX_TBANK.
fpx_stt:
        MOV FSR1,A
        MOV A,#FPX_TBANK
        LJMP fpx_st_bank
fpx_st:
        MOV FSR1,A
        MOV A,#FPX_BANK
fpx_st_bank:
        MOV BSR1,A
        MOV A,#FA
        MOV FSR0,A
        FPM_PTRCON 0x33
        FPM_SETK FP_T0, FPN_SIZE
        REPEAT FP_T0
        MOV INDF1,INDF0
        RET

; fpx_ldk / fpx_ldko: FA / OPB := the constant at TABPTR; TABPTR is left
; after it.
fpx_ldk:
        MOV A,#FA
        LJMP fpx_ldk_to
fpx_ldko:
        MOV A,#FPOB
fpx_ldk_to:
        MOV FSR0,A
        FPM_PTRCON 0x11
        FPM_SETK FP_T0, FPN_SIZE
        REPEAT FP_T0
        TBLRD INDF0,+
        RET

; --- Operations: FA := FA op slot ACC / FA op the constant at TABPTR ------

fpx_add:
        LCALL fpx_ldo
        LJMP fpi_add
fpx_sub:
        LCALL fpx_ldo
        LJMP fpx_sub_o
fpx_mul:
        LCALL fpx_ldo
        LJMP fpi_mul
fpx_div:
        LCALL fpx_ldo
        LJMP fpi_div
fpx_addk:
        LCALL fpx_ldko
        LJMP fpi_add
fpx_subk:
        LCALL fpx_ldko
fpx_sub_o:                              ; FA := FA - OPB
        MOV A,FPOB_S
        XOR A,#0x80
        MOV FPOB_S,A
        LJMP fpi_add
fpx_mulk:
        LCALL fpx_ldko
        LJMP fpi_mul
fpx_divk:
        LCALL fpx_ldko
        LJMP fpi_div

; fpx_twoprod: FA := P = a x b rounded and FXS8 := p = a x b - P exactly
; (to far below P's last digit), for a in FXS9 and b in FA (Dekker: with
; 8-digit halves a1 + a2, b1 + b2 every partial product is exact, and so is
; a1 b1 - P). Uses bank FPX_TBANK.
fpx_twoprod:
        FX_STT FXT_B
        CLR FP_T5
        MOV A,#8
        LCALL fpx_keep
        FX_STT FXT_B1
        FX_LDT FXT_B
        FX_OPT FXT_B1
        LCALL fpx_sub_o
        FX_STT FXT_B2
        FX_LD FXS9
        CLR FP_T5
        MOV A,#8
        LCALL fpx_keep
        FX_STT FXT_A1
        FX_LD FXS9
        FX_OPT FXT_A1
        LCALL fpx_sub_o
        FX_STT FXT_A2
        FX_LD FXS9
        FX_OPT FXT_B
        LCALL fpi_mul
        FX_STT FXT_P
        FX_LDT FXT_A1                   ; a1 b1 - P
        FX_OPT FXT_B1
        LCALL fpi_mul
        FX_OPT FXT_P
        LCALL fpx_sub_o
        FX_STT FXT_S
        FX_LDT FXT_A1                   ; + a1 b2
        FX_OPT FXT_B2
        LCALL fpx_tp_add
        FX_LDT FXT_A2                   ; + a2 b1
        FX_OPT FXT_B1
        LCALL fpx_tp_add
        FX_LDT FXT_A2                   ; + a2 b2
        FX_OPT FXT_B2
        LCALL fpx_tp_add
        FX_ST FXS8
        FX_LDT FXT_P
        RET
fpx_tp_add:                             ; FA := S := S + FA x OPB
        LCALL fpi_mul
        FX_OPT FXT_S
        LCALL fpi_add
        FX_STT FXT_S
        RET

; fpx_neg: FA := -FA (0 stays 0).
fpx_neg:
        MOV A,FA_E
        JEQ A,#0,fpx_neg_done
        MOV A,FA_S
        XOR A,#0x80
        MOV FA_S,A
fpx_neg_done:
        RET

; fpx_poly: FA := c1 x^(n-1) + c2 x^(n-2) + .. + cn (Horner's rule) for x
; in slot FXS5 and the n = ACC coefficients at TABPTR, the highest first.
; n - 1 multiplications and additions; each rounds to 16 digits.
fpx_poly:
        FX_PUT FPX_CNT
        LCALL fpx_ldk
fpx_poly_next:
        FX_GET FPX_CNT
        DEC A,ACC
        JEQ A,#0,fpx_poly_done
        FX_PUT FPX_CNT
        MOV BSR0,#FPX_CBANK
        FPM_MOVE FPX_TP0, TABPTRL
        FPM_MOVE FPX_TP1, TABPTRM
        FPM_MOVE FPX_TP2, TABPTRH
        MOV BSR0,#FP_BANK
        FX_MUL FXS5
        MOV BSR0,#FPX_CBANK
        FPM_MOVE TABPTRL, FPX_TP0
        FPM_MOVE TABPTRM, FPX_TP1
        FPM_MOVE TABPTRH, FPX_TP2
        MOV BSR0,#FP_BANK
        LCALL fpx_addk
        LJMP fpx_poly_next
fpx_poly_done:
        RET

; --- Integers inside numbers -----------------------------------------------

; fpx_keep: FA := FA with ACC significant digits (-128..127) kept, the rest
; dropped: rounded half away from zero when FP_T5 is 1, cut off (toward
; zero) when it is 0. ACC <= 0 keeps none (0, or 1 in the last place above
; the number when rounding carries: ACC = 0 rounds at the first digit).
; ACC >= 16 keeps FA. Uses R, FP_T0, FP_T1. FP_ERR: FPS_OK, or FPS_OVERFLOW
; when rounding reaches 1e100 (FA kept).
fpx_keep:
        MOV FP_T1,A
        MOV A,FA_E
        JEQ A,#0,fpx_keep_same
        JBS FP_T1,7,fpx_keep_zero       ; fewer than none
        MOV A,FP_T1
        JGE A,#16,fpx_keep_same
        LCALL fpx_mant_r
        FPM_MOVE FPRS, FA_S
        FPM_MOVE FPREL, FA_E
        MOV A,FP_T1                     ; 16 - kept places down
        SUB A,#16
        MOV FP_T0,A
        ADD FPREL,A
fpx_keep_shift:
        MOV A,#0
        .rept 9, i
        RRD FPR1 + i
        .endr
        DJNZ FP_T0,fpx_keep_shift
        MOV A,FP_T5
        JEQ A,#0,fpx_keep_cut
        MOV A,FPR9
        JLE A,#0x49,fpx_keep_cut
        BCLR STATUS,C
        MOV A,#1
        DADDC FPR8,A
        MOV A,#0
        .rept 8, i
        DADDC FPR7 - i,A
        .endr
fpx_keep_cut:
        CLR FPR9
        CLR FPREH
        LJMP fpi_pack
fpx_keep_zero:
        FPM_CLRN FA
fpx_keep_same:
        CLR FP_ERR
        RET

; fpx_mant_r: R := 0 with FA's mantissa in R1..R8 (digits r2..r17).
fpx_mant_r:
        LCALL fpi_clr_r
        .rept 8, i
        FPM_MOVE FPR1 + i, FA_M0 + i
        .endr
        RET

; fpx_intdigits: ACC := the number of FA's digits above the point, as a
; signed byte (FA_E - 127: 1 for 1 <= |FA| < 10, 0 for 0.1 .. 1, negative
; below; -127 for 0).
fpx_intdigits:
        MOV A,FA_E
        ADD A,#0x81                     ; -127
        RET

; fpx_trunc: FA := its integer part (toward zero).
fpx_trunc:
        CLR FP_T5
        LCALL fpx_intdigits
        LJMP fpx_keep

; fpx_rint: FA := FA rounded half away from zero to an integer.
fpx_rint:
        FPM_SETK FP_T5, 1
        LCALL fpx_intdigits
        LJMP fpx_keep

; fpx_isint: Z set when FA is an integer (0 included). Uses FP_T0.
fpx_isint:
        MOV A,FA_E
        JEQ A,#0,fpx_isint_yes
        JLE A,#FP_EBIAS-1,fpx_isint_no
        JGE A,#FP_EBIAS+15,fpx_isint_yes
        ; digits d(k+1)..d16 must be 0, k = FA_E - 127 (1..15)
        ADD A,#0x81
        MOV FP_T0,A
        LCALL fpx_keep_probe
        RET
fpx_isint_yes:
        BSET STATUS,Z
        RET
fpx_isint_no:
        BCLR STATUS,Z
        RET

; fpx_keep_probe: Z set when FA's digits after the first FP_T0 (1..15) are
; all 0. Uses R.
fpx_keep_probe:
        LCALL fpx_mant_r
fpx_probe_shift:                        ; the kept digits leave at the top
        MOV A,#0
        .rept 8, i
        RLD FPR8 - i
        .endr
        DJNZ FP_T0,fpx_probe_shift
        MOV A,FPR1
        .rept 7, i
        OR A,FPR2 + i
        .endr
        RET

; fpx_tobin: FP_T1:FP_T0 := |FA| as a binary number modulo 65536, FA an
; integer below 1e16 (its integer digits, at most 16). FA is kept. Uses
; FPQ0..FPQ7, FP_T2..FP_T4.
fpx_tobin:
        CLR FP_T0
        CLR FP_T1
        MOV A,FA_E
        JLE A,#FP_EBIAS-1,fpx_tobin_done
        ADD A,#0x81                     ; the count of integer digits
        JLE A,#16,fpx_tobin_count
        MOV A,#16
fpx_tobin_count:
        MOV FP_T2,A
        .rept 8, i
        FPM_MOVE FPQ0 + i, FA_M0 + i
        .endr
fpx_tobin_digit:
        MOV A,#0
        .rept 8, i
        RLD FPQ7 - i
        .endr
        MOV FP_T4,A                     ; the digit
        BCLR STATUS,C                   ; n := n x 10 + digit
        RLC FP_T0
        RLC FP_T1
        FPM_MOVE FP_T3, FP_T0           ; 2n
        MOV A,FP_T1
        MOV FP_T6,A
        BCLR STATUS,C
        RLC FP_T0
        RLC FP_T1
        BCLR STATUS,C
        RLC FP_T0
        RLC FP_T1                       ; 8n
        MOV A,FP_T3
        ADD FP_T0,A
        MOV A,FP_T6
        ADDC FP_T1,A
        MOV A,FP_T4
        ADD FP_T0,A
        MOV A,#0
        ADDC FP_T1,A
        DJNZ FP_T2,fpx_tobin_digit
fpx_tobin_done:
        RET

; fpx_scale: FA := FA x 10^(FP_T1:FP_T0, two's complement), FA not 0. FP_ERR:
; FPS_OK, FPS_OVERFLOW (FA kept) or FPS_UNDERFLOW (FA := 0).
fpx_scale:
        CLR FP_ERR
        MOV A,FA_E
        ADD FP_T0,A
        MOV A,#0
        ADDC FP_T1,A                    ; the new biased exponent, 16 bits
        JBS FP_T1,7,fpx_scale_under
        MOV A,FP_T1
        JEQ A,#0,fpx_scale_small
        LJMP fpx_scale_over
fpx_scale_small:
        MOV A,FP_T0
        JLE A,#FP_EMIN-1,fpx_scale_under
        JGE A,#FP_EMAX+1,fpx_scale_over
        MOV FA_E,A
        RET
fpx_scale_under:
        FPM_CLRN FA
        FPM_ERR FPS_UNDERFLOW
        RET
fpx_scale_over:
        FPM_ERR FPS_OVERFLOW
        RET

; fpx_tabidx: TABPTR := TABPTR + 10 x ACC, the ACC-th number of a table.
; Uses FP_T0..FP_T3.
fpx_tabidx:
        MOV FP_T0,A
        CLR FP_T1
; fpx_tabidx16: the same for the 16-bit index FP_T1:FP_T0.
fpx_tabidx16:
        BCLR STATUS,C
        RLC FP_T0
        RLC FP_T1                       ; 2i
        FPM_MOVE FP_T2, FP_T0
        FPM_MOVE FP_T3, FP_T1
        BCLR STATUS,C
        RLC FP_T0
        RLC FP_T1
        BCLR STATUS,C
        RLC FP_T0
        RLC FP_T1                       ; 8i
        MOV A,FP_T2
        ADD FP_T0,A
        MOV A,FP_T3
        ADDC FP_T1,A                    ; 10i
        MOV A,FP_T1
        ADD TABPTRM,A
        MOV A,#0
        ADDC TABPTRH,A
        MOV A,FP_T0
        ADD TABPTRL,A                   ; its carry steps TABPTRM, but
        MOV A,TABPTRL                   ; TABPTRM's own carry is lost:
        JGE A,FP_T0,fpx_tabidx_done     ; (no carry: the sum is not below FP_T0)
        MOV A,TABPTRM
        JEQ A,#0,fpx_tabidx_high        ; TABPTRM went round: TABPTRH steps
fpx_tabidx_done:
        RET
fpx_tabidx_high:
        INC TABPTRH
        RET
