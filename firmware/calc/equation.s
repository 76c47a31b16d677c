; KV-9 Ultra firmware: the Equation mode (MENU 5).
;
; A list chooses the equation: 1 ax²+bx+c=0, 2 ax³+bx²+cx+d=0, 3 two linear
; equations in x, y (a1x+b1y=c1, a2x+b2y=c2), 4 three in x, y, z
; (a1x+b1y+c1z=d1, ...). The coefficients are then asked for in order
; (ask.s: "a=", "b=", ..., for systems "a1=", "b1=", "c1=", "a2=", ...),
; each shown with its value; an expression typed and = sets it (its error
; is shown; AC goes back to the prompt), = alone keeps it. After the last
; one the solutions are shown one at a time, each = the next: the name
; ("x1=", "x2=", "x3="; "x=", "y=", "z=") on the first row, the value in
; large digits; a complex root shows as a+bi on the result line, as the
; Complex mode shows a result (complex.s: cx_line_start, cx_line_put), when
; both parts are in fixed notation and fit its width, else its real part in
; large digits and "Im=" with its imaginary part on the line above, as Pol
; shows θ. Real
; roots come first, in descending order, then complex ones, the one with
; the positive imaginary part first. After the last solution, = (or AC at
; any one) goes back to the first coefficient, the values kept. A system
; without a unique solution shows "No Solution" or "Infinite Solutions"; a
; polynomial whose leading coefficient is 0, and a value out of range, are
; Math ERROR.
;
; Methods. Quadratic: the discriminant b² - 4ac; real roots as
; q = -(b + sign(b) √d) / 2, x = q / a and c / q (no cancellation);
; complex ones -b / 2a ± i √(-d) / |2a|. Cubic: one real root by Newton's
; method (eq_cubic), the others from the quadratic left.
; Systems: Gaussian elimination with partial pivoting on the augmented
; matrix, then back substitution; a pivot no larger than 1e-12 times the
; largest coefficient counts as 0, and so does a right-hand side left in a
; row of zeros (then "Infinite Solutions", else "No Solution").
;
; The file lies in the second 8K-word page (after rational.s): it reaches
; the calculator's routines with LCALL and LJMP, and they reach it with
; the two-word conditional jumps.
;
; RAM: banks EQ_BANK.. EQ_BANK + 2 hold 36 number slots of 10 bytes, 12 to
; a bank: slots 0..11 the coefficients, 12..23 the elimination's matrix
; and then the solutions (slot 12 + 2k the real part of solution k,
; 13 + 2k its imaginary part), 24..35 scratch; the last 8 bytes of EQ_BANK
; the mode's state (EQGET, EQPUT).

EQ_BANK         = 29
        .data eq_slots, 0x80, 0xFF, EQ_BANK, 3
        ; The Complex mode (complex.s) never runs beside the Equation mode:
        ; it takes banks EQ_BANK + 1 and EQ_BANK + 2 as its own; so does the
        ; Statistics mode (stat.s) with all three.
        .union
EQ_SLOTS:       .ds 120    ; (in each of the three banks)
EQ_KIND:        .ds 1   ; the equation: 1..4 as in the list
EQ_IDX:         .ds 1   ; the coefficient asked for, or the solution shown
EQ_NRES:        .ds 1   ; solutions: 2, 3; 0 none (EQ_WHY says why)
EQ_WHY:         .ds 1   ; 1 no solution, 2 infinitely many
EQ_ASK:         .ds 1   ; 1 while the coefficients are asked for
EQ_SP:          .ds 1   ; the stack pointer at eq_solve's entry
EQ_LINE:        .ds 1   ; the place in the text of a+bi (CX_TMP0 kept)
                .ds 1
        .alt
CX_AREA:        .ds 128 ; complex.s
        .alt
ST_DATA2:       .ds 128 ; stat.s: numbers 32..79 of the data (the Statistics
        .endu           ; mode takes these banks while it is the mode)
        .ends

EQS_X           = 12    ; the solutions' slots
EQS_M           = 12    ; the matrix: M(i, j) = slot 12 + i (n + 1) + j
EQS_EPS         = 24    ; scratch: the threshold of a zero pivot
EQS_F           = 25    ;          the elimination's factor
EQS_T           = 26    ;          a temporary
EQS_U           = 27    ;          another
EQS_W0          = 28    ;          the quadratic's b², 4ac, d, q
EQS_W1          = 29
EQS_W2          = 30
EQS_W3          = 31
EQS_S           = 32    ;          the coefficients scaled (eq_scale), 32..35

; The elimination's counters (common RAM scratch, kept by the library).
SV_N            = T0    ; unknowns
SV_W            = T1    ; n + 1, the matrix's row length
SV_K            = T2    ; column
SV_R            = T3    ; the next pivot row
SV_I            = T4    ; row
SV_J            = T5    ; column
SV_P            = T6    ; the pivot's row

        .macro EQGET cell       ; ACC := cell of EQ_BANK
        MOV BSR0,#EQ_BANK
        MOV A,cell
        MOV BSR0,#0
        .endm

        .macro EQPUT cell       ; cell of EQ_BANK := ACC
        MOV BSR0,#EQ_BANK
        MOV cell,A
        MOV BSR0,#0
        .endm

        ; A library status: on when it is a value, else Math ERROR.
        .macro EQ_CHECK
        JEQ A,#FPS_OK,@ok
        JMP eq_math
@ok:
        .endm

        ; ACC := the slot of M(r, c), r and c cells.
        .macro EQ_AT prow, pcol
        MOV A,prow
        MOV E_POS,A
        MOV A,pcol
        CALL eq_mslot
        .endm

; --- Slots ----------------------------------------------------------------------

; eq_addr: BSR1:FSR1 := the address of slot ACC (0..35).
eq_addr:
        MOV E_TMP,A
        MOV A,#EQ_BANK
        MOV BSR1,A
eq_addr_bank:
        MOV A,E_TMP
        JLE A,#11,eq_addr_slot
        ADD A,#256 - 12
        MOV E_TMP,A
        INC BSR1
        JMP eq_addr_bank
eq_addr_slot:
        ADD A,ACC
        MOV E_OP,A                      ; 2s
        ADD A,ACC
        ADD A,ACC
        ADD A,E_OP                      ; 10s
        ADD A,#0x80
        MOV FSR1,A
        RET

eq_lda:                                 ; FA := slot ACC
        CALL eq_addr
        LCALL fp_ld_a
        RET
eq_ldb:                                 ; FB := slot ACC
        CALL eq_addr
        LCALL fp_ld_b
        RET
eq_sta:                                 ; slot ACC := FA
        CALL eq_addr
        LCALL fp_st_a
        RET

; eq_mslot: ACC := 12 + E_POS (n + 1) + ACC, the slot of M(E_POS, ACC).
eq_mslot:
        ADD A,#EQS_M
        MOV E_VCNT,A
eq_mslot_loop:
        MOV A,E_POS
        JEQ A,#0,eq_mslot_done
        DEC E_POS
        MOV A,SV_W
        ADD E_VCNT,A
        JMP eq_mslot_loop
eq_mslot_done:
        MOV A,E_VCNT
        RET

; eq_count: ACC := the coefficients of the equation EQ_KIND.
eq_count:
        EQGET EQ_KIND
        JEQ A,#1,eq_count_3
        JEQ A,#2,eq_count_4
        JEQ A,#3,eq_count_6
        MOV A,#12
        RET
eq_count_3:
        MOV A,#3
        RET
eq_count_4:
        MOV A,#4
        RET
eq_count_6:
        MOV A,#6
        RET

; --- The list and the prompts -------------------------------------------------

; eq_start: the list of the equations.
eq_start:
        MOV A,#0
        EQPUT EQ_ASK
        TABPTR_AT msg_eq_list
        MOV A,#MODE_EQLIST
        LJMP mode_enter

; key_eq_list: the list's digit (T2) chooses the equation; its coefficients
; start at 0.
key_eq_list:
        MOV A,KEY_CODE
        JEQ A,#KEY_MENU,eq_list_menu
        MOV A,T2
        JEQ A,#0,eq_list_done
        JGE A,#5,eq_list_done
        EQPUT EQ_KIND
        MOV A,#12
        MOV T7,A
eq_list_clear:
        DEC T7
        LCALL fp_clr_a
        MOV A,T7
        CALL eq_sta
        MOV A,T7
        JEQ A,#0,eq_ask_first
        JMP eq_list_clear
eq_list_menu:
        MOV A,KEY_SHIFTED
        JEQ A,#0,do_menu
eq_list_done:
        RET

; eq_ask_first: the prompts from the first coefficient on.
eq_ask_first:
        MOV A,#0
        EQPUT EQ_IDX
        MOV A,#1
        EQPUT EQ_ASK
        CLR MODE
        BCLR FLAGS,F_ERROR
        BCLR FLAGS,F_RESULT
        BSET FLAGS,F_CURSOR
        LCALL ed_clear
        LCALL ed_show
; eq_prompt: the prompt of coefficient EQ_IDX with its value.
eq_prompt:
        EQGET EQ_KIND
        MOV T3,A
        MOV A,#3                        ; coefficients per row
        MOV T1,A
        MOV A,T3
        JEQ A,#2,eq_prompt_four
        JEQ A,#4,eq_prompt_four
        JMP eq_prompt_rows
eq_prompt_four:
        MOV A,#4
        MOV T1,A
eq_prompt_rows:
        EQGET EQ_IDX
        MOV T2,A                        ; column
        MOV A,#'1'
        MOV T5,A                        ; row digit
eq_prompt_div:
        MOV A,T2
        JLE A,T1,eq_prompt_col          ; (T2 <= T1: maybe still one row)
eq_prompt_sub:
        MOV A,T1
        SUB A,#0                        ; ACC := -T1
        ADD A,T2
        MOV T2,A
        INC T5
        JMP eq_prompt_div
eq_prompt_col:
        JEQ A,T1,eq_prompt_sub
        ADD A,#'a'
        MOV T4,A
        MOV A,#'='
        MOV T6,A
        MOV A,T3
        JGE A,#3,eq_prompt_show
        MOV A,#'='                      ; a polynomial: no row digit
        MOV T5,A
        CLR T6
eq_prompt_show:
        EQGET EQ_IDX
        CALL eq_lda
        LJMP ask_show

; eq_entry_key: a key of the Equation mode's entry. While the coefficients
; are asked for, = (plain) takes the entry; every other key edits it as in
; Calculate, and the prompt is drawn again after it (an error replaces it
; until AC or a cursor key).
eq_entry_key:
        EQGET EQ_ASK
        JEQ A,#0,key_entry
        MOV A,KEY_SHIFTED
        JEQ A,#0,eq_entry_plain
        JMP eq_entry_edit
eq_entry_plain:
        MOV A,KEY_CODE
        JEQ A,#KEY_EQU,eq_confirm
eq_entry_edit:
        LCALL key_entry
        JBS FLAGS,F_ERROR,eq_entry_done
        JBS FLAGS,F_RESULT,eq_entry_done
        JMP eq_prompt
eq_entry_done:
        RET

; eq_confirm: = at a prompt: the entry's value (if any) into the
; coefficient, then the next prompt or the solutions.
eq_confirm:
        JBS FLAGS,F_ERROR,eq_entry_done
        MOV A,LEN
        JEQ A,#0,eq_confirm_next
        LCALL ev_eval
        JBC STATUS,Z,show_error
        EQGET EQ_IDX
        CALL eq_sta
eq_confirm_next:
        EQGET EQ_IDX
        ADD A,#1
        EQPUT EQ_IDX
        MOV T7,A
        CALL eq_count
        JEQ A,T7,eq_solve_show
        LCALL ed_clear
        LCALL ed_show
        JMP eq_prompt

; --- The solutions ------------------------------------------------------------

; eq_solve_show: solves and shows the first solution (or why there is none,
; or the error).
eq_solve_show:
        MOV A,#0
        EQPUT EQ_IDX
        EQPUT EQ_ASK
        EQPUT EQ_NRES
        EQPUT EQ_WHY
        LCALL ed_clear
        BCLR FLAGS,F_CURSOR
        BCLR FLAGS2,F2_ENG
        BCLR FLAGS2,F2_DMS
        BCLR FLAGS2,F2_FRAC
        CLR RES_ENG
        CALL eq_solve
        JEQ A,#0,eq_show_first
        MOV A,#0
        MOV ERRPOS,A
        MOV A,#1
        EQPUT EQ_ASK                    ; AC: back to the prompts
        MOV A,#0
        EQPUT EQ_IDX
        MOV A,#ERR_MATH
        MOV ERRKIND,A
        LJMP show_error
eq_show_first:
        MOV A,#MODE_EQRES
        MOV MODE,A
; eq_show: solution EQ_IDX, or the message when there is none.
eq_show:
        EQGET EQ_NRES
        JEQ A,#0,eq_show_none
        LCALL ed_blank
        MOV A,#CHRBANK                  ; (ed_blank's steps carried into BSR2)
        MOV BSR2,A
        MOV A,#0x80
        MOV FSR2,A
        EQGET EQ_KIND
        JGE A,#3,eq_show_xyz
        MOV A,#'x'
        MOV INDF2,A
        EQGET EQ_IDX
        ADD A,#'1'
        JMP eq_show_name
eq_show_xyz:
        EQGET EQ_IDX
        ADD A,#'x'
eq_show_name:
        MOV INDF2,A
        MOV A,#'='
        MOV INDF2,A
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        LCALL lcd_draw_rows
        ; A complex root: a+bi on the result line when it fits (complex.s:
        ; cx_line_start, cx_line_put), else the imaginary part on the line
        ; above.
        BCLR FLAGS2,F2_TWO
        EQGET EQ_IDX
        ADD A,ACC
        ADD A,#EQS_X + 1
        CALL eq_lda
        MOV A,FA + 1
        JEQ A,#0,eq_show_real
        EQGET EQ_IDX
        ADD A,ACC
        ADD A,#EQS_X
        CALL eq_lda
        MOV A,FA + 1
        JEQ A,#0,eq_show_im             ; no real part: bi alone
        CALL cx_line_start
        JBC STATUS,Z,eq_show_two
        JMP eq_show_b
eq_show_im:
        MOV A,#SEC_STR
        MOV CX_TMP0,A
eq_show_b:
        MOV A,CX_TMP0                   ; (eq_addr takes E_TMP, CX_TMP0)
        EQPUT EQ_LINE
        EQGET EQ_IDX
        ADD A,ACC
        ADD A,#EQS_X + 1
        CALL eq_lda
        EQGET EQ_LINE
        MOV CX_TMP0,A
        LCALL fmt_text
        JEQ A,#0,eq_show_put
        JMP eq_show_two
eq_show_put:
        MOV A,#'+'
        CALL cx_line_put
        JBC STATUS,Z,eq_show_two
        LJMP res_draw
eq_show_two:                            ; the real part, "Im=" b above it
        EQGET EQ_IDX
        ADD A,ACC
        ADD A,#EQS_X + 1
        CALL eq_lda
        MOV A,#'I'
        MOV T4,A
        MOV A,#'m'
        MOV T5,A
        MOV A,#'='
        MOV T6,A
        LCALL ask_text
        BSET FLAGS2,F2_TWO
        BCLR FLAGS2,F2_POL
eq_show_real:
        EQGET EQ_IDX
        ADD A,ACC
        ADD A,#EQS_X
        CALL eq_lda
        LCALL fmt_text
        LJMP res_draw
eq_show_none:
        TABPTR_AT msg_eq_none
        EQGET EQ_WHY
        JEQ A,#1,eq_show_msg
        TABPTR_AT msg_eq_many
eq_show_msg:
        LCALL ed_message
        LJMP lcd_clear_lower

; key_eq_res: a key while a solution is shown: = the next one (after the
; last, and AC at any, the prompts again); MENU the list of modes.
key_eq_res:
        MOV A,KEY_CODE
        JEQ A,#KEY_MENU,eq_list_menu
        JEQ A,#KEY_AC,eq_res_back
        JEQ A,#KEY_EQU,eq_res_next
        RET
eq_res_next:
        EQGET EQ_IDX
        ADD A,#1
        EQPUT EQ_IDX
        MOV T7,A
        EQGET EQ_NRES
        JEQ A,#0,eq_res_back
        JEQ A,T7,eq_res_back
        JMP eq_show
eq_res_back:
        BCLR FLAGS2,F2_TWO
        LCALL lcd_clear_lower
        JMP eq_ask_first

; eq_solve: solves the equation EQ_KIND: EQ_NRES solutions in the slots
; from EQS_X, or EQ_NRES 0 and EQ_WHY. ACC := 0, or ERR_MATH when a value
; leaves the range (from any depth: the stack pointer is reset).
eq_solve:
        MOV A,STKPTR
        EQPUT EQ_SP
        EQGET EQ_KIND
        JEQ A,#1,eq_quadratic
        JEQ A,#2,eq_cubic
        JEQ A,#3,eq_lin2
        MOV A,#3
        JMP eq_linear
eq_lin2:
        MOV A,#2
        JMP eq_linear
eq_math:
        EQGET EQ_SP
        MOV STKPTR,A
        MOV A,#ERR_MATH
        RET
eq_solved:
        MOV A,#0
        RET

; eq_quadratic: ax² + bx + c = 0.
eq_quadratic:
        MOV A,#0
        CALL eq_lda
        MOV A,FA + 1
        JEQ A,#0,eq_math                ; a = 0
        MOV A,#3
        CALL eq_scale
; eq_quad_body: the roots of EQS_S x² + EQS_S+1 x + EQS_S+2 (leading
; coefficient not 0) into the solutions' first two.
eq_quad_body:
        MOV A,#EQS_S + 1                ; b²
        CALL eq_lda
        LCALL fp_sqr
        EQ_CHECK
        MOV A,#EQS_W0
        CALL eq_sta
        MOV A,#EQS_S                    ; 4ac
        CALL eq_lda
        MOV A,#EQS_S + 2
        CALL eq_ldb
        LCALL fp_mul
        EQ_CHECK
        MOV A,#EQS_W1
        CALL eq_sta
        MOV A,#4
        LCALL fp_int_a
        LCALL fp_mov_ab
        MOV A,#EQS_W1
        CALL eq_lda
        LCALL fp_mul
        EQ_CHECK
        LCALL fp_mov_ab
        MOV A,#EQS_W0                   ; d = b² - 4ac
        CALL eq_lda
        LCALL fp_sub
        EQ_CHECK
        MOV A,#EQS_W2
        CALL eq_sta
        MOV A,#2
        EQPUT EQ_NRES
        MOV A,FA
        JEQ A,#0,eq_quad_real
        ; d < 0: -b / 2a ± i √(-d) / |2a|.
        MOV A,#EQS_S
        CALL eq_lda
        LCALL fp_mov_ab
        LCALL fp_add
        EQ_CHECK
        MOV A,#EQS_W3                   ; 2a
        CALL eq_sta
        MOV A,#EQS_S + 1
        CALL eq_lda
        MOV A,#EQS_W3
        CALL eq_ldb
        LCALL fp_div
        EQ_CHECK
        LCALL fp_neg
        MOV A,#EQS_X
        CALL eq_sta
        MOV A,#EQS_X + 2
        CALL eq_sta
        MOV A,#EQS_W2
        CALL eq_lda
        LCALL fp_neg
        LCALL fp_sqrt
        EQ_CHECK
        MOV A,#EQS_W3
        CALL eq_ldb
        LCALL fp_div
        EQ_CHECK
        LCALL fp_abs
        MOV A,#EQS_X + 1
        CALL eq_sta
        LCALL fp_neg
        MOV A,#EQS_X + 3
        CALL eq_sta
        JMP eq_solved
eq_quad_real:
        LCALL fp_sqrt                   ; s = √d
        EQ_CHECK
        LCALL fp_mov_ab
        MOV A,#EQS_S + 1
        CALL eq_lda
        MOV A,FA
        JEQ A,#0,eq_quad_plus
        LCALL fp_sub                    ; b < 0: b - s
        JMP eq_quad_t
eq_quad_plus:
        LCALL fp_add                    ; b + s
eq_quad_t:
        EQ_CHECK
        MOV A,#EQS_W3
        CALL eq_sta
        MOV A,#2
        LCALL fp_int_a
        LCALL fp_mov_ab
        MOV A,#EQS_W3
        CALL eq_lda
        LCALL fp_div
        EQ_CHECK
        LCALL fp_neg                    ; q = -(b ± s) / 2
        MOV A,#EQS_W3
        CALL eq_sta
        CALL eq_zero_im
        MOV A,FA + 1
        JEQ A,#0,eq_quad_zero           ; q = 0: b = c = 0
        MOV A,#EQS_S
        CALL eq_ldb
        LCALL fp_div                    ; q / a
        EQ_CHECK
        MOV A,#EQS_X
        CALL eq_sta
        MOV A,#EQS_S + 2
        CALL eq_lda
        MOV A,#EQS_W3
        CALL eq_ldb
        LCALL fp_div                    ; c / q
        EQ_CHECK
        MOV A,#EQS_X + 2
        CALL eq_sta
        MOV A,#2
        JMP eq_sort
eq_quad_zero:
        MOV A,#EQS_X                    ; both roots 0
        CALL eq_sta
        MOV A,#EQS_X + 2
        CALL eq_sta
        JMP eq_solved

; eq_scale: slots EQS_S.. := the first ACC coefficients divided by the
; largest of their magnitudes (which keeps the roots and the squares in
; range); EQS_T := that magnitude. Changes SV_N, SV_I.
eq_scale:
        MOV SV_N,A
        LCALL fp_clr_a
        MOV A,#EQS_T
        CALL eq_sta
        CLR SV_I
eq_scale_max:
        MOV A,SV_I
        CALL eq_lda
        LCALL fp_abs
        MOV A,#EQS_T
        CALL eq_ldb
        LCALL fp_cmp
        JEQ A,#1,eq_scale_larger
        JMP eq_scale_next
eq_scale_larger:
        MOV A,#EQS_T
        CALL eq_sta
eq_scale_next:
        INC SV_I
        MOV A,SV_I
        JEQ A,SV_N,eq_scale_div
        JMP eq_scale_max
eq_scale_div:
        CLR SV_I
eq_scale_loop:
        MOV A,SV_I
        CALL eq_lda
        MOV A,#EQS_T
        CALL eq_ldb
        LCALL fp_div
        EQ_CHECK
        MOV A,SV_I
        ADD A,#EQS_S
        CALL eq_sta
        INC SV_I
        MOV A,SV_I
        JEQ A,SV_N,eq_scale_done
        JMP eq_scale_loop
eq_scale_done:
        RET

; eq_zero_im: the imaginary parts of the three solutions := 0 (FA kept).
eq_zero_im:
        LCALL fp_mov_ab
        LCALL fp_clr_a
        MOV A,#EQS_X + 1
        CALL eq_sta
        MOV A,#EQS_X + 3
        CALL eq_sta
        MOV A,#EQS_X + 5
        CALL eq_sta
        LCALL fp_mov_ba
        RET

; eq_sort: the first ACC (2 or 3) real solutions in descending order.
eq_sort:
        MOV SV_N,A
        MOV A,#3
        MOV SV_K,A                      ; passes
eq_sort_pass:
        MOV A,#EQS_X
        MOV SV_I,A
eq_sort_step:
        MOV A,SV_N                      ; the last pair starts at X + 2 (n - 2)
        ADD A,ACC
        ADD A,#EQS_X - 4
        JGE A,SV_I,eq_sort_pair
        JMP eq_sort_next
eq_sort_pair:
        MOV A,SV_I
        CALL eq_lda
        MOV A,SV_I
        ADD A,#2
        CALL eq_ldb
        LCALL fp_cmp
        JEQ A,#0xFF,eq_sort_swap
        JMP eq_sort_on
eq_sort_swap:
        LCALL fp_swap
        MOV A,SV_I
        CALL eq_sta
        LCALL fp_mov_ba
        MOV A,SV_I
        ADD A,#2
        CALL eq_sta
eq_sort_on:
        MOV A,#2
        ADD SV_I,A
        JMP eq_sort_step
eq_sort_next:
        DJNZ SV_K,eq_sort_pass
        JMP eq_solved

; eq_cubic: ax³ + bx² + cx + d = 0. With x³ + px² + qx + r (the scaled
; coefficients over a), one real root by Newton's method from the side of
; the inflection point -p/3 where it lies (exactly one root lies there),
; starting beyond a bound of every root (the nearer of 1 + max(|p|, |q|,
; |r|) and the inflection point's distance bound below): there the cubic
; is monotone and convex or concave up to the root, so the iterates
; approach it from one side. While they are far, a triple step is tried
; first and kept when f keeps its sign there (the root still ahead); the
; first that does not ends the triple steps. They stop when a step does
; not change x or turns back (the last digit's rounding), at most
; EQ_NEWTON steps. The other two are the roots of the quadratic left by
; dividing the root out (its coefficients as eq_cub_found says).
; p, q, r are the quotients of the coefficients as typed (exact when they
; are, so that a triple root such as (x - 2)³'s is the inflection point
; exactly), of the scaled ones when those are out of range.
EQ_NEWTON       = 60
EQC_P           = EQS_W0
EQC_Q           = EQS_W1
EQC_R           = EQS_W2
EQC_X           = EQS_W3
EQC_F           = EQS_T     ; f(x)
EQC_D           = EQS_U     ; f'(x)
EQC_B           = EQS_EPS   ; the bound, then the step
EQC_ROOT        = EQS_X + 4 ; the real root, until the others are known
EQC_XI          = EQS_S     ; the inflection point (the scaled coefficients
EQC_DX          = EQS_S + 1 ; are not needed once p, q, r are known), the step
EQC_XOLD        = EQS_S + 2 ; and x before a triple step
eq_cubic:
        MOV A,#0
        CALL eq_lda
        MOV A,FA + 1
        JEQ A,#0,eq_math                ; a = 0
        MOV A,#4
        CALL eq_scale
        CLR SV_J                        ; first from the coefficients typed
eq_cub_try:
        CLR SV_I                        ; p, q, r := b/a, c/a, d/a
eq_cub_monic:
        MOV A,SV_I
        ADD A,SV_J
        ADD A,#1
        CALL eq_lda
        MOV A,SV_J
        CALL eq_ldb
        LCALL fp_div
        JEQ A,#FPS_OK,eq_cub_quot
        MOV A,SV_J                      ; out of range: from the scaled ones
        JEQ A,#EQS_S,eq_math
        MOV A,#EQS_S
        MOV SV_J,A
        JMP eq_cub_try
eq_cub_quot:
        MOV A,SV_I
        ADD A,#EQC_P
        CALL eq_sta
        INC SV_I
        MOV A,SV_I
        JEQ A,#3,eq_cub_bound
        JMP eq_cub_monic
eq_cub_bound:
        LCALL fp_clr_a                  ; B := 1 + max(|p|, |q|, |r|)
        MOV A,#EQC_B
        CALL eq_sta
        CLR SV_I
eq_cub_max:
        MOV A,SV_I
        ADD A,#EQC_P
        CALL eq_lda
        LCALL fp_abs
        MOV A,#EQC_B
        CALL eq_ldb
        LCALL fp_cmp
        JEQ A,#1,eq_cub_larger
        JMP eq_cub_max_next
eq_cub_larger:
        MOV A,#EQC_B
        CALL eq_sta
eq_cub_max_next:
        INC SV_I
        MOV A,SV_I
        JEQ A,#3,eq_cub_inflection
        JMP eq_cub_max
eq_cub_inflection:
        MOV A,#1
        LCALL fp_int_a
        MOV A,#EQC_B
        CALL eq_ldb
        LCALL fp_add
        EQ_CHECK
        MOV A,#EQC_B
        CALL eq_sta
        MOV A,#3                        ; x := -p/3
        LCALL fp_int_a
        LCALL fp_mov_ab
        MOV A,#EQC_P
        CALL eq_lda
        LCALL fp_div
        EQ_CHECK
        LCALL fp_neg
        MOV A,#EQC_X
        CALL eq_sta
        MOV A,#EQC_XI
        CALL eq_sta
        CALL eq_cub_eval
        MOV A,#EQC_F
        CALL eq_lda
        MOV A,FA + 1
        JEQ A,#0,eq_cub_found           ; the inflection point is the root
        MOV A,FA                        ; f > 0 there: the root lies left
        MOV SV_P,A
        ; In t = x + p/3 the cubic is t³ + P t + Q with P = f'(-p/3) and
        ; Q = f(-p/3): its roots lie within 2 max(|P|^1/2, |Q|^1/3) of the
        ; inflection point (the cube root taken up to a power of ten); the
        ; start is the nearer of the two bounds.
        LCALL fp_abs
        MOV A,#3
        CALL eq_pow10_root
        MOV A,#EQS_F
        CALL eq_sta
        MOV A,#EQC_D
        CALL eq_lda
        LCALL fp_abs
        LCALL fp_sqrt
        EQ_CHECK
        MOV A,#EQS_F
        CALL eq_ldb
        LCALL fp_cmp
        JEQ A,#1,eq_cub_dmax
        LCALL fp_mov_ba
eq_cub_dmax:
        LCALL fp_mov_ab
        LCALL fp_add                    ; twice the larger
        EQ_CHECK
        MOV A,SV_P
        JEQ A,#0x80,eq_cub_dright
        LCALL fp_neg
eq_cub_dright:
        MOV A,#EQC_X
        CALL eq_ldb
        LCALL fp_add                    ; x_i -+ B'
        EQ_CHECK
        MOV A,#EQS_F
        CALL eq_sta
        MOV A,#EQC_B
        CALL eq_lda
        MOV A,SV_P
        JEQ A,#0x80,eq_cub_start
        LCALL fp_neg
eq_cub_start:
        MOV A,#EQS_F                    ; FA := the bound, FB := x_i -+ B'
        CALL eq_ldb
        LCALL fp_cmp
        MOV T7,A
        MOV A,SV_P
        JEQ A,#0x80,eq_cub_right
        MOV A,T7                        ; left: the larger of the two
        JEQ A,#1,eq_cub_x0
        JMP eq_cub_near
eq_cub_right:
        MOV A,T7                        ; right: the smaller
        JEQ A,#0xFF,eq_cub_x0
eq_cub_near:
        LCALL fp_mov_ba
eq_cub_x0:
        MOV A,#EQC_X
        CALL eq_sta
        MOV A,#EQ_NEWTON
        MOV SV_K,A
        CLR SV_J                        ; 0: no step yet, else its sign + 1
        MOV A,#1
        MOV SV_I,A                      ; 1 while triple steps are tried
eq_cub_step:
        CALL eq_cub_eval
eq_cub_evaluated:
        MOV A,#EQC_F
        CALL eq_lda
        MOV A,FA + 1
        JEQ A,#0,eq_cub_found
        MOV A,#EQC_D
        CALL eq_ldb
        MOV A,FB + 1
        JEQ A,#0,eq_cub_found
        LCALL fp_div                    ; the step f / f'
        EQ_CHECK
        MOV A,FA
        ADD A,#1
        MOV SV_R,A                      ; its sign + 1
        MOV A,SV_J
        JEQ A,#0,eq_cub_take
        JEQ A,SV_R,eq_cub_take
        JMP eq_cub_found                ; it turns back: rounding
eq_cub_take:
        MOV A,SV_R
        MOV SV_J,A
        MOV A,#EQC_DX
        CALL eq_sta
        MOV A,SV_I
        JEQ A,#0,eq_cub_plain
        ; Far from the root the cubic is nearly (x - c)³, where three steps
        ; in one land near it: taken while f keeps its sign there and x its
        ; side of the inflection point (so the root is still ahead).
        MOV A,#3
        LCALL fp_int_a
        MOV A,#EQC_DX
        CALL eq_ldb
        LCALL fp_mul
        EQ_CHECK
        LCALL fp_mov_ab
        MOV A,#EQC_X
        CALL eq_lda
        MOV A,#EQC_XOLD
        CALL eq_sta
        LCALL fp_sub
        EQ_CHECK
        MOV A,#EQC_X
        CALL eq_sta
        MOV A,#EQC_XI
        CALL eq_ldb
        LCALL fp_cmp                    ; 1: right of it, 0xFF left
        MOV T7,A
        MOV A,SV_P
        JEQ A,#0x80,eq_cub_tri_right
        MOV A,T7
        JEQ A,#0xFF,eq_cub_tri_eval
        JMP eq_cub_tri_no
eq_cub_tri_right:
        MOV A,T7
        JEQ A,#1,eq_cub_tri_eval
        JMP eq_cub_tri_no
eq_cub_tri_eval:
        CALL eq_cub_eval
        MOV A,#EQC_F
        CALL eq_lda
        MOV A,FA + 1
        JEQ A,#0,eq_cub_found           ; the root itself
        MOV A,FA                        ; f's sign beyond the root: not f(x_i)'s
        JEQ A,SV_P,eq_cub_tri_no
        DJNZ SV_K,eq_cub_evaluated
        JMP eq_cub_found
eq_cub_tri_no:
        CLR SV_I                        ; from here on single steps
        MOV A,#EQC_XOLD
        CALL eq_lda
        MOV A,#EQC_X
        CALL eq_sta
eq_cub_plain:
        MOV A,#EQC_DX
        CALL eq_lda
        LCALL fp_mov_ab
        MOV A,#EQC_X
        CALL eq_lda
        LCALL fp_sub
        EQ_CHECK
        MOV A,#EQC_X
        CALL eq_ldb
        LCALL fp_cmp
        JEQ A,#0,eq_cub_found           ; x did not change
        MOV A,#EQC_X
        CALL eq_sta
        DJNZ SV_K,eq_cub_step
eq_cub_found:
        MOV A,#EQC_X
        CALL eq_lda
        MOV A,#EQC_ROOT
        CALL eq_sta
        MOV A,#EQS_F                    ; (kept over the quadratic)
        CALL eq_sta
        ; The quadratic left, x² + b'x + c': c' = -r / x1 (the other
        ; roots' product), b' = p + x1, or (c' - q) / x1 where that sum
        ; cancels (|p + x1| < |x1|); for x1 = 0, b' = p and c' = q.
        MOV A,FA + 1
        JEQ A,#0,eq_cub_zero
        MOV A,#EQC_R
        CALL eq_lda
        MOV A,#EQC_ROOT
        CALL eq_ldb
        LCALL fp_div
        EQ_CHECK
        LCALL fp_neg
        MOV A,#EQS_S + 2
        CALL eq_sta
        MOV A,#EQC_ROOT
        CALL eq_lda
        MOV A,#EQC_P
        CALL eq_ldb
        LCALL fp_add
        EQ_CHECK
        MOV A,#EQS_S + 1
        CALL eq_sta
        LCALL fp_abs
        MOV A,#EQC_B
        CALL eq_sta
        MOV A,#EQC_ROOT
        CALL eq_lda
        LCALL fp_abs
        MOV A,#EQC_B
        CALL eq_ldb
        LCALL fp_cmp
        JEQ A,#1,eq_cub_sum
        JMP eq_cub_left
eq_cub_sum:
        MOV A,#EQC_Q
        CALL eq_ldb
        MOV A,#EQS_S + 2
        CALL eq_lda
        LCALL fp_sub
        EQ_CHECK
        MOV A,#EQC_ROOT
        CALL eq_ldb
        LCALL fp_div
        EQ_CHECK
        MOV A,#EQS_S + 1
        CALL eq_sta
        JMP eq_cub_left
eq_cub_zero:
        MOV A,#EQC_P
        CALL eq_lda
        MOV A,#EQS_S + 1
        CALL eq_sta
        MOV A,#EQC_Q
        CALL eq_lda
        MOV A,#EQS_S + 2
        CALL eq_sta
eq_cub_left:
        MOV A,#1
        LCALL fp_int_a
        MOV A,#EQS_S
        CALL eq_sta
        CALL eq_quad_body
        MOV A,#3
        EQPUT EQ_NRES
        MOV A,#EQS_X + 1
        CALL eq_lda
        MOV A,FA + 1
        JEQ A,#0,eq_cub_real
        ; Complex: the real root first, then the pair.
        MOV A,#EQS_X + 2
        MOV SV_I,A
eq_cub_shift:
        MOV A,SV_I
        CALL eq_lda
        MOV A,SV_I
        ADD A,#2
        CALL eq_sta
        MOV A,SV_I
        ADD A,#1
        CALL eq_lda
        MOV A,SV_I
        ADD A,#3
        CALL eq_sta
        MOV A,SV_I
        JEQ A,#EQS_X,eq_cub_first
        MOV A,#EQS_X
        MOV SV_I,A
        JMP eq_cub_shift
eq_cub_first:
        MOV A,#EQS_F
        CALL eq_lda
        MOV A,#EQS_X
        CALL eq_sta
        LCALL fp_clr_a
        MOV A,#EQS_X + 1
        CALL eq_sta
        JMP eq_solved
eq_cub_real:
        LCALL fp_clr_a                  ; three real roots, in order
        MOV A,#EQS_X + 5
        CALL eq_sta
        MOV A,#3
        JMP eq_sort

; eq_pow10_root: FA := 10^k, k = ceil((e + 1) / ACC), for FA > 0 with
; exponent e: at least FA's ACC-th root. FA = 0 stays 0. Changes the
; evaluator's cells E_OCNT, E_EXPECT, E_PREC.
eq_pow10_root:
        MOV E_OCNT,A
        MOV A,FA + 1
        JEQ A,#0,eq_p10_done
        ADD A,#256 - 127
        MOV E_EXPECT,A                        ; m = e + 1 (two's complement)
        CLR E_PREC                          ; k
        JBS E_EXPECT,7,eq_p10_neg
eq_p10_pos:                             ; m > 0: k := ceil(m / n)
        MOV A,E_EXPECT
        JEQ A,#0,eq_p10_make
        JBS E_EXPECT,7,eq_p10_make
        MOV A,E_OCNT
        SUB A,#0
        ADD A,E_EXPECT
        MOV E_EXPECT,A
        INC E_PREC
        JMP eq_p10_pos
eq_p10_neg:                             ; m <= 0: k := -floor(-m / n)
        MOV A,E_EXPECT
        ADD A,E_OCNT
        JEQ A,#0,eq_p10_negstep
        JBS ACC,7,eq_p10_negstep
        JMP eq_p10_make
eq_p10_negstep:
        MOV E_EXPECT,A
        DEC E_PREC
        JMP eq_p10_neg
eq_p10_make:
        LCALL fp_clr_a
        MOV A,E_PREC
        ADD A,#128
        MOV FA + 1,A
        MOV A,#0x10
        MOV FA + 2,A
eq_p10_done:
        RET

; eq_cub_eval: EQC_F := f(x) = ((x + p) x + q) x + r and EQC_D := f'(x) =
; (3x + 2p) x + q at x = EQC_X.
eq_cub_eval:
        MOV A,#EQC_X
        CALL eq_lda
        MOV A,#EQC_P
        CALL eq_ldb
        LCALL fp_add
        EQ_CHECK
        MOV A,#EQC_Q
        CALL eq_cub_horner
        MOV A,#EQC_R
        CALL eq_cub_horner
        MOV A,#EQC_F
        CALL eq_sta
        MOV A,#3                        ; 3x + 2p
        LCALL fp_int_a
        MOV A,#EQC_X
        CALL eq_ldb
        LCALL fp_mul
        EQ_CHECK
        MOV A,#EQC_P
        CALL eq_ldb
        LCALL fp_add
        EQ_CHECK
        MOV A,#EQC_P
        CALL eq_ldb
        LCALL fp_add
        EQ_CHECK
        MOV A,#EQC_Q
        CALL eq_cub_horner
        MOV A,#EQC_D
        CALL eq_sta
        RET

; eq_cub_horner: FA := FA x EQC_X + slot ACC (a step of Horner's scheme).
eq_cub_horner:
        MOV T7,A
        MOV A,#EQC_X
        CALL eq_ldb
        LCALL fp_mul
        EQ_CHECK
        MOV A,T7
        CALL eq_ldb
        LCALL fp_add
        EQ_CHECK
        RET

; eq_linear: the system of ACC (2, 3) linear equations.
eq_linear:
        MOV SV_N,A
        ADD A,#1
        MOV SV_W,A
        MOV A,#2
        MOV SV_I,A                      ; its coefficients n (n + 1)
        MOV A,#0
        MOV SV_J,A
eq_lin_size:
        MOV A,SV_W
        ADD SV_J,A
        DJNZ SV_I,eq_lin_size           ; 2 (n + 1) ...
        MOV A,SV_N
        JEQ A,#2,eq_lin_copy0
        MOV A,SV_W
        ADD SV_J,A                      ; ... or 3 (n + 1)
eq_lin_copy0:
        ; The matrix := the coefficients; EQS_EPS := the largest |entry|.
        LCALL fp_clr_a
        MOV A,#EQS_EPS
        CALL eq_sta
        CLR SV_I
eq_lin_copy:
        MOV A,SV_I
        CALL eq_lda
        MOV A,SV_I
        ADD A,#EQS_M
        CALL eq_sta
        LCALL fp_abs
        MOV A,#EQS_EPS
        CALL eq_ldb
        LCALL fp_cmp
        JEQ A,#1,eq_lin_max
        JMP eq_lin_copied
eq_lin_max:
        MOV A,#EQS_EPS
        CALL eq_sta
eq_lin_copied:
        INC SV_I
        MOV A,SV_I
        JEQ A,SV_J,eq_lin_eps
        JMP eq_lin_copy
eq_lin_eps:
        MOV A,#EQS_EPS
        CALL eq_lda
        TABPTR_AT eq_k_eps
        LCALL fp_ldk_b
        LCALL fp_mul                    ; 1e-12 x the largest (may be 0)
        MOV A,#EQS_EPS
        CALL eq_sta
        ; Elimination: column k, the next pivot row r.
        CLR SV_K
        CLR SV_R
eq_lin_col:
        MOV A,SV_R
        JEQ A,SV_N,eq_lin_rank
        MOV A,SV_R                      ; the largest |M(i, k)|, i >= r
        MOV SV_P,A
        EQ_AT SV_R, SV_K
        CALL eq_lda
        LCALL fp_abs
        MOV A,#EQS_T
        CALL eq_sta
        MOV A,SV_R
        MOV SV_I,A
eq_lin_pivot:
        INC SV_I
        MOV A,SV_I
        JEQ A,SV_N,eq_lin_pivoted
        EQ_AT SV_I, SV_K
        CALL eq_lda
        LCALL fp_abs
        MOV A,#EQS_T
        CALL eq_ldb
        LCALL fp_cmp
        JEQ A,#1,eq_lin_better
        JMP eq_lin_pivot
eq_lin_better:
        MOV A,#EQS_T
        CALL eq_sta
        MOV A,SV_I
        MOV SV_P,A
        JMP eq_lin_pivot
eq_lin_pivoted:
        MOV A,#EQS_T
        CALL eq_lda
        MOV A,#EQS_EPS
        CALL eq_ldb
        LCALL fp_cmp
        JEQ A,#1,eq_lin_swap
        JMP eq_lin_next_col             ; no pivot in this column
eq_lin_swap:
        MOV A,SV_P
        JEQ A,SV_R,eq_lin_elim
        CLR SV_J
eq_lin_swap_loop:
        EQ_AT SV_P, SV_J
        CALL eq_lda
        MOV A,#EQS_U
        CALL eq_sta
        EQ_AT SV_R, SV_J
        CALL eq_lda
        EQ_AT SV_P, SV_J
        CALL eq_sta
        MOV A,#EQS_U
        CALL eq_lda
        EQ_AT SV_R, SV_J
        CALL eq_sta
        INC SV_J
        MOV A,SV_J
        JEQ A,SV_W,eq_lin_elim
        JMP eq_lin_swap_loop
eq_lin_elim:
        MOV A,SV_R
        MOV SV_I,A
eq_lin_row:
        INC SV_I
        MOV A,SV_I
        JEQ A,SV_N,eq_lin_row_done
        EQ_AT SV_I, SV_K                ; f = M(i, k) / M(r, k)
        CALL eq_lda
        EQ_AT SV_R, SV_K
        CALL eq_ldb
        LCALL fp_div
        EQ_CHECK
        MOV A,#EQS_F
        CALL eq_sta
        LCALL fp_clr_a
        EQ_AT SV_I, SV_K
        CALL eq_sta
        MOV A,SV_K
        MOV SV_J,A
eq_lin_sub:
        INC SV_J
        MOV A,SV_J
        JEQ A,SV_W,eq_lin_row
        EQ_AT SV_R, SV_J                ; M(i, j) -= f M(r, j)
        CALL eq_lda
        MOV A,#EQS_F
        CALL eq_ldb
        LCALL fp_mul
        EQ_CHECK
        LCALL fp_mov_ab
        EQ_AT SV_I, SV_J
        CALL eq_lda
        LCALL fp_sub
        EQ_CHECK
        EQ_AT SV_I, SV_J
        CALL eq_sta
        JMP eq_lin_sub
eq_lin_row_done:
        INC SV_R
eq_lin_next_col:
        INC SV_K
        MOV A,SV_K
        JEQ A,SV_N,eq_lin_rank
        JMP eq_lin_col
eq_lin_rank:
        MOV A,SV_R
        JEQ A,SV_N,eq_lin_back
        ; Rows r..n-1 are 0 on the left: a right side not 0 contradicts.
        MOV A,#2
        EQPUT EQ_WHY
eq_lin_check:
        EQ_AT SV_R, SV_N
        CALL eq_lda
        LCALL fp_abs
        MOV A,#EQS_EPS
        CALL eq_ldb
        LCALL fp_cmp
        JEQ A,#1,eq_lin_none
        INC SV_R
        MOV A,SV_R
        JEQ A,SV_N,eq_solved
        JMP eq_lin_check
eq_lin_none:
        MOV A,#1
        EQPUT EQ_WHY
        JMP eq_solved
eq_lin_back:
        ; x_i = (M(i, n) - sum of M(i, j) x_j, j > i) / M(i, i), into M(i, n).
        MOV A,SV_N
        MOV SV_I,A
eq_lin_back_row:
        DEC SV_I
        EQ_AT SV_I, SV_N
        CALL eq_lda
        MOV A,#EQS_T
        CALL eq_sta
        MOV A,SV_I
        MOV SV_J,A
eq_lin_back_sum:
        INC SV_J
        MOV A,SV_J
        JEQ A,SV_N,eq_lin_back_div
        EQ_AT SV_I, SV_J
        CALL eq_lda
        EQ_AT SV_J, SV_N
        CALL eq_ldb
        LCALL fp_mul
        EQ_CHECK
        LCALL fp_mov_ab
        MOV A,#EQS_T
        CALL eq_lda
        LCALL fp_sub
        EQ_CHECK
        MOV A,#EQS_T
        CALL eq_sta
        JMP eq_lin_back_sum
eq_lin_back_div:
        MOV A,#EQS_T
        CALL eq_lda
        EQ_AT SV_I, SV_I
        CALL eq_ldb
        LCALL fp_div
        EQ_CHECK
        EQ_AT SV_I, SV_N
        CALL eq_sta
        MOV A,SV_I
        JEQ A,#0,eq_lin_out
        JMP eq_lin_back_row
eq_lin_out:
        ; The solutions to their slots: x_i from M(i, n) to 12 + 2i, in
        ; order (each source lies above its target).
        CLR SV_I
eq_lin_out_loop:
        EQ_AT SV_I, SV_N
        CALL eq_lda
        MOV A,SV_I
        ADD A,ACC
        ADD A,#EQS_X
        CALL eq_sta
        LCALL fp_clr_a
        MOV A,SV_I
        ADD A,ACC
        ADD A,#EQS_X + 1
        CALL eq_sta
        INC SV_I
        MOV A,SV_I
        JEQ A,SV_N,eq_lin_done
        JMP eq_lin_out_loop
eq_lin_done:
        MOV A,SV_N
        EQPUT EQ_NRES
        JMP eq_solved

eq_k_eps:
        .db 0x00, 128 - 12, 0x10, 0, 0, 0, 0, 0, 0, 0   ; 1e-12

msg_eq_list:
        .db "1:ax", CH_SQR, "+bx+c=0|2:ax", CH_CUBE, "+bx", CH_SQR, "+cx+d=0|3:anx+bny=cn|4:anx+bny+cnz=dn", 0
msg_eq_none:
        .asciz "No Solution"
msg_eq_many:
        .asciz "Infinite Solutions"
