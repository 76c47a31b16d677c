; KV-9 Ultra firmware: the number formats of the result.
;
; fmt_text writes the text of FA as the setup's number format (NFMT) and
; the ENG steps (F2_ENG, RES_ENG) have it, into FMTBANK:
;   Norm   10 significant digits, trailing zeros dropped; fixed notation
;          for 1e-9 <= |x| < 1e10, else a mantissa 1 <= |m| < 10 and an
;          exponent
;   Fix f  f digits after the point (f = 0..9), as many as the 10 digits
;          shown leave (9999.5 in Fix 9 is 9999.500000); from 1e10 on as
;          Norm
;   Sci s  s significant digits (1..10), trailing zeros kept, always with
;          an exponent
;   ENG    the digits of Norm (Sci: its s digits), the exponent a multiple
;          of 3; RES_ENG steps of 3 move it down (negative: up), the
;          mantissa staying within 0.001 <= |m| < 1e12 and the exponent
;          within -99..99
; Values are rounded half away from zero to the digits shown, from the 16
; digits of FA. fmt_round makes the shown value the number itself (Rnd).
;
; FMTBANK: D[0..39] at 0x80.. (one digit a byte, D[1] the first, D[0] for
; the carry of the rounding, zeros after D[16]), a number kept by fmt_dms,
; then the texts.

FMTBANK         = 48
        .data calc_format, 0x80, 0xFF, FMTBANK
FMT_D:          .ds 40  ; the digits D[0..39]
FMT_KEEP:       .ds 10  ; fmt_dms, fmt_frac: the numbers they work on (10
FMT_KEEP2:      .ds 10  ; bytes each)
                .ds 4   ; free
RES_STR:        .ds 24  ; the mantissa or fixed number, NUL-terminated
RES_ESTR:       .ds 6   ; the exponent's text, empty without one
RES_SCI:        .ds 1   ; 1: the number has an exponent
                .ds 1   ; free
SEC_STR:        .ds 32  ; the second value of Pol and Rec as one text
        .ends

; Scratch while formatting: FM_SIGN, FM_OPT, FM_X (ram.s: they share the
; result's drawing state, which is free then), FMT_SAVE6 (bank 0: T6 while
; fmt_round runs).
; T4: the exponent of the rounded value + 128 (0: the value is 0);
; T3: p + 128, the place of the point (p digits after the first before
; it); T2: the digits to write; T5: digits to round to; T0, T1, T6, T7.

; fmt_dptr: BSR1:FSR1 := D[ACC].
fmt_dptr:
        ADD A,#FMT_D
        MOV FSR1,A
        MOV A,#FMTBANK
        MOV BSR1,A
        RET

        .macro FMT_UNPACK byte
        SWAP A,byte
        AND A,#0x0F
        MOV INDF2,A
        MOV A,byte
        AND A,#0x0F
        MOV INDF2,A
        .endm

        ; Two digits from INDF1 (stepping upwards) into byte.
        .macro FMT_PACK byte
        SWAP A,INDF1
        MOV byte,A
        MOV A,INDF1
        OR byte,A
        .endm

; fmt_unpack: D := the digits of FA, T4 := its exponent byte, FM_SIGN its
; sign.
fmt_unpack:
        MOV A,FA_S
        MOV FM_SIGN,A
        MOV A,FA_E
        MOV T4,A
        MOV A,#FMTBANK
        MOV BSR2,A
        MOV A,#FMT_D
        MOV FSR2,A
        MOV A,#PTR_F2UP
        MOV PTRCON,A
        CLR INDF2
        FMT_UNPACK FA_M0
        FMT_UNPACK FA_M1
        FMT_UNPACK FA_M2
        FMT_UNPACK FA_M3
        FMT_UNPACK FA_M4
        FMT_UNPACK FA_M5
        FMT_UNPACK FA_M6
        FMT_UNPACK FA_M7
        MOV A,#40 - 17
        MOV T0,A
        REPEAT T0
        CLR INDF2
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        RET

; fmt_round_to: D rounded to T5 significant digits (two's complement;
; 16 or more: kept, 0 or less: to a power of ten or 0); T4 follows a carry
; and is 0 when the value becomes 0.
fmt_round_to:
        MOV A,T4
        JEQ A,#0,fmt_round_to_done
        MOV A,T5
        JGE A,#0x80,fmt_round_to_zero   ; fewer than none
        JGE A,#16,fmt_round_to_done
        ; The digit after the last kept decides.
        JMP fmt_round_to_look
; fmt_cut_to: as fmt_round_to, but the digits after the T5-th are dropped.
fmt_cut_to:
        MOV A,T4
        JEQ A,#0,fmt_round_to_done
        MOV A,T5
        JGE A,#0x80,fmt_round_to_zero
        JGE A,#16,fmt_round_to_done
        JMP fmt_round_to_cut
fmt_round_to_look:
        ADD A,#1
        CALL fmt_dptr
        MOV A,INDF1
        JLE A,#4,fmt_round_to_cut
        MOV A,T5
        MOV T1,A
fmt_round_to_carry:
        MOV A,T1
        CALL fmt_dptr
        MOV A,INDF1
        ADD A,#1
        MOV INDF1,A
        JLE A,#9,fmt_round_to_cut
        CLR INDF1
        DEC T1
        JMP fmt_round_to_carry          ; D[0] = 0 stops it
fmt_round_to_cut:
        ; D[T5 + 1 .. 16] := 0.
        MOV A,T5
        ADD A,#1
        MOV T1,A
fmt_round_to_clear:
        MOV A,T1
        JGE A,#17,fmt_round_to_carried
        CALL fmt_dptr
        CLR INDF1
        INC T1
        JMP fmt_round_to_clear
fmt_round_to_carried:
        MOV A,#0
        CALL fmt_dptr
        MOV A,INDF1
        JEQ A,#0,fmt_round_to_check
        CLR INDF1                       ; 9.99 became 10.0: 1.00, one place up
        MOV A,#1
        CALL fmt_dptr
        MOV A,#1
        MOV INDF1,A
        INC T4
fmt_round_to_check:
        MOV A,#1
        CALL fmt_dptr
        MOV A,INDF1
        JEQ A,#0,fmt_round_to_zero
fmt_round_to_done:
        RET
fmt_round_to_zero:
        CLR T4
        MOV A,#1
        MOV T1,A
        JMP fmt_round_to_clear_all
fmt_round_to_clear_all:
        MOV A,T1
        JGE A,#17,fmt_round_to_done
        CALL fmt_dptr
        CLR INDF1
        INC T1
        JMP fmt_round_to_clear_all

; fmt_digits_for: T5 := the digits the format shows of D (before rounding):
; Norm 10, Sci s, Fix: e + 1 + f, at most 10 (e: T4 - 128).
fmt_digits_for:
        MOV A,NFMT
        AND A,#0xF0
        JEQ A,#FMT_SCI,fmt_digits_sci
        JEQ A,#FMT_FIX,fmt_digits_fix
fmt_digits_ten:
        MOV A,#10
        MOV T5,A
        RET
fmt_digits_sci:
        MOV A,NFMT
        AND A,#0x0F
        MOV T5,A
        RET
fmt_digits_fix:
        MOV A,T4
        JGE A,#128 + 10,fmt_digits_ten  ; 1e10 and above: as Norm
        MOV A,NFMT
        AND A,#0x0F
        ADD A,T4
        ADD A,#256 - 127                ; e + 1 + f
        MOV T5,A
        JGE A,#0x80,fmt_digits_done     ; below the last place shown
        JLE A,#10,fmt_digits_done
        MOV A,#10
        MOV T5,A
fmt_digits_done:
        RET

; fmt_round: FA := FA rounded to the digits the number format shows (Rnd).
; ACC := FPS_OK (Z set) or FPS_OVERFLOW (FA kept). Keeps T6.
fmt_round:
        MOV A,T6
        MOV FMT_SAVE6,A
        CALL fmt_unpack
        CALL fmt_digits_for
        CALL fmt_round_to
        CALL fmt_pack
        MOV T0,A
        MOV A,FMT_SAVE6
        MOV T6,A
        MOV A,T0
        TST ACC
        RET

; fmt_pack: FA := the number of D, T4 and FM_SIGN. ACC := FPS_OK, or
; FPS_OVERFLOW (FA kept) for 1e100 and above.
fmt_pack:
        MOV A,T4
        JGE A,#FP_EMAX + 1,fmt_pack_over
        JEQ A,#0,fmt_pack_zero
        MOV FA_E,A
        MOV A,FM_SIGN
        MOV FA_S,A
        MOV A,#1
        CALL fmt_dptr
        MOV A,#PTR_F12UP
        MOV PTRCON,A
        FMT_PACK FA_M0
        FMT_PACK FA_M1
        FMT_PACK FA_M2
        FMT_PACK FA_M3
        FMT_PACK FA_M4
        FMT_PACK FA_M5
        FMT_PACK FA_M6
        FMT_PACK FA_M7
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        MOV A,#FPS_OK
        RET
fmt_pack_zero:
        CLR FA_S
        CLR FA_E
        CLR FA_M0
        CLR FA_M1
        CLR FA_M2
        CLR FA_M3
        CLR FA_M4
        CLR FA_M5
        CLR FA_M6
        CLR FA_M7
        MOV A,#FPS_OK
        RET
fmt_pack_over:
        MOV A,#FPS_OVERFLOW
        RET

; fmt_whole: FA := FA rounded (ACC 0) or cut (ACC 1) to a whole number
; (below 1e16).
fmt_whole:
        MOV T6,A
        CALL fmt_unpack
        MOV A,T4
        ADD A,#256 - 127
        MOV T5,A                        ; e + 1 digits before the point
        MOV A,T6
        JEQ A,#0,fmt_whole_round
        CALL fmt_cut_to
        JMP fmt_pack
fmt_whole_round:
        CALL fmt_round_to
        JMP fmt_pack

; fmt_put: character ACC to the text (FSR2 steps upwards in FMTBANK).
fmt_put:
        MOV INDF2,A
        RET

; fmt_put_d: the character of D[ACC].
fmt_put_d:
        CALL fmt_dptr
        MOV A,INDF1
        OR A,#'0'
        MOV INDF2,A
        RET

; fmt_mantissa: D[1..T2] with the point after place p (T3 = p + 128):
; "123.45", "0.00123"; the integer part filled with zeros past T2.
fmt_mantissa:
        MOV A,T3
        JLE A,#127,fmt_mantissa_small
        ; p >= 0: places 1 .. max(p + 1, T2); the point after place p + 1.
        ADD A,#256 - 127
        MOV T7,A                        ; p + 1
        MOV T0,A                        ; the last place
        MOV A,T2
        JLE A,T0,fmt_mantissa_go
        MOV A,T2
        MOV T0,A
fmt_mantissa_go:
        MOV A,#1
        MOV T1,A
fmt_mantissa_loop:
        MOV A,T1
        CALL fmt_put_d
        MOV A,T1
        JEQ A,T0,fmt_mantissa_done
        JEQ A,T7,fmt_mantissa_dot
        JMP fmt_mantissa_next
fmt_mantissa_dot:
        MOV A,#'.'
        MOV INDF2,A
fmt_mantissa_next:
        INC T1
        JMP fmt_mantissa_loop
fmt_mantissa_small:                     ; p < 0: "0.", -p - 1 zeros, the digits
        MOV A,#'0'
        MOV INDF2,A
        MOV A,#'.'
        MOV INDF2,A
        MOV A,T3
        SUB A,#127                      ; -p - 1
        JEQ A,#0,fmt_mantissa_digits
        MOV T0,A
        MOV A,#'0'
fmt_mantissa_zeros:
        MOV INDF2,A
        DJNZ T0,fmt_mantissa_zeros
fmt_mantissa_digits:
        MOV A,T2
        JEQ A,#0,fmt_mantissa_done
        JGE A,#0x80,fmt_mantissa_done
        MOV A,#1
        MOV T1,A
fmt_mantissa_dloop:
        MOV A,T1
        CALL fmt_put_d
        MOV A,T1
        JEQ A,T2,fmt_mantissa_done
        INC T1
        JMP fmt_mantissa_dloop
fmt_mantissa_done:
        RET

; fmt_trim: T2 := the place of the last digit that is not 0 in D[1..T2].
fmt_trim:
        MOV A,T2
        JLE A,#1,fmt_trim_done
        CALL fmt_dptr
        MOV A,INDF1
        JBC STATUS,Z,fmt_trim_done
        DEC T2
        JMP fmt_trim
fmt_trim_done:
        RET

; fmt_exponent: the text of exponent FM_X - 128 into RES_ESTR; RES_SCI := 1.
fmt_exponent:
        MOV A,#RES_SCI
        MOV FSR2,A
        MOV A,#1
        MOV INDF2,A
        MOV A,#RES_ESTR
        MOV FSR2,A
        MOV A,FM_X
        JGE A,#128,fmt_exponent_pos
        MOV A,#'-'
        MOV INDF2,A
        MOV A,FM_X
        SUB A,#128                      ; -x
        JMP fmt_exponent_digits
fmt_exponent_pos:
        ADD A,#256 - 128
fmt_exponent_digits:
        CLR T0                          ; tens
fmt_exponent_tens:
        JLE A,#9,fmt_exponent_units
        ADD A,#256 - 10
        INC T0
        JMP fmt_exponent_tens
fmt_exponent_units:
        MOV T1,A
        MOV A,T0
        JEQ A,#0,fmt_exponent_one
        OR A,#'0'
        MOV INDF2,A
fmt_exponent_one:
        MOV A,T1
        OR A,#'0'
        MOV INDF2,A
        CLR INDF2
        RET

; fmt_text: the text of FA (see the top). ACC := 0 (Z set), 1 when rounding
; carried it to 1e100, 2 when the ENG steps leave the mantissa's or the
; exponent's range (the texts are then not to be shown).
fmt_text:
        MOV A,T6
        MOV FMT_SAVE6,A
        CALL fmt_unpack
        CALL fmt_digits_for
        JBC FLAGS2,F2_ENG,fmt_text_round
        MOV A,NFMT
        AND A,#0xF0
        JEQ A,#FMT_SCI,fmt_text_round
        MOV A,#10                       ; ENG from Norm or Fix: Norm's digits
        MOV T5,A
fmt_text_round:
        CALL fmt_round_to
        MOV A,T4
        JGE A,#FP_EMAX + 1,fmt_text_over
        ; The texts start empty.
        MOV A,#FMTBANK
        MOV BSR2,A
        MOV A,#RES_ESTR
        MOV FSR2,A
        CLR INDF2
        MOV A,#RES_SCI
        MOV FSR2,A
        CLR INDF2
        MOV A,#RES_STR
        MOV FSR2,A
        MOV A,#PTR_F2UP
        MOV PTRCON,A
        MOV A,T4
        JEQ A,#0,fmt_text_zero
        JBC FM_SIGN,7,fmt_text_unsigned
        MOV A,#'-'
        MOV INDF2,A
fmt_text_unsigned:
        CLR FM_OPT
        MOV A,T5
        MOV T2,A                        ; the digits kept
        JBS FLAGS2,F2_ENG,fmt_text_eng
        MOV A,NFMT
        AND A,#0xF0
        JEQ A,#FMT_SCI,fmt_text_sci
        JEQ A,#FMT_FIX,fmt_text_fix
fmt_text_norm:
        CALL fmt_trim
        MOV A,T4
        JGE A,#128 + 10,fmt_text_sci
        JLE A,#128 - 10,fmt_text_sci
fmt_text_fixed:                         ; the point after place e + 1
        MOV A,T4
        MOV T3,A
        JMP fmt_text_mantissa
fmt_text_fix:
        MOV A,T4
        JGE A,#128 + 10,fmt_text_norm
        CALL fmt_digits_for             ; after a carry: one more place
        MOV A,T5
        MOV T2,A
        JMP fmt_text_fixed
fmt_text_sci:
        MOV A,#128
        MOV T3,A                        ; d.ddd
        MOV A,T4
        MOV FM_X,A
        CALL fmt_mantissa
        JMP fmt_text_exp
fmt_text_eng:
        MOV A,NFMT
        AND A,#0xF0
        JEQ A,#FMT_SCI,fmt_text_eng_place
        CALL fmt_trim
fmt_text_eng_place:
        ; p := (e mod 3) + 3 x RES_ENG, with e mod 3 = (T4 + 1) mod 3.
        MOV A,T4
        ADD A,#1
fmt_text_eng_mod:
        JLE A,#2,fmt_text_eng_steps
        ADD A,#256 - 3
        JMP fmt_text_eng_mod
fmt_text_eng_steps:
        ADD A,#128
        MOV T3,A
        MOV A,RES_ENG
        ADD A,ACC
        ADD A,RES_ENG                   ; 3 x the steps
        ADD T3,A
        MOV A,T3
        JLE A,#128 - 4,fmt_text_range
        JGE A,#128 + 12,fmt_text_range
        ; The exponent shown: e - p.
        MOV A,T3
        SUB A,T4                        ; T4 - T3 = e - p
        ADD A,#128
        MOV FM_X,A
        JLE A,#128 - 100,fmt_text_range
        JGE A,#128 + 100,fmt_text_range
        CALL fmt_mantissa
        JMP fmt_text_exp
fmt_text_mantissa:
        CALL fmt_mantissa
        CLR INDF2
        JMP fmt_text_done
fmt_text_zero:
        ; 0: "0", in Fix "0." and f zeros, in Sci "0." and s - 1 zeros with
        ; the exponent 0; in ENG "0" with the exponent 0.
        MOV A,#'0'
        MOV INDF2,A
        CLR FM_SIGN
        MOV A,#128
        MOV FM_X,A
        JBS FLAGS2,F2_ENG,fmt_text_exp
        MOV A,NFMT
        AND A,#0x0F
        MOV T0,A
        MOV A,NFMT
        AND A,#0xF0
        JEQ A,#FMT_SCI,fmt_text_zero_sci
        JEQ A,#FMT_FIX,fmt_text_zero_fix
        JMP fmt_text_end
fmt_text_zero_sci:
        DEC T0
        JBS STATUS,Z,fmt_text_exp       ; Sci 1: "0"
        CALL fmt_text_zeros
        JMP fmt_text_exp
fmt_text_zero_fix:
        MOV A,T0
        JEQ A,#0,fmt_text_end
        CALL fmt_text_zeros
        JMP fmt_text_end
fmt_text_exp:
        CLR INDF2
        CALL fmt_exponent
        JMP fmt_text_done
fmt_text_end:
        CLR INDF2
fmt_text_done:
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        MOV A,FMT_SAVE6
        MOV T6,A
        MOV A,#0
        TST ACC
        RET
fmt_text_over:
        MOV A,#1
        JMP fmt_text_fail
fmt_text_range:
        MOV A,#2
fmt_text_fail:
        MOV T0,A
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        MOV A,FMT_SAVE6
        MOV T6,A
        MOV A,T0
        TST ACC
        RET

; fmt_text_zeros: "." and T0 zeros.
fmt_text_zeros:
        MOV A,#'.'
        MOV INDF2,A
        MOV A,#'0'
fmt_text_zeros_loop:
        MOV INDF2,A
        DJNZ T0,fmt_text_zeros_loop
        RET

; --- Texts of several parts: degrees, minutes, seconds and fractions ------------

; While the parts are written (outside the evaluator, whose cells they share,
; ram.s): FMT_PTR, the next place in SEC_STR, and FMT_SEP, the sign after a
; part.
; ENG_SAVE keeps the number format: the parts are written as in Norm.

; fmt_parts_begin: an empty text of parts; the sign of FA first, then
; FA := |FA|.
fmt_parts_begin:
        MOV A,#SEC_STR
        MOV FMT_PTR,A
        MOV A,NFMT
        MOV ENG_SAVE,A
        CLR NFMT
        MOV A,FA_S
        JEQ A,#0,fmt_parts_begin_done
        LCALL fp_abs
        MOV A,#'-'
        CALL fmt_parts_put
fmt_parts_begin_done:
        RET

; fmt_parts_end: the text of the parts becomes RES_STR (no exponent); the
; number format is back. Z set.
fmt_parts_end:
        MOV A,ENG_SAVE
        MOV NFMT,A
        MOV A,#FMTBANK
        MOV BSR1,A
        MOV BSR2,A
        MOV A,#SEC_STR
        MOV FSR1,A
        MOV A,#RES_STR
        MOV FSR2,A
        MOV A,#PTR_F12UP
        MOV PTRCON,A
fmt_parts_copy:
        MOV A,INDF1
        MOV INDF2,A
        JEQ A,#0,fmt_parts_copied
        JMP fmt_parts_copy
fmt_parts_copied:
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        MOV A,#RES_SCI
        MOV FSR2,A
        CLR INDF2
        MOV A,#RES_ESTR
        MOV FSR2,A
        CLR INDF2
        BSET STATUS,Z
        RET

; fmt_part: the Norm text of FA, then FMT_SEP (0: none), onto the parts.
; FA and FB are kept.
fmt_part:
        CALL fmt_text
        MOV A,#FMTBANK
        MOV BSR1,A
        MOV A,#RES_STR
        MOV FSR1,A
        MOV A,#PTR_F12UP
        MOV PTRCON,A
fmt_part_loop:
        MOV A,INDF1
        JEQ A,#0,fmt_part_end
        CALL fmt_parts_put
        JMP fmt_part_loop
fmt_part_end:
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        MOV A,FMT_SEP
; fmt_parts_put: character ACC at FMT_PTR of SEC_STR (a NUL does not step:
; the next character overwrites it).
fmt_parts_put:
        MOV T7,A
        MOV A,#FMTBANK
        MOV BSR2,A
        MOV A,FMT_PTR
        MOV FSR2,A
        MOV A,T7
        MOV INDF2,A
        JEQ A,#0,fmt_parts_put_end
        INC FMT_PTR
fmt_parts_put_end:
        RET

; fmt_stash, fmt_load: FMT_KEEP := FA, FA := FMT_KEEP; fmt_stash2, fmt_load2
; the same with FMT_KEEP2.
fmt_stash:
        MOV A,#FMT_KEEP
        JMP fmt_stash_at
fmt_stash2:
        MOV A,#FMT_KEEP2
fmt_stash_at:
        MOV FSR1,A
        MOV A,#FMTBANK
        MOV BSR1,A
        LJMP fp_st_a
fmt_load:
        MOV A,#FMT_KEEP
        JMP fmt_load_at
fmt_load2:
        MOV A,#FMT_KEEP2
fmt_load_at:
        MOV FSR1,A
        MOV A,#FMTBANK
        MOV BSR1,A
        LJMP fp_ld_a

; fmt_dms: the text of FA in degrees, minutes and seconds ("-12°30°15.5°":
; seconds to two decimals, trailing zeros dropped) into RES_STR, without an
; exponent. Z clear (nothing written) for |FA| >= 1e6.
fmt_dms:
        MOV A,FA_E
        JGE A,#128 + 6,fmt_no_parts
        CALL fmt_parts_begin
        MOV A,#CH_DEG
        MOV FMT_SEP,A
        ; T := |x| x 360000 as a whole number of hundredths of a second.
        TABPTR_AT fmt_k360000
        LCALL fp_ldk_b
        LCALL fp_mul
        MOV A,#0
        CALL fmt_whole
        CALL fmt_stash
        ; d := the whole part of T / 360000; T := T - d x 360000.
        TABPTR_AT fmt_k360000
        CALL fmt_dms_part
        ; m := the whole part of T / 6000; T := T - m x 6000.
        TABPTR_AT fmt_k6000
        CALL fmt_dms_part
        ; s := T / 100.
        CALL fmt_load
        TABPTR_AT ev_hundred
        LCALL fp_ldk_b
        LCALL fp_div
        CALL fmt_part
        JMP fmt_parts_end
fmt_no_parts:
        BCLR STATUS,Z
        RET

; fmt_dms_part: with the divisor at TABPTR: q := the whole part of the kept
; T / divisor, written with its sign; T := T - q x divisor.
fmt_dms_part:
        LCALL fp_ldk_b                  ; FB := the divisor
        CALL fmt_load
        LCALL fp_div
        MOV A,#1
        CALL fmt_whole                  ; q
        CALL fmt_part
        LCALL fp_mul                    ; q x the divisor
        LCALL fp_mov_ab
        CALL fmt_load
        LCALL fp_sub
        JMP fmt_stash

; fmt_frac: FA as a fraction into RES_STR: "7⌟3", or as a mixed number
; "2⌟1⌟3" (F2_MIXED; "1⌟3" below 1), when fp_tofrac finds one with a
; denominator below 10000 and a numerator below 1e10. Z clear (nothing
; written) otherwise, and for whole numbers.
fmt_frac:
        CALL rq_tofrac                  ; the exact fraction, or fp_tofrac's
        JBC STATUS,Z,fmt_no_parts
        MOV A,FB_E
        JEQ A,#128,fmt_frac_one         ; q = 1..9?
        JMP fmt_frac_check
fmt_frac_one:
        MOV A,FB_M0
        JEQ A,#0x10,fmt_no_parts        ; q = 1: a whole number
fmt_frac_check:
        MOV A,FA_E
        JGE A,#128 + 10,fmt_no_parts
        CALL fmt_parts_begin            ; the sign, FA := |p|
        MOV A,#CH_FRAC
        MOV FMT_SEP,A
        CALL fmt_stash                   ; |p|
        LCALL fp_swap
        CALL fmt_stash2                  ; q
        LCALL fp_swap                   ; FA = |p|, FB = q
        JBC FLAGS2,F2_MIXED,fmt_frac_improper
        LCALL fp_div
        MOV A,#1
        CALL fmt_whole                  ; w := the whole part of |p| / q
        MOV A,FA_E
        JEQ A,#0,fmt_frac_improper_load ; below 1: no whole part
        CALL fmt_part
        LCALL fp_mul                    ; w x q
        LCALL fp_mov_ab
        CALL fmt_load
        LCALL fp_sub                    ; r := |p| - w x q
        JMP fmt_frac_improper
fmt_frac_improper_load:
        CALL fmt_load
fmt_frac_improper:
        CALL fmt_part                   ; the numerator and the bar
        CALL fmt_load2
        CLR FMT_SEP
        CALL fmt_part                   ; the denominator
        JMP fmt_parts_end

fmt_k360000:
        .db 0x00, 133, 0x36, 0, 0, 0, 0, 0, 0, 0
fmt_k6000:
        .db 0x00, 131, 0x60, 0, 0, 0, 0, 0, 0, 0
