; KV-9 Ultra firmware: the Table mode (MENU 4).
;
; The entry is f(x), typed with X (the VarX key). = asks for "Start?",
; "End?" and "Step?" one after the other: the name on the line above the
; result, the value it has now in large digits; a number or expression
; and = sets it, = alone keeps it (AC at a prompt goes back to f(x), after
; a prompt's error to the prompt). Then
; the table: the first row names the columns ("x", "f(x)"), the other three
; show x = Start + k Step and f(x) for three rows; ▲ ▼ move by a row, AC
; goes back to f(x) as it was. A table of more than 30 rows (or none: a
; step of 0, or one that leads away from End) is Math ERROR "Range"; a row
; whose f(x) fails shows "ERROR" in it. X is the table's own: the stored X
; is as it was after every screen.
;
; The rows are computed when they are shown (three evaluations per key),
; so nothing but the three values and the top row is kept. The file lies in
; the second page, beside equation.s (LCALL and LJMP to the calculator).
;
; RAM: bank TB_BANK: f(x)'s tokens while the prompts use the entry; bank
; TB_VBANK: Start, End, Step, X kept, the row's x, and the state.

TB_BANK         = 27
TB_VBANK        = 28
TB_RANGE        = 5     ; TB_PHASE: the Range error is shown
        ; The Statistics mode's data (stat.s) take these banks while it is
        ; the mode.
        .data tb_tokens, 0x80, 0xFF, TB_BANK
        .union
TB_TOKENS:      .ds 128
        .alt
ST_DATA0:       .ds 128 ; stat.s: numbers 0..15 of the data
        .endu
        .ends
        .data tb_state, 0x80, 0xFF, TB_VBANK
        .union
TB_START:       .ds 10  ; Start
TB_END:         .ds 10  ; End
TB_STEP:        .ds 10  ; Step
TB_XKEEP:       .ds 10  ; the stored X, kept while rows are computed
TB_X:           .ds 10  ; the row's x
TB_LEN:         .ds 1   ; f(x)'s tokens
TB_PHASE:       .ds 1   ; 0 f(x) edited, 1..3 Start?, End?, Step?, 4 the table, 5 Range
TB_ROWS:        .ds 1   ; rows of the table
TB_TOP:         .ds 1   ; the row shown first
TB_K:           .ds 1   ; the row being drawn
TB_LINE:        .ds 1   ; its text row
        .alt
ST_DATA1:       .ds 128 ; stat.s: numbers 16..31 of the data
        .endu
        .ends

        .macro TBGET cell       ; ACC := cell of TB_VBANK
        MOV BSR0,#TB_VBANK
        MOV A,cell
        MOV BSR0,#0
        .endm

        .macro TBPUT cell       ; cell of TB_VBANK := ACC
        MOV BSR0,#TB_VBANK
        MOV cell,A
        MOV BSR0,#0
        .endm

        .macro TB_AT cell       ; BSR1:FSR1 := a number of TB_VBANK
        MOV A,#TB_VBANK
        MOV BSR1,A
        MOV A,#cell
        MOV FSR1,A
        .endm

; tb_entry_key: a key of the Table mode while no list waits: = starts the
; prompts (or takes one); at a prompt AC goes back to f(x); the rest edits.
tb_entry_key:
        TBGET TB_PHASE
        JEQ A,#0,tb_edit_key
        JEQ A,#TB_RANGE,tb_range_key
        MOV A,KEY_SHIFTED
        JEQ A,#0,tb_prompt_plain
        LJMP key_entry
tb_prompt_plain:
        MOV A,KEY_CODE
        JEQ A,#KEY_EQU,tb_confirm
        JEQ A,#KEY_AC,tb_prompt_ac
        LCALL key_entry
        JBS FLAGS,F_ERROR,tb_done
        LJMP tb_prompt_draw_keep
tb_edit_key:
        MOV A,KEY_SHIFTED
        JEQ A,#0,tb_edit_plain
        LJMP key_entry
tb_edit_plain:
        MOV A,KEY_CODE
        JEQ A,#KEY_EQU,tb_begin
        LJMP key_entry
tb_done:
        RET
tb_prompt_ac:                           ; AC: the prompt again after an error,
        JBC FLAGS,F_ERROR,tb_back       ; else f(x)
        BCLR FLAGS,F_ERROR
        JMP tb_prompt_new
tb_range_key:                           ; the Range error: AC, ◀, ▶ leave it
        MOV A,KEY_CODE
        JEQ A,#KEY_AC,tb_back
        JEQ A,#KEY_LEFT,tb_back
        JEQ A,#KEY_RIGHT,tb_back
        RET

; tb_begin: = with f(x) in the entry: f(x) aside, the first prompt.
tb_begin:
        JBS FLAGS,F_ERROR,tb_done
        MOV A,LEN
        JEQ A,#0,tb_done
        TBPUT TB_LEN
        CALL tb_copy_out
        JBC FLAGS,F_RESULT,tb_begin_ask
        LCALL leave_result
tb_begin_ask:
        MOV A,#1
        TBPUT TB_PHASE
tb_prompt_new:
        LCALL ed_clear
        BSET FLAGS,F_CURSOR
        LCALL ed_show
; tb_prompt_draw_keep: the prompt of TB_PHASE with its value.
tb_prompt_draw_keep:
        TBGET TB_PHASE
        JEQ A,#1,tb_prompt_start
        JEQ A,#2,tb_prompt_end
        TABPTR_AT msg_tb_step
        TB_AT TB_STEP
        JMP tb_prompt_show
tb_prompt_start:
        TABPTR_AT msg_tb_start
        TB_AT TB_START
        JMP tb_prompt_show
tb_prompt_end:
        TABPTR_AT msg_tb_end
        TB_AT TB_END
tb_prompt_show:
        LCALL fp_ld_a
        ; SEC_STR := the name; the value as the result, with it above.
        MOV A,#FMTBANK
        MOV BSR2,A
        MOV A,#SEC_STR
        MOV FSR2,A
        MOV A,#PTR_F2UP
        MOV PTRCON,A
tb_prompt_name:
        TBLRD ACC,+
        MOV INDF2,A
        JEQ A,#0,tb_prompt_value
        JMP tb_prompt_name
tb_prompt_value:
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        BCLR FLAGS2,F2_ENG
        BCLR FLAGS2,F2_DMS
        CLR RES_ENG
        BSET FLAGS2,F2_TWO
        LCALL fmt_text
        LCALL res_draw
        BCLR FLAGS2,F2_TWO
        RET

; tb_confirm: = at a prompt: the entry's value (if any) into it, then the
; next prompt or the table.
tb_confirm:
        JBS FLAGS,F_ERROR,tb_done
        MOV A,LEN
        JEQ A,#0,tb_confirm_next
        LCALL ev_eval
        JBC STATUS,Z,tb_error
        TBGET TB_PHASE
        JEQ A,#1,tb_confirm_start
        JEQ A,#2,tb_confirm_end
        TB_AT TB_STEP
        JMP tb_confirm_store
tb_confirm_start:
        TB_AT TB_START
        JMP tb_confirm_store
tb_confirm_end:
        TB_AT TB_END
tb_confirm_store:
        LCALL fp_st_a
tb_confirm_next:
        TBGET TB_PHASE
        ADD A,#1
        TBPUT TB_PHASE
        JEQ A,#4,tb_table
        JMP tb_prompt_new
tb_error:
        LJMP show_error

; tb_back: AC at a prompt or in the table: f(x) back in the entry.
tb_back:
        MOV A,#0
        TBPUT TB_PHASE
        CLR MODE
        BCLR FLAGS,F_ERROR
        BCLR FLAGS2,F2_TWO
        CALL tb_copy_in
        BSET FLAGS,F_CURSOR
        LCALL lcd_clear_lower
        LJMP ed_show

; tb_table: the rows: (End - Start) / Step + 1 of them, whole, 1..30.
tb_table:
        LCALL ed_clear
        TB_AT TB_END
        LCALL fp_ld_a
        TB_AT TB_START
        LCALL fp_ld_b
        LCALL fp_sub
        JEQ A,#FPS_OK,tb_table_div
        JMP tb_out_of_range
tb_table_div:
        TB_AT TB_STEP
        LCALL fp_ld_b
        LCALL fp_div                    ; a step of 0: DIVZERO
        JEQ A,#FPS_OK,tb_table_count
        JMP tb_out_of_range
tb_table_count:
        MOV A,FA
        JEQ A,#0x80,tb_out_of_range            ; the step leads away from End
        ; FA <= 29.999..: rows = its integer part + 1 (a tiny excess of the
        ; quotient's rounding is forgiven: 1e-12 relative).
        TABPTR_AT tb_k_slack
        LCALL fp_ldk_b
        LCALL fp_add
        LCALL fp_int
        TABPTR_AT tb_k_max
        LCALL fp_ldk_b
        LCALL fp_cmp
        JEQ A,#1,tb_out_of_range
        ; The integer 0..29 in FA: its value in ACC (exponent 128: d1;
        ; 129: 10 d1 + d2).
        MOV A,FA + 1
        JEQ A,#0,tb_count_zero
        MOV A,FA + 2
        MOV T7,A
        MOV A,FA + 1
        JEQ A,#128,tb_count_one
        MOV A,T7                        ; two digits: 10 d1 + d2
        AND A,#0xF0
        MOV T6,A
        MOV A,T7
        AND A,#0x0F
        MOV T5,A
        MOV A,T6
        SWAP ACC
        MOV T6,A                        ; d1
        ADD A,ACC
        ADD A,ACC
        ADD A,T6
        ADD A,ACC                       ; 10 d1
        ADD A,T5
        JMP tb_count_set
tb_count_one:
        MOV A,T7
        SWAP ACC
        AND A,#0x0F
        JMP tb_count_set
tb_count_zero:
        MOV A,#0
tb_count_set:
        ADD A,#1
        TBPUT TB_ROWS
        MOV A,#0
        TBPUT TB_TOP
        MOV A,#MODE_TABLE
        MOV MODE,A
        BCLR FLAGS,F_CURSOR
        LCALL lcd_clear_lower
        JMP tb_draw
tb_out_of_range:
        MOV A,#TB_RANGE                 ; AC, ◀, ▶: back to f(x)
        TBPUT TB_PHASE
        BSET FLAGS,F_ERROR
        BCLR FLAGS,F_RESULT
        BCLR FLAGS,F_CURSOR
        TABPTR_AT msg_tb_range
        LCALL ed_page
        LJMP lcd_clear_lower

; tb_init: after MENU 4, Start, End and Step 1 and f(x) empty.
tb_init:
        MOV A,CMODE
        JEQ A,#CM_TABLE,tb_init_go
        RET
tb_init_go:
        MOV A,#0
        TBPUT TB_PHASE
        TBPUT TB_LEN
        MOV A,#1
        LCALL fp_int_a
        TB_AT TB_START
        LCALL fp_st_a
        TB_AT TB_END
        LCALL fp_st_a
        TB_AT TB_STEP
        LCALL fp_st_a
        RET

; tb_reset: the mode's screen after ON or MENU: f(x) edited.
tb_reset:
        MOV A,#0
        TBPUT TB_PHASE
        LJMP ed_show

; key_table: a key while the table is shown: ▲ ▼ scroll, AC f(x) again,
; MENU the list of modes.
key_table:
        MOV A,KEY_CODE
        JEQ A,#KEY_AC,tb_back
        JEQ A,#KEY_UP,tb_up
        JEQ A,#KEY_DOWN,tb_down
        JEQ A,#KEY_MENU,tb_menu
        RET
tb_menu:
        MOV A,KEY_SHIFTED
        JEQ A,#0,tb_menu_go
        RET
tb_menu_go:
        MOV A,#0
        TBPUT TB_PHASE
        CALL tb_copy_in
        LJMP do_menu
tb_up:
        TBGET TB_TOP
        JEQ A,#0,tb_done
        ADD A,#255
        TBPUT TB_TOP
        JMP tb_draw
tb_down:
        TBGET TB_ROWS                   ; the last screen starts 3 rows up
        MOV T7,A
        TBGET TB_TOP
        ADD A,#3
        JGE A,T7,tb_done
        ADD A,#256 - 2
        TBPUT TB_TOP
; tb_draw: the header and rows TB_TOP.. (three, fewer at the end).
tb_draw:
        CLR BSR1                        ; X aside
        MOV A,#VAR_X
        MOV FSR1,A
        LCALL fp_ld_a
        TB_AT TB_XKEEP
        LCALL fp_st_a
        CALL tb_copy_in
        LCALL ed_blank
        MOV A,#CHRBANK
        MOV BSR2,A
        MOV A,#0x80
        MOV FSR2,A
        TABPTR_AT msg_tb_head
tb_draw_head:
        TBLRD ACC,+
        JEQ A,#0,tb_draw_rows
        MOV INDF2,A
        JMP tb_draw_head
tb_draw_rows:
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        TBGET TB_TOP
        TBPUT TB_K
        MOV A,#0x80 + 32
        TBPUT TB_LINE
tb_draw_row:
        TBGET TB_ROWS
        MOV T7,A
        TBGET TB_K
        JGE A,T7,tb_draw_end
        ; x = Start + k Step
        LCALL fp_int_a
        TB_AT TB_STEP
        LCALL fp_ld_b
        LCALL fp_mul
        JEQ A,#FPS_OK,tb_draw_x
        JMP tb_draw_fail
tb_draw_x:
        TB_AT TB_START
        LCALL fp_ld_b
        LCALL fp_add
        JEQ A,#FPS_OK,tb_draw_put
        JMP tb_draw_fail
tb_draw_put:
        TB_AT TB_X
        LCALL fp_st_a
        CLR BSR1
        MOV A,#VAR_X
        MOV FSR1,A
        LCALL fp_st_a
        TBGET TB_LINE
        CALL tb_cell                    ; x at the row's start
        LCALL ev_eval
        JBS STATUS,Z,tb_draw_fx
        TBGET TB_LINE
        ADD A,#16
        CALL tb_cell_error
        JMP tb_draw_next
tb_draw_fx:
        TBGET TB_LINE
        ADD A,#16
        CALL tb_cell                    ; f(x) from the 17th place
tb_draw_next:
        TBGET TB_K
        ADD A,#1
        TBPUT TB_K
        TBGET TB_LINE
        ADD A,#32
        TBPUT TB_LINE
        JEQ A,#0,tb_draw_end            ; (0x80 + 4 rows wraps to 0)
        JMP tb_draw_row
tb_draw_fail:
        TBGET TB_LINE
        CALL tb_cell_error
        JMP tb_draw_next
tb_draw_end:
        TB_AT TB_XKEEP                  ; X as it was
        LCALL fp_ld_a
        CLR BSR1
        MOV A,#VAR_X
        MOV FSR1,A
        LCALL fp_st_a
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        LJMP lcd_draw_rows

; tb_cell: the text of FA at place ACC of CHRBANK (a mantissa, then ᴇ and
; the exponent); "ERROR" if it cannot be shown.
tb_cell:
        MOV E_VCNT,A
        LCALL fmt_text
        JEQ A,#0,tb_cell_text
        MOV A,E_VCNT
tb_cell_error:
        MOV E_VCNT,A
        MOV A,#CHRBANK
        MOV BSR2,A
        MOV A,E_VCNT
        MOV FSR2,A
        MOV A,#PTR_F2UP
        MOV PTRCON,A
        TABPTR_AT msg_tb_error
tb_cell_err_loop:
        TBLRD ACC,+
        JEQ A,#0,tb_cell_done
        MOV INDF2,A
        JMP tb_cell_err_loop
tb_cell_text:
        MOV A,#CHRBANK
        MOV BSR2,A
        MOV A,E_VCNT
        MOV FSR2,A
        MOV A,#PTR_F12UP
        MOV PTRCON,A
        LCALL ask_append
tb_cell_done:
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        RET

; tb_copy_out, tb_copy_in: f(x)'s TB_LEN tokens between the entry and
; TB_BANK (tb_copy_in also makes them the entry, the cursor at its end).
tb_copy_out:
        MOV A,#TOKBANK
        MOV BSR1,A
        MOV A,#TB_BANK
        MOV BSR2,A
        JMP tb_copy
tb_copy_in:
        MOV A,#TB_BANK
        MOV BSR1,A
        MOV A,#TOKBANK
        MOV BSR2,A
        TBGET TB_LEN
        MOV LEN,A
        MOV CUR,A
tb_copy:
        MOV A,#0x80
        MOV FSR1,A
        MOV FSR2,A
        TBGET TB_LEN
        JEQ A,#0,tb_copy_done
        MOV T7,A
        MOV A,#PTR_F12UP
        MOV PTRCON,A
tb_copy_loop:
        MOV A,INDF1
        MOV INDF2,A
        DJNZ T7,tb_copy_loop
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
tb_copy_done:
        RET

tb_k_slack:
        .db 0x00, 128 - 11, 0x10, 0, 0, 0, 0, 0, 0, 0   ; 1e-11
tb_k_max:
        .db 0x00, 128 + 1, 0x29, 0, 0, 0, 0, 0, 0, 0    ; 29
msg_tb_start:
        .asciz "Start?"
msg_tb_end:
        .asciz "End?"
msg_tb_step:
        .asciz "Step?"
msg_tb_head:
        .asciz "x               f(x)"
msg_tb_error:
        .asciz "ERROR"
msg_tb_range:
        .asciz "|           Math ERROR|             Range"
