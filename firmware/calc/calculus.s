; KV-9 Ultra firmware: Σ(, d/dx( and ∫( in an entry.
;
;   Σ(f(x), a, b)    f summed over the integers x = a..b (a, b integers;
;                    b < a gives 0; more than 10^6 terms: Math ERROR);
;                    compensated (Kahan) summation
;   d/dx(f(x), a)    f'(a) by central differences (f(a+h) - f(a-h)) / 2h,
;                    h = 0.1 |a| (0.1 at 0) halved 4 times, extrapolated
;                    (Richardson: each row removes the next power of h^2)
;   ∫(f(x), a, b)    tanh-sinh: x = the middle + (b - a)/2 tanh(pi/2 sinh t),
;                    the trapezoids in t over |t| <= 4 with steps 1, 1/2 ..
;                    1/32 (each level adds the odd nodes), the nodes' distance
;                    from the ends worked out as (b - a) q / (1 + q), q =
;                    e^(-pi sinh t), so a singularity at an end is never
;                    touched; stops when two levels agree to 1e-12 (from the
;                    third on); a node next to an end where f cannot be
;                    computed (1e-12 of b - a) counts 0, elsewhere it is
;                    Math ERROR; the digits shown as for d/dx, the error
;                    estimate being the change of the last level
; Before the entry is computed (pr_eval), cz_prepass finds each of them,
; evaluates its arguments and f as entries of their own (the evaluator is
; not re-entrant: they cannot nest in one another, a Σ( d/dx( or ∫( inside
; another is a Syntax ERROR) and keeps the value; the evaluator then takes
; the whole Σ(...) as that operand. x inside them is their own variable:
; X is as it was afterwards. While they run a busy mark stands at the end of
; the fourth row, and AC (looked at before each value of f) stops them:
; the entry is shown again as it was, and the held AC does nothing more.
;
; The digits shown of d/dx: the extrapolation's error estimate e (the change
; of the last step) against the value d decides: e <= 5e-11 |d| shows the
; 10 digits of the format; else the value is rounded to the digits that
; floor(-log10(e / |d|)) says are right; e > 0.1 |d| (no digit sure) is a
; Math ERROR. For |x| at 0 the symmetric differences give 0.

TOK_SUM         = 0xE6  ; Σ(
TOK_DIFF        = 0xE7  ; d/dx(
TOK_INTEG       = 0xE8  ; ∫(
CZ_MAX          = 3     ; Σ( d/dx( ∫( in one entry
ERR_BREAK       = 3     ; AC stopped a long computation

        .data cz_cells, 0xA0, 0xFF, PR_BANK
CZ_N:           .ds 1   ; instances found
CZ_POS:         .ds CZ_MAX      ; each one's token index
CZ_NEXT:        .ds CZ_MAX      ; the token after it
CZ_LEN:         .ds 1   ; LEN while a part is computed
CZ_SP:          .ds 1   ; the stack pointer to return with after AC
CZ_I:           .ds 1   ; the instance being computed: its token index
CZ_C1:          .ds 1   ; its commas
CZ_C2:          .ds 1
CZ_END:         .ds 1   ; its ) or LEN
CZ_K:           .ds 1   ; a counter
CZ_XSAVE:       .ds 10  ; X, kept
CZ_VAL:         .ds 10 * CZ_MAX ; the values
PB_SOLVED:      .ds 1   ; solve.s: the result is SOLVE's (its L-R beside it)
SV_EQ:          .ds 1   ; solve.s: the = (0xFF: none)
SV_NF:          .ds 1   ;          values of f still allowed
SV_IT:          .ds 1   ;          steps since the last bisection
        .ends
CZ_NBANK        = 62
        .data cz_numbers, 0x80, 0xFF, CZ_NBANK
CZ_A:           .ds 10
        .union
CZ_B:           .ds 10  ; Σ
CZ_S:           .ds 10
CZ_C:           .ds 10
CZ_X:           .ds 10
CZ_Y:           .ds 10
CZ_TT:          .ds 10
        .alt
CZ_H:           .ds 10  ; d/dx
CZ_BEST:        .ds 10
CZ_ERR:         .ds 10
CZ_T:           .ds 10
CZ_D:           .ds 10  ; a change of the row
CZ_ROW:         .ds 50  ; the extrapolation's row, 5 numbers
        .alt
SV_X0:          .ds 10  ; SOLVE: the last two points and f there
SV_F0:          .ds 10
SV_X1:          .ds 10
SV_F1:          .ds 10
SV_X2:          .ds 10
SV_F2:          .ds 10
SV_A:           .ds 10  ; the bracket
SV_FA:          .ds 10
SV_B:           .ds 10
SV_FB:          .ds 10
SV_RES:         .ds 10  ; f at the root (shown as L-R)
        .alt
IZ_B:           .ds 10  ; ∫: b
IZ_BEST:        .ds 10  ; the value (where d/dx keeps its own: cz_sure)
IZ_ERR:         .ds 10  ; its error estimate
IZ_WIDTH:       .ds 10  ; b - a
IZ_H:           .ds 10  ; the step of t
IZ_S:           .ds 10  ; the sum of w (f(x-) + f(x+)) over the nodes so far
IZ_TT:          .ds 10  ; t
IZ_R:           .ds 10  ; the distance of the nodes from the ends, / (b - a)
IZ_W:           .ds 10  ; the weight
IZ_FS:          .ds 10  ; f(x-) + f(x+)
IZ_PREV:        .ds 10  ; the value of the level before
        .endu
        .assert IZ_BEST == CZ_BEST && IZ_ERR == CZ_ERR, "cz_sure reads the value and its error"
        .ends

        .macro CZ_ST s          ; slot s := FA
        MOV A,#CZ_NBANK
        MOV BSR1,A
        MOV A,#s
        MOV FSR1,A
        LCALL fp_st_a
        .endm

        .macro CZ_LD s          ; FA := slot s
        MOV A,#CZ_NBANK
        MOV BSR1,A
        MOV A,#s
        MOV FSR1,A
        LCALL fp_ld_a
        .endm

        .macro CZ_LDB s         ; FB := slot s
        MOV A,#CZ_NBANK
        MOV BSR1,A
        MOV A,#s
        MOV FSR1,A
        LCALL fp_ld_b
        .endm

        .macro CZ_CHK           ; a library status: Math ERROR unless FPS_OK
        JEQ A,#FPS_OK,@ok
        JMP cz_math
@ok:
        .endm

        .macro CZ_EVCHK         ; an evaluation's status: return it
        JBS STATUS,Z,@ok
        JMP cz_fail
@ok:
        .endm

; cz_is: Z set when token ACC is Σ(, d/dx( or ∫(.
cz_is:
        JLE A,#TOK_SUM-1,cz_no
        JGE A,#TOK_INTEG+1,cz_no
        BSET STATUS,Z
        RET
cz_no:
        BCLR STATUS,Z
        RET

; cz_opens: Z set when token ACC opens a parenthesis.
cz_opens:
        JEQ A,#TOK_LPAR,cz_yes
        JLE A,#TOK_FUNC-1,cz_no
        JLE A,#TOK_ABS,cz_yes
        CALL xt_cx_is                   ; the Complex mode's (units.s)
        JBS STATUS,Z,cz_yes
        JMP cz_is
cz_yes:
        BSET STATUS,Z
        RET

; cz_tok: ACC := the entry's token ACC.
cz_tok:
        ADD A,#ENTRY_TOKENS
        MOV FSR2,A
        MOV A,#TOKBANK
        MOV BSR2,A
        MOV A,INDF2
        RET

; cz_prepass: computes every Σ( d/dx( ∫( of the entry from token PB_START
; on. ACC := 0 (Z set), or the error kind with ERRPOS and ERRKIND set.
cz_prepass:
        MOV A,#0
        PPUT CZ_N
        PGET PB_START
        MOV T4,A
cz_scan:
        MOV A,T4
        JGE A,LEN,cz_scan_done
        CALL cz_tok
        CALL cz_is
        JBS STATUS,Z,cz_found
        INC T4
        JMP cz_scan
cz_scan_done:
        MOV A,#0
        TST ACC
        RET
cz_found:
        MOV A,T4
        PPUT CZ_I
        MOV A,STKPTR                    ; for AC and the errors
        PPUT CZ_SP
        MOV A,LEN
        PPUT CZ_LEN
        CALL cz_span
        CALL cz_busy
        CLR BSR1                        ; X kept
        MOV A,#VAR_X
        MOV FSR1,A
        LCALL fp_ld_a
        MOV A,#PR_BANK
        MOV BSR1,A
        MOV A,#CZ_XSAVE
        MOV FSR1,A
        LCALL fp_st_a
        PGET CZ_I
        CALL cz_tok
        JEQ A,#TOK_SUM,cz_do_sum
        JEQ A,#TOK_DIFF,cz_do_diff
        CALL cz_integ
        JMP cz_found_value
cz_do_sum:
        CALL cz_sum
        JMP cz_found_value
cz_do_diff:
        CALL cz_diff
cz_found_value:                         ; FA: the value
        CALL cz_keep_x
        PGET CZ_N
        MOV T3,A
        ADD A,#CZ_POS
        MOV FSR2,A
        MOV A,#PR_BANK
        MOV BSR2,A
        PGET CZ_I
        MOV INDF2,A
        MOV A,T3
        ADD A,#CZ_NEXT
        MOV FSR2,A
        PGET CZ_END
        MOV T4,A
        ADD A,#1
        JLE A,LEN,cz_next_set
        MOV A,LEN
cz_next_set:
        MOV INDF2,A
        MOV A,T3                        ; the value at CZ_VAL + 10 n
        ADD A,ACC
        MOV T2,A
        ADD A,ACC
        ADD A,ACC
        ADD A,T2
        ADD A,#CZ_VAL
        MOV FSR1,A
        MOV A,#PR_BANK
        MOV BSR1,A
        LCALL fp_st_a
        PGET CZ_N
        ADD A,#1
        PPUT CZ_N
        INC T4
        JMP cz_scan

; cz_keep_x: X := the kept X (FA kept).
cz_keep_x:
        LCALL fp_mov_ab
        MOV A,#PR_BANK
        MOV BSR1,A
        MOV A,#CZ_XSAVE
        MOV FSR1,A
        LCALL fp_ld_a
        CLR BSR1
        MOV A,#VAR_X
        MOV FSR1,A
        LCALL fp_st_a
        LJMP fp_mov_ba

; cz_span: the commas and the end of the instance at CZ_I; a Σ( d/dx( ∫(
; inside, or a wrong count of commas: Syntax ERROR.
cz_span:
        MOV A,#0xFF
        PPUT CZ_C1
        PPUT CZ_C2
        PGET CZ_I
        MOV T4,A
        MOV A,#1
        MOV T5,A                        ; depth
cz_span_loop:
        INC T4
        MOV A,T4
        JGE A,LEN,cz_span_end
        CALL cz_tok
        MOV T3,A
        CALL cz_is
        JBS STATUS,Z,cz_syntax_t4
        MOV A,T3
        CALL cz_opens
        JBC STATUS,Z,cz_span_close
        INC T5
        JMP cz_span_loop
cz_span_close:
        MOV A,T3
        JEQ A,#TOK_RPAR,cz_span_rpar
        JEQ A,#TOK_COMMA,cz_span_comma
        JMP cz_span_loop
cz_span_rpar:
        DEC T5
        MOV A,T5
        JEQ A,#0,cz_span_end
        JMP cz_span_loop
cz_span_comma:
        MOV A,T5
        JEQ A,#1,cz_span_arg
        JMP cz_span_loop
cz_span_arg:
        PGET CZ_C1
        JEQ A,#0xFF,cz_span_c1
        PGET CZ_C2
        JEQ A,#0xFF,cz_span_c2
        JMP cz_syntax_t4                ; a third argument
cz_span_c1:
        MOV A,T4
        PPUT CZ_C1
        JMP cz_span_loop
cz_span_c2:
        MOV A,T4
        PPUT CZ_C2
        JMP cz_span_loop
cz_span_end:
        MOV A,T4
        PPUT CZ_END
        ; Σ( and ∫( take three arguments, d/dx( two.
        PGET CZ_C1
        JEQ A,#0xFF,cz_syntax_here
        PGET CZ_I
        CALL cz_tok
        JEQ A,#TOK_DIFF,cz_span_two
        PGET CZ_C2
        JEQ A,#0xFF,cz_syntax_here
        RET
cz_span_two:
        PGET CZ_C2
        JEQ A,#0xFF,cz_ret
        JMP cz_syntax_here
cz_ret:
        RET

; Errors: back to cz_prepass's caller with the kind, X as it was.
cz_syntax_t4:
        MOV A,T4
        JMP cz_syntax_at
cz_syntax_here:
        PGET CZ_I
cz_syntax_at:
        MOV ERRPOS,A
        MOV A,#ERR_SYNTAX
        JMP cz_error
cz_math:
        PGET CZ_I
        MOV ERRPOS,A
        MOV A,#ERR_MATH
cz_error:
        MOV ERRKIND,A
cz_fail:                                ; ERRKIND, ERRPOS set
        PGET CZ_LEN
        MOV LEN,A
        PGET CZ_SP
        MOV STKPTR,A
        CALL cz_keep_x
        MOV A,ERRKIND
        RET

; cz_range: FA := the value of tokens ACC .. T5 - 1 as an entry of its own
; (Z set), else the error (Z clear, ERRPOS, ERRKIND). LEN is kept.
cz_range:
        MOV T6,A
        MOV A,T5
        MOV LEN,A
        MOV A,T6
        CALL ev_eval_at
        MOV T6,A
        PGET CZ_LEN
        MOV LEN,A
        MOV A,T6
        TST ACC
        RET

; cz_arg: FA := argument ACC (1 the first after the function's f, 2 the
; next) of the instance.
cz_arg:
        JEQ A,#2,cz_arg2
        PGET CZ_C2                      ; the first: C1+1 .. C2 or END
        JEQ A,#0xFF,cz_arg1_end
        JMP cz_arg1_go
cz_arg1_end:
        PGET CZ_END
cz_arg1_go:
        MOV T5,A
        PGET CZ_C1
        ADD A,#1
        JMP cz_range
cz_arg2:
        PGET CZ_END
        MOV T5,A
        PGET CZ_C2
        ADD A,#1
        JMP cz_range

; cz_f: FA := f(FA) (X := FA, then f's tokens), after a look at AC.
cz_f:
        CALL cz_poll
        CLR BSR1
        MOV A,#VAR_X
        MOV FSR1,A
        LCALL fp_st_a
        PGET CZ_C1
        MOV T5,A
        PGET CZ_I
        ADD A,#1
        JMP cz_range

; cz_poll: AC held stops the computation: strobe 3 low, scan line 5 read.
cz_poll:
        MOV A,#0xF7
        MOV PORTB,A
        MOV A,PORTA
        MOV T6,A
        MOV A,#0x00
        MOV PORTB,A
        JBS T6,5,cz_ret
        ; AC: its press is taken as acted on, the entry shown as it was.
        MOV A,#3 * 8 + 5
        MOV KEY_CAND,A
        MOV KEY_ACT,A
        MOV A,#2
        MOV KEY_SEEN,A
        MOV A,#ERR_BREAK
        MOV ERRKIND,A
        JMP cz_fail

; cz_busy: the busy mark at the end of the fourth row.
cz_busy:
        MOV A,#CHRBANK
        MOV BSR2,A
        MOV A,#ENTRY_CHARS + 127
        MOV FSR2,A
        MOV A,#CH_BUSY
        MOV INDF2,A
        JMP lcd_draw_rows

; --- Σ -------------------------------------------------------------------------

; cz_int_chk: FA an integer below 1e16, else Math ERROR.
cz_int_chk:
        CZ_ST CZ_Y
        LCALL fp_fracpart
        CZ_CHK
        MOV A,FA_E
        JEQ A,#0,cz_int_ok
        JMP cz_math
cz_int_ok:
        CZ_LD CZ_Y
        RET

cz_sum:
        MOV A,#1
        CALL cz_arg
        CZ_EVCHK
        CALL cz_int_chk
        CZ_ST CZ_A
        MOV A,#2
        CALL cz_arg
        CZ_EVCHK
        CALL cz_int_chk
        CZ_ST CZ_B
        CZ_LDB CZ_A
        LCALL fp_sub                    ; b - a
        CZ_CHK
        MOV A,FA_S
        JEQ A,#0,cz_sum_count
        LJMP fp_clr_a                   ; b < a: 0
cz_sum_count:
        TABPTR_AT cz_million
        LCALL fp_ldk_b
        LCALL fp_cmp
        JEQ A,#0xFF,cz_sum_go
        JMP cz_math                     ; more than 10^6 terms
cz_sum_go:
        LCALL fp_clr_a
        CZ_ST CZ_S
        CZ_ST CZ_C
        CZ_LD CZ_A
        CZ_ST CZ_X
cz_sum_loop:
        CALL cz_f
        CZ_EVCHK
        CZ_LDB CZ_C                     ; y := f - c
        LCALL fp_sub
        CZ_CHK
        CZ_ST CZ_Y
        CZ_LDB CZ_S                     ; t := s + y
        LCALL fp_add
        CZ_CHK
        CZ_ST CZ_TT
        CZ_LDB CZ_S                     ; c := (t - s) - y
        LCALL fp_sub
        CZ_LDB CZ_Y
        LCALL fp_sub
        CZ_ST CZ_C
        CZ_LD CZ_TT
        CZ_ST CZ_S                      ; s := t
        CZ_LD CZ_X                      ; the next x
        TABPTR_AT fpk_one
        LCALL fp_ldk_b
        LCALL fp_add
        CZ_ST CZ_X
        CZ_LDB CZ_B
        LCALL fp_cmp
        JEQ A,#1,cz_sum_done
        CZ_LD CZ_X
        JMP cz_sum_loop
cz_sum_done:
        CZ_LD CZ_S
        RET

; --- d/dx ----------------------------------------------------------------------

; cz_central: FA := (f(a + h) - f(a - h)) / 2h.
cz_central:
        CZ_LD CZ_A
        CZ_LDB CZ_H
        LCALL fp_add
        CALL cz_f
        CZ_EVCHK
        CZ_ST CZ_T
        CZ_LD CZ_A
        CZ_LDB CZ_H
        LCALL fp_sub
        CALL cz_f
        CZ_EVCHK
        LCALL fp_mov_ab
        CZ_LD CZ_T
        LCALL fp_sub
        CZ_CHK
        CZ_LDB CZ_H
        LCALL fp_div
        CZ_CHK
        TABPTR_AT fpk_half
        LCALL fp_ldk_b
        LJMP fp_mul

; cz_rowslot: BSR1:FSR1 := CZ_ROW + 10 ACC.
cz_rowslot:
        MOV T2,A
        ADD A,ACC
        MOV T3,A
        ADD A,ACC
        ADD A,ACC
        ADD A,T3
        ADD A,#CZ_ROW
        MOV FSR1,A
        MOV A,#CZ_NBANK
        MOV BSR1,A
        RET

cz_diff:
        MOV A,#1
        CALL cz_arg
        CZ_EVCHK
        CZ_ST CZ_A
        ; h := 0.1 |a|, 0.1 for a = 0
        LCALL fp_abs
        MOV A,FA_E
        JBC STATUS,Z,cz_diff_h
        TABPTR_AT fpk_one
        LCALL fp_ldk_a
cz_diff_h:
        TABPTR_AT cz_tenth
        LCALL fp_ldk_b
        LCALL fp_mul
        CZ_ST CZ_H
        ; Level 0.
        CALL cz_central
        CZ_CHK
        MOV A,#0
        CALL cz_rowslot
        LCALL fp_st_a
        CZ_ST CZ_BEST
        TABPTR_AT cz_big
        LCALL fp_ldk_a
        CZ_ST CZ_ERR
        MOV A,#1
        PPUT CZ_K
cz_diff_level:
        CZ_LD CZ_H                      ; h / 2
        TABPTR_AT fpk_half
        LCALL fp_ldk_b
        LCALL fp_mul
        CZ_ST CZ_H
        CALL cz_central
        CZ_CHK
        ; The new row in place: new[0] = D; new[j] = new[j-1] + (new[j-1]
        ; - old[j-1]) / (4^j - 1), old[j-1] taken before it is replaced.
        MOV A,#0
        MOV T5,A                        ; j - 1
cz_diff_j:
        CZ_ST CZ_T                      ; new[j-1] (FA)
        MOV A,T5
        CALL cz_rowslot
        LCALL fp_ld_b                   ; old[j-1]
        MOV A,T5
        CALL cz_rowslot
        LCALL fp_st_a                   ; := new[j-1]
        LCALL fp_sub                    ; new[j-1] - old[j-1]
        CZ_CHK
        CZ_ST CZ_D
        MOV A,T5                        ; the factor of level j
        CALL cz_factor
        LCALL fp_ldk_b
        CZ_LD CZ_D
        LCALL fp_div
        CZ_CHK
        CZ_LDB CZ_T
        LCALL fp_add                    ; new[j]
        CZ_CHK
        INC T5
        PGET CZ_K
        JEQ A,T5,cz_diff_last
        JMP cz_diff_j
cz_diff_last:                           ; new[k]: its error is the last change
        MOV A,T5
        CALL cz_rowslot
        LCALL fp_st_a
        CZ_ST CZ_T
        CZ_LD CZ_T                      ; e := |new[k] - new[k-1]|
        MOV A,T5
        ADD A,#255
        CALL cz_rowslot
        LCALL fp_ld_b
        LCALL fp_sub
        LCALL fp_abs
        CZ_LDB CZ_ERR
        LCALL fp_cmp
        JEQ A,#1,cz_diff_worse
        CZ_ST CZ_ERR
        CZ_LD CZ_T
        CZ_ST CZ_BEST
cz_diff_worse:
        PGET CZ_K
        ADD A,#1
        PPUT CZ_K
        JLE A,#4,cz_diff_level
; cz_sure: the value CZ_BEST with the digits its error estimate CZ_ERR
; makes sure (see the top), or Math ERROR.
cz_sure:
        ; The digits that are sure. |d| <= 100 e: no digit of d is sure;
        ; it is 0 when e is below 1e-9, else Math ERROR.
        CZ_LD CZ_ERR
        TABPTR_AT cz_hundred
        LCALL fp_ldk_b
        LCALL fp_mul
        LCALL fp_mov_ab
        CZ_LD CZ_BEST
        LCALL fp_abs
        LCALL fp_cmp
        JEQ A,#1,cz_diff_digits
        CZ_LD CZ_ERR
        TABPTR_AT cz_tiny
        LCALL fp_ldk_b
        LCALL fp_cmp
        JEQ A,#1,cz_math
        LJMP fp_clr_a
cz_diff_digits:
        LCALL fp_mov_ab
        CZ_LD CZ_ERR
        LCALL fp_div                    ; e / |d|
        MOV A,FA_E
        JEQ A,#0,cz_diff_exact
        TABPTR_AT cz_5e11
        LCALL fp_ldk_b
        LCALL fp_cmp
        JEQ A,#0xFF,cz_diff_exact       ; below 5e-11: all digits
        TABPTR_AT cz_tenth
        LCALL fp_ldk_b
        LCALL fp_cmp
        JEQ A,#1,cz_math                ; not one digit
        LCALL fp_log10
        LCALL fp_neg
        LCALL fp_int                    ; the sure digits, 1..10
        MOV A,FA_E
        JGE A,#FP_EBIAS+1,cz_diff_exact
        MOV A,FA_M0
        SWAP A,ACC
        AND A,#0x0F
        JEQ A,#0,cz_diff_one
        JMP cz_diff_round
cz_diff_one:
        MOV A,#1
cz_diff_round:
        MOV T4,A
        CZ_LD CZ_BEST
        MOV A,T4
        LJMP fp_round_digits
cz_diff_exact:
        CZ_LD CZ_BEST
        RET

; --- ∫ ---------------------------------------------------------------------------

        .macro IZ_K k           ; FB := the constant k
        TABPTR_AT k
        LCALL fp_ldk_b
        .endm

cz_integ:
        MOV A,#1
        CALL cz_arg
        CZ_EVCHK
        CZ_ST CZ_A
        MOV A,#2
        CALL cz_arg
        CZ_EVCHK
        CZ_ST IZ_B
        CZ_LDB CZ_A
        LCALL fp_sub
        CZ_CHK
        CZ_ST IZ_WIDTH
        MOV A,FA_E
        JEQ A,#0,cz_integ_zero          ; a = b: 0
        LCALL fp_clr_a
        CZ_ST IZ_S
        CZ_ST IZ_PREV
        ; Level 0: t = 0 (the middle, weight pi/2), then 1, 2, 3, 4.
        TABPTR_AT fpk_half
        LCALL fp_ldk_a
        CZ_ST IZ_R
        TABPTR_AT iz_halfpi
        LCALL fp_ldk_a
        CZ_ST IZ_W
        CZ_LD IZ_WIDTH
        TABPTR_AT fpk_half
        LCALL fp_ldk_b
        LCALL fp_mul
        CZ_LDB CZ_A
        LCALL fp_add
        CALL cz_f
        CZ_EVCHK
        CZ_LDB IZ_W
        LCALL fp_mul
        CZ_CHK
        CZ_ST IZ_S
        TABPTR_AT fpk_one
        LCALL fp_ldk_a
        CZ_ST IZ_H
        CZ_ST IZ_TT                     ; t = 1
        MOV A,#0
        PPUT CZ_K                       ; the level
cz_integ_nodes:                         ; t, t + 2h, ... up to 4
        CALL iz_node
        CZ_LD IZ_TT
        CZ_LDB IZ_H
        LCALL fp_add
        PGET CZ_K                       ; level 0 steps by h, the others 2h
        JEQ A,#0,cz_integ_stepped
        LCALL fp_add
cz_integ_stepped:
        CZ_ST IZ_TT
        IZ_K iz_four
        LCALL fp_cmp
        JEQ A,#1,cz_integ_level
        JMP cz_integ_nodes
cz_integ_level:                         ; I = (b - a)/2 h S
        CZ_LD IZ_WIDTH
        CZ_LDB IZ_H
        LCALL fp_mul
        CZ_LDB IZ_S
        LCALL fp_mul
        CZ_CHK
        TABPTR_AT fpk_half
        LCALL fp_ldk_b
        LCALL fp_mul
        CZ_CHK
        CZ_ST IZ_BEST
        CZ_LDB IZ_PREV
        LCALL fp_sub
        LCALL fp_abs
        CZ_ST IZ_ERR
        CZ_LD IZ_BEST
        CZ_ST IZ_PREV
        PGET CZ_K
        ADD A,#1
        PPUT CZ_K
        JGE A,#6,cz_sure                ; after h = 1/32
        JLE A,#2,cz_integ_next
        CZ_LD IZ_BEST                   ; two levels agree to 1e-12: done
        LCALL fp_abs
        IZ_K iz_agree
        LCALL fp_mul
        CZ_LDB IZ_ERR
        LCALL fp_cmp
        JEQ A,#0xFF,cz_integ_next
        JMP cz_sure
cz_integ_next:                          ; h / 2, from t = h
        CZ_LD IZ_H
        TABPTR_AT fpk_half
        LCALL fp_ldk_b
        LCALL fp_mul
        CZ_ST IZ_H
        CZ_ST IZ_TT
        JMP cz_integ_nodes
cz_integ_zero:
        LJMP fp_clr_a

; iz_node: the nodes +-t: S += w (f(a + (b-a) r) + f(b - (b-a) r)) with
; E = e^t, q = e^(-pi sinh t), r = q / (1 + q), w = pi (E + 1/E) r (1 - r).
iz_node:
        CZ_LD IZ_TT
        LCALL fp_exp
        CZ_CHK
        CZ_ST IZ_W                      ; E
        LCALL fp_inv
        CZ_ST IZ_FS                     ; 1/E
        LCALL fp_mov_ab
        CZ_LD IZ_W
        LCALL fp_sub
        IZ_K iz_halfpi
        LCALL fp_mul                    ; pi sinh t
        LCALL fp_neg
        LCALL fp_exp                    ; q
        JEQ A,#FPS_OK,iz_node_q
        JEQ A,#FPS_UNDERFLOW,iz_node_none
        JMP cz_math
iz_node_q:
        CZ_ST IZ_R
        IZ_K fpk_one
        LCALL fp_add
        LCALL fp_mov_ab
        CZ_LD IZ_R
        LCALL fp_div
        CZ_ST IZ_R                      ; r
        CZ_LD IZ_W
        CZ_LDB IZ_FS
        LCALL fp_add
        IZ_K iz_pi
        LCALL fp_mul
        CZ_LDB IZ_R
        LCALL fp_mul
        CZ_ST IZ_W                      ; pi (E + 1/E) r
        TABPTR_AT fpk_one
        LCALL fp_ldk_a
        CZ_LDB IZ_R
        LCALL fp_sub
        CZ_LDB IZ_W
        LCALL fp_mul
        CZ_ST IZ_W                      ; w
        CZ_LD IZ_WIDTH                  ; f(a + (b - a) r)
        CZ_LDB IZ_R
        LCALL fp_mul
        CZ_LDB CZ_A
        LCALL fp_add
        CALL iz_f
        CZ_ST IZ_FS
        CZ_LD IZ_WIDTH                  ; f(b - (b - a) r)
        CZ_LDB IZ_R
        LCALL fp_mul
        LCALL fp_neg
        CZ_LDB IZ_B
        LCALL fp_add
        CALL iz_f
        CZ_LDB IZ_FS
        LCALL fp_add
        CZ_CHK
        CZ_LDB IZ_W
        LCALL fp_mul
        CZ_CHK
        CZ_LDB IZ_S
        LCALL fp_add
        CZ_CHK
        CZ_ST IZ_S
iz_node_none:
        RET

; iz_f: FA := f(FA); where it cannot be computed next to an end (r below
; 1e-12) it counts 0, elsewhere its error stands.
iz_f:
        CALL cz_f
        JBC STATUS,Z,iz_f_none
        RET
iz_f_none:
        CZ_LD IZ_R
        IZ_K iz_agree
        LCALL fp_cmp
        JEQ A,#0xFF,iz_f_zero
        JMP cz_fail
iz_f_zero:
        LJMP fp_clr_a

iz_halfpi:
        .db 0x00, 128, 0x15, 0x70, 0x79, 0x63, 0x26, 0x79, 0x48, 0x97
iz_pi:
        .db 0x00, 128, 0x31, 0x41, 0x59, 0x26, 0x53, 0x58, 0x97, 0x93
iz_four:
        .db 0x00, 128, 0x40, 0, 0, 0, 0, 0, 0, 0
iz_agree:
        .db 0x00, 116, 0x10, 0, 0, 0, 0, 0, 0, 0

; cz_factor: TABPTR := 4^(ACC+1) - 1 (ACC 0..3).
cz_factor:
        JEQ A,#0,cz_factor3
        JEQ A,#1,cz_factor15
        JEQ A,#2,cz_factor63
        TABPTR_AT cz_f255
        RET
cz_factor3:
        TABPTR_AT cz_three
        RET
cz_factor15:
        TABPTR_AT cz_f15
        RET
cz_factor63:
        TABPTR_AT cz_f63
        RET

; cz_operand: in the evaluator, the Σ( d/dx( ∫( at E_POS: its value.
cz_operand:
        MOV A,#0
        MOV T5,A
cz_operand_find:
        PGET CZ_N
        JEQ A,T5,ev_syntax              ; (not found: inside a prompt's value)
        MOV A,T5
        ADD A,#CZ_POS
        MOV FSR2,A
        MOV A,#PR_BANK
        MOV BSR2,A
        MOV A,INDF2
        JEQ A,E_POS,cz_operand_found
        INC T5
        JMP cz_operand_find
cz_operand_found:
        MOV A,E_POS
        MOV E_OPPOS,A
        MOV A,T5
        ADD A,#CZ_NEXT
        MOV FSR2,A
        MOV A,INDF2
        MOV E_POS,A
        MOV A,T5
        ADD A,ACC
        MOV T2,A
        ADD A,ACC
        ADD A,ACC
        ADD A,T2
        ADD A,#CZ_VAL
        MOV FSR1,A
        MOV A,#PR_BANK
        MOV BSR1,A
        LCALL fp_ld_a
        CALL rq_none
        CALL ev_push
        CLR E_EXPECT
        JMP ev_loop

; compute_broken: AC stopped the computation: the entry as it was.
compute_broken:
        BCLR FLAGS2,F2_APPROX
        BCLR FLAGS,F_RESULT
        BSET FLAGS,F_CURSOR
        CALL lcd_clear_lower
        CALL ed_show
        BCLR STATUS,Z
        RET

cz_million:
        .db 0x00, 134, 0x10, 0, 0, 0, 0, 0, 0, 0
cz_tenth:
        .db 0x00, 127, 0x10, 0, 0, 0, 0, 0, 0, 0
cz_big:
        .db 0x00, 227, 0x10, 0, 0, 0, 0, 0, 0, 0
cz_5e11:
        .db 0x00, 117, 0x50, 0, 0, 0, 0, 0, 0, 0
cz_tiny:
        .db 0x00, 119, 0x10, 0, 0, 0, 0, 0, 0, 0
cz_hundred:
        .db 0x00, 130, 0x10, 0, 0, 0, 0, 0, 0, 0
cz_three:
        .db 0x00, 128, 0x30, 0, 0, 0, 0, 0, 0, 0
cz_f15:
        .db 0x00, 129, 0x15, 0, 0, 0, 0, 0, 0, 0
cz_f63:
        .db 0x00, 129, 0x63, 0, 0, 0, 0, 0, 0, 0
cz_f255:
        .db 0x00, 130, 0x25, 0x50, 0, 0, 0, 0, 0, 0
