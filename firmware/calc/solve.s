; KV-9 Ultra firmware: SOLVE (SHIFT CALC).
;
; The entry "L = R", or an expression L taken as L = 0, is solved for X:
; SOLVE prompts the other variables as CALC does (prompt.s), then X with its
; value as the start. f(x) = L - R is computed as entries of their own
; (from the kept tokens: L before the =, R after it). The iteration:
;   secant steps from the start and a probe beside it (1e-3 max(|x|, 1)
;   away), a step at most 100 times the last one, until f changes its sign
;   between two points (or is 0); while it does not, each step that does not
;   lower |f| doubles the distance outward instead (a search away from the
;   start);
;   then, with a bracket [a, b] of opposite signs, the Illinois variant of
;   the false position, a bisection every third step, until a and b are
;   next to each other in the 16 digits (or f is 0 or no longer changes).
; A value of f that cannot be computed (Math ERROR at some x) counts as
; a step that failed. After 150 values of f without a root: "Can't Solve"
; (a screen like the errors; AC or ◀ ▶ leave it). The root goes to X and
; Ans and shows in large digits, "L-R=" and f at the root on the line above
; at the left. Σ( d/dx( ∫( cannot stand in the entry (Syntax ERROR). The
; instructions: one value of f is an entry computed (about 10,000 to
; 150,000), a textbook equation takes 20..60 of them.

ERR_CANT        = 4
SV_MAXF         = 150

msg_cant:
        .asciz "Can't Solve"

        .macro SV_SIGN s        ; ACC := the sign byte of slot s
        MOV A,#CZ_NBANK
        MOV BSR2,A
        MOV A,#s
        MOV FSR2,A
        MOV A,INDF2
        .endm

; do_solve: SHIFT CALC.
do_solve:
        MOV A,LEN
        JEQ A,#0,key_redraw_cursor
        JBC FLAGS,F_RESULT,do_solve_go
        CALL leave_result
do_solve_go:
        MOV A,#0xFF                     ; the =, and no Σ( d/dx( ∫(
        PPUT SV_EQ
        CLR T4
sv_scan:
        MOV A,T4
        JEQ A,LEN,sv_scan_done
        CALL cz_tok
        MOV T3,A
        CALL cz_is
        JBS STATUS,Z,sv_syntax
        MOV A,T3
        JEQ A,#TOK_EQ,sv_scan_eq
        INC T4
        JMP sv_scan
sv_scan_eq:
        PGET SV_EQ
        JEQ A,#0xFF,sv_scan_first
        JMP sv_syntax                   ; a second =
sv_scan_first:
        MOV A,T4
        PPUT SV_EQ
        INC T4
        JMP sv_scan
sv_syntax:
        MOV A,T4
        MOV ERRPOS,A
        MOV A,#ERR_SYNTAX
        MOV ERRKIND,A
        JMP show_error
sv_scan_done:
        MOV A,#PR_KIND_SOLVE
        JMP pr_start

; sv_run: after the prompts (the entry back, X the start).
sv_run:
        CALL hist_save
        MOV A,LEN
        PPUT CZ_LEN
        CLR BSR1                        ; X kept, for AC and Can't Solve
        MOV A,#VAR_X
        MOV FSR1,A
        LCALL fp_ld_a
        MOV A,#PR_BANK
        MOV BSR1,A
        MOV A,#CZ_XSAVE
        MOV FSR1,A
        LCALL fp_st_a
        CALL cz_busy
        CALL sv_iterate
        JEQ A,#0,sv_found
        JEQ A,#ERR_BREAK,compute_broken
        CALL cz_keep_x
        MOV A,LEN
        MOV ERRPOS,A
        MOV A,#ERR_CANT
        MOV ERRKIND,A
        JMP show_error
sv_found:                               ; FA: the root
        CLR BSR1
        MOV A,#VAR_X
        MOV FSR1,A
        LCALL fp_st_a
        CLR BSR1
        MOV A,#ANS
        MOV FSR1,A
        LCALL fp_st_a
        CALL sig_seal
        MOV A,#1
        PPUT PB_SOLVED
        MOV A,FLAGS2
        AND A,#(1 << F2_INS) | (1 << F2_MIXED)
        OR A,#1 << F2_TWO
        MOV FLAGS2,A
        CLR RES_ENG
        CALL res_show
        BSET FLAGS,F_RESULT
        BCLR FLAGS,F_CURSOR
        CALL ed_show
        JMP lcd_icons

; sv_second_ld: FA := the second value of a result: SOLVE's L - R, else Y.
sv_second_ld:
        PGET PB_SOLVED
        JEQ A,#0,sv_second_y
        CZ_LD SV_RES
        RET
sv_second_y:
        CLR BSR1
        MOV A,#VAR_Y
        MOV FSR1,A
        LJMP fp_ld_a

; sv_second_name: after SOLVE "L-R" at INDF2 (stepping), Z set; else Z
; clear.
sv_second_name:
        PGET PB_SOLVED
        JEQ A,#0,sv_no
        MOV A,#'L'
        MOV INDF2,A
        MOV A,#'-'
        MOV INDF2,A
        MOV A,#'R'
        MOV INDF2,A
        BSET STATUS,Z
        RET
sv_no:
        BCLR STATUS,Z
        RET

; sv_f: FA := f(FA) = L - R (Z set), Z clear when it cannot be computed;
; AC stops the whole iteration (cz_poll).
sv_f:
        CALL cz_poll
        PGET SV_NF
        JEQ A,#0,sv_f_none
        ADD A,#255
        PPUT SV_NF
        CLR BSR1
        MOV A,#VAR_X
        MOV FSR1,A
        LCALL fp_st_a
        PGET SV_EQ
        JEQ A,#0xFF,sv_f_all
        MOV T5,A
        MOV A,#0
        CALL cz_range                   ; L
        JBC STATUS,Z,sv_f_none
        CZ_ST SV_RES
        PGET CZ_LEN
        MOV T5,A
        PGET SV_EQ
        ADD A,#1
        CALL cz_range                   ; R
        JBC STATUS,Z,sv_f_none
        LCALL fp_mov_ab
        CZ_LD SV_RES
        LCALL fp_sub
        JMP sv_f_status
sv_f_all:
        PGET CZ_LEN
        MOV T5,A
        MOV A,#0
        CALL cz_range
        JBC STATUS,Z,sv_f_none
        MOV A,#FPS_OK
sv_f_status:
        JEQ A,#FPS_OK,sv_f_ok
sv_f_none:
        BCLR STATUS,Z
        RET
sv_f_ok:
        BSET STATUS,Z
        RET

; sv_iterate: ACC := 0 with FA the root and SV_RES f there, or ERR_CANT;
; AC returns ERR_BREAK from any depth (cz_fail, CZ_SP).
sv_iterate:
        MOV A,STKPTR
        PPUT CZ_SP
        MOV A,#SV_MAXF
        PPUT SV_NF
        CLR BSR1
        MOV A,#VAR_X
        MOV FSR1,A
        LCALL fp_ld_a
        CZ_ST SV_X0
        CALL sv_f
        JBC STATUS,Z,sv_cant
        CZ_ST SV_F0
        MOV A,FA_E
        JEQ A,#0,sv_root_x0
        ; The probe: x1 = x0 + 1e-3 max(|x0|, 1).
        CZ_LD SV_X0
        LCALL fp_abs
        TABPTR_AT fpk_one
        LCALL fp_ldk_b
        LCALL fp_cmp
        JEQ A,#1,sv_probe
        LCALL fp_mov_ba
sv_probe:
        TABPTR_AT sv_milli
        LCALL fp_ldk_b
        LCALL fp_mul
        CZ_LDB SV_X0
        LCALL fp_add
        CZ_ST SV_X1
        CALL sv_f
        JBC STATUS,Z,sv_cant
        CZ_ST SV_F1
sv_open:
        MOV A,FA_E                      ; FA = f1
        JEQ A,#0,sv_root_x1
        SV_SIGN SV_F0
        MOV T4,A
        SV_SIGN SV_F1
        XOR A,T4
        JBS ACC,7,sv_bracket
        ; The secant step: x2 = x1 - f1 (x1 - x0) / (f1 - f0).
        CZ_LD SV_F1
        CZ_LDB SV_F0
        LCALL fp_sub
        JBC STATUS,Z,sv_expand
        MOV A,FA_E
        JEQ A,#0,sv_expand
        CZ_ST SV_X2
        CZ_LD SV_X1
        CZ_LDB SV_X0
        LCALL fp_sub
        CZ_LDB SV_X2
        LCALL fp_div
        JBC STATUS,Z,sv_expand
        CZ_LDB SV_F1
        LCALL fp_mul
        JBC STATUS,Z,sv_expand
        LCALL fp_neg
        CZ_LDB SV_X1
        LCALL fp_add
        JBC STATUS,Z,sv_expand
        CZ_ST SV_X2
        CALL sv_f
        JBC STATUS,Z,sv_expand
        JMP sv_step
sv_expand:                              ; x2 = x1 + 2 (x1 - x0)
        CZ_LD SV_X1
        CZ_LDB SV_X0
        LCALL fp_sub
        LCALL fp_mov_ab
        LCALL fp_add
        CZ_LDB SV_X1
        LCALL fp_add
        JBC STATUS,Z,sv_cant
        CZ_ST SV_X2
        CALL sv_f
        JBC STATUS,Z,sv_cant
sv_step:                                ; FA = f2: on with (x1, x2)
        CZ_ST SV_F2
        CZ_LD SV_X1
        CZ_ST SV_X0
        CZ_LD SV_F1
        CZ_ST SV_F0
        CZ_LD SV_X2
        CZ_ST SV_X1
        ; Converged without a bracket: |x1 - x0| <= 1e-15 |x1|.
        CZ_LDB SV_X0
        LCALL fp_sub
        LCALL fp_abs
        CZ_ST SV_RES                    ; |x1 - x0|
        CZ_LD SV_X1
        LCALL fp_abs
        TABPTR_AT sv_close
        LCALL fp_ldk_b
        LCALL fp_mul
        CZ_LDB SV_RES
        LCALL fp_cmp
        JEQ A,#0xFF,sv_open_next        ; 1e-15 |x1| below the step: on
        CZ_LD SV_F2                     ; converged: a root when f is small
        LCALL fp_abs
        TABPTR_AT sv_small
        LCALL fp_ldk_b
        LCALL fp_cmp
        JEQ A,#1,sv_open_next
        CZ_LD SV_F2
        CZ_ST SV_F1
        JMP sv_root_x1
sv_open_next:
        CZ_LD SV_F2
        CZ_ST SV_F1
        JMP sv_open

sv_root_x0:
        CZ_LD SV_X0
        JMP sv_root
sv_root_x1:
        CZ_LD SV_X1
; sv_root: FA is the root: f there into SV_RES.
sv_root:
        CZ_ST SV_X2
        MOV A,#2                        ; two more values of f at most
        PPUT SV_NF
        CALL sv_f
        JBC STATUS,Z,sv_cant
        CZ_ST SV_RES
        CZ_LD SV_X2
        MOV A,#0
        RET
sv_cant:
        MOV A,#ERR_CANT
        RET

; The bracket: a = x0, b = x1 with f of opposite signs.
sv_bracket:
        CZ_LD SV_X0
        CZ_ST SV_A
        CZ_LD SV_F0
        CZ_ST SV_FA
        CZ_LD SV_X1
        CZ_ST SV_B
        CZ_LD SV_F1
        CZ_ST SV_FB
        MOV A,#0
        PPUT SV_IT
sv_br_loop:
        ; m = (a + b) / 2; a and b next to each other: done.
        CZ_LD SV_A
        CZ_LDB SV_B
        LCALL fp_add
        TABPTR_AT fpk_half
        LCALL fp_ldk_b
        LCALL fp_mul
        CZ_ST SV_X2
        CZ_LDB SV_A
        LCALL fp_cmp
        JBS STATUS,Z,sv_br_done
        CZ_LD SV_X2
        CZ_LDB SV_B
        LCALL fp_cmp
        JBS STATUS,Z,sv_br_done
        ; |b - a| <= 1e-15 |b|: done.
        CZ_LD SV_B
        CZ_LDB SV_A
        LCALL fp_sub
        LCALL fp_abs
        CZ_ST SV_RES                    ; |b - a|
        CZ_LD SV_B
        LCALL fp_abs
        TABPTR_AT sv_close
        LCALL fp_ldk_b
        LCALL fp_mul
        CZ_LDB SV_RES
        LCALL fp_cmp
        JEQ A,#0xFF,sv_br_step
        JMP sv_br_done
sv_br_step:
        ; Every third step the middle, else the false position.
        PGET SV_IT
        ADD A,#1
        PPUT SV_IT
        JEQ A,#3,sv_br_mid
        CZ_LD SV_FB                     ; c = b - fb (b - a) / (fb - fa)
        CZ_LDB SV_FA
        LCALL fp_sub
        JBC STATUS,Z,sv_br_mid
        MOV A,FA_E
        JEQ A,#0,sv_br_mid
        CZ_ST SV_F2
        CZ_LD SV_B
        CZ_LDB SV_A
        LCALL fp_sub
        CZ_LDB SV_F2
        LCALL fp_div
        JBC STATUS,Z,sv_br_mid
        CZ_LDB SV_FB
        LCALL fp_mul
        JBC STATUS,Z,sv_br_mid
        LCALL fp_neg
        CZ_LDB SV_B
        LCALL fp_add
        JBC STATUS,Z,sv_br_mid
        CZ_ST SV_X1
        ; c strictly between a and b: (c - a) (c - b) < 0.
        CZ_LDB SV_A
        LCALL fp_sub
        MOV A,FA_E
        JEQ A,#0,sv_br_mid
        MOV A,FA_S
        MOV T4,A
        CZ_LD SV_X1
        CZ_LDB SV_B
        LCALL fp_sub
        MOV A,FA_E
        JEQ A,#0,sv_br_mid
        MOV A,FA_S
        XOR A,T4
        JBC ACC,7,sv_br_mid
        CZ_LD SV_X1
        JMP sv_br_eval
sv_br_mid:
        MOV A,#0
        PPUT SV_IT
        CZ_LD SV_X2
sv_br_eval:
        CZ_ST SV_X1                     ; c
        CALL sv_f
        JBS STATUS,Z,sv_br_value
        CZ_LD SV_X2                     ; not computable: the middle
        CZ_ST SV_X1
        CALL sv_f
        JBC STATUS,Z,sv_cant
sv_br_value:
        CZ_ST SV_F1                     ; fc
        MOV A,FA_E
        JEQ A,#0,sv_root_x1
        SV_SIGN SV_FB
        MOV T4,A
        SV_SIGN SV_F1
        XOR A,T4
        JBS ACC,7,sv_br_swap
        CZ_LD SV_FA                     ; the same side as b: a stays, fa / 2
        TABPTR_AT fpk_half
        LCALL fp_ldk_b
        LCALL fp_mul
        CZ_ST SV_FA
        JMP sv_br_newb
sv_br_swap:                             ; a := b
        CZ_LD SV_B
        CZ_ST SV_A
        CZ_LD SV_FB
        CZ_ST SV_FA
sv_br_newb:
        CZ_LD SV_X1
        CZ_ST SV_B
        CZ_LD SV_F1
        CZ_ST SV_FB
        JMP sv_br_loop
sv_br_done:                             ; the end with the smaller |f|
        CZ_LD SV_FA
        LCALL fp_abs
        LCALL fp_mov_ab
        CZ_LD SV_FB
        LCALL fp_abs
        LCALL fp_cmp
        JEQ A,#1,sv_br_a
        CZ_LD SV_B
        JMP sv_root
sv_br_a:
        CZ_LD SV_A
        JMP sv_root

sv_milli:
        .db 0x00, 125, 0x10, 0, 0, 0, 0, 0, 0, 0
sv_close:
        .db 0x00, 113, 0x10, 0, 0, 0, 0, 0, 0, 0
sv_small:
        .db 0x00, 119, 0x10, 0, 0, 0, 0, 0, 0, 0
