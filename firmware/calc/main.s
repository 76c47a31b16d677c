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
        CALL blink_timer                ; timer 1 wakes the idle CPU for the blink
        BSET SYSCON,MS1                 ; SLEEP idles (keys and timer 1 wake)
        CALL sig_check
        JBS STATUS,Z,start_warm
        ; Cold start: Ans, M, the variables, the setup (Deg, Norm) and the
        ; seed of Ran# are 0.
        MOV A,#0x100 - ANS
        MOV T0,A
        MOV A,#ANS
        CALL clear_bytes
        CALL sig_seal
start_warm:
        CLR FLAGS
        CLR FLAGS2
        CLR MODE
        CLR HCNT
        CLR HNEW
        CLR HPOS
        CALL mem_flag
        CALL ed_clear
        CALL lcd_clear_upper
        CALL lcd_clear_lower
        BSET FLAGS,F_CURSOR
        CALL ed_show
        LCALL menu_start                ; the mode's screen

; --- Main loop ------------------------------------------------------------------
; Scan the keys and act on each new key; with nothing to act on, keys_wait
; idles the CPU until a key or timer 1 wakes it.
main_loop:
        CALL blink
        CALL keys_poll
        JBS STATUS,Z,main_idle
        CALL key_event
main_event_done:
        JMP main_loop
main_idle:
        CALL keys_wait
        JMP main_loop

; blink: on each overflow of timer 1 the cursor changes its phase, while
; the entry is being edited.
blink:
        JBC INTFLAG,TMR1I,blink_done
        BCLR INTFLAG,TMR1I
        JBS FLAGS,F_RESULT,blink_done
        JBS FLAGS,F_ERROR,blink_done
        MOV A,MODE
        JGE A,#MODE_SETUP,blink_done    ; a list is shown
        BTGL FLAGS,F_CURSOR
        CALL lcd_cursor
blink_done:
        RET

; blink_restart: the cursor shown from now on for a full phase.
blink_restart:
        CALL blink_timer
        BCLR INTFLAG,TMR1I
        BSET FLAGS,F_CURSOR
        RET

; blink_timer: timer 1 starts a blink phase: 64 x 256 counting steps
; (about half a second), waking the idle CPU (T1WKEN).
blink_timer:
        MOV A,#63
        MOV TRL1,A
        MOV A,#0x03
        MOV T1CON,A                     ; the prescaler first: the start uses it
        MOV A,#0x8B
        MOV T1CON,A                     ; T1WKEN, T1EN, prescaler 256
        RET

; --- Keys ---------------------------------------------------------------------
; key_event: acts on key code ACC.
key_event:
        MOV KEY_CODE,A
        CALL blink_restart
        MOV A,KEY_CODE
        JEQ A,#KEY_SHIFT,do_shift
        JEQ A,#KEY_ALPHA,do_alpha
        ; SHIFT and ALPHA last for one key: KEY_SHIFTED bit 0 says SHIFT,
        ; bit 1 ALPHA.
        CLR KEY_SHIFTED
        JBC FLAGS,F_SHIFT,key_unshifted
        BSET KEY_SHIFTED,0
key_unshifted:
        JBC FLAGS,F_ALPHA,key_unalpha
        BSET KEY_SHIFTED,1
key_unalpha:
        MOV A,FLAGS
        AND A,#(1 << F_SHIFT) | (1 << F_ALPHA)
        JEQ A,#0,key_modes_done
        BCLR FLAGS,F_SHIFT
        BCLR FLAGS,F_ALPHA
        CALL lcd_icons
key_modes_done:
        MOV A,MODE
        JEQ A,#MODE_ENTRY,menu_key      ; (menu.s: the modes' keys, then key_entry)
        JMP mode_key                    ; a list or STO/RCL waits for this key
key_entry:
        JBS FLAGS,F_PROMPT,pr_key       ; a prompt of CALC or SOLVE (prompt.s)
key_entry_keys:
        MOV A,KEY_CODE
        JEQ A,#KEY_AC,do_ac
        JBS FLAGS,F_ERROR,key_in_error
        JBC KEY_SHIFTED,0,key_plain
        ; The shifted functions that are not tokens.
        JEQ A,#KEY_9,do_clr
        JEQ A,#KEY_MENU,do_setup
        JEQ A,#KEY_RCL,do_sto
        JEQ A,#KEY_ANS,do_drg
        JEQ A,#KEY_DEL,do_ins
        JEQ A,#KEY_EQU,do_approx
        JEQ A,#KEY_MPLUS,do_mplus
        JEQ A,#KEY_ENG,do_eng
        JEQ A,#KEY_SD,do_mixed
        JEQ A,#KEY_CALC,do_solve        ; solve.s
        JEQ A,#KEY_0+7,do_const         ; CONST, CONV (lists.s)
        JEQ A,#KEY_0+8,do_conv
        JMP key_token
key_plain:
        JBS KEY_SHIFTED,1,key_token     ; ALPHA: the variables
        JEQ A,#KEY_RCL,do_rcl
        JEQ A,#KEY_DEL,do_del
        JEQ A,#KEY_LEFT,do_left
        JEQ A,#KEY_RIGHT,do_right
        JEQ A,#KEY_UP,do_up
        JEQ A,#KEY_DOWN,do_down
        JEQ A,#KEY_EQU,do_equ
        JEQ A,#KEY_MPLUS,do_mplus
        JEQ A,#KEY_ENG,do_eng
        JEQ A,#KEY_DMS,do_dms
        JEQ A,#KEY_SD,do_sd
        JEQ A,#KEY_OPTN,do_optn         ; lists.s
        JEQ A,#KEY_CALC,do_calc         ; prompt.s
key_token:
        ; The key's token for its state (keytab.s), if it has one.
        CALL key_token_of
        JEQ A,#0,key_token_plain
key_token_found:
        MOV T3,A
        CALL tok_is_operator
        JBS STATUS,Z,key_token_operator
        MOV A,T3
        JMP key_operand
key_token_operator:
        MOV A,T3
        JMP key_operator
key_token_plain:                        ; no SHIFT or ALPHA function: the plain one
        MOV A,KEY_SHIFTED
        JEQ A,#0,key_redraw_cursor      ; a key without a function here
        CLR KEY_SHIFTED
        CALL key_token_of
        JEQ A,#0,key_redraw_cursor
        JMP key_token_found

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

; key_operand: token ACC into the entry; after a result it starts a new one.
; Rnd( after a result takes the result: the new entry is Rnd(Ans.
key_operand:
        MOV T3,A
        JBC FLAGS,F_RESULT,key_insert
        CALL leave_result
        CALL ed_clear
        MOV A,T3
        JEQ A,#TOK_RND,key_rnd_ans
        JMP key_insert
key_rnd_ans:
        CALL ed_insert
        MOV A,#TOK_ANS
        MOV T3,A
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
        CLR HPOS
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

; do_approx: SHIFT =, = with the result as a decimal, not as a fraction.
do_approx:
        MOV A,LEN
        JEQ A,#0,key_redraw_cursor
        BSET FLAGS2,F2_APPROX
        JMP compute

; do_sd: S-D switches the result between fraction and decimal; SHIFT S-D
; (do_mixed) between improper fractions and mixed numbers.
do_sd:
        JBC FLAGS,F_RESULT,key_redraw_cursor
        BTGL FLAGS2,F2_FRAC
        JMP do_sd_show
do_mixed:
        JBC FLAGS,F_RESULT,key_redraw_cursor
        BTGL FLAGS2,F2_MIXED
        BSET FLAGS2,F2_FRAC
do_sd_show:
        BCLR FLAGS2,F2_DMS
        BCLR FLAGS2,F2_ENG
        CLR RES_ENG
        CALL res_show
        JMP lcd_icons

; do_ins: SHIFT DEL switches between inserting and overwriting.
do_ins:
        BTGL FLAGS2,F2_INS
        JMP key_redraw_cursor

; do_dms: in the entry the degree mark, which also parts degrees, minutes
; and seconds (12°30°15°); after = the result switches between degrees,
; minutes and seconds and the number format.
do_dms:
        JBS FLAGS,F_RESULT,do_dms_result
        MOV A,#TOK_MDEG
        JMP key_operator
do_dms_result:
        BTGL FLAGS2,F2_DMS
        BCLR FLAGS2,F2_FRAC
        BCLR FLAGS2,F2_ENG
        CLR RES_ENG
        CALL res_show
        JMP lcd_icons

; do_eng: ENG shows the result with an exponent that is a multiple of 3,
; and each further ENG 3 lower; SHIFT ENG 3 higher. A step that would leave
; the mantissa's or the exponent's range is not taken.
do_eng:
        JBC FLAGS,F_RESULT,key_redraw_cursor
        BCLR FLAGS2,F2_DMS
        MOV A,RES_ENG
        MOV ENG_SAVE,A                  ; the steps before, if this one fails
        JBS FLAGS2,F2_ENG,do_eng_step
        MOV A,#0x80
        MOV ENG_SAVE,A                  ; (0x80: no ENG before)
        BSET FLAGS2,F2_ENG
        CLR RES_ENG
        JBC KEY_SHIFTED,0,do_eng_show
        DEC RES_ENG
        JMP do_eng_show
do_eng_step:
        INC RES_ENG
        JBC KEY_SHIFTED,0,do_eng_show
        DEC RES_ENG
        DEC RES_ENG
do_eng_show:
        LCALL cx_show                   ; a complex Ans: both parts (complex.s)
        JEQ A,#1,do_eng_draw
        JEQ A,#2,do_eng_back
        CLR BSR1
        MOV A,#ANS
        MOV FSR1,A
        LCALL fp_ld_a
        CALL fmt_text
        JEQ A,#0,do_eng_draw
do_eng_back:
        MOV A,ENG_SAVE                  ; back to the steps before
        MOV RES_ENG,A
        JEQ A,#0x80,do_eng_off
        JMP do_eng_again
do_eng_off:
        CLR RES_ENG
        BCLR FLAGS2,F2_ENG
do_eng_again:                           ; a complex Ans drawn again
        LCALL cx_show
        JEQ A,#1,do_eng_draw
        RET
do_eng_draw:
        CALL res_draw
        JMP lcd_icons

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
        CALL pr_plain                   ; the whole entry, into Ans (prompt.s)
compute_at:                             ; (prompt.s: PB_START, PB_TARGET set)
        BCLR FLAGS2,F2_TWO
        BCLR FLAGS2,F2_ENG
        BCLR FLAGS2,F2_DMS
        BCLR FLAGS2,F2_FRAC
        CLR RES_ENG
        CALL hist_save
        CALL pr_eval
        JBC STATUS,Z,compute_failed
        LCALL cx_result                 ; Ans's imaginary part (complex.s)
        JBC FLAGS2,F2_APPROX,compute_store
        BCLR FLAGS2,F2_APPROX           ; SHIFT =: as a decimal
        BCLR FLAGS2,F2_FRAC
compute_store:
        CLR BSR1
        MOV A,#ANS
        MOV FSR1,A
        LCALL fp_st_a
        CALL res_show
        JBS STATUS,Z,compute_ok
        MOV A,LEN
        MOV ERRPOS,A
        MOV A,#ERR_MATH                 ; rounding carried it to 1e100
        MOV ERRKIND,A
        JMP show_error
compute_failed:
        JEQ A,#ERR_BREAK,compute_broken ; AC stopped it (calculus.s)
        BCLR FLAGS2,F2_APPROX
        JMP show_error
compute_ok:
        CALL sig_seal
        BSET FLAGS,F_RESULT
        BCLR FLAGS,F_CURSOR
        CALL ed_show
        CALL lcd_icons
        BSET STATUS,Z
        RET

; show_error: the message of error ACC (ERR_MATH, ERR_SYNTAX) replaces the
; entry; the result's half is blank. Z clear.
show_error:
        MOV T3,A
        BSET FLAGS,F_ERROR
        BCLR FLAGS,F_RESULT
        BCLR FLAGS,F_CURSOR
        TABPTR_AT msg_math
        MOV A,T3
        JEQ A,#ERR_MATH,show_error_draw
        TABPTR_AT msg_syntax
        MOV A,T3
        JEQ A,#ERR_SYNTAX,show_error_draw
        TABPTR_AT msg_cant              ; solve.s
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
        MOV A,#10
        MOV T0,A
        MOV A,FSR2
; clear_bytes: T0 bytes (1..255) at bank 0 offset ACC := 0.
clear_bytes:
        MOV FSR2,A
        CLR BSR2
        MOV A,#PTR_F2UP
        MOV PTRCON,A
        REPEAT T0
        CLR INDF2
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        RET

; sig_sum: ACC := the check byte over KEPT_FIRST..KEPT_LAST (Ans, M, the
; variables and the setup).
sig_sum:
        CLR BSR2
        MOV A,#PTR_F2UP
        MOV PTRCON,A
        MOV A,#SIG_SEED
        MOV T0,A
        MOV A,#KEPT_FIRST
        MOV FSR2,A
        MOV A,#KEPT_LAST + 1 - KEPT_FIRST
        MOV T1,A
sig_sum_loop:
        MOV A,INDF2
        ADD T0,A
        DJNZ T1,sig_sum_loop
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        MOV A,T0
        RET

; sig_seal: the signature and check byte for the RAM as it is now.
sig_seal:
        MOV A,#SIG_TEXT0
        MOV SIG + 0,A
        MOV A,#SIG_TEXT1
        MOV SIG + 1,A
        MOV A,#SIG_TEXT2
        MOV SIG + 2,A
        MOV A,#SIG_TEXT3
        MOV SIG + 3,A
        CALL sig_sum
        MOV SIGSUM,A
        RET

; sig_check: Z set when the signature and the check byte are intact.
sig_check:
        MOV A,SIG + 0
        JEQ A,#SIG_TEXT0,sig_check_1
        JMP sig_check_bad
sig_check_1:
        MOV A,SIG + 1
        JEQ A,#SIG_TEXT1,sig_check_2
        JMP sig_check_bad
sig_check_2:
        MOV A,SIG + 2
        JEQ A,#SIG_TEXT2,sig_check_3
        JMP sig_check_bad
sig_check_3:
        MOV A,SIG + 3
        JEQ A,#SIG_TEXT3,sig_check_4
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
        .include "modes.s"
        .include "history.s"
        .include "format.s"
        .include "keytab.s"
        .include "rqstubs.s"
        .include "units.s"
        .include "hyper.s"
        .include "lists.s"
        .include "prompt.s"
        .include "calculus.s"
        .include "solve.s"
        .include "calctab.s"
        .align 8192                     ; the third page: the exact fractions, the modes
        .include "rational.s"
        .include "equation.s"               ; the Equation mode, on this page too
        .include "table.s"                  ; the Table mode
        .include "menu.s"                   ; MENU and the modes' marks
        .include "ask.s"                    ; the modes' prompts
        .include "complex.s"                ; the Complex mode
        .align 8192                     ; the fourth page: the Statistics mode
        .include "stat.s"

msg_math:
        .asciz "Math ERROR"
msg_syntax:
        .asciz "Syntax ERROR"

; tok_names: the name of every named token (TOK_NAMED..TOK_NAMES_END - 1),
; 8 bytes (4 words) each: up to 7 characters and a NUL (tok_name). TOK_NAME
; before a name says whose it is: a name out of token order, or one above it
; of another length, is an assembly error.
TOK_NAMED       = 0x80

        .macro TOK_NAME tok
        .assert $ == tok_names + (tok - TOK_NAMED) * 4, "tok_names: out of order"
        .endm

        .align 256
tok_names:
        TOK_NAME TOK_ANS
        .db "Ans", 0, 0, 0, 0, 0
        TOK_NAME TOK_PI
        .db CH_PI, 0, 0, 0, 0, 0, 0, 0
        TOK_NAME TOK_E
        .db "e", 0, 0, 0, 0, 0, 0, 0
        TOK_NAME TOK_RAN
        .db "Ran#", 0, 0, 0, 0
        TOK_NAME TOK_VAR + 0
        .db "A", 0, 0, 0, 0, 0, 0, 0
        TOK_NAME TOK_VAR + 1
        .db "B", 0, 0, 0, 0, 0, 0, 0
        TOK_NAME TOK_VAR + 2
        .db "C", 0, 0, 0, 0, 0, 0, 0
        TOK_NAME TOK_VAR + 3
        .db "D", 0, 0, 0, 0, 0, 0, 0
        TOK_NAME TOK_VAR + 4
        .db "E", 0, 0, 0, 0, 0, 0, 0
        TOK_NAME TOK_VAR + 5
        .db "F", 0, 0, 0, 0, 0, 0, 0
        TOK_NAME TOK_VAR + 6
        .db "X", 0, 0, 0, 0, 0, 0, 0
        TOK_NAME TOK_VAR + 7
        .db "Y", 0, 0, 0, 0, 0, 0, 0
        TOK_NAME TOK_VAR_M
        .db "M", 0, 0, 0, 0, 0, 0, 0
        TOK_NAME TOK_COMMA
        .db ",", 0, 0, 0, 0, 0, 0, 0
        TOK_NAME TOK_CUBE
        .db CH_CUBE, 0, 0, 0, 0, 0, 0, 0
        TOK_NAME TOK_FACT
        .db "!", 0, 0, 0, 0, 0, 0, 0
        TOK_NAME TOK_PCT
        .db "%", 0, 0, 0, 0, 0, 0, 0
        TOK_NAME TOK_MDEG
        .db CH_DEG, 0, 0, 0, 0, 0, 0, 0
        TOK_NAME TOK_MRAD
        .db CH_SUPR, 0, 0, 0, 0, 0, 0, 0
        TOK_NAME TOK_MGRA
        .db CH_SUPG, 0, 0, 0, 0, 0, 0, 0
        TOK_NAME TOK_NPR
        .db "P", 0, 0, 0, 0, 0, 0, 0
        TOK_NAME TOK_NCR
        .db "C", 0, 0, 0, 0, 0, 0, 0
        TOK_NAME TOK_XROOT
        .db CH_SUPX, CH_SQRT, 0, 0, 0, 0, 0, 0
        TOK_NAME TOK_FRAC
        .db CH_FRAC, 0, 0, 0, 0, 0, 0, 0
        TOK_NAME TOK_I
        .db "i", 0, 0, 0, 0, 0, 0, 0
        TOK_NAME TOK_ANGLE
        .db CH_ANGLE, 0, 0, 0, 0, 0, 0, 0
        TOK_NAME TOK_TOPOL
        .db CH_TO, "r", CH_ANGLE, CH_THETA, 0, 0, 0, 0
        TOK_NAME TOK_TORECT
        .db CH_TO, "a+bi", 0, 0, 0
        .rept TOK_FUNC - TOK_TORECT - 1       ; 0x9C..0x9F: none
        .db 0, 0, 0, 0, 0, 0, 0, 0
        .endr
        TOK_NAME TOK_SIN
        .db "sin(", 0, 0, 0, 0
        TOK_NAME TOK_COS
        .db "cos(", 0, 0, 0, 0
        TOK_NAME TOK_TAN
        .db "tan(", 0, 0, 0, 0
        TOK_NAME TOK_ASIN
        .db "sin", CH_INV, "(", 0, 0, 0
        TOK_NAME TOK_ACOS
        .db "cos", CH_INV, "(", 0, 0, 0
        TOK_NAME TOK_ATAN
        .db "tan", CH_INV, "(", 0, 0, 0
        TOK_NAME TOK_LN
        .db "ln(", 0, 0, 0, 0, 0
        TOK_NAME TOK_EXPE
        .db "e^(", 0, 0, 0, 0, 0
        TOK_NAME TOK_LOG
        .db "log(", 0, 0, 0, 0
        TOK_NAME TOK_EXP10
        .db "10^(", 0, 0, 0, 0
        TOK_NAME TOK_SQRT
        .db CH_SQRT, "(", 0, 0, 0, 0, 0, 0
        TOK_NAME TOK_CBRT
        .db CH_CUBE, CH_SQRT, "(", 0, 0, 0, 0, 0
        TOK_NAME TOK_POL
        .db "Pol(", 0, 0, 0, 0
        TOK_NAME TOK_REC
        .db "Rec(", 0, 0, 0, 0
        TOK_NAME TOK_RND
        .db "Rnd(", 0, 0, 0, 0
        .assert $ == tok_names + (TOK_NAMES_END - TOK_NAMED) * 4, "tok_names: one per token"
        .assert TOK_FUNC_END == TOK_NAMES_END - 1, "tok_names: the functions are the last named tokens"

        .include "font.s"

        .include "../math/fpmath.s"
