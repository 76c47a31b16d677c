; KV-9 Ultra firmware: the expression evaluator.
;
; ev_eval reads the entry's tokens once from left to right with two stacks:
; values (16-byte slots in VBANK.., 8 to a bank, reached through
; BSR1:FSR1 for fp_ld_a and fp_st_a) and pending operators (OPBANK, with
; each operator's token index in OPPBANK, for the error's place). An
; operator waits until one of lower precedence, or a closing parenthesis,
; or the end comes. Precedence, lowest first:
;   1  + -  (binary)
;   2  x /  and the implied multiplication of "2(3+4)" or "3Ans"
;   3  (-)  the sign, and - or + where an operand is expected
;   4  sqrt, which takes the operand after it with any x^y and postfix
;   5  x^y, grouping from the right
; x^2 and x^-1 act at once on the operand before them. Parentheses nest
; as deep as the entry is long; those still open at the end are closed.
; The stacks hold at most one entry per token, so they cannot overflow.
;
; Errors: Syntax ERROR where a token cannot stand (ERRPOS: that token, or
; LEN at a missing operand at the end); Math ERROR when an operation fails
; or its value leaves the range 1e-99..9.99e99 (ERRPOS: its operator, or
; the number's first token). The evaluator then returns at once from any
; depth by resetting the stack pointer to its own entry.

E_SP            = 0x86  ; bank 0: the stack pointer at ev_eval's entry

; The status of a library routine: on to the next line when it is a value,
; else Math ERROR. An underflow is an error too: a value below 1e-99 is out
; of the range, and taking it as 0 would give wrong results later on.
        .macro EV_CHECK
        JEQ A,#FPS_OK,@ok
        JMP ev_math
@ok:
        .endm

; ev_eval: FA := the value of the entry. ACC := 0 (Z set), or ERR_MATH or
; ERR_SYNTAX with ERRPOS and ERRKIND set.
ev_eval:
        MOV A,STKPTR
        MOV E_SP,A
        CLR E_POS
        CLR E_VCNT
        CLR E_OCNT
        MOV A,#1
        MOV E_EXPECT,A
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
ev_loop:
        MOV A,E_POS
        JEQ A,LEN,ev_finish
        CALL ev_token
        MOV T6,A
        JBC E_EXPECT,0,ev_after
        ; An operand is expected.
        JEQ A,#TOK_DOT,ev_number
        JEQ A,#TOK_EXP,ev_number
        JLE A,#'0'-1,ev_expect_other
        JLE A,#'9',ev_number
ev_expect_other:
        JEQ A,#TOK_ANS,ev_ans
        JEQ A,#TOK_MEM,ev_mem
        JEQ A,#TOK_LPAR,ev_prefix
        JEQ A,#TOK_NEG,ev_prefix
        JEQ A,#TOK_SQRT,ev_prefix
        JEQ A,#TOK_SUB,ev_minus
        JEQ A,#TOK_ADD,ev_next
        JMP ev_syntax
ev_after:
        ; An operand has just ended.
        JEQ A,#TOK_ADD,ev_binary
        JEQ A,#TOK_SUB,ev_binary
        JEQ A,#TOK_MUL,ev_binary
        JEQ A,#TOK_DIV,ev_binary
        JEQ A,#TOK_POW,ev_binary
        JEQ A,#TOK_SQR,ev_postfix
        JEQ A,#TOK_INV,ev_postfix
        JEQ A,#TOK_RPAR,ev_close
        JEQ A,#TOK_DOT,ev_implied
        JEQ A,#TOK_EXP,ev_implied
        JEQ A,#TOK_ANS,ev_implied
        JEQ A,#TOK_MEM,ev_implied
        JEQ A,#TOK_LPAR,ev_implied
        JEQ A,#TOK_SQRT,ev_implied
        JLE A,#'0'-1,ev_syntax
        JLE A,#'9',ev_implied
        JMP ev_syntax

ev_next:
        INC E_POS
        JMP ev_loop

ev_prefix:                              ; (, (-) and sqrt wait for their operand
        MOV A,T6
        CALL ev_push_op
        JMP ev_next

ev_minus:                               ; - where an operand is expected: the sign
        MOV A,#TOK_NEG
        CALL ev_push_op
        JMP ev_next

ev_ans:
        MOV A,#ANS
        JMP ev_variable
ev_mem:
        MOV A,#MEM
ev_variable:
        MOV FSR1,A
        CLR BSR1
        LCALL fp_ld_a
        CALL ev_push
        CLR E_EXPECT
        JMP ev_next

ev_binary:
        MOV A,T6
        CALL ev_prec
        MOV E_PREC,A
        CLR E_RIGHT
        MOV A,T6
        JEQ A,#TOK_POW,ev_binary_right
        JMP ev_binary_reduce
ev_binary_right:
        INC E_RIGHT
ev_binary_reduce:
        CALL ev_reduce
        MOV A,T6
        CALL ev_push_op
        MOV A,#1
        MOV E_EXPECT,A
        JMP ev_next

ev_implied:                             ; "2(", "2Ans", ")3": a multiplication
        MOV A,#2
        MOV E_PREC,A
        CLR E_RIGHT
        CALL ev_reduce
        MOV A,#TOK_MUL
        CALL ev_push_op
        MOV A,#1
        MOV E_EXPECT,A
        JMP ev_loop                     ; the token itself comes next

ev_postfix:
        MOV A,E_POS
        MOV E_OPPOS,A
        CALL ev_pop_a
        MOV A,T6
        JEQ A,#TOK_INV,ev_postfix_inv
        LCALL fp_sqr
        JMP ev_postfix_done
ev_postfix_inv:
        LCALL fp_inv
ev_postfix_done:
        EV_CHECK
        CALL ev_push
        JMP ev_next

ev_close:                               ; ): everything back to its (
        MOV A,E_OCNT
        JEQ A,#0,ev_syntax
        CALL ev_pop_op
        MOV A,E_OP
        JEQ A,#TOK_LPAR,ev_next
        CALL ev_apply
        JMP ev_close

ev_finish:
        JBS E_EXPECT,0,ev_syntax        ; an operand is missing at the end
ev_finish_ops:
        MOV A,E_OCNT
        JEQ A,#0,ev_finish_value
        CALL ev_pop_op
        MOV A,E_OP
        JEQ A,#TOK_LPAR,ev_finish_ops   ; closed by the end
        CALL ev_apply
        JMP ev_finish_ops
ev_finish_value:
        CALL ev_pop_a
        MOV A,#0
        TST ACC
        RET

; ev_number: the number that starts at E_POS: digits, a dot, x10 and the
; exponent's sign, read with fp_parse. x10 first stands for 1x10.
ev_number:
        MOV A,E_POS
        MOV T3,A                        ; where the number starts
        CLR T4                          ; the token before
        CLR T5                          ; characters written
        MOV A,T6
        JEQ A,#TOK_EXP,ev_number_one
        JMP ev_number_loop
ev_number_one:
        MOV A,#'1'
        CALL ev_numput
ev_number_loop:
        MOV A,E_POS
        JEQ A,LEN,ev_number_end
        CALL ev_token
        MOV T2,A
        JEQ A,#TOK_DOT,ev_number_put
        JEQ A,#TOK_EXP,ev_number_e
        JEQ A,#TOK_NEG,ev_number_sign
        JLE A,#'0'-1,ev_number_end
        JLE A,#'9',ev_number_put
        JMP ev_number_end
ev_number_e:
        MOV A,#'E'
        JMP ev_number_put
ev_number_sign:
        MOV A,T4
        JEQ A,#TOK_EXP,ev_number_minus
        JMP ev_number_end
ev_number_minus:
        MOV A,#'-'
ev_number_put:
        CALL ev_numput
        MOV A,T2
        MOV T4,A
        INC E_POS
        MOV A,T5
        JLE A,#120,ev_number_loop
        MOV A,T3
        MOV E_POS,A
        JMP ev_syntax                   ; no number is that long
ev_number_end:
        MOV A,#0
        CALL ev_numput
        MOV A,#NUMBANK
        MOV BSR1,A
        MOV A,#0x80
        MOV FSR1,A
        LCALL fp_parse
        JEQ A,#FPS_OK,ev_number_ok
        MOV T7,A
        MOV A,T3
        MOV E_POS,A
        MOV E_OPPOS,A
        MOV A,T7
        JEQ A,#FPS_SYNTAX,ev_syntax
        JMP ev_math
ev_number_ok:
        CALL ev_push
        CLR E_EXPECT
        JMP ev_loop

; ev_numput: character ACC to place T5 of the number's text; T5 := T5 + 1.
ev_numput:
        MOV T7,A
        MOV A,T5
        ADD A,#0x80
        MOV FSR2,A
        MOV A,#NUMBANK
        MOV BSR2,A
        MOV A,T7
        MOV INDF2,A
        INC T5
        RET

; ev_reduce: applies the waiting operators that bind at least as tightly as
; the incoming one (E_PREC; more tightly only, when E_RIGHT).
ev_reduce:
        MOV A,E_OCNT
        JEQ A,#0,ev_reduce_done
        CALL ev_top_op
        JEQ A,#TOK_LPAR,ev_reduce_done
        CALL ev_prec
        JEQ A,E_PREC,ev_reduce_equal
        JLE A,E_PREC,ev_reduce_done
ev_reduce_apply:
        CALL ev_pop_op
        CALL ev_apply
        JMP ev_reduce
ev_reduce_equal:
        JBC E_RIGHT,0,ev_reduce_apply
ev_reduce_done:
        RET

; ev_apply: the operator E_OP (token index E_OPPOS) on the value stack.
ev_apply:
        MOV A,E_OP
        JEQ A,#TOK_NEG,ev_apply_neg
        JEQ A,#TOK_SQRT,ev_apply_sqrt
        CALL ev_pop_b
        CALL ev_pop_a
        MOV A,E_OP
        JEQ A,#TOK_ADD,ev_apply_add
        JEQ A,#TOK_SUB,ev_apply_sub
        JEQ A,#TOK_MUL,ev_apply_mul
        JEQ A,#TOK_DIV,ev_apply_div
        LCALL fp_pow
        JMP ev_apply_done
ev_apply_add:
        LCALL fp_add
        JMP ev_apply_done
ev_apply_sub:
        LCALL fp_sub
        JMP ev_apply_done
ev_apply_mul:
        LCALL fp_mul
        JMP ev_apply_done
ev_apply_div:
        LCALL fp_div
        JMP ev_apply_done
ev_apply_neg:
        CALL ev_pop_a
        LCALL fp_neg
        JMP ev_apply_done
ev_apply_sqrt:
        CALL ev_pop_a
        LCALL fp_sqrt
ev_apply_done:
        EV_CHECK
        JMP ev_push

; ev_prec: ACC := the precedence of operator ACC.
ev_prec:
        JEQ A,#TOK_ADD,ev_prec_1
        JEQ A,#TOK_SUB,ev_prec_1
        JEQ A,#TOK_MUL,ev_prec_2
        JEQ A,#TOK_DIV,ev_prec_2
        JEQ A,#TOK_NEG,ev_prec_3
        JEQ A,#TOK_SQRT,ev_prec_4
        JEQ A,#TOK_POW,ev_prec_5
        MOV A,#0
        RET
ev_prec_1:
        MOV A,#1
        RET
ev_prec_2:
        MOV A,#2
        RET
ev_prec_3:
        MOV A,#3
        RET
ev_prec_4:
        MOV A,#4
        RET
ev_prec_5:
        MOV A,#5
        RET

; ev_token: ACC := the token at E_POS (PTRCON: no FSR1 steps).
ev_token:
        MOV A,#TOKBANK
        MOV BSR1,A
        MOV A,E_POS
        ADD A,#0x80
        MOV FSR1,A
        MOV A,INDF1
        RET

; ev_slot: BSR1:FSR1 := value slot ACC.
ev_slot:
        MOV E_TMP,A
        AND A,#0x07
        SWAP A,ACC
        ADD A,#0x80
        MOV FSR1,A
        MOV A,E_TMP
        BCLR STATUS,C
        RRC A,ACC
        BCLR STATUS,C
        RRC A,ACC
        BCLR STATUS,C
        RRC A,ACC
        ADD A,#VBANK
        MOV BSR1,A
        RET

; ev_push: FA onto the value stack.
ev_push:
        MOV A,E_VCNT
        CALL ev_slot
        LCALL fp_st_a
        INC E_VCNT
        RET

; ev_pop_a, ev_pop_b: FA, FB := the value on top, taken off.
ev_pop_a:
        DEC E_VCNT
        MOV A,E_VCNT
        CALL ev_slot
        LJMP fp_ld_a
ev_pop_b:
        DEC E_VCNT
        MOV A,E_VCNT
        CALL ev_slot
        LJMP fp_ld_b

; ev_push_op: operator ACC, at token index E_POS, onto the operator stack.
ev_push_op:
        MOV E_OP,A
        MOV A,E_OCNT
        ADD A,#0x80
        MOV FSR2,A
        MOV A,#OPBANK
        MOV BSR2,A
        MOV A,E_OP
        MOV INDF2,A
        MOV A,#OPPBANK
        MOV BSR2,A
        MOV A,E_POS
        MOV INDF2,A
        INC E_OCNT
        RET

; ev_top_op: ACC := the operator on top (there is one).
ev_top_op:
        MOV A,E_OCNT
        ADD A,#0x7F
        MOV FSR2,A
        MOV A,#OPBANK
        MOV BSR2,A
        MOV A,INDF2
        RET

; ev_pop_op: E_OP, E_OPPOS := the operator on top, taken off.
ev_pop_op:
        DEC E_OCNT
        MOV A,E_OCNT
        ADD A,#0x80
        MOV FSR2,A
        MOV A,#OPBANK
        MOV BSR2,A
        MOV A,INDF2
        MOV E_OP,A
        MOV A,#OPPBANK
        MOV BSR2,A
        MOV A,INDF2
        MOV E_OPPOS,A
        RET

; Leaving with an error, from any depth inside ev_eval.
ev_syntax:
        MOV A,E_POS
        MOV ERRPOS,A
        MOV A,#ERR_SYNTAX
        JMP ev_error
ev_math:
        MOV A,E_OPPOS
        MOV ERRPOS,A
        MOV A,#ERR_MATH
ev_error:
        MOV ERRKIND,A
        MOV T7,A
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        MOV A,E_SP
        MOV STKPTR,A
        MOV A,T7
        RET
