; KV-9 Ultra firmware: the expression evaluator.
;
; ev_eval reads the entry's tokens once from left to right with two stacks:
; values (16-byte slots in VBANK.., 8 to a bank, reached through
; BSR1:FSR1 for fp_ld_a and fp_st_a) and pending operators (OPBANK, with
; each operator's token index in OPPBANK, for the error's place). An
; operator waits until one of lower precedence, or a closing parenthesis,
; or the end comes. Precedence, lowest first:
;   1  + -  (binary)
;   2  x /  and the implied multiplication of "2(3+4)", "3Ans" or "2sin(30)"
;   3  nPr nCr
;   4  (-)  the sign, and - where an operand is expected (+ there is
;           ignored)
;   5  x^y and the x-th root, grouping from the right
; Postfix operators (x^2, x^3, x^-1, x!, %, the angle marks) act at once on
; the operand before them. A function token ("sin(") opens a parenthesis:
; ) or the end of the entry applies the function to what stands inside.
; log(, Pol( and Rec( take two arguments parted by a comma (log( one or
; two). Parentheses nest as deep as the entry is long; those still open at
; the end are closed. The stacks hold at most one entry per token, so they
; cannot overflow.
;
; Errors: Syntax ERROR where a token cannot stand (ERRPOS: that token, or
; LEN at a missing operand at the end; a function without its arguments:
; the function); Math ERROR when an operation fails or its value leaves the
; range 1e-99..9.99e99 (ERRPOS: its operator, or the number's first token).
; The evaluator then returns at once from any depth by resetting the stack
; pointer to its own entry.

; E_SP (ram.s): the stack pointer at ev_eval's entry.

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
        MOV A,#0
ev_eval_at:                             ; the entry from token ACC on
        MOV E_POS,A
        LCALL cx_begin                  ; (complex.s)
        MOV A,STKPTR
        MOV E_SP,A
        CLR DMS_LEVEL
        CLR FRAC_LEVEL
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
        CALL ev_starts_operand
        JBC STATUS,Z,ev_expect_other
        MOV A,T6
        JGE A,#TOK_NAMES_END,ev_new_operand ; constants, new functions (units.s)
        JGE A,#TOK_FUNC,ev_prefix       ; functions
        JEQ A,#TOK_LPAR,ev_prefix
        JGE A,#0x80,ev_operand          ; Ans, pi, e, Ran#, the variables
        JGE A,#TOK_CONST_LO,ev_new_operand
        JEQ A,#TOK_ST_MX,st_operand     ; x̄, a character token (stat.s)
        JMP ev_number
ev_expect_other:
        MOV A,T6
        JEQ A,#TOK_NEG,ev_prefix
        JEQ A,#TOK_SUB,ev_minus
        JEQ A,#TOK_ADD,ev_next
        JMP ev_syntax
ev_after:
        ; An operand has just ended.
        CALL ev_prec
        JEQ A,#0,ev_after_other
        JEQ A,#4,ev_syntax              ; (-) cannot follow an operand
        JMP ev_binary
ev_after_other:
        MOV A,T6
        JEQ A,#TOK_RPAR,ev_close
        JEQ A,#TOK_COMMA,ev_comma
        JEQ A,#TOK_SQR,ev_postfix
        JEQ A,#TOK_INV,ev_postfix
        JLE A,#TOK_CUBE-1,ev_after_start
        JLE A,#TOK_MGRA,ev_postfix
        JEQ A,#TOK_TOPOL,ev_postfix     ; ▸r∠θ, ▸a+bi (complex.s)
        JEQ A,#TOK_TORECT,ev_postfix
ev_after_start:
        MOV A,T6
        CALL xt_conv                    ; a conversion (units.s)
        JBS STATUS,Z,ev_conv
        CALL ev_starts_operand
        JBS STATUS,Z,ev_implied
        JMP ev_syntax

; ev_starts_operand: Z set when token T6 starts an operand: a digit, ".",
; x10, a named operand, ( or a function.
ev_starts_operand:
        MOV A,T6
        JEQ A,#TOK_DOT,ev_starts_yes
        JEQ A,#TOK_EXP,ev_starts_yes
        JEQ A,#TOK_LPAR,ev_starts_yes
        JGE A,#TOK_NAMES_END,xt_starts
        JGE A,#TOK_FUNC,ev_starts_yes
        JEQ A,#TOK_I,ev_starts_yes
        JGE A,#TOK_OPERAND_END+1,ev_starts_no
        JGE A,#0x80,ev_starts_yes
        JGE A,#TOK_CONST_LO,ev_starts_yes
        JEQ A,#TOK_ST_MX,ev_starts_yes
        JLE A,#'0'-1,ev_starts_no
        JLE A,#'9',ev_starts_yes
ev_starts_no:
        BCLR STATUS,Z
        RET
ev_starts_yes:
        BSET STATUS,Z
        RET

ev_next:
        INC E_POS
        JMP ev_loop

ev_prefix:                              ; (, (-) and the functions wait for theirs
        MOV A,T6
        CALL ev_push_op
        JMP ev_next

ev_minus:                               ; - where an operand is expected: the sign
        MOV A,#TOK_NEG
        CALL ev_push_op
        JMP ev_next

; ev_operand: the named operand T6 onto the value stack.
ev_operand:
        MOV A,E_POS
        MOV E_OPPOS,A
        MOV A,T6
        JEQ A,#TOK_ANS,ev_ans
        JEQ A,#TOK_PI,ev_pi
        JEQ A,#TOK_E,ev_e
        JEQ A,#TOK_RAN,ev_ran
        JEQ A,#TOK_I,ev_imag
        CALL var_address                ; a variable
        JMP ev_variable
ev_ans:
        MOV A,#ANS
ev_variable:
        MOV FSR1,A
        CLR BSR1
        LCALL fp_ld_a
ev_operand_push:
        CALL rq_operand                 ; its exact value, if any
        CALL ev_push
        CLR E_EXPECT
        JMP ev_next
ev_imag:
        LJMP cx_unit                    ; i (complex.s)
ev_pi:
        TABPTR_AT fpk_pi
        JMP ev_constant
ev_e:
        TABPTR_AT fpk_e
ev_constant:
        LCALL fp_ldk_a
        JMP ev_operand_push
ev_ran:
        CALL ran_next                   ; "0." and three digits at NUMBANK
        MOV A,#NUMBANK
        MOV BSR1,A
        MOV A,#0x80
        MOV FSR1,A
        LCALL fp_parse
        JMP ev_operand_push

; ran_next: the next number of Ran#, 0.000..0.999, as text at NUMBANK
; 0x80 ("0.", three digits, NUL). The seed steps by a 16-bit xorshift
; (shifts 7, 9, 8), which runs through all 65535 values but 0; the number
; is the seed modulo 1000 (uses T0..T2).
ran_next:
        MOV A,RAN_SEED
        OR A,RAN_SEED + 1
        JBC STATUS,Z,ran_step
        INC RAN_SEED                    ; a seed of 0 would stay 0
ran_step:
        MOV A,RAN_SEED + 1              ; x ^= x << 7
        RRC A,ACC                       ; C := bit 0 of the high byte
        RRC A,RAN_SEED                  ; ACC := C << 7 | low >> 1; C := bit 0
        XOR RAN_SEED + 1,A
        MOV A,#0
        RRC A,ACC
        XOR RAN_SEED,A
        MOV A,RAN_SEED + 1              ; x ^= x >> 9
        BCLR STATUS,C
        RRC A,ACC
        XOR RAN_SEED,A
        MOV A,RAN_SEED                  ; x ^= x << 8
        XOR RAN_SEED + 1,A
        ; T1:T0 := the seed modulo 1000.
        MOV A,RAN_SEED
        MOV T0,A
        MOV A,RAN_SEED + 1
        MOV T1,A
ran_mod:
        MOV A,T1
        JLE A,#2,ran_mod_low            ; below 768
        JGE A,#4,ran_mod_sub            ; 1024 and above
        MOV A,T0                        ; 768..1023: 1000 and above?
        JLE A,#(1000 & 0xFF) - 1,ran_mod_low
ran_mod_sub:
        MOV A,#1000 & 0xFF
        SUB T0,A
        MOV A,#1000 >> 8
        SUBB T1,A
        JMP ran_mod
ran_mod_low:
        CLR T5
        MOV A,#'0'
        CALL ev_numput
        MOV A,#'.'
        CALL ev_numput
        MOV A,#100
        CALL ran_digit
        MOV A,#10
        CALL ran_digit
        MOV A,#1
        CALL ran_digit
        MOV A,#0
        JMP ev_numput

; ran_digit: the digit of T1:T0 (below 10 x ACC) for the place ACC out
; through ev_numput; T1:T0 keeps the rest.
ran_digit:
        MOV T2,A
        MOV A,#'0'
        MOV T3,A
ran_digit_loop:
        MOV A,T1
        JEQ A,#0,ran_digit_low
        JMP ran_digit_sub
ran_digit_low:
        MOV A,T0
        JLE A,T2,ran_digit_check
        JMP ran_digit_sub
ran_digit_check:
        JEQ A,T2,ran_digit_sub
        MOV A,T3
        JMP ev_numput
ran_digit_sub:
        MOV A,T2
        SUB T0,A
        MOV A,#0
        SUBB T1,A
        INC T3
        JMP ran_digit_loop

; var_address: ACC := the bank-0 address of variable token ACC (TOK_VAR..
; TOK_VAR_M).
var_address:
        ADD A,#256-TOK_VAR
        JEQ A,#8,var_address_m
        MOV E_TMP,A
        ADD A,ACC
        ADD A,ACC
        ADD A,E_TMP
        ADD A,ACC                       ; index x 10
        ADD A,#VARS
        RET
var_address_m:
        MOV A,#MEM
        RET

ev_binary:                              ; ACC: the precedence of T6
        MOV E_PREC,A
        CLR E_RIGHT
        JEQ A,#5,ev_binary_right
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
        MOV A,CMODE
        JEQ A,#CM_CMPLX,ev_postfix_cx
ev_postfix_real:
        MOV A,E_POS
        MOV E_OPPOS,A
        CALL ev_pop_a
        MOV A,T6
        JEQ A,#TOK_SQR,ev_postfix_sqr
        JEQ A,#TOK_INV,ev_postfix_inv
        JEQ A,#TOK_CUBE,ev_postfix_cube
        JEQ A,#TOK_FACT,ev_postfix_fact
        JEQ A,#TOK_PCT,ev_postfix_pct
        JGE A,#TOK_TOPOL,ev_math        ; ▸r∠θ, ▸a+bi: the Complex mode's
        ; An angle mark: from its unit to the unit of the setup.
        ADD A,#256-TOK_MDEG
        JEQ A,ANGLE,ev_postfix_same
        SWAP A,ACC
        OR A,ANGLE
        LCALL fp_angle_cvt
        JMP ev_postfix_done
ev_postfix_cx:
        LJMP cx_postfix                 ; x², x⁻¹, x³ of a complex value
ev_postfix_same:
        MOV A,#FPS_OK
        JMP ev_postfix_done
ev_postfix_sqr:
        LCALL fp_sqr
        JMP ev_postfix_done
ev_postfix_inv:
        LCALL fp_inv
        JMP ev_postfix_done
ev_postfix_cube:                        ; x^3 as the integer power
        LCALL fp_mov_ab
        MOV A,#3
        LCALL fp_int_a
        LCALL fp_swap
        LCALL fp_pow
        JMP ev_postfix_done
ev_postfix_fact:
        LCALL fp_fact
        JMP ev_postfix_done
ev_postfix_pct:                         ; x% = x / 100
        TABPTR_AT ev_hundred
        LCALL fp_ldk_b
        LCALL fp_div
ev_postfix_done:
        EV_CHECK
        CALL rq_postfix
        CALL ev_push
        JMP ev_next

ev_close:                               ; ): everything back to its ( or function
        MOV A,E_OCNT
        JEQ A,#0,ev_syntax
        CALL ev_pop_op
        MOV A,E_OP
        JEQ A,#TOK_LPAR,ev_next
        CALL ev_apply
        MOV A,E_OP
        JGE A,#TOK_FUNC,ev_next         ; the function closed its parenthesis
        JMP ev_close

; ev_comma: the first argument of log(, Pol( or Rec( ends.
ev_comma:
        MOV A,#1
        MOV E_PREC,A
        CLR E_RIGHT
        CALL ev_reduce
        MOV A,E_OCNT
        JEQ A,#0,ev_syntax
        CALL ev_top_op
        JEQ A,#TOK_LOG,ev_comma_take
        JEQ A,#TOK_POL,ev_comma_take
        JEQ A,#TOK_REC,ev_comma_take
        JMP ev_syntax
ev_comma_take:
        ADD A,#OP_COMMA
        MOV INDF2,A                     ; ev_top_op left FSR2 at it
        MOV A,#1
        MOV E_EXPECT,A
        JMP ev_next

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
        CALL rq_finish                  ; the exact value (rational.s)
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
        CALL rq_number
        CALL ev_push
        CLR E_EXPECT
        ; Fractions: "2⌟3" is 2/3, "1⌟2⌟3" is 1 + 2/3: the number after a
        ; bar is the next part.
        MOV A,FRAC_LEVEL
        JEQ A,#0,ev_number_dms
        JEQ A,#2,ev_frac_mixed
        MOV A,#TOK_FRAC                 ; b of a⌟b read: a third part?
        CALL ev_mark_part
        JBC STATUS,Z,ev_frac_simple
        MOV A,#2
        MOV FRAC_LEVEL,A
        JMP ev_part_next
ev_frac_simple:                         ; a / b
        CALL ev_pop_b
        CALL ev_pop_a
        LCALL fp_div
        EV_CHECK
        CALL rq_frac_div
        JMP ev_frac_done
ev_frac_mixed:                          ; a + b / c
        CALL ev_pop_b
        CALL ev_pop_a
        LCALL fp_div
        EV_CHECK
        CALL rq_frac_div
        CALL rq_frac_keep
        LCALL fp_mov_ab
        CALL ev_pop_a
        LCALL fp_add
        EV_CHECK
        CALL rq_frac_add
ev_frac_done:
        CALL ev_push
        CLR FRAC_LEVEL
        JMP ev_loop
ev_number_dms:
        ; Degrees, minutes, seconds: "12°30°15°" is 12 + 30/60 + 15/3600;
        ; a number right after a degree mark is the next part.
        MOV A,DMS_LEVEL
        JEQ A,#0,ev_number_first
        CALL ev_pop_a                   ; the part just read, / 60 or / 3600
        TABPTR_AT ev_sixty
        MOV A,DMS_LEVEL
        JEQ A,#1,ev_dms_divide
        TABPTR_AT ev_3600
ev_dms_divide:
        LCALL fp_ldk_b
        LCALL fp_div
        EV_CHECK
        CALL ev_pop_b
        LCALL fp_add
        EV_CHECK
        CALL rq_none                    ; degrees are not kept exact
        CALL ev_push
        JMP ev_dms_next
ev_number_first:                        ; a plain number: a fraction's first part?
        MOV A,#TOK_FRAC
        CALL ev_mark_part
        JBC STATUS,Z,ev_dms_next
        MOV A,#1
        MOV FRAC_LEVEL,A
        BSET FLAGS2,F2_FRAC
        JMP ev_part_next
ev_dms_next:
        MOV A,#TOK_MDEG
        CALL ev_mark_part
        JBS STATUS,Z,ev_dms_part
        CLR DMS_LEVEL
        JMP ev_loop
ev_dms_part:
        MOV A,DMS_LEVEL
        JGE A,#2,ev_syntax              ; no part after the seconds
        INC DMS_LEVEL
ev_part_next:
        MOV A,#1
        MOV E_EXPECT,A
        JMP ev_loop

; ev_mark_part: Z set when the token at E_POS is ACC and a digit or a dot
; follows it; E_POS then steps over the mark. Else E_POS stays.
ev_mark_part:
        MOV E_TMP,A
        MOV A,E_POS
        JEQ A,LEN,ev_mark_no
        CALL ev_token
        JEQ A,E_TMP,ev_mark_seen
        JMP ev_mark_no
ev_mark_seen:
        INC E_POS
        MOV A,E_POS
        JEQ A,LEN,ev_mark_back
        CALL ev_token
        JEQ A,#TOK_DOT,ev_mark_yes
        JLE A,#'0'-1,ev_mark_back
        JLE A,#'9',ev_mark_yes
ev_mark_back:
        DEC E_POS
ev_mark_no:
        BCLR STATUS,Z
        RET
ev_mark_yes:
        BSET STATUS,Z
        RET

ev_sixty:
        .db 0x00, 129, 0x60, 0, 0, 0, 0, 0, 0, 0
ev_3600:
        .db 0x00, 131, 0x36, 0, 0, 0, 0, 0, 0, 0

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
        MOV A,CMODE
        JEQ A,#CM_CMPLX,ev_apply_cx
ev_apply_real:
        MOV A,E_OP
        JGE A,#TOK_FUNC,ev_apply_func
        JEQ A,#TOK_NEG,ev_apply_neg
        CALL ev_pop_b
        CALL ev_pop_a
        MOV A,E_OP
        JEQ A,#TOK_ADD,ev_apply_add
        JEQ A,#TOK_SUB,ev_apply_sub
        JEQ A,#TOK_MUL,ev_apply_mul
        JEQ A,#TOK_DIV,ev_apply_div
        JEQ A,#TOK_NPR,ev_apply_npr
        JEQ A,#TOK_NCR,ev_apply_ncr
        JEQ A,#TOK_XROOT,ev_apply_xroot
        JEQ A,#TOK_ANGLE,ev_apply_angle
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
ev_apply_npr:
        LCALL fp_npr
        JMP ev_apply_done
ev_apply_ncr:
        LCALL fp_ncr
        JMP ev_apply_done
ev_apply_xroot:
        LCALL fp_xroot
        JMP ev_apply_done
ev_apply_angle:                         ; r∠θ: the Complex mode's only
        MOV A,#FPS_DOMAIN
        JMP ev_apply_done
ev_apply_cx:
        LJMP cx_apply                   ; the complex operations (complex.s)
ev_apply_neg:
        CALL ev_pop_a
        LCALL fp_neg
ev_apply_done:
        EV_CHECK
        CALL rq_apply
        JMP ev_push

; EV_FUNC tok, routine: an entry of ev_func_tab, at its token's place.
        .macro EV_FUNC tok, routine
        .assert $ == ev_func_tab + (tok - TOK_FUNC) * 2, "ev_func_tab: out of token order"
        JEQ A,#tok,routine
        .endm

; ev_apply_func: the function E_OP on its arguments.
ev_apply_func:
        JEQ A,#TOK_LOG + OP_COMMA,ev_func_logab
        JEQ A,#TOK_POL + OP_COMMA,ev_func_pol
        JEQ A,#TOK_REC + OP_COMMA,ev_func_rec
        JEQ A,#TOK_POL,ev_func_missing
        JEQ A,#TOK_REC,ev_func_missing
        CALL ev_pop_a
        MOV A,E_OP
        JGE A,#TOK_NAMES_END,xt_func    ; OPTN's functions (units.s)
; ev_func_tab: the routine of every function token, one JEQ each, in token
; order from TOK_FUNC to TOK_FUNC_END; a function left out or out of order
; is an assembly error.
ev_func_tab:
        EV_FUNC TOK_SIN, ev_func_sin
        EV_FUNC TOK_COS, ev_func_cos
        EV_FUNC TOK_TAN, ev_func_tan
        EV_FUNC TOK_ASIN, ev_func_asin
        EV_FUNC TOK_ACOS, ev_func_acos
        EV_FUNC TOK_ATAN, ev_func_atan
        EV_FUNC TOK_LN, ev_func_ln
        EV_FUNC TOK_EXPE, ev_func_exp
        EV_FUNC TOK_LOG, ev_func_log
        EV_FUNC TOK_EXP10, ev_func_exp10
        EV_FUNC TOK_SQRT, ev_func_sqrt
        EV_FUNC TOK_CBRT, ev_func_cbrt
        EV_FUNC TOK_POL, ev_func_missing  ; (one argument: taken above)
        EV_FUNC TOK_REC, ev_func_missing
        EV_FUNC TOK_RND, ev_func_rnd
        .assert $ == ev_func_tab + (TOK_FUNC_END + 1 - TOK_FUNC) * 2, "ev_func_tab: one per function"
        JMP ev_func_missing             ; no function: cannot happen
ev_func_rnd:
        CALL fmt_round                  ; Rnd(: to the digits shown
        JMP ev_apply_done
ev_func_atan:
        MOV A,ANGLE
        LCALL fp_atan
        JMP ev_apply_done
ev_func_sin:
        MOV A,ANGLE
        LCALL fp_sin
        JMP ev_apply_done
ev_func_cos:
        MOV A,ANGLE
        LCALL fp_cos
        JMP ev_apply_done
ev_func_tan:
        MOV A,ANGLE
        LCALL fp_tan
        JMP ev_apply_done
ev_func_asin:
        MOV A,ANGLE
        LCALL fp_asin
        JMP ev_apply_done
ev_func_acos:
        MOV A,ANGLE
        LCALL fp_acos
        JMP ev_apply_done
ev_func_ln:
        LCALL fp_ln
        JMP ev_apply_done
ev_func_exp:
        LCALL fp_exp
        JMP ev_apply_done
ev_func_log:
        LCALL fp_log10
        JMP ev_apply_done
ev_func_exp10:
        LCALL fp_exp10
        JMP ev_apply_done
ev_func_sqrt:
        LCALL fp_sqrt
        JMP ev_apply_done
ev_func_cbrt:
        LCALL fp_cbrt
        JMP ev_apply_done
ev_func_logab:                          ; log(a,b): base a
        CALL ev_pop_b
        CALL ev_pop_a
        LCALL fp_logab
        JMP ev_apply_done
ev_func_pol:
        CALL ev_pop_b
        CALL ev_pop_a
        MOV A,ANGLE
        LCALL fp_pol
        BSET FLAGS2,F2_POL
        JMP ev_func_two
ev_func_rec:
        CALL ev_pop_b
        CALL ev_pop_a
        MOV A,ANGLE
        LCALL fp_rec
        BCLR FLAGS2,F2_POL
ev_func_two:                            ; the two values into X and Y
        EV_CHECK
        CLR BSR1
        MOV A,#VAR_X
        MOV FSR1,A
        LCALL fp_st_a
        CLR BSR1
        MOV A,#VAR_Y
        MOV FSR1,A
        LCALL fp_st_b
        CALL sig_seal
        BSET FLAGS2,F2_TWO
        CALL rq_none
        JMP ev_push
ev_func_missing:                        ; Pol( and Rec( need two arguments
        MOV A,E_OPPOS
        MOV E_POS,A
        JMP ev_syntax

ev_hundred:
        .db 0x00, 130, 0x10, 0, 0, 0, 0, 0, 0, 0

; ev_prec: ACC := the precedence of operator ACC (0: not a binary or
; prefix operator).
ev_prec:
        JEQ A,#TOK_ADD,ev_prec_1
        JEQ A,#TOK_SUB,ev_prec_1
        JEQ A,#TOK_MUL,ev_prec_2
        JEQ A,#TOK_DIV,ev_prec_2
        JEQ A,#TOK_NPR,ev_prec_3
        JEQ A,#TOK_NCR,ev_prec_3
        JEQ A,#TOK_ANGLE,ev_prec_3
        JEQ A,#TOK_NEG,ev_prec_4
        JEQ A,#TOK_POW,ev_prec_5
        JEQ A,#TOK_XROOT,ev_prec_5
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
        CALL rq_push                    ; and its exact value
        INC E_VCNT
        RET

; ev_pop_a, ev_pop_b: FA, FB := the value on top, taken off.
ev_pop_a:
        DEC E_VCNT
        CALL rq_pop_a
        MOV A,E_VCNT
        CALL ev_slot
        LJMP fp_ld_a
ev_pop_b:
        DEC E_VCNT
        CALL rq_pop_b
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
