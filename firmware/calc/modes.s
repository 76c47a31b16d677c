; KV-9 Ultra firmware: the keys that wait for a second key.
;
; STO and RCL wait for a variable key (the key's ALPHA letter: A..F, X, Y,
; M); SETUP, CLR and DRG show a numbered list on the upper half and wait for
; its number. MODE says which one waits; any other key, and AC, end the
; wait without acting (AC also leaves the lists). While a list is shown the
; cursor does not blink.

; mode_key: key KEY_CODE while MODE waits.
mode_key:
        MOV A,MODE
        JEQ A,#MODE_STO,key_sto
        JEQ A,#MODE_RCL,key_rcl_var
        JEQ A,#MODE_CLRASK,key_clr_ask
        ; The lists take digits: T2 := the digit, 0xFF for another key.
        MOV A,#0xFF
        MOV T2,A
        MOV A,KEY_CODE
        JGE A,#KEY_9+1,mode_list
        ADD A,#256-KEY_0
        MOV T2,A
mode_list:
        MOV A,MODE
        JEQ A,#MODE_SETUP,key_setup
        JEQ A,#MODE_FIX,key_fix
        JEQ A,#MODE_SCI,key_sci
        JEQ A,#MODE_CLR,key_clr
        JEQ A,#MODE_MENU,key_mode_list
        JEQ A,#MODE_EQLIST,key_eq_list
        JEQ A,#MODE_EQRES,key_eq_res
        JEQ A,#MODE_TABLE,key_table
        JEQ A,#MODE_STLIST,key_st_list  ; stat.s
        JEQ A,#MODE_STOPTN,key_st_optn
        JGE A,#MODE_OPTN,xt_mode        ; OPTN, CONST, CONV (lists.s)
        JMP key_drg

; mode_leave: back to the entry (and the result, drawn in the number format
; of the setup).
mode_leave:
        CLR MODE
        CALL lcd_icons
        JBC FLAGS,F_RESULT,mode_leave_entry
        CALL res_show
        BCLR FLAGS,F_CURSOR
mode_leave_entry:
        JMP ed_show

; mode_ignore: a key that is not one of the list's numbers: AC leaves,
; others wait on.
mode_ignore:
        MOV A,KEY_CODE
        JEQ A,#KEY_AC,mode_leave
        RET

; --- STO and RCL ----------------------------------------------------------------

; do_sto: SHIFT RCL. The STO icon is lit until the variable key.
do_sto:
        MOV A,#MODE_STO
        MOV MODE,A
        JMP lcd_icons
do_rcl:
        MOV A,#MODE_RCL
        MOV MODE,A
        JMP key_redraw_cursor

; mode_var: ACC := the variable token of key KEY_CODE (its ALPHA letter),
; Z set; Z clear when the key has none.
mode_var:
        BCLR KEY_SHIFTED,0
        BSET KEY_SHIFTED,1
        MOV A,KEY_CODE
        JEQ A,#KEY_VARX,mode_var_x      ; the x key: X
        CALL key_token_of
        JLE A,#TOK_VAR-1,mode_var_none
        JGE A,#TOK_VAR_M+1,mode_var_none
        BSET STATUS,Z
        RET
mode_var_none:
        BCLR STATUS,Z
        RET
mode_var_x:
        MOV A,#TOK_VAR + 6
        BSET STATUS,Z
        RET

; key_sto: the result (after =) or the entry's value, computed and shown
; first, goes into the variable.
key_sto:
        CALL mode_var
        JBC STATUS,Z,mode_leave
        MOV T3,A
        CLR MODE
        CALL lcd_icons
        MOV A,T3
        MOV STO_VAR,A                   ; kept over compute
        JBS FLAGS,F_RESULT,key_sto_ans
        MOV A,LEN
        JEQ A,#0,key_sto_ans
        CALL compute
        JBC STATUS,Z,key_sto_done
key_sto_ans:
        CLR BSR1
        MOV A,#ANS
        MOV FSR1,A
        LCALL fp_ld_a
        MOV A,STO_VAR
        CALL var_address
        MOV FSR1,A
        CLR BSR1
        LCALL fp_st_a
        CALL sig_seal
        CALL mem_flag
        CALL lcd_icons
key_sto_done:
        RET

; key_rcl_var: the variable alone as the entry, computed: its value is shown
; (and becomes Ans).
key_rcl_var:
        CALL mode_var
        JBC STATUS,Z,key_rclv_none
        MOV T3,A
        CLR MODE
        JBC FLAGS,F_RESULT,key_rclv_entry
        CALL leave_result
key_rclv_entry:
        CALL ed_clear
        MOV A,T3
        CALL ed_insert
        JMP compute
key_rclv_none:
        CLR MODE
        JMP key_redraw_cursor

; --- SETUP --------------------------------------------------------------------

do_setup:
        MOV A,#MODE_SETUP
        TABPTR_AT msg_setup
; mode_enter: list ACC, whose text is at TABPTR, on the upper half.
mode_enter:
        MOV MODE,A
        BCLR FLAGS,F_CURSOR
        JMP ed_page

key_setup:
        MOV A,T2
        JEQ A,#0,mode_ignore
        JGE A,#7,mode_ignore
        JGE A,#6,mode_norm
        JGE A,#5,key_sci_ask
        JGE A,#4,key_fix_ask
        ADD A,#255                      ; 1..3: Deg, Rad, Gra
        MOV ANGLE,A
        CALL sig_seal
        JMP mode_leave
mode_norm:
        CLR NFMT
        CALL sig_seal
        JMP mode_leave
key_fix_ask:
        TABPTR_AT msg_fix
        MOV A,#MODE_FIX
        JMP mode_enter
key_sci_ask:
        TABPTR_AT msg_sci
        MOV A,#MODE_SCI
        JMP mode_enter
key_fix:
        MOV A,T2
        JGE A,#10,mode_ignore
        ADD A,#FMT_FIX
        JMP mode_format
key_sci:
        MOV A,T2
        JGE A,#10,mode_ignore
        JEQ A,#0,key_sci_ten
        JMP key_sci_set
key_sci_ten:
        MOV A,#10
key_sci_set:
        ADD A,#FMT_SCI
mode_format:
        MOV NFMT,A
        CALL sig_seal
        JMP mode_leave

; --- CLR ------------------------------------------------------------------------

do_clr:
        TABPTR_AT msg_clr
        MOV A,#MODE_CLR
        JMP mode_enter

key_clr:
        MOV A,T2
        JEQ A,#0,mode_ignore
        JGE A,#4,mode_ignore
        MOV CLR_WHAT,A
        TABPTR_AT msg_clr_ask
        MOV A,#MODE_CLRASK
        JMP mode_enter

; key_clr_ask: = clears what CLR_WHAT says; any other key does not.
key_clr_ask:
        MOV A,KEY_CODE
        JEQ A,#KEY_EQU,key_clr_yes
        JMP mode_leave
key_clr_yes:
        MOV A,CLR_WHAT
        JEQ A,#2,key_clr_memory
        CLR ANGLE                       ; the setup: Deg, Norm
        CLR NFMT
        JEQ A,#1,key_clr_done
        CLR CMODE                       ; all: the mode Calculate, Ans too
        MOV A,#ANS
        CALL clear_number
key_clr_memory:                        ; the variables and M
        MOV A,#MEM
        CALL clear_number
        MOV A,#VARS
        MOV T6,A
        MOV A,#8
        MOV T5,A
key_clr_vars:
        MOV A,T6
        CALL clear_number
        MOV A,#10
        ADD T6,A
        DJNZ T5,key_clr_vars
key_clr_done:
        CALL sig_seal
        CALL mem_flag
        CLR MODE
        BCLR FLAGS,F_RESULT
        CALL lcd_clear_lower
        CALL ed_clear
        BSET FLAGS,F_CURSOR
        CALL lcd_icons
        JMP ed_show

; --- DRG ------------------------------------------------------------------------

; do_drg: SHIFT Ans. The list of the angle marks; its number types the mark.
do_drg:
        TABPTR_AT msg_drg
        MOV A,#MODE_DRG
        JMP mode_enter

key_drg:
        MOV A,T2
        JEQ A,#0,mode_ignore
        JGE A,#4,mode_ignore
        ADD A,#TOK_MDEG - 1
        MOV T3,A
        CLR MODE
        MOV A,T3
        JMP key_operator

; --- The texts of the lists ---------------------------------------------------
msg_setup:
        .asciz "1:Deg   2:Rad   3:Gra|4:Fix   5:Sci   6:Norm"
msg_fix:
        .asciz "Fix|digits after the point?|0..9"
msg_sci:
        .asciz "Sci|significant digits?|1..9, 0 for 10"
msg_clr:
        .asciz "Clear|1:Setup  2:Memory  3:All"
msg_clr_ask:
        .asciz "Clear it?||=: Yes     AC: Cancel"
msg_drg:
        .db "1:", CH_DEG, "    2:", CH_SUPR, "    3:", CH_SUPG, 0
