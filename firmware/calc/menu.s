; KV-9 Ultra firmware: MENU and the calculator's modes.
;
; MENU shows the numbered list of the modes (1 Calculate, 2 Complex,
; 3 Statistics, 4 Table, 5 Equation); a digit chooses one, AC goes back to
; where the list was opened. The mode is CMODE, kept across ON and closing
; under the check byte; CLR 3 (All) sets it back to Calculate. Choosing a
; mode clears the entry and the result (the variables stay). While a mode
; is active it is shown: Complex lights the CMPLX icon, Statistics, Table
; and Equation write their mark ("STAT", "TABLE", "EQN") in the small font
; at the left of display page 4, the line above the result, whenever the
; lower half is drawn (menu_mark).
;
; Hooks of the main loop: menu_key sees every key while no list waits
; (MODE_ENTRY) before the entry does; key_mode_list takes the list's digit;
; menu_start draws the mode's screen after a start or ON.

CM_CALC         = 0     ; CMODE: Calculate
CM_CMPLX        = 1     ;        Complex
CM_STAT         = 2     ;        Statistics
CM_TABLE        = 3     ;        Table
CM_EQN          = 4     ;        Equation
CM_LAST         = CM_EQN

; menu_key: key KEY_CODE while the entry is edited. Plain MENU opens the
; list in every mode (not while a prompt of CALC or SOLVE waits); the Equation mode's prompts take = and redraw their
; line after every other key; everything else is the entry's.
menu_key:
        JBS FLAGS,F_PROMPT,key_entry    ; CALC's and SOLVE's prompts first
        MOV A,KEY_CODE
        JEQ A,#KEY_MENU,menu_key_menu
        MOV A,CMODE
        JEQ A,#CM_EQN,eq_entry_key
        JEQ A,#CM_TABLE,tb_entry_key
        JEQ A,#CM_STAT,st_entry_key
        LJMP key_entry
menu_key_menu:
        MOV A,KEY_SHIFTED
        JEQ A,#0,do_menu
        LJMP key_entry

; do_menu: the list of the modes.
do_menu:
        JBC FLAGS,F_RESULT,do_menu_list
        LCALL leave_result
do_menu_list:
        BCLR FLAGS,F_ERROR
        TABPTR_AT msg_menu
        MOV A,#MODE_MENU
        LJMP mode_enter

; key_mode_list: the list's digit (T2, mode_key) chooses the mode; AC goes back
; to the mode's own screen.
key_mode_list:
        MOV A,KEY_CODE
        JEQ A,#KEY_AC,menu_resume
        MOV A,T2
        JEQ A,#0,menu_done
        JGE A,#CM_LAST + 2,menu_done
        ADD A,#255
        MOV CMODE,A
        LCALL sig_seal
        LCALL tb_init                   ; (Table: Start, End, Step 1)
        LCALL st_init                   ; (Statistics: its list of kinds)
        LCALL cx_enter                  ; (Complex: Ans real)
        ; A new mode starts with an empty entry and no result.
        CLR MODE
        CLR HPOS
        BCLR FLAGS,F_RESULT
        BCLR FLAGS,F_ERROR
        LCALL ed_clear
menu_resume:
        CLR MODE
        BSET FLAGS,F_CURSOR
        LCALL lcd_icons
; menu_start: the screen of the mode CMODE: the Equation mode's list of
; equations, else the entry with the mode's mark.
menu_start:
        LCALL lcd_clear_lower
        MOV A,CMODE
        JEQ A,#CM_EQN,eq_start
        JEQ A,#CM_TABLE,tb_reset
        JEQ A,#CM_STAT,st_start
        LJMP ed_show
menu_done:
        RET

; menu_mark: display page 4 (the line above the result): the mode's mark
; at its left, blank beyond.
menu_mark:
        MOV A,T3                        ; (the drawing takes T3, which a key
        XPUT MK_T3                      ; being inserted holds: key_operand)
        MOV A,#4
        LCALL lcd_goto
        CLR E_TMP                       ; the columns written
        MOV A,CMODE
        JEQ A,#CM_STAT,menu_mark_stat
        JEQ A,#CM_TABLE,menu_mark_table
        JEQ A,#CM_EQN,menu_mark_eqn
        JMP menu_mark_rest
menu_mark_stat:
        TABPTR_AT msg_mark_stat
        JMP menu_mark_text
menu_mark_table:
        TABPTR_AT msg_mark_table
        JMP menu_mark_text
menu_mark_eqn:
        TABPTR_AT msg_mark_eqn
menu_mark_text:
        TBLRD ACC,+
        JEQ A,#0,menu_mark_rest
        MOV E_OP,A
        MOV A,TABPTRL                   ; glyph_small moves TABPTR
        MOV E_OPPOS,A
        MOV A,TABPTRM
        MOV E_PREC,A
        MOV A,E_OP
        LCALL res_small_char
        MOV A,E_OPPOS
        MOV TABPTRL,A
        MOV A,E_PREC
        MOV TABPTRM,A
        MOV A,#6
        ADD E_TMP,A
        JMP menu_mark_text
menu_mark_rest:
        XGET MK_T3
        MOV T3,A
        MOV A,E_TMP
        SUB A,#192
        LJMP lcd_zeros

msg_menu:
        .asciz "1:Calculate  2:Complex|3:Statistics 4:Table|5:Equation"
msg_mark_stat:
        .asciz "STAT"
msg_mark_table:
        .asciz "TABLE"
msg_mark_eqn:
        .asciz "EQN"
