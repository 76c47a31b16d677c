; KV-9 Ultra firmware: the calculator.
;
; Start-up, the main loop and what every key does. The parts:
;   ram.s     RAM map, key codes, tokens
;   lcd.s     display driver: text rows, icons, cursor, the controller bus
;   keys.s    keyboard scan and key events
;   editor.s  the entry line
;   eval.s    the expression evaluator
;   result.s  the result in large digits
;   font.s    the two fonts
;   ../math/fpmath.s  the decimal floating-point arithmetic
; firmware/README.md describes the layout, the RAM and the screen.
;
; Program memory: the reset jump at 0, the port-A vector at 2 and the timer
; vector at 8 (no interrupt is enabled: both return at once), words 12..19
; left free for the download, the calculator's code from 0x20 within the
; first 8192-word page (its jumps and calls are page-relative), then the
; fonts and the arithmetic library, which is reached with LCALL.

        .include "ram.s"

        .org 0
        LJMP start
        .org 2
        RETI                            ; port A
        .org 8
        RETI                            ; timers
        .reserve 12, 8

        .org 0x20
; --- Start-up -----------------------------------------------------------------
; Reached at reset and at every ON: the RAM is what it was before ON. With
; the signature intact it is a warm start, which keeps Ans and M; else a
; cold start clears them. Either way the entry starts empty.
start:
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        MOV BSR0,#0
        CALL keys_init
        CALL lcd_init
        MOV A,#0x20
        MOV LCDCON,A                    ; LCDON
        ; Timer 1 wakes the idle CPU for the cursor's blink: 64 x 256
        ; counting steps (about half a second).
        MOV A,#63
        MOV TRL1,A
        MOV A,#0x03
        MOV T1CON,A                     ; the prescaler first: the start uses it
        MOV A,#0x8B
        MOV T1CON,A                     ; T1WKEN, T1EN, prescaler 256
        BSET SYSCON,MS1                 ; SLEEP idles (keys and timer 1 wake)
        CALL sig_check
        JBS STATUS,Z,start_warm
        ; Cold start.
        MOV A,#0
        MOV BSR2,A
        MOV A,#ANS
        CALL clear_number
        MOV A,#MEM
        CALL clear_number
        CALL sig_seal
start_warm:
        CLR FLAGS
        CALL mem_flag
        CALL ed_clear
        CALL lcd_clear_upper
        CALL lcd_clear_lower
        BSET FLAGS,F_CURSOR
        CALL ed_show

; --- Main loop ------------------------------------------------------------------
; Scan the keys and act on each new key; when none is held, sleep until a
; key or timer 1 wakes the CPU.
main_loop:
        CALL blink
        CALL keys_poll
        JBS STATUS,Z,main_idle
        CALL key_event
main_event_done:
        JMP main_loop
main_idle:
        CALL keys_idle
        JBC STATUS,Z,main_loop
        SLEEP
        JMP main_loop

; blink: on each overflow of timer 1 the cursor changes its phase, while
; the entry is being edited.
blink:
        JBC INTFLAG,TMR1I,blink_done
        BCLR INTFLAG,TMR1I
        JBS FLAGS,F_RESULT,blink_done
        JBS FLAGS,F_ERROR,blink_done
        BTGL FLAGS,F_CURSOR
        CALL lcd_cursor
blink_done:
        RET

; blink_restart: the cursor shown from now on for a full phase.
blink_restart:
        MOV A,#0x03
        MOV T1CON,A
        MOV A,#0x8B
        MOV T1CON,A
        BCLR INTFLAG,TMR1I
        BSET FLAGS,F_CURSOR
        RET

; --- Keys ---------------------------------------------------------------------
; key_event: acts on key code ACC.
key_event:
        MOV KEY_CODE,A
        CALL blink_restart
        MOV A,KEY_CODE
        JEQ A,#KEY_SHIFT,do_shift
        JEQ A,#KEY_ALPHA,do_alpha
        ; SHIFT and ALPHA last for one key.
        CLR KEY_SHIFTED
        JBC FLAGS,F_SHIFT,key_unshifted
        BSET KEY_SHIFTED,0
key_unshifted:
        MOV A,FLAGS
        AND A,#(1 << F_SHIFT) | (1 << F_ALPHA)
        JEQ A,#0,key_modes_done
        BCLR FLAGS,F_SHIFT
        BCLR FLAGS,F_ALPHA
        CALL lcd_icons
key_modes_done:
        MOV A,KEY_CODE
        JEQ A,#KEY_AC,do_ac
        JBS FLAGS,F_ERROR,key_in_error
        JLE A,#KEY_9,do_digit
        JEQ A,#KEY_DOT,do_dot
        JEQ A,#KEY_X10,do_x10
        JEQ A,#KEY_NEG,do_neg
        JEQ A,#KEY_LPAR,do_lpar
        JEQ A,#KEY_RPAR,do_rpar
        JEQ A,#KEY_SQRT,do_sqrt
        JEQ A,#KEY_ANS,do_ans
        JEQ A,#KEY_RCL,do_rcl
        JEQ A,#KEY_ADD,do_add
        JEQ A,#KEY_SUB,do_sub
        JEQ A,#KEY_MUL,do_mul
        JEQ A,#KEY_DIV,do_div
        JEQ A,#KEY_POWXY,do_pow
        JEQ A,#KEY_POWX2,do_sqr
        JEQ A,#KEY_INV,do_inv
        JEQ A,#KEY_DEL,do_del
        JEQ A,#KEY_LEFT,do_left
        JEQ A,#KEY_RIGHT,do_right
        JEQ A,#KEY_EQU,do_equ
        JEQ A,#KEY_MPLUS,do_mplus
        JMP key_redraw_cursor           ; a key without a function here

do_shift:
        BTGL FLAGS,F_SHIFT
        BCLR FLAGS,F_ALPHA
        JMP lcd_icons
do_alpha:
        BTGL FLAGS,F_ALPHA
        BCLR FLAGS,F_SHIFT
        JMP lcd_icons

; While an error is shown only AC, Left and Right are taken; Left and Right
; go back to the entry with the cursor at the error.
key_in_error:
        JEQ A,#KEY_LEFT,key_error_edit
        JEQ A,#KEY_RIGHT,key_error_edit
        RET
key_error_edit:
        BCLR FLAGS,F_ERROR
        MOV A,ERRPOS
        MOV CUR,A
        JLE A,LEN,key_show
        MOV A,LEN
        MOV CUR,A
        JMP key_show

do_digit:                              ; codes 1..10: the digits 0..9
        ADD A,#'0' - KEY_0
        JMP key_operand
do_dot:
        MOV A,#TOK_DOT
        JMP key_operand
do_x10:
        MOV A,#TOK_EXP
        JMP key_operand
do_neg:
        MOV A,#TOK_NEG
        JMP key_operand
do_lpar:
        MOV A,#TOK_LPAR
        JMP key_operand
do_rpar:
        MOV A,#TOK_RPAR
        JMP key_operand
do_sqrt:
        MOV A,#TOK_SQRT
        JMP key_operand
do_ans:
        MOV A,#TOK_ANS
        JMP key_operand
do_rcl:
        MOV A,#TOK_MEM
        JMP key_operand
do_add:
        MOV A,#TOK_ADD
        JMP key_operator
do_sub:
        MOV A,#TOK_SUB
        JMP key_operator
do_mul:
        MOV A,#TOK_MUL
        JMP key_operator
do_div:
        MOV A,#TOK_DIV
        JMP key_operator
do_pow:
        MOV A,#TOK_POW
        JMP key_operator
do_sqr:
        MOV A,#TOK_SQR
        JMP key_operator
do_inv:
        MOV A,#TOK_INV
        JMP key_operator

; key_operand: token ACC into the entry; after a result it starts a new one.
key_operand:
        MOV T3,A
        JBC FLAGS,F_RESULT,key_insert
        CALL leave_result
        CALL ed_clear
        JMP key_insert
; key_operator: token ACC into the entry; after a result the new entry
; starts with Ans.
key_operator:
        MOV T3,A
        JBC FLAGS,F_RESULT,key_insert
        CALL leave_result
        CALL ed_clear
        MOV A,#TOK_ANS
        CALL ed_insert
key_insert:
        MOV A,T3
        CALL ed_insert
key_show:
        JMP ed_show

key_redraw_cursor:
        JBS FLAGS,F_RESULT,key_no_cursor
        JMP lcd_cursor
key_no_cursor:
        BCLR FLAGS,F_CURSOR
        RET

; leave_result: back to editing: the result goes.
leave_result:
        BCLR FLAGS,F_RESULT
        JMP lcd_clear_lower

do_ac:
        JBS KEY_SHIFTED,0,power_off
        BCLR FLAGS,F_ERROR
        JBC FLAGS,F_RESULT,do_ac_clear
        CALL leave_result
do_ac_clear:
        CALL ed_clear
        JMP ed_show

do_del:
        JBS FLAGS,F_RESULT,key_edit_end
        CALL ed_delete
        JMP ed_show
do_left:
        JBS FLAGS,F_RESULT,key_edit_end
        CALL ed_left
        JMP ed_show
do_right:
        JBS FLAGS,F_RESULT,key_edit_start
        CALL ed_right
        JMP ed_show
key_edit_end:                           ; after a result: edit it, from its end
        CALL leave_result
        MOV A,LEN
        MOV CUR,A
        JMP ed_show
key_edit_start:                         ; ... or from its start
        CALL leave_result
        CLR CUR
        JMP ed_show

do_equ:
        MOV A,LEN
        JEQ A,#0,key_redraw_cursor
        JMP compute

; do_mplus: M := M + the value (SHIFT: M - the value). The value is the
; result shown, or else the entry's, computed and shown first.
do_mplus:
        JBS FLAGS,F_RESULT,do_mplus_ans
        MOV A,LEN
        JEQ A,#0,key_redraw_cursor
        CALL compute
        JBC STATUS,Z,do_mplus_done
        JMP do_mplus_add
do_mplus_ans:
        CLR BSR1
        MOV A,#ANS
        MOV FSR1,A
        LCALL fp_ld_a
do_mplus_add:
        LCALL fp_mov_ab
        CLR BSR1
        MOV A,#MEM
        MOV FSR1,A
        LCALL fp_ld_a
        JBS KEY_SHIFTED,0,do_mplus_sub
        LCALL fp_add
        JMP do_mplus_check
do_mplus_sub:
        LCALL fp_sub
do_mplus_check:
        JEQ A,#FPS_OK,do_mplus_store
        MOV A,LEN
        MOV ERRPOS,A
        MOV A,#ERR_MATH
        JMP show_error
do_mplus_store:
        CLR BSR1
        MOV A,#MEM
        MOV FSR1,A
        LCALL fp_st_a
        CALL sig_seal
        CALL mem_flag
        CALL lcd_icons
do_mplus_done:
        RET

; compute: the entry's value, shown as the result and kept as Ans. Z set
; on success (FA holds the value); else the error is shown.
compute:
        CALL ev_eval
        JBC STATUS,Z,show_error
        LCALL fp_fmt
        JEQ A,#FPS_OK,compute_ok
        MOV A,LEN
        MOV ERRPOS,A
        MOV A,#ERR_MATH                 ; rounding carried it to 1e100
        MOV ERRKIND,A
        JMP show_error
compute_ok:
        CLR BSR1
        MOV A,#ANS
        MOV FSR1,A
        LCALL fp_st_a
        CALL sig_seal
        BSET FLAGS,F_RESULT
        BCLR FLAGS,F_CURSOR
        CALL ed_show
        CALL res_draw
        BSET STATUS,Z
        RET

; show_error: the message of error ACC (ERR_MATH, ERR_SYNTAX) replaces the
; entry; the result's half is blank. Z clear.
show_error:
        MOV T3,A
        BSET FLAGS,F_ERROR
        BCLR FLAGS,F_RESULT
        BCLR FLAGS,F_CURSOR
        MOV TABPTRL,#(msg_math * 2) & 0xFF
        MOV TABPTRM,#((msg_math * 2) >> 8) & 0xFF
        MOV TABPTRH,#(msg_math * 2) >> 16
        MOV A,T3
        JEQ A,#ERR_MATH,show_error_draw
        MOV TABPTRL,#(msg_syntax * 2) & 0xFF
        MOV TABPTRM,#((msg_syntax * 2) >> 8) & 0xFF
        MOV TABPTRH,#(msg_syntax * 2) >> 16
show_error_draw:
        CALL ed_message
        CALL lcd_clear_lower
        BCLR STATUS,Z
        RET

; power_off: SHIFT AC. The CPU sleeps with MS1 = 0, which blanks the
; display; no key wakes it (PAWAKE 0). ON restarts the firmware.
power_off:
        CLR PAWAKE
        BCLR SYSCON,MS1
        SLEEP
        JMP power_off

; --- RAM kept across ON -------------------------------------------------------

; mem_flag: F_MEM := M is not 0 (a zero has exponent byte 0).
mem_flag:
        BCLR FLAGS,F_MEM
        MOV A,MEM + 1
        JEQ A,#0,mem_flag_done
        BSET FLAGS,F_MEM
mem_flag_done:
        RET

; clear_number: the 10 bytes at bank 0 offset ACC := 0 (the number 0).
clear_number:
        MOV FSR2,A
        CLR BSR2
        MOV A,#10
        MOV T0,A
        MOV A,#PTR_F2UP
        MOV PTRCON,A
        REPEAT T0
        CLR INDF2
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        RET

; sig_sum: ACC := the check byte over ANS and MEM.
sig_sum:
        CLR BSR2
        MOV A,#PTR_F2UP
        MOV PTRCON,A
        MOV A,#SIG_SEED
        MOV T0,A
        MOV A,#ANS
        MOV FSR2,A
        MOV A,#10
        MOV T1,A
sig_sum_ans:
        MOV A,INDF2
        ADD T0,A
        DJNZ T1,sig_sum_ans
        MOV A,#MEM
        MOV FSR2,A
        MOV A,#10
        MOV T1,A
sig_sum_mem:
        MOV A,INDF2
        ADD T0,A
        DJNZ T1,sig_sum_mem
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        MOV A,T0
        RET

; sig_seal: the signature and check byte for the RAM as it is now.
sig_seal:
        MOV A,#'K'
        MOV SIG + 0,A
        MOV A,#'V'
        MOV SIG + 1,A
        MOV A,#'9'
        MOV SIG + 2,A
        MOV A,#'U'
        MOV SIG + 3,A
        CALL sig_sum
        MOV SIGSUM,A
        RET

; sig_check: Z set when the signature and the check byte are intact.
sig_check:
        MOV A,SIG + 0
        JEQ A,#'K',sig_check_1
        JMP sig_check_bad
sig_check_1:
        MOV A,SIG + 1
        JEQ A,#'V',sig_check_2
        JMP sig_check_bad
sig_check_2:
        MOV A,SIG + 2
        JEQ A,#'9',sig_check_3
        JMP sig_check_bad
sig_check_3:
        MOV A,SIG + 3
        JEQ A,#'U',sig_check_4
        JMP sig_check_bad
sig_check_4:
        CALL sig_sum
        JEQ A,SIGSUM,sig_check_good
sig_check_bad:
        BCLR STATUS,Z
        RET
sig_check_good:
        BSET STATUS,Z
        RET

        .include "keys.s"
        .include "lcd.s"
        .include "editor.s"
        .include "eval.s"
        .include "result.s"

msg_math:
        .asciz "Math ERROR"
msg_syntax:
        .asciz "Syntax ERROR"

        .include "font.s"

        .include "../math/fpmath.s"
