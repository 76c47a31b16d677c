; Decimal arithmetic: reading a number from the text of the entry.

; fp_parse: FA := the number written at BSR1:FSR1 (banked RAM), ending with
; a NUL byte:
;     ['-'] digits ['.' digits] [('E' | 'e') ['-' | '+'] digits]
; with at least one digit before or after the dot. More than 16 significant
; digits are rounded half away from zero. FPS_SYNTAX (FA kept) for anything
; else or for text longer than 253 characters; FPS_OVERFLOW or FPS_UNDERFLOW as the
; other routines. FSR1/BSR1 are left after the last character read.
fp_parse:
        LCALL fpi_enter
        LCALL fpi_parse
        LJMP fpi_leave

; State, in bank 1: FPP_FLAGS, FPP_NDIG, FPP_NINT, FPP_NZERO, FPP_EXPL, FPP_EXPH,
; FPP_LEFT (fpram.s: they share the cells FPQ0..FPQ6).

; fpi_parse: uses R, FPQ0..FPQ6, FP_T0..FP_T2, FSR1.
fpi_parse:
        FPM_PTRCON 0x22                 ; FSR1 steps upwards
        LCALL fpi_clr_r
        CLR FPP_FLAGS
        CLR FPP_NDIG
        CLR FPP_NINT
        CLR FPP_NZERO
        CLR FPP_EXPL
        CLR FPP_EXPH
        FPM_SETK FPP_LEFT, 255
        LCALL fpi_getc
        JEQ A,#'-',fpi_parse_minus
        LJMP fpi_parse_mant
fpi_parse_minus:
        BSET FPP_FLAGS,2
        LCALL fpi_getc
fpi_parse_mant:                         ; ACC: the character
        JEQ A,#'.',fpi_parse_dot
        JLE A,#'0'-1,fpi_parse_mend
        JGE A,#'9'+1,fpi_parse_mend
        BSET FPP_FLAGS,0
        AND A,#0x0F
        MOV FP_T0,A
        MOV A,FPP_NDIG
        JGE A,#1,fpi_parse_sig
        MOV A,FP_T0
        JGE A,#1,fpi_parse_sig
        JBC FPP_FLAGS,1,fpi_parse_next  ; a leading zero
        INC FPP_NZERO                   ; 0.00ddd
        LJMP fpi_parse_next
fpi_parse_sig:
        JBS FPP_FLAGS,1,fpi_parse_keep
        INC FPP_NINT
fpi_parse_keep:
        MOV A,FPP_NDIG
        JGE A,#17,fpi_parse_next        ; beyond the rounding digit
        INC FPP_NDIG
        MOV A,FP_T0                     ; in at r19
        .rept 10, i
        RLD FPR9 - i
        .endr
        LJMP fpi_parse_next
fpi_parse_dot:
        JBS FPP_FLAGS,1,fpi_parse_syntax
        BSET FPP_FLAGS,1
fpi_parse_next:
        LCALL fpi_getc
        LJMP fpi_parse_mant
fpi_parse_mend:
        JBC FPP_FLAGS,0,fpi_parse_syntax ; no digit at all
        JEQ A,#'E',fpi_parse_exp
        JEQ A,#'e',fpi_parse_exp
        LJMP fpi_parse_end
fpi_parse_exp:
        LCALL fpi_getc
        JEQ A,#'+',fpi_parse_esign
        JEQ A,#'-',fpi_parse_eminus
        LJMP fpi_parse_efirst
fpi_parse_eminus:
        BSET FPP_FLAGS,3
fpi_parse_esign:
        LCALL fpi_getc
fpi_parse_efirst:                       ; at least one digit
        JLE A,#'0'-1,fpi_parse_syntax
        JGE A,#'9'+1,fpi_parse_syntax
fpi_parse_edig:
        AND A,#0x0F
        MOV FP_T0,A
        LCALL fpi_parse_exp10
        LCALL fpi_getc
        JLE A,#'0'-1,fpi_parse_end
        JGE A,#'9'+1,fpi_parse_end
        LJMP fpi_parse_edig
fpi_parse_end:
        JEQ A,#0,fpi_parse_ok
fpi_parse_syntax:
        FPM_ERR FPS_SYNTAX
        RET
fpi_parse_ok:
        MOV A,FPP_NDIG
        JEQ A,#0,fpi_parse_zero
        ; The first kept digit is at r(20 - NDIG) and has the exponent
        ; NINT - 1, or -(NZERO + 1) when there is no integer digit: RE :=
        ; 128 + 18 - NDIG + that + the written exponent.
        CLR FPREH
        FPM_SETK FPREL, FP_EBIAS+18-1
        MOV A,FPP_NDIG
        SUB FPREL,A
        MOV A,#0
        SUBB FPREH,A
        MOV A,FPP_NINT
        JEQ A,#0,fpi_parse_frac
        ADD FPREL,A
        MOV A,#0
        ADDC FPREH,A
        LJMP fpi_parse_e
fpi_parse_frac:
        MOV A,FPP_NZERO
        SUB FPREL,A
        MOV A,#0
        SUBB FPREH,A
fpi_parse_e:
        JBS FPP_FLAGS,3,fpi_parse_eneg
        MOV A,FPP_EXPL
        ADD FPREL,A
        MOV A,FPP_EXPH
        ADDC FPREH,A
        LJMP fpi_parse_sign
fpi_parse_eneg:
        MOV A,FPP_EXPL
        SUB FPREL,A
        MOV A,FPP_EXPH
        SUBB FPREH,A
fpi_parse_sign:
        CLR FPRS
        JBC FPP_FLAGS,2,fpi_parse_pack
        FPM_SETK FPRS, 0x80
fpi_parse_pack:
        LJMP fpi_pack
fpi_parse_zero:
        FPM_CLRN FA
        CLR FP_ERR
        RET

; ACC := the next character (0xFF, not a valid one, past the allowed count).
fpi_getc:
        DJNZ FPP_LEFT,fpi_getc_read
        MOV A,#0xFF
        RET
fpi_getc_read:
        MOV A,INDF1
        RET

; The written exponent := exponent x 10 + FP_T0, until it reaches 1024
; (enough to put any number out of range).
fpi_parse_exp10:
        MOV A,FPP_EXPH
        JGE A,#4,fpi_parse_exp10_done
        BCLR STATUS,C
        RLC FPP_EXPL
        RLC FPP_EXPH
        FPM_MOVE FP_T1, FPP_EXPL
        FPM_MOVE FP_T2, FPP_EXPH
        BCLR STATUS,C
        RLC FPP_EXPL
        RLC FPP_EXPH
        BCLR STATUS,C
        RLC FPP_EXPL
        RLC FPP_EXPH
        MOV A,FP_T1
        ADD FPP_EXPL,A
        MOV A,FP_T2
        ADDC FPP_EXPH,A
        MOV A,FP_T0
        ADD FPP_EXPL,A
        MOV A,#0
        ADDC FPP_EXPH,A
fpi_parse_exp10_done:
        RET
