; KV-9 Ultra firmware: the result in large digits on the lower half.
;
; The text comes from fmt_text (FMTBANK: RES_STR, RES_SCI, RES_ESTR).
; It is drawn right-aligned with font_big on lines 49..62 (pages 6 and 7):
; 9 columns per character (8 of glyph and a gap), 4 for the dot. A number
; in mantissa and exponent form continues with "x10" in the same digits and
; the exponent in font_small on page 5, raised after it. Page 4 stays
; blank; nothing else is drawn on the lower half.

BIG_CELL        = 9
BIG_DOT_CELL    = BIG_DOT_WIDTH + 1

; res_width: R_WIDTH := the width of the big characters, R_EWIDTH := the
; width of the exponent (0 in fixed notation).
res_width:
        CLR R_WIDTH
        CLR R_EWIDTH
        MOV A,#FMTBANK
        MOV BSR2,A
        MOV A,#RES_STR
        MOV FSR2,A
        MOV A,#PTR_F2UP
        MOV PTRCON,A
res_width_loop:
        MOV A,INDF2
        JEQ A,#0,res_width_mant
        JEQ A,#'.',res_width_dot
        MOV A,#BIG_CELL
        ADD R_WIDTH,A
        JMP res_width_loop
res_width_dot:
        MOV A,#BIG_DOT_CELL
        ADD R_WIDTH,A
        JMP res_width_loop
res_width_mant:
        MOV A,#RES_SCI
        MOV FSR2,A
        MOV A,INDF2
        JEQ A,#0,res_width_done
        MOV A,#3 * BIG_CELL             ; "x10"
        ADD R_WIDTH,A
        MOV A,#RES_ESTR
        MOV FSR2,A
res_width_exp:
        MOV A,INDF2
        JEQ A,#0,res_width_done
        MOV A,#6
        ADD R_EWIDTH,A
        JMP res_width_exp
res_width_done:
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        RET

; res_big_char: the R_PAGE half of big character ACC to the controller,
; with its gap.
res_big_char:
        MOV T4,A
        CALL glyph_big
        MOV A,#8
        MOV T3,A
        MOV A,T4
        JEQ A,#'.',res_big_dot
        JMP res_big_cols
res_big_dot:
        MOV A,#BIG_DOT_WIDTH
        MOV T3,A
res_big_cols:
        TBLRD PORTE,+
        BCLR PORTD,LCD_WR
        BSET PORTD,LCD_WR
        DJNZ T3,res_big_cols
        MOV A,#1
        JMP lcd_zeros

; res_big_page: one page of the big characters (R_PAGE selects the half),
; right-aligned.
res_big_page:
        MOV A,R_WIDTH
        ADD A,R_EWIDTH
        SUB A,#192                      ; 192 - the width: the blank start
        CALL lcd_zeros
        CLR T2                          ; offset into RES_STR
res_big_page_loop:
        MOV A,#FMTBANK
        MOV BSR2,A
        MOV A,#RES_STR
        ADD A,T2
        MOV FSR2,A
        MOV A,INDF2
        JEQ A,#0,res_big_page_x10
        CALL res_big_char
        INC T2
        JMP res_big_page_loop
res_big_page_x10:
        MOV A,R_EWIDTH
        JEQ A,#0,res_big_page_done
        MOV A,#CH_MUL
        CALL res_big_char
        MOV A,#'1'
        CALL res_big_char
        MOV A,#'0'
        CALL res_big_char
        MOV A,R_EWIDTH
        JMP lcd_zeros                   ; below the raised exponent
res_big_page_done:
        RET

; res_exp_page: page 5: the second value's text (SEC_STR, when F2_TWO) in
; the small font from the left, then blank but for the exponent at the
; right end.
res_exp_page:
        MOV A,#5
        CALL lcd_goto
        CLR T1                          ; the columns drawn
        JBC FLAGS2,F2_TWO,res_exp_blank
        JBS FLAGS2,F2_DMS,res_exp_blank
        CLR T2
res_sec_loop:
        MOV A,#FMTBANK
        MOV BSR2,A
        MOV A,#SEC_STR
        ADD A,T2
        MOV FSR2,A
        MOV A,INDF2
        JEQ A,#0,res_exp_blank
        CALL res_small_char
        MOV A,#6
        ADD T1,A
        INC T2
        JMP res_sec_loop
res_exp_blank:
        MOV A,R_EWIDTH
        ADD A,T1
        SUB A,#192
        CALL lcd_zeros
        MOV A,R_EWIDTH
        JEQ A,#0,res_exp_done
        CLR T2
res_exp_loop:
        MOV A,#FMTBANK
        MOV BSR2,A
        MOV A,#RES_ESTR
        ADD A,T2
        MOV FSR2,A
        MOV A,INDF2
        JEQ A,#0,res_exp_done
        CALL res_small_char
        INC T2
        JMP res_exp_loop
res_exp_done:
        RET

; res_small_char: character ACC in the small font, with the gap before it,
; to the controller.
res_small_char:
        CALL glyph_small
        MOV A,#1
        CALL lcd_zeros                  ; the gap before the glyph
        MOV A,#5
        MOV T3,A
res_small_cols:
        TBLRD PORTE,+
        BCLR PORTD,LCD_WR
        BSET PORTD,LCD_WR
        DJNZ T3,res_small_cols
        RET

; res_second: SEC_STR := "Y=" (Pol: the theta sign and "=") and the text of
; Y as fmt_text makes it, with CH_EXP before an exponent. Z clear when Y
; cannot be shown so.
res_second:
        CALL sv_second_ld               ; Y, or SOLVE's L-R (solve.s)
        CALL fmt_text
        JEQ A,#0,res_second_text
        BCLR STATUS,Z
        RET
res_second_text:
        MOV A,#FMTBANK
        MOV BSR1,A
        MOV BSR2,A
        MOV A,#SEC_STR
        MOV FSR2,A
        MOV A,#PTR_F12UP
        MOV PTRCON,A
        CALL sv_second_name
        JBS STATUS,Z,res_second_eq
        MOV A,#'Y'
        JBC FLAGS2,F2_POL,res_second_name
        MOV A,#CH_THETA
res_second_name:
        MOV INDF2,A
res_second_eq:
        MOV A,#'='
        MOV INDF2,A
        MOV A,#RES_STR
        MOV FSR1,A
res_second_mant:
        MOV A,INDF1
        JEQ A,#0,res_second_exp
        MOV INDF2,A
        JMP res_second_mant
res_second_exp:
        MOV A,#RES_ESTR
        MOV FSR1,A
        MOV A,INDF1
        JEQ A,#0,res_second_end
        MOV A,#CH_EXP
        MOV INDF2,A
        MOV A,#RES_ESTR
        MOV FSR1,A
res_second_expc:
        MOV A,INDF1
        JEQ A,#0,res_second_end
        MOV INDF2,A
        JMP res_second_expc
res_second_end:
        CLR INDF2
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        BSET STATUS,Z
        RET

; res_show: Ans on the lower half. Z clear when it cannot be shown (rounding
; to the shown digits carried it to 1e100); the lower half is then blank.
res_show:
        LCALL cx_show                   ; a complex Ans (complex.s)
        JEQ A,#1,res_show_draw
        JEQ A,#2,res_show_none
        JBC FLAGS2,F2_FRAC,res_show_dms
        JBS FLAGS2,F2_TWO,res_show_dms  ; Pol, Rec: two numbers
        CLR BSR1                        ; a fraction, if it is one
        MOV A,#ANS
        MOV FSR1,A
        LCALL fp_ld_a
        CALL fmt_frac
        JBS STATUS,Z,res_show_draw
res_show_dms:
        JBC FLAGS2,F2_DMS,res_show_two
        CLR BSR1                        ; degrees, minutes, seconds
        MOV A,#ANS
        MOV FSR1,A
        LCALL fp_ld_a
        CALL fmt_dms
        JBS STATUS,Z,res_show_draw
        BCLR FLAGS2,F2_DMS              ; too large: as a number
res_show_two:
        JBC FLAGS2,F2_TWO,res_show_ans
        CALL res_second
        JBS STATUS,Z,res_show_ans
        CALL lcd_clear_lower
        BCLR STATUS,Z
        RET
res_show_ans:
        CLR BSR1
        MOV A,#ANS
        MOV FSR1,A
        LCALL fp_ld_a
        CALL fmt_text
        JEQ A,#0,res_show_draw
        CALL lcd_clear_lower
        BCLR STATUS,Z
        RET
res_show_draw:
        CALL res_draw
        BSET STATUS,Z
        RET
res_show_none:
        BCLR STATUS,Z
        RET

; res_draw: the text of fmt_text on the lower half.
res_draw:
        CALL res_width
        LCALL menu_mark                 ; page 4: the mode's mark
        CALL res_exp_page
        MOV A,#6
        CALL lcd_goto
        CLR R_PAGE
        CALL res_big_page
        MOV A,#7
        CALL lcd_goto
        MOV A,#8
        MOV R_PAGE,A
        CALL res_big_page
        RET
