; KV-9 Ultra firmware: a prompt for a value on the line above the result.
;
; A mode that asks for numbers one after the other (the Equation mode's
; coefficients) shows the prompt at the left of display page 5, where Pol
; shows its angle: its name and the value it has now ("b=-3"), in the
; number format of the setup; the entry rows above take what is typed.
; The caller decides what = does with the entry.
;
; ask_show: the prompt for the value in FA, its name the characters T4,
; T5, T6 (up to three, 0 ends it early), on the lower half. Changes T0..T7
; and the evaluator's cells E_VCNT, E_OCNT, E_EXPECT.
ask_show:
        CALL ask_text
        JMP ask_draw

; ask_text: SEC_STR := the name T4, T5, T6 and the text of FA, as ask_show.
; Z clear (and SEC_STR as it was) when FA cannot be shown (fmt_text).
ask_text:
        MOV A,T4
        MOV E_VCNT,A
        MOV A,T5
        MOV E_OCNT,A
        MOV A,T6
        MOV E_EXPECT,A
        LCALL fmt_text                  ; RES_STR, RES_ESTR := FA's text
        JEQ A,#0,ask_text_put
        BCLR STATUS,Z
        RET
ask_text_put:
        MOV A,#FMTBANK
        MOV BSR1,A
        MOV BSR2,A
        MOV A,#SEC_STR
        MOV FSR2,A
        MOV A,#PTR_F12UP
        MOV PTRCON,A
        MOV A,E_VCNT
        JEQ A,#0,ask_show_value
        MOV INDF2,A
        MOV A,E_OCNT
        JEQ A,#0,ask_show_value
        MOV INDF2,A
        MOV A,E_EXPECT
        JEQ A,#0,ask_show_value
        MOV INDF2,A
ask_show_value:
        CALL ask_append
        CLR INDF2
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        BSET STATUS,Z
        RET

; ask_append: the text of the last fmt_text (RES_STR, then CH_EXP and
; RES_ESTR when there is an exponent) to BSR2:FSR2, which steps upwards
; (PTRCON PTR_F12UP); no NUL after it.
ask_append:
        MOV A,#FMTBANK
        MOV BSR1,A
        MOV A,#RES_STR
        MOV FSR1,A
ask_append_mant:
        MOV A,INDF1
        JEQ A,#0,ask_append_exp
        MOV INDF2,A
        JMP ask_append_mant
ask_append_exp:
        MOV A,#RES_ESTR
        MOV FSR1,A
        MOV A,INDF1
        JEQ A,#0,ask_append_end
        MOV A,#CH_EXP
        MOV INDF2,A
        MOV A,#RES_ESTR
        MOV FSR1,A
ask_append_expc:
        MOV A,INDF1
        JEQ A,#0,ask_append_end
        MOV INDF2,A
        JMP ask_append_expc
ask_append_end:
        RET

; ask_draw: the lower half blank (with the mode's mark) but for SEC_STR at
; the left of page 5.
ask_draw:
        LCALL lcd_clear_lower
        MOV A,#5
        LCALL lcd_goto
        CLR T2
ask_draw_loop:
        MOV A,#FMTBANK
        MOV BSR2,A
        MOV A,#SEC_STR
        ADD A,T2
        MOV FSR2,A
        MOV A,INDF2
        JEQ A,#0,ask_draw_done
        LCALL res_small_char
        INC T2
        MOV A,T2
        JLE A,#30,ask_draw_loop
ask_draw_done:
        RET
