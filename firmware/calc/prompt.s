; KV-9 Ultra firmware: CALC and its prompts for the variables of an entry.
;
; CALC (and SOLVE, which prompts the same way) keeps the entry aside
; (bank PR_TBANK), then asks for each variable of it in the order of first
; appearance: the entry line becomes the prompt "A=" followed by the
; variable's value (Norm digits). The first key that edits replaces the
; value; DEL, ◀ and ▶ stay after the "A=". = with the value untouched keeps
; the variable as it is; else the text after "A=" is computed (any
; expression) and stored. A wrong one shows its error: ◀ ▶ go back to it,
; AC leaves the prompts (as it does any time), with the entry back as it
; was. After the last prompt the entry is computed as by =; an entry
; "V=expression" computes the expression and stores it in V as well (V is
; not prompted for, unless the expression uses it). CALC after the result
; starts again with the same entry. Keys that would leave the entry (▲ ▼,
; RCL/STO, M+, S⇔D, ENG, CALC) do nothing while a prompt waits.
;
; The mechanism is meant for any feature that asks for values: pr_start
; with a kind in ACC collects the variables, pr_next shows the prompts one
; after the other and pr_done continues with the kind (PR_KIND_CALC: the
; entry computed; PR_KIND_SOLVE: solve.s).
;
; RAM: bank PR_TBANK the entry's tokens kept aside; bank PR_BANK the state
; below (addressed directly with BSR0 = PR_BANK for a moment: PGET, PPUT).
; FLAGS bit F_PROMPT says a prompt waits.

F_PROMPT        = 7     ; FLAGS: a prompt of CALC or SOLVE waits
PR_TBANK        = 60
PR_BANK         = 61
        .data pr_tokens, 0x80, 0xFF, PR_TBANK
PR_TOKENS:      .ds MAX_TOKENS  ; the entry kept aside
        .ends
        .data pr_state, 0x80, 0x9F, PR_BANK
PB_LEN:         .ds 1   ; tokens kept aside
PB_START:       .ds 1   ; compute: the first token to compute (pr_eval)
PB_TARGET:      .ds 1   ; compute: the variable that gets the value too (0: none)
PB_IDX:         .ds 1   ; the prompt shown: index into PB_VARS
PB_N:           .ds 1   ; variables to prompt
PB_TOUCH:       .ds 1   ; 1 once a key edited the prompt's value
PB_KIND:        .ds 1   ; what the prompts are for
PB_CSTART:      .ds 1   ; the entry's own start and target ("V=...")
PB_CTARGET:     .ds 1
PB_SNFMT:       .ds 1   ; the number format and FLAGS2 while a value is written
PB_SFLAGS2:     .ds 1
PB_VARS:        .ds 9   ; the variable tokens, in order
        .ends

PR_KIND_CALC    = 0
PR_KIND_SOLVE   = 1
TOK_EQ          = '='   ; ALPHA CALC: the equation sign

        .macro PGET cell        ; ACC := cell of PR_BANK
        MOV BSR0,#PR_BANK
        MOV A,cell
        MOV BSR0,#0
        .endm

        .macro PPUT cell        ; cell of PR_BANK := ACC
        MOV BSR0,#PR_BANK
        MOV cell,A
        MOV BSR0,#0
        .endm

; pr_plain: compute from the entry's start, the value into Ans only.
pr_plain:
        MOV A,#0
        PPUT PB_START
        PPUT PB_TARGET
        RET

; pr_eval: ev_eval from token PB_START on; variable PB_TARGET gets the
; value too. Both are 0 again after it. ACC, Z as ev_eval.
pr_eval:
        MOV A,#0
        PPUT PB_SOLVED                  ; a result of its own now
        CALL cz_prepass                 ; Σ( d/dx( ∫( first (calculus.s)
        JBC STATUS,Z,pr_eval_err
        PGET PB_START
        CALL ev_eval_at
        JBC STATUS,Z,pr_eval_err
        PGET PB_TARGET
        JEQ A,#0,pr_eval_ok
        CALL var_address
        MOV FSR1,A
        CLR BSR1
        LCALL fp_st_a
        CALL sig_seal
pr_eval_ok:
        CALL pr_plain
        MOV A,#0
        TST ACC
        RET
pr_eval_err:
        CALL pr_plain
        MOV A,ERRKIND
        RET

; do_calc: CALC.
do_calc:
        MOV A,LEN
        JEQ A,#0,key_redraw_cursor
        JBC FLAGS,F_RESULT,do_calc_go
        CALL leave_result
do_calc_go:
        MOV A,#PR_KIND_CALC
; pr_start: prompts for the variables of the entry, for kind ACC.
pr_start:
        PPUT PB_KIND
        MOV A,#PR_TBANK                 ; the entry aside
        MOV BSR1,A
        MOV A,#PR_TOKENS
        MOV FSR1,A
        MOV A,#TOKBANK
        MOV BSR2,A
        MOV A,#ENTRY_TOKENS
        MOV FSR2,A
        MOV A,LEN
        PPUT PB_LEN
        CALL rq_copy
        ; "V=...": computed from its third token, into V.
        MOV A,#0
        PPUT PB_CSTART
        PPUT PB_CTARGET
        PPUT PB_N
        PGET PB_KIND
        JEQ A,#PR_KIND_SOLVE,pr_start_scan
        MOV A,LEN
        JLE A,#2,pr_start_scan
        MOV A,#1
        CALL pr_token
        JEQ A,#TOK_EQ,pr_start_eq
        JMP pr_start_scan
pr_start_eq:
        MOV A,#0
        CALL pr_token
        JLE A,#TOK_VAR-1,pr_start_scan
        JGE A,#TOK_VAR_M+1,pr_start_scan
        PPUT PB_CTARGET
        MOV A,#2
        PPUT PB_CSTART
pr_start_scan:
        PGET PB_CSTART
        MOV T4,A                        ; the token index
pr_scan:
        MOV A,T4
        JEQ A,LEN,pr_scan_end
        CALL pr_token
        INC T4
        JLE A,#TOK_VAR-1,pr_scan
        JGE A,#TOK_VAR_M+1,pr_scan
        MOV T3,A
        PGET PB_KIND                    ; SOLVE: x comes last
        JEQ A,#PR_KIND_CALC,pr_scan_add
        MOV A,T3
        JEQ A,#TOK_VAR+6,pr_scan
pr_scan_add:
        MOV A,T3
        CALL pr_add_var
        JMP pr_scan
pr_scan_end:
        PGET PB_KIND
        JEQ A,#PR_KIND_CALC,pr_scan_done
        MOV A,#TOK_VAR+6
        CALL pr_add_var
pr_scan_done:
        MOV A,#0
        PPUT PB_IDX
; pr_next: the prompt PB_IDX, or pr_done after the last.
pr_next:
        PGET PB_IDX
        MOV T3,A
        PGET PB_N
        JEQ A,T3,pr_done
        MOV A,T3
        ADD A,#PB_VARS
        MOV FSR2,A
        MOV A,#PR_BANK
        MOV BSR2,A
        MOV A,INDF2
        MOV T3,A                        ; the variable
        CALL ed_clear
        MOV A,T3
        CALL ed_insert
        MOV A,#TOK_EQ
        CALL ed_insert
        MOV A,T3                        ; its value, as Norm shows it
        CALL var_address
        MOV FSR1,A
        CLR BSR1
        LCALL fp_ld_a
        CALL pr_value_tokens
        MOV A,#0
        PPUT PB_TOUCH
        BSET FLAGS,F_PROMPT
        BCLR FLAGS,F_RESULT
        BCLR FLAGS,F_ERROR
        BSET FLAGS,F_CURSOR
        CALL lcd_clear_lower
        JMP ed_show

; pr_done: after the last prompt: the entry back, and on with the kind.
pr_done:
        CALL pr_restore
        PGET PB_KIND
        JEQ A,#PR_KIND_SOLVE,sv_run
        PGET PB_CSTART
        PPUT PB_START
        PGET PB_CTARGET
        PPUT PB_TARGET
        JMP compute_at

; pr_restore: the entry as it was kept; no prompt waits.
pr_restore:
        BCLR FLAGS,F_PROMPT
        MOV A,#TOKBANK
        MOV BSR1,A
        MOV A,#ENTRY_TOKENS
        MOV FSR1,A
        MOV A,#PR_TBANK
        MOV BSR2,A
        MOV A,#PR_TOKENS
        MOV FSR2,A
        PGET PB_LEN
        MOV LEN,A
        MOV CUR,A
        JMP rq_copy

; pr_token: ACC := the kept entry's token ACC.
pr_token:
        ADD A,#PR_TOKENS
        MOV FSR2,A
        MOV A,#PR_TBANK
        MOV BSR2,A
        MOV A,INDF2
        RET

; pr_add_var: variable ACC onto PB_VARS, unless it is there.
pr_add_var:
        MOV T2,A
        MOV A,#PR_BANK
        MOV BSR2,A
        PGET PB_N
        MOV T1,A
        MOV A,#PB_VARS
        MOV FSR2,A
pr_add_look:
        MOV A,T1
        JEQ A,#0,pr_add_new
        MOV A,INDF2
        JEQ A,T2,pr_add_done
        INC FSR2
        DEC T1
        JMP pr_add_look
pr_add_new:
        MOV A,T2
        MOV INDF2,A
        PGET PB_N
        ADD A,#1
        PPUT PB_N
pr_add_done:
        RET

; pr_value_tokens: the Norm text of FA as tokens of the entry.
pr_value_tokens:
        MOV A,NFMT
        PPUT PB_SNFMT
        MOV A,FLAGS2
        PPUT PB_SFLAGS2
        CLR NFMT
        BCLR FLAGS2,F2_ENG
        CALL fmt_text
        PGET PB_SNFMT
        MOV NFMT,A
        PGET PB_SFLAGS2
        MOV FLAGS2,A
        MOV A,#RES_STR
        CALL pr_text_tokens
        MOV A,#RES_ESTR
        MOV FSR1,A
        MOV A,#FMTBANK
        MOV BSR1,A
        MOV A,INDF1
        JEQ A,#0,pr_value_done
        MOV A,#TOK_EXP
        CALL ed_insert
        MOV A,#RES_ESTR
        CALL pr_text_tokens
pr_value_done:
        RET

; pr_text_tokens: the text at FMTBANK:ACC (digits, '.', '-') as tokens.
pr_text_tokens:
        MOV T4,A
pr_text_loop:
        MOV A,T4
        MOV FSR1,A
        MOV A,#FMTBANK
        MOV BSR1,A
        MOV A,INDF1
        JEQ A,#0,pr_text_end
        JEQ A,#'-',pr_text_neg
        JEQ A,#'.',pr_text_put
        JLE A,#'0'-1,pr_text_next
        JGE A,#'9'+1,pr_text_next
        JMP pr_text_put
pr_text_neg:
        MOV A,#TOK_NEG
pr_text_put:
        CALL ed_insert
pr_text_next:
        INC T4
        JMP pr_text_loop
pr_text_end:
        RET

; pr_key: key KEY_CODE while a prompt waits.
pr_key:
        MOV A,KEY_CODE
        JEQ A,#KEY_AC,pr_ac
        JBS FLAGS,F_ERROR,key_entry_keys
        JEQ A,#KEY_EQU,pr_equ
        JEQ A,#KEY_UP,pr_ignore
        JEQ A,#KEY_DOWN,pr_ignore
        JEQ A,#KEY_RCL,pr_ignore
        JEQ A,#KEY_CALC,pr_calc
        JEQ A,#KEY_MPLUS,pr_ignore
        JEQ A,#KEY_SD,pr_ignore
        JEQ A,#KEY_ENG,pr_ignore
        PGET PB_TOUCH                   ; the first edit replaces the value
        JEQ A,#1,pr_edit
        MOV A,#1
        PPUT PB_TOUCH
        MOV A,#2
        MOV LEN,A
        MOV CUR,A
pr_edit:                                ; the "A=" stays
        MOV A,KEY_CODE
        JEQ A,#KEY_DEL,pr_edit_back
        JEQ A,#KEY_LEFT,pr_edit_back
        JEQ A,#KEY_RIGHT,pr_edit_right
        JMP key_entry_keys
pr_edit_back:
        MOV A,CUR
        JLE A,#2,pr_show_again
        JMP key_entry_keys
pr_edit_right:
        MOV A,CUR
        JEQ A,LEN,pr_show_again
        JMP key_entry_keys
pr_show_again:
        JMP ed_show
pr_calc:
        JBS KEY_SHIFTED,1,key_entry_keys ; ALPHA: the = sign
pr_ignore:
        JMP key_redraw_cursor
pr_equ:
        JBS KEY_SHIFTED,0,pr_ignore
        PGET PB_TOUCH
        JEQ A,#0,pr_keep
        MOV A,LEN
        JLE A,#2,pr_keep
        MOV A,#2
        CALL ev_eval_at
        JBC STATUS,Z,pr_equ_error
        BCLR FLAGS2,F2_FRAC
        PGET PB_IDX
        ADD A,#PB_VARS
        MOV FSR2,A
        MOV A,#PR_BANK
        MOV BSR2,A
        MOV A,INDF2
        CALL var_address
        MOV FSR1,A
        CLR BSR1
        LCALL fp_st_a
        CALL sig_seal
        CALL mem_flag
pr_keep:
        PGET PB_IDX
        ADD A,#1
        PPUT PB_IDX
        JMP pr_next
pr_equ_error:
        JMP show_error
pr_ac:
        JBS KEY_SHIFTED,0,key_entry_keys ; SHIFT AC: off, as always
        CALL pr_restore
        BCLR FLAGS,F_ERROR
        BSET FLAGS,F_CURSOR
        CALL lcd_clear_lower
        JMP ed_show
