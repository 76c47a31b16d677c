; KV-9 Ultra firmware: the Statistics mode (MENU 3).
;
; MENU 3 lists the kinds: 1 single variable (x), 2 paired data (x, y, for
; the line y = a + bx). Choosing one starts with no data and opens the
; editor: the first text row names the columns ("x", and "y" at place 18),
; the other three show three rows of data, each with its number (1..40)
; and ">" before the cell the editor stands at; the line above the result
; shows that cell ("x3=2.5", "y1=", empty for the new row). A value (an
; expression) and = store it in the cell and move down; = alone moves down;
; ▲ ▼ change the row (dropping what is typed), ◀ ▶ the column (paired data;
; while something is typed they move in it); DEL deletes the row (while
; something is typed it edits it). A row past the last one is new: storing
; into it appends a row (its other cell 0). At most ST_ROWS rows. An error
; of the typed value shows as in a calculation; AC goes back to the editor.
; AC in the editor with nothing typed leaves it for the calculation line,
; where OPTN lists the statistics, inserted into the entry as operands:
; 1 n, 2 x̄, 3 σx, 4 sx, 5 Σx, 6 Σx², 7 minX, 8 maxX, 9 medX; for paired
; data ▼ turns to the second page: 1 ȳ, 2 σy, 3 sy, 4 Σy, 5 Σy², 6 Σxy,
; 7 a, 8 b, 9 r, and a third: 1 x̂(, 2 ŷ( (functions; ▲ back). OPTN 0 goes
; back to the editor.
;
; Every statistic is computed from the data when the entry is: the sums
; directly, the means as Σx / n, the spreads from the sums of squares
; about the means, made in a second pass over the rows (so that
; 1000000001 .. 1000000004 keeps its digits): σx = √(Sxx / n),
; sx = √(Sxx / (n - 1)), b = Sxy / Sxx, a = ȳ - b x̄, r = Sxy / √(Sxx Syy),
; x̂(y) = (y - a) / b, ŷ(x) = a + b x. minX, maxX by one pass, medX by
; the rank of each row (no sorting, no copy of the data). A statistic
; without meaning for the data (no rows; sx of one row; b, r of equal x)
; is Math ERROR.
;
; RAM. The modes take turns, so the data share banks 27..31 with the
; Table's f(x) and state and the Equation's slots (unions in table.s and
; equation.s): 80 numbers of 8 bytes, 16 to a bank; x of row k is number
; k, y number ST_ROWS + k. A number keeps 13 digits: the exponent byte,
; d1..d12 packed as in the library's format, then d13 in the high nibble
; and the sign in the low one. The editor's state (ST_N, ST_ROW, ST_COL,
; ST_KIND, ST_TOP) lies in bank 0 under the check byte, so the data stay
; across ON and closing while Statistics is the mode; choosing Table or
; Equation overwrites them, and choosing Statistics again starts anew. The
; sums use bank 59 (units.s, shared with the hyperbolic functions' numbers).
;
; The file opens the fourth 8K-word page (main.s), before the texts, fonts
; and the library: LCALL and LJMP to the rest.

ST_BANK         = 27    ; the data: banks 27..31
ST_ROWS         = 40    ; rows at most

; The tokens (after those of units.s and calculus.s): operands, then the
; two functions.
TOK_STAT        = 0xED
TOK_ST_N        = TOK_STAT + 0
TOK_ST_SX       = TOK_STAT + 1      ; σx
TOK_ST_SSX      = TOK_STAT + 2      ; sx
TOK_ST_SUMX     = TOK_STAT + 3
TOK_ST_SUMX2    = TOK_STAT + 4
TOK_ST_MIN      = TOK_STAT + 5
TOK_ST_MAX      = TOK_STAT + 6
TOK_ST_MED      = TOK_STAT + 7
TOK_ST_MY       = TOK_STAT + 8
TOK_ST_SY       = TOK_STAT + 9      ; σy
TOK_ST_SSY      = TOK_STAT + 10     ; sy
TOK_ST_SUMY     = TOK_STAT + 11
TOK_ST_SUMY2    = TOK_STAT + 12
TOK_ST_SUMXY    = TOK_STAT + 13
TOK_ST_A        = TOK_STAT + 14
TOK_ST_B        = TOK_STAT + 15
TOK_ST_R        = TOK_STAT + 16
TOK_ST_XHAT     = TOK_STAT + 17     ; x̂( and ŷ(: functions
TOK_ST_YHAT     = TOK_STAT + 18
TOK_STAT_END    = TOK_STAT + 19
; The codes end at 0xFF: x̄ is the character token CH_XBAR, one character
; as the digits are (eval.s takes it as an operand).
TOK_ST_MX       = CH_XBAR
        .assert TOK_STAT == TOK_XT_END, "the statistics follow the tokens of units.s"
        .assert TOK_STAT_END == 0x100, "the statistics' tokens fit"
        .assert ST_DATA1 == ST_DATA0 && ST_DATA2 == ST_DATA0, "the data's banks have one layout"

        .macro ST_AT cell       ; BSR1:FSR1 := a number of XBANK
        MOV A,#XBANK
        MOV BSR1,A
        MOV A,#cell
        MOV FSR1,A
        .endm

        ; A library status: on when it is a value, else return it.
        .macro ST_CHECK
        JEQ A,#FPS_OK,@ok
        RET
@ok:
        .endm

; --- The data -------------------------------------------------------------------

; st_addr: BSR1:FSR1 := the place of number ACC (0..79) of the data.
st_addr:
        MOV FSR1,A
        SWAP A,ACC
        AND A,#0x0F
        ADD A,#ST_BANK
        MOV BSR1,A
        MOV A,FSR1
        AND A,#0x0F
        ADD A,ACC
        ADD A,ACC
        ADD A,ACC
        ADD A,#ST_DATA0
        MOV FSR1,A
        RET

; st_get: FA := number ACC of the data. Keeps FB.
st_get:
        CALL st_addr
        MOV A,#PTR_F12UP
        MOV PTRCON,A
        MOV A,INDF1
        MOV FA + 1,A
        MOV A,INDF1
        MOV FA + 2,A
        MOV A,INDF1
        MOV FA + 3,A
        MOV A,INDF1
        MOV FA + 4,A
        MOV A,INDF1
        MOV FA + 5,A
        MOV A,INDF1
        MOV FA + 6,A
        MOV A,INDF1
        MOV FA + 7,A
        MOV A,INDF1
        MOV FA + 8,A
        AND A,#0x0F
        JEQ A,#0,st_get_sign
        MOV A,#0x80
st_get_sign:
        MOV FA,A
        MOV A,#0xF0
        AND FA + 8,A
        CLR FA + 9
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        RET

; st_put: number ACC of the data := FA, which has at most 13 digits.
st_put:
        CALL st_addr
        MOV A,#PTR_F12UP
        MOV PTRCON,A
        MOV A,FA + 1
        MOV INDF1,A
        MOV A,FA + 2
        MOV INDF1,A
        MOV A,FA + 3
        MOV INDF1,A
        MOV A,FA + 4
        MOV INDF1,A
        MOV A,FA + 5
        MOV INDF1,A
        MOV A,FA + 6
        MOV INDF1,A
        MOV A,FA + 7
        MOV INDF1,A
        MOV A,FA
        JEQ A,#0,st_put_sign
        MOV A,#1
st_put_sign:
        OR A,FA + 8
        MOV INDF1,A
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        RET

; st_cell: ACC := the number of the editor's cell.
st_cell:
        MOV A,ST_COL
        JEQ A,#0,st_cell_x
        MOV A,ST_ROW
        ADD A,#ST_ROWS
        RET
st_cell_x:
        MOV A,ST_ROW
        RET

; st_paired: Z set for paired data.
st_paired:
        MOV A,ST_KIND
        AND A,#0x7F
        JEQ A,#2,st_yes
        BCLR STATUS,Z
        RET
st_yes:
        BSET STATUS,Z
        RET

; --- The mode's screens ---------------------------------------------------------

; st_init: after MENU 3: no kind chosen yet (its list comes next).
st_init:
        MOV A,CMODE
        JEQ A,#CM_STAT,st_init_go
        RET
st_init_go:
        CLR ST_KIND
        LJMP sig_seal

; st_start: the mode's screen after ON or MENU: the list of kinds, the
; editor or the calculation line.
st_start:
        MOV A,ST_KIND
        JEQ A,#0,st_list
        JBS ST_KIND,7,st_start_line
        JMP st_draw
st_start_line:
        LJMP ed_show
st_list:
        TABPTR_AT msg_st_list
        MOV A,#MODE_STLIST
        LJMP mode_enter

; key_st_list: the kind's digit (T2) starts the editor with no data; MENU
; opens the modes' list.
key_st_list:
        MOV A,KEY_CODE
        JEQ A,#KEY_MENU,st_list_menu
        MOV A,T2
        JEQ A,#1,st_list_take
        JEQ A,#2,st_list_take
        RET
st_list_menu:
        MOV A,KEY_SHIFTED
        JEQ A,#0,st_list_menu_go
        RET
st_list_menu_go:
        LJMP do_menu
st_list_take:
        MOV ST_KIND,A
        CLR ST_N
        CLR ST_ROW
        CLR ST_COL
        CLR ST_TOP
        CLR MODE
st_editor:                              ; the editor, nothing typed
        BCLR FLAGS,F_RESULT
        BCLR FLAGS,F_ERROR
        BCLR FLAGS2,F2_TWO
        LCALL ed_clear
        JMP st_draw

; st_entry_key: a key of the Statistics mode while no list waits.
st_entry_key:
        MOV A,ST_KIND
        JEQ A,#0,st_list
        JBS ST_KIND,7,st_line_key
        JBS FLAGS,F_ERROR,st_ed_error
        MOV A,KEY_SHIFTED
        JEQ A,#0,st_ed_plain
st_ed_other:
        LCALL key_entry
st_ed_after:                            ; the editor again, unless a list or an
        JBS FLAGS,F_ERROR,st_done       ; error took the screen
        MOV A,MODE
        JEQ A,#MODE_ENTRY,st_draw
st_done:
        RET
st_ed_error:                            ; AC: the editor with nothing typed;
        MOV A,KEY_CODE                  ; ◀ ▶ to the typed value's error
        JEQ A,#KEY_AC,st_editor
        JMP st_ed_other
st_ed_plain:
        MOV A,KEY_CODE
        JEQ A,#KEY_EQU,st_ed_equ
        JEQ A,#KEY_AC,st_ed_ac
        JEQ A,#KEY_UP,st_ed_up
        JEQ A,#KEY_DOWN,st_ed_down
        MOV T3,A
        MOV A,LEN
        JEQ A,#0,st_ed_empty
        JMP st_ed_other
st_ed_empty:                            ; nothing typed: ◀ ▶ DEL are the editor's
        MOV A,T3
        JEQ A,#KEY_LEFT,st_ed_column
        JEQ A,#KEY_RIGHT,st_ed_column
        JEQ A,#KEY_DEL,st_ed_delete
        JMP st_ed_other

st_ed_ac:
        MOV A,LEN
        JEQ A,#0,st_ed_leave
        JMP st_editor
st_ed_leave:                            ; to the calculation line
        BSET ST_KIND,7
        LCALL sig_seal
        LCALL ed_clear
        BSET FLAGS,F_CURSOR
        LCALL lcd_clear_lower
        LJMP ed_show

st_ed_column:
        CALL st_paired
        JBC STATUS,Z,st_done
        MOV A,#1
        XOR ST_COL,A
        JMP st_draw

st_ed_up:
        LCALL ed_clear
        MOV A,ST_ROW
        JEQ A,#0,st_draw
        DEC ST_ROW
        JMP st_draw
st_ed_down:
        LCALL ed_clear
        MOV A,ST_ROW                    ; down to the new row, within ST_ROWS
        JGE A,ST_N,st_draw
        JGE A,#ST_ROWS - 1,st_draw
        INC ST_ROW
        JMP st_draw

; st_ed_equ: = stores the typed value in the cell and moves down; = alone
; moves down.
st_ed_equ:
        MOV A,LEN
        JEQ A,#0,st_ed_down
        LCALL ev_eval
        JBS STATUS,Z,st_ed_round
        LJMP show_error
st_ed_round:
        MOV A,#13                       ; the data keep 13 digits
        LCALL fp_round_digits
        JEQ A,#FPS_OK,st_ed_store
        MOV A,#ERR_MATH
        LJMP show_error
st_ed_store:
        MOV A,ST_ROW                    ; (ST_ROW <= ST_N; equal: a new row)
        JEQ A,ST_N,st_ed_append
        JMP st_ed_put
st_ed_append:                           ; a new row: its other cell 0
        ST_AT ST_ACC                    ; (FA aside)
        LCALL fp_st_a
        LCALL fp_clr_a
        MOV A,ST_ROW
        CALL st_put
        MOV A,ST_ROW
        ADD A,#ST_ROWS
        CALL st_put
        INC ST_N
        ST_AT ST_ACC
        LCALL fp_ld_a
st_ed_put:
        CALL st_cell
        CALL st_put
        JMP st_ed_down

; st_ed_delete: DEL deletes the editor's row (not the new one).
st_ed_delete:
        MOV A,ST_ROW
        JGE A,ST_N,st_done
        MOV A,ST_ROW                    ; ST_K: the row moved up into

        XPUT ST_K
st_ed_delete_loop:
        XGET ST_K
        ADD A,#1
        JGE A,ST_N,st_ed_deleted
        CALL st_get
        XGET ST_K
        CALL st_put
        XGET ST_K
        ADD A,#ST_ROWS + 1
        CALL st_get
        XGET ST_K
        ADD A,#ST_ROWS
        CALL st_put
        XGET ST_K
        ADD A,#1
        XPUT ST_K
        JMP st_ed_delete_loop
st_ed_deleted:
        DEC ST_N
        JMP st_draw

; st_draw: the editor: the rows around ST_ROW, or what is typed, and the
; cell on the line above the result.
st_draw:
        MOV A,ST_TOP                    ; ST_ROW within ST_TOP .. ST_TOP + 2
        JLE A,ST_ROW,st_draw_top
        MOV A,ST_ROW
        MOV ST_TOP,A
st_draw_top:
        MOV A,ST_TOP
        ADD A,#2
        JGE A,ST_ROW,st_draw_kept
        MOV A,ST_ROW
        ADD A,#256 - 2
        MOV ST_TOP,A
st_draw_kept:
        LCALL sig_seal
        MOV A,LEN
        JEQ A,#0,st_draw_rows
        BSET FLAGS,F_CURSOR
        LCALL ed_show
        JMP st_draw_cell
st_draw_rows:
        BCLR FLAGS,F_CURSOR
        LCALL ed_blank
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        MOV A,#CHRBANK
        MOV BSR2,A
        MOV A,#0x80 + 4
        MOV FSR2,A
        MOV A,#'x'
        MOV INDF2,A
        CALL st_paired
        JBC STATUS,Z,st_draw_lines
        MOV A,#0x80 + 18
        MOV FSR2,A
        MOV A,#'y'
        MOV INDF2,A
st_draw_lines:
        MOV A,ST_TOP
        XPUT ST_K
        MOV A,#0x80 + 32
        XPUT ST_I                       ; (the text row's first place)
st_draw_line:
        XGET ST_K
        JGE A,#ST_ROWS,st_draw_end
        JLE A,ST_N,st_draw_line_go
        JMP st_draw_end
st_draw_line_go:
        MOV A,#CHRBANK                  ; the row's number
        MOV BSR2,A
        XGET ST_I
        MOV FSR2,A
        MOV A,#PTR_F2UP
        MOV PTRCON,A
        XGET ST_K
        ADD A,#1
        CALL st_number
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        XGET ST_K                       ; ">" before the editor's cell
        JEQ A,ST_ROW,st_draw_mark
        JMP st_draw_values
st_draw_mark:
        MOV A,#CHRBANK
        MOV BSR2,A
        XGET ST_I
        ADD A,#3
        MOV FSR2,A
        MOV A,ST_COL
        JEQ A,#0,st_draw_mark_put
        MOV A,#14
        ADD FSR2,A
st_draw_mark_put:
        MOV A,#'>'
        MOV INDF2,A
st_draw_values:
        XGET ST_K
        JEQ A,ST_N,st_draw_next         ; the new row: no values
        CALL st_get
        XGET ST_I
        ADD A,#4
        LCALL tb_cell
        CALL st_paired
        JBC STATUS,Z,st_draw_next
        MOV A,#CHRBANK                  ; y from place 18, blanks before it
        MOV BSR2,A                      ; (or the mark)
        XGET ST_I
        ADD A,#16
        MOV FSR2,A
        MOV A,#' '
        MOV INDF2,A
        INC FSR2
        MOV INDF2,A
        XGET ST_K
        JEQ A,ST_ROW,st_draw_ymark
        JMP st_draw_y
st_draw_ymark:
        MOV A,ST_COL
        JEQ A,#0,st_draw_y
        MOV A,#'>'
        MOV INDF2,A
st_draw_y:
        XGET ST_K
        ADD A,#ST_ROWS
        CALL st_get
        XGET ST_I
        ADD A,#18
        LCALL tb_cell
st_draw_next:
        XGET ST_K
        ADD A,#1
        XPUT ST_K
        XGET ST_I
        ADD A,#32
        XPUT ST_I
        JEQ A,#0,st_draw_end            ; (0x80 + 4 rows wraps to 0)
        JMP st_draw_line
st_draw_end:
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        LCALL lcd_draw_rows
; st_draw_cell: "x3=" and the cell's value at the left of page 5.
st_draw_cell:
        MOV A,ST_ROW
        JEQ A,ST_N,st_draw_cell_name
        CALL st_cell
        CALL st_get
        LCALL fmt_text
st_draw_cell_name:
        MOV A,#FMTBANK
        MOV BSR2,A
        MOV A,#SEC_STR
        MOV FSR2,A
        MOV A,#PTR_F12UP
        MOV PTRCON,A
        MOV A,#'x'
        MOV T3,A
        MOV A,ST_COL
        JEQ A,#0,st_draw_cell_col
        MOV A,#'y'
        MOV T3,A
st_draw_cell_col:
        MOV A,T3
        MOV INDF2,A
        MOV A,ST_ROW
        ADD A,#1
        CALL st_number
        MOV A,#'='
        MOV INDF2,A
        MOV A,ST_ROW
        JEQ A,ST_N,st_draw_cell_end
        LCALL ask_append
st_draw_cell_end:
        CLR INDF2
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        LJMP ask_draw

; st_number: the number ACC (1..99) in digits at BSR2:FSR2, which steps
; upwards. Uses T7.
st_number:
        MOV T7,A
        MOV A,#'0'
        MOV T6,A
st_number_tens:
        MOV A,T7
        JLE A,#9,st_number_units
        ADD A,#256 - 10
        MOV T7,A
        INC T6
        JMP st_number_tens
st_number_units:
        MOV A,T6
        JEQ A,#'0',st_number_one
        MOV INDF2,A
st_number_one:
        MOV A,T7
        ADD A,#'0'
        MOV INDF2,A
        RET

; --- The calculation line and OPTN -----------------------------------------------

st_line_key:
        MOV A,KEY_SHIFTED
        JEQ A,#0,st_line_plain
        LJMP key_entry
st_line_plain:
        MOV A,KEY_CODE
        JEQ A,#KEY_OPTN,st_optn
        LJMP key_entry
st_optn:
        JBS FLAGS,F_ERROR,st_done
        MOV A,#0
        XPUT ST_PAGE
; st_optn_draw: page ST_PAGE of OPTN's list.
st_optn_draw:
        XGET ST_PAGE
        JEQ A,#1,st_optn_page1
        JEQ A,#2,st_optn_page2
        TABPTR_AT msg_st_optn0
        JMP st_optn_show
st_optn_page1:
        TABPTR_AT msg_st_optn1
        JMP st_optn_show
st_optn_page2:
        TABPTR_AT msg_st_optn2
st_optn_show:
        MOV A,#MODE_STOPTN
        LJMP mode_enter

; key_st_optn: a key while OPTN's list waits: a digit types its statistic,
; 0 goes back to the editor; ▼ ▲ turn the pages of paired data.
key_st_optn:
        MOV A,KEY_CODE
        JEQ A,#KEY_DOWN,st_optn_down
        JEQ A,#KEY_UP,st_optn_up
        MOV A,T2
        JEQ A,#0xFF,st_optn_ignore
        JEQ A,#0,st_optn_editor
        MOV T3,A
        XGET ST_PAGE
        JEQ A,#0,st_optn_take
        MOV T4,A
        MOV A,#9
        ADD T3,A
        MOV A,T4
        JEQ A,#1,st_optn_take
        MOV A,T3                        ; the third page: 1, 2
        JGE A,#12,st_done
        MOV A,#9
        ADD T3,A
st_optn_take:                           ; T3: 1..20, the entry of st_optn_tokens
        MOV A,T3
        ADD A,#st_optn_at - 1
        MOV TABPTRL,A
        MOV TABPTRM,#((st_names * 2) >> 8) & 0xFF
        MOV TABPTRH,#(st_names * 2) >> 16
        TBLRD ACC,+
        MOV T3,A
        CLR MODE
        MOV A,T3
        LJMP key_operand
st_optn_ignore:
        LJMP mode_ignore
st_optn_editor:
        CLR MODE
        BCLR ST_KIND,7
        JMP st_editor
st_optn_down:
        CALL st_paired
        JBC STATUS,Z,st_done
        XGET ST_PAGE
        JGE A,#2,st_done
        ADD A,#1
        XPUT ST_PAGE
        JMP st_optn_draw
st_optn_up:
        XGET ST_PAGE
        JEQ A,#0,st_done
        ADD A,#255
        XPUT ST_PAGE
        JMP st_optn_draw

; --- The statistics in the evaluator ----------------------------------------------

; st_name: TABPTR := the name of statistic token ACC; keeps T0..T6.
st_name:
        ADD A,#256 - TOK_STAT
        ADD A,ACC
        ADD A,ACC
        ADD A,ACC                       ; 8 bytes a name
        MOV TABPTRL,A
        MOV TABPTRM,#((st_names * 2) >> 8) & 0xFF
        MOV TABPTRH,#(st_names * 2) >> 16
        RET

; st_operand: the statistic T6 where an operand is expected (x̂( ŷ( wait
; for their parenthesis as the other functions do).
st_operand:
        MOV A,T6
        JGE A,#TOK_ST_XHAT,st_operand_func
        MOV A,E_POS
        MOV E_OPPOS,A
        MOV A,T6
        CALL st_value
        JEQ A,#FPS_OK,st_operand_push
        LJMP ev_math
st_operand_push:
        LCALL rq_none                   ; (decimal)
        LCALL ev_push
        CLR E_EXPECT
        LJMP ev_next
st_operand_func:
        LJMP ev_prefix

; st_func: x̂( or ŷ( (E_OP) on FA.
st_func:
        XPUT ST_TOK
        ST_AT ST_SYY                     ; the argument aside
        LCALL fp_st_a
        CALL st_line                    ; FA := b, ST_ACC := a
        JEQ A,#FPS_OK,st_func_line
        LJMP ev_apply_done
st_func_line:
        XGET ST_TOK
        JEQ A,#TOK_ST_YHAT,st_func_yhat
        LCALL fp_mov_ab                 ; (y - a) / b
        ST_AT ST_SYY
        LCALL fp_ld_a
        ST_AT ST_SXY                    ; (b aside)
        LCALL fp_st_b
        ST_AT ST_ACC
        LCALL fp_ld_b
        LCALL fp_sub
        JEQ A,#FPS_OK,st_func_div
        LJMP ev_apply_done
st_func_div:
        ST_AT ST_SXY
        LCALL fp_ld_b
        LCALL fp_div
        LJMP ev_apply_done
st_func_yhat:                           ; a + b x
        ST_AT ST_SYY
        LCALL fp_ld_b
        LCALL fp_mul
        JEQ A,#FPS_OK,st_func_add
        LJMP ev_apply_done
st_func_add:
        ST_AT ST_ACC
        LCALL fp_ld_b
        LCALL fp_add
        LJMP ev_apply_done

; st_value: FA := the statistic of token ACC; ACC := the library's status.
st_value:
        XPUT ST_TOK
        MOV A,CMODE                     ; (an entry of the history in another
        JEQ A,#CM_STAT,st_value_data    ; mode: no data)
        JMP st_domain
st_value_data:
        XGET ST_TOK
        JEQ A,#TOK_ST_N,st_v_n
        JEQ A,#TOK_ST_MX,st_v_mx
        JEQ A,#TOK_ST_MY,st_v_my
        JEQ A,#TOK_ST_SUMX,st_v_sumx
        JEQ A,#TOK_ST_SUMX2,st_v_sumx2
        JEQ A,#TOK_ST_SUMY,st_v_sumy
        JEQ A,#TOK_ST_SUMY2,st_v_sumy2
        JEQ A,#TOK_ST_SUMXY,st_v_sumxy
        JEQ A,#TOK_ST_MIN,st_v_min
        JEQ A,#TOK_ST_MAX,st_v_max
        JEQ A,#TOK_ST_MED,st_v_med
        JEQ A,#TOK_ST_SX,st_v_sigma
        JEQ A,#TOK_ST_SSX,st_v_sigma
        JEQ A,#TOK_ST_SY,st_v_sigma
        JEQ A,#TOK_ST_SSY,st_v_sigma
        JEQ A,#TOK_ST_A,st_v_a
        JEQ A,#TOK_ST_B,st_line
        JMP st_v_r
st_v_n:
        MOV A,ST_N
        LCALL fp_int_a
        MOV A,#FPS_OK
        RET
st_v_sumx:
        MOV A,#0
        JMP st_raw
st_v_sumx2:
        MOV A,#1
        JMP st_raw
st_v_sumy:
        MOV A,#2
        JMP st_raw
st_v_sumy2:
        MOV A,#3
        JMP st_raw
st_v_sumxy:
        MOV A,#4
st_raw:                                 ; a sum of the data themselves
        XPUT ST_SEL
        MOV A,#0
        XPUT ST_CTR
        JMP st_sum
st_v_mx:
        CALL st_means
        ST_CHECK
        ST_AT ST_MX
        LCALL fp_ld_a
        MOV A,#FPS_OK
        RET
st_v_my:
        CALL st_means
        ST_CHECK
        ST_AT ST_MY
        LCALL fp_ld_a
        MOV A,#FPS_OK
        RET

; st_v_sigma: σx, sx, σy, sy: √(S / n) or √(S / (n - 1)).
st_v_sigma:
        CALL st_means
        ST_CHECK
        MOV A,#1
        XPUT ST_CTR
        XGET ST_TOK
        JEQ A,#TOK_ST_SX,st_sigma_x
        JEQ A,#TOK_ST_SSX,st_sigma_x
        MOV A,#3
        JMP st_sigma_sum
st_sigma_x:
        MOV A,#1
st_sigma_sum:
        XPUT ST_SEL
        CALL st_sum
        ST_CHECK
        XGET ST_TOK
        JEQ A,#TOK_ST_SX,st_sigma_n
        JEQ A,#TOK_ST_SY,st_sigma_n
        MOV A,ST_N
        ADD A,#255
        JMP st_sigma_div
st_sigma_n:
        MOV A,ST_N
st_sigma_div:
        CALL st_div_int
        ST_CHECK
        LJMP fp_sqrt

; st_v_a: a = ȳ - b x̄.
st_v_a:
        CALL st_line
        ST_CHECK
        ST_AT ST_ACC
        LCALL fp_ld_a
        MOV A,#FPS_OK
        RET

; st_line: FA := b = Sxy / Sxx, ST_ACC := a = ȳ - b x̄; the means in
; ST_MX, ST_MY; ACC the status.
st_line:
        CALL st_means
        ST_CHECK
        MOV A,#1
        XPUT ST_CTR
        MOV A,#1
        XPUT ST_SEL
        CALL st_sum
        ST_CHECK
        ST_AT ST_SXX
        LCALL fp_st_a
        MOV A,#4
        XPUT ST_SEL
        CALL st_sum
        ST_CHECK
        ST_AT ST_SXX
        LCALL fp_ld_b
        LCALL fp_div
        ST_CHECK
        ST_AT ST_SXY                    ; b
        LCALL fp_st_a
        ST_AT ST_MX
        LCALL fp_ld_b
        LCALL fp_mul
        ST_CHECK
        LCALL fp_mov_ab
        ST_AT ST_MY
        LCALL fp_ld_a
        LCALL fp_sub
        ST_CHECK
        ST_AT ST_ACC
        LCALL fp_st_a
        ST_AT ST_SXY
        LCALL fp_ld_a
        MOV A,#FPS_OK
        RET

; st_v_r: r = Sxy / √(Sxx Syy).
st_v_r:
        CALL st_means
        ST_CHECK
        MOV A,#1
        XPUT ST_CTR
        MOV A,#1
        XPUT ST_SEL
        CALL st_sum
        ST_CHECK
        ST_AT ST_SXX
        LCALL fp_st_a
        MOV A,#3
        XPUT ST_SEL
        CALL st_sum
        ST_CHECK
        ST_AT ST_SXX
        LCALL fp_ld_b
        LCALL fp_mul
        ST_CHECK
        LCALL fp_sqrt
        ST_CHECK
        ST_AT ST_SYY
        LCALL fp_st_a
        MOV A,#4
        XPUT ST_SEL
        CALL st_sum
        ST_CHECK
        ST_AT ST_SYY
        LCALL fp_ld_b
        LJMP fp_div

; st_means: ST_MX := Σx / n, ST_MY := Σy / n (for paired data).
st_means:
        MOV A,#0
        XPUT ST_CTR
        XPUT ST_SEL
        CALL st_sum
        ST_CHECK
        MOV A,ST_N
        CALL st_div_int
        ST_CHECK
        ST_AT ST_MX
        LCALL fp_st_a
        CALL st_paired
        JBC STATUS,Z,st_ok
        MOV A,#2
        XPUT ST_SEL
        CALL st_sum
        ST_CHECK
        MOV A,ST_N
        CALL st_div_int
        ST_CHECK
        ST_AT ST_MY
        LCALL fp_st_a
st_ok:
        MOV A,#FPS_OK
        RET

; st_div_int: FA := FA / ACC (0..255: 0 is FPS_DIVZERO).
st_div_int:
        XPUT ST_RANK
        ST_AT ST_ACC
        LCALL fp_st_a
        XGET ST_RANK
        LCALL fp_int_a
        LCALL fp_mov_ab
        ST_AT ST_ACC
        LCALL fp_ld_a
        LJMP fp_div

; st_sum: FA := the sum over the rows of term ST_SEL (0 x, 1 x², 2 y,
; 3 y², 4 xy), x and y less their means ST_MX, ST_MY when ST_CTR is 1.
st_sum:
        LCALL fp_clr_a
        ST_AT ST_ACC
        LCALL fp_st_a
        MOV A,#0
        XPUT ST_K
st_sum_loop:
        XGET ST_K
        JGE A,ST_N,st_sum_done
        CALL st_term
        ST_CHECK
        ST_AT ST_ACC
        LCALL fp_ld_b
        LCALL fp_add
        ST_CHECK
        ST_AT ST_ACC
        LCALL fp_st_a
        XGET ST_K
        ADD A,#1
        XPUT ST_K
        JMP st_sum_loop
st_sum_done:
        ST_AT ST_ACC
        LCALL fp_ld_a
        MOV A,#FPS_OK
        RET

; st_term: FA := term ST_SEL of row ST_K.
st_term:
        XGET ST_SEL
        JEQ A,#4,st_term_xy
        JGE A,#2,st_term_y
        CALL st_x
        JMP st_term_power
st_term_y:
        CALL st_y
st_term_power:
        ST_CHECK
        XGET ST_SEL
        AND A,#1
        JEQ A,#0,st_ok
        LJMP fp_sqr
st_term_xy:
        CALL st_x
        ST_CHECK
        ST_AT ST_DX
        LCALL fp_st_a
        CALL st_y
        ST_CHECK
        ST_AT ST_DX
        LCALL fp_ld_b
        LJMP fp_mul

; st_x, st_y: FA := x or y of row ST_K (less its mean when ST_CTR is 1).
st_x:
        XGET ST_K
        CALL st_get
        XGET ST_CTR
        JEQ A,#0,st_ok
        ST_AT ST_MX
        LCALL fp_ld_b
        LJMP fp_sub
st_y:
        XGET ST_K
        ADD A,#ST_ROWS
        CALL st_get
        XGET ST_CTR
        JEQ A,#0,st_ok
        ST_AT ST_MY
        LCALL fp_ld_b
        LJMP fp_sub

; st_v_min, st_v_max: the least or the greatest x (no rows: FPS_DOMAIN).
st_v_min:
        MOV A,#0xFF                     ; fp_cmp's answer that takes the row
        JMP st_extreme
st_v_max:
        MOV A,#1
st_extreme:
        XPUT ST_SEL
        MOV A,ST_N
        JEQ A,#0,st_domain
        MOV A,#0
        CALL st_get
        ST_AT ST_ACC
        LCALL fp_st_a
        MOV A,#1
        XPUT ST_K
st_extreme_loop:
        XGET ST_K
        JGE A,ST_N,st_sum_done
        CALL st_get
        ST_AT ST_ACC
        LCALL fp_ld_b
        LCALL fp_cmp
        MOV T3,A
        XGET ST_SEL
        JEQ A,T3,st_extreme_take
        JMP st_extreme_next
st_extreme_take:
        ST_AT ST_ACC
        LCALL fp_st_a
st_extreme_next:
        XGET ST_K
        ADD A,#1
        XPUT ST_K
        JMP st_extreme_loop
st_domain:
        MOV A,#FPS_DOMAIN
        RET

; st_v_med: the median of x: the middle row's x in rank order, or the mean
; of the two middle ones.
st_v_med:
        MOV A,ST_N
        JEQ A,#0,st_domain
        BCLR STATUS,C
        RRC A,ACC
        XPUT ST_RANK                    ; n / 2
        JBS ST_N,0,st_kth               ; odd: rank (n - 1) / 2 = n / 2
        CALL st_kth
        ST_AT ST_DX
        LCALL fp_st_a
        XGET ST_RANK
        ADD A,#255
        XPUT ST_RANK
        CALL st_kth
        ST_AT ST_DX
        LCALL fp_ld_b
        LCALL fp_add
        ST_CHECK
        TABPTR_AT st_k_half
        LCALL fp_ldk_b
        LJMP fp_mul

; st_kth: FA := the x of rank ST_RANK (0: the least): the row with fewer
; than ST_RANK + 1 below it and more than ST_RANK not above it.
st_kth:
        MOV A,#0
        XPUT ST_I
st_kth_row:
        XGET ST_I
        CALL st_get
        LCALL fp_mov_ab
        MOV A,#0
        XPUT ST_LESS
        XPUT ST_LEQ
        XPUT ST_K
st_kth_count:
        XGET ST_K
        JGE A,ST_N,st_kth_counted
        CALL st_get
        LCALL fp_cmp
        JEQ A,#1,st_kth_next            ; above
        JEQ A,#0,st_kth_equal
        XGET ST_LESS
        ADD A,#1
        XPUT ST_LESS
st_kth_equal:
        XGET ST_LEQ
        ADD A,#1
        XPUT ST_LEQ
st_kth_next:
        XGET ST_K
        ADD A,#1
        XPUT ST_K
        JMP st_kth_count
st_kth_counted:
        XGET ST_RANK                    ; less <= rank < leq: this one
        ADD A,#1
        MOV T3,A
        XGET ST_LESS
        JGE A,T3,st_kth_other
        XGET ST_RANK
        MOV T3,A
        XGET ST_LEQ
        JLE A,T3,st_kth_other
        LCALL fp_mov_ba
        MOV A,#FPS_OK
        RET
st_kth_other:
        XGET ST_I
        ADD A,#1
        XPUT ST_I
        JGE A,ST_N,st_domain            ; (cannot happen)
        JMP st_kth_row

st_k_half:
        .db 0x00, 127, 0x50, 0, 0, 0, 0, 0, 0, 0    ; 0.5

; (one .db a text: each line of bytes fills whole words)
msg_st_list:
        .asciz "1:1-Variable|2:y=a+bx"
msg_st_optn0:
        .db "1:n    2:", CH_XBAR, "    3:", CH_SIGMA, "x|4:sx   5:", CH_SUM, "x   6:", CH_SUM, "x", CH_SQR, "|7:minX 8:maxX 9:medX|0:Editor", 0
msg_st_optn1:
        .db "1:", CH_YBAR, "    2:", CH_SIGMA, "y   3:sy|4:", CH_SUM, "y   5:", CH_SUM, "y", CH_SQR, "  6:", CH_SUM, "xy|7:a    8:b    9:r|0:Editor", 0
msg_st_optn2:
        .db "1:", CH_XHAT, "(   2:", CH_YHAT, "(||0:Editor", 0

; st_names: the names of the statistics' tokens, 8 bytes each (tok_name).
        .align 128
st_names:
        .db "n", 0, 0, 0, 0, 0, 0, 0
        .db CH_SIGMA, "x", 0, 0, 0, 0, 0, 0
        .db "sx", 0, 0, 0, 0, 0, 0
        .db CH_SUM, "x", 0, 0, 0, 0, 0, 0
        .db CH_SUM, "x", CH_SQR, 0, 0, 0, 0, 0
        .db "minX", 0, 0, 0, 0
        .db "maxX", 0, 0, 0, 0
        .db "medX", 0, 0, 0, 0
        .db CH_YBAR, 0, 0, 0, 0, 0, 0, 0
        .db CH_SIGMA, "y", 0, 0, 0, 0, 0, 0
        .db "sy", 0, 0, 0, 0, 0, 0
        .db CH_SUM, "y", 0, 0, 0, 0, 0, 0
        .db CH_SUM, "y", CH_SQR, 0, 0, 0, 0, 0
        .db CH_SUM, "xy", 0, 0, 0, 0, 0
        .db "a", 0, 0, 0, 0, 0, 0, 0
        .db "b", 0, 0, 0, 0, 0, 0, 0
        .db "r", 0, 0, 0, 0, 0, 0, 0
        .db CH_XHAT, "(", 0, 0, 0, 0, 0, 0
        .db CH_YHAT, "(", 0, 0, 0, 0, 0, 0
        .assert $ == st_names + (TOK_STAT_END - TOK_STAT) * 4, "st_names: one per statistic"
; st_optn_tokens: the tokens of OPTN's entries, page by page (the byte
; offset st_optn_at from st_names, within its 256 bytes).
st_optn_tokens:
        .db TOK_ST_N, TOK_ST_MX, TOK_ST_SX, TOK_ST_SSX, TOK_ST_SUMX, TOK_ST_SUMX2, TOK_ST_MIN, TOK_ST_MAX, TOK_ST_MED, TOK_ST_MY, TOK_ST_SY, TOK_ST_SSY, TOK_ST_SUMY, TOK_ST_SUMY2, TOK_ST_SUMXY, TOK_ST_A, TOK_ST_B, TOK_ST_R, TOK_ST_XHAT, TOK_ST_YHAT
st_optn_at      = (st_optn_tokens - st_names) * 2
        .assert st_optn_at + 20 <= 256, "st_optn_tokens: in st_names's 256 bytes"
