; KV-9 Ultra firmware: the Complex mode (MENU 2).
;
; The evaluator (eval.s) carries real values. In the Complex mode every
; value of its stack has an imaginary part beside it here, in a parallel
; stack of 10-byte numbers, moved by the hooks of the value stack's exact
; fractions (rational.s: rqf_push, rqf_pop_a, rqf_pop_b, rqf_operand): a
; pop leaves the imaginary part in CX_IA (CX_IB for the second operand), a
; push stores CX_IA when the routine that made the value set CXF_HAS, else
; 0. A value with an imaginary part taken off the stack by a routine that
; knows only real numbers (sin, ln, a conversion, ...) marks CXF_DIRTY, and
; its push is then a Math ERROR: functions with no complex meaning take
; real arguments only. + - x / (-), x^2, x^-1, x^3, integer x^y and √ have
; their complex meaning here (cx_apply, cx_postfix); with real operands they
; run the real code (exact fractions included), and so does √ of a
; number >= 0.
;
; i (TOK_I) is the imaginary unit (Math ERROR outside the Complex mode). A
; result with an imaginary part shows as a+bi (r∠θ after ▸r∠θ) in large
; digits on the result line when both parts show in fixed notation and fit
; its width (cx_show, cx_line_put); else its real part (r) in large digits
; and "Im=" with the imaginary part ("θ=" θ) on the line above, as Pol
; shows θ. Ans keeps both parts (ANS_IM). The parallel stack holds CX_DEPTH values: a deeper
; expression is a Math ERROR in the Complex mode.
;
; Methods: (a+bi)(c+di) = (ac-bd) + (ad+bc)i; (a+bi)/(c+di) =
; ((ac+bd) + (bc-ad)i) / (c²+d²); z^n for an integer |n| <= 99 by squaring
; and multiplying (z^-n = 1/z^n); the principal square root with
; t = √((|z|+|a|)/2): t + bi/2t for a >= 0, |b|/2t + sign(b) t i else.

; RAM: the Equation mode's banks EQ_BANK + 1 and EQ_BANK + 2 (equation.s,
; CX_AREA: the two modes never run together; entering the Complex mode
; clears what lasts, ANS_IM and CX_APOL).
CX_BANK         = EQ_BANK + 1   ; the imaginary parts of stack slots 0..11
CX_BANK2        = EQ_BANK + 2   ; the cells below, then slots 12..14
CX_DEPTH        = 15
CX_SLOTS        = CX_AREA       ; (CX_BANK)
CX_RA           = CX_AREA       ; (CX_BANK2) the first operand and the result
CX_IA           = CX_AREA + 10  ;   its imaginary part (a pop's, a push's)
CX_RB           = CX_AREA + 20  ; the second operand
CX_IB           = CX_AREA + 30
CX_T            = CX_AREA + 40  ; scratch
CX_U            = CX_AREA + 50
CX_ZR           = CX_AREA + 60  ; the base of a power
CX_ZI           = CX_AREA + 70
ANS_IM          = CX_AREA + 80  ; the imaginary part of Ans
CX_FLAGS        = CX_AREA + 90  ; CXF_HAS, CXF_DIRTY
CX_BIT          = CX_AREA + 91  ; the power's exponent: the bit looked at
CX_N            = CX_AREA + 92  ;   its magnitude
CX_NEG          = CX_AREA + 93  ;   1 when negative
CX_FORM         = CX_AREA + 94  ; 1 after ▸r∠θ in the entry being computed
CX_APOL         = CX_AREA + 95  ; 1: Ans is shown as r∠θ
CX_SLOTS2       = CX_AREA + 96  ; slots 12..14 (30 bytes), 2 spare
        .assert CX_SLOTS2 + 30 <= 0x100, "complex.s: the cells fit their bank"

CX_TMP0         = E_TMP   ; scratch: free while the hooks run
CX_TMP1         = R_PAGE  ; (the result's drawing state)
CXF_HAS         = 1     ; the value to push has CX_IA as its imaginary part
CXF_DIRTY       = 2     ; a real-only routine took a complex value

        .macro CXGET cell       ; ACC := cell of CX_BANK2
        MOV BSR0,#CX_BANK2
        MOV A,cell
        MOV BSR0,#0
        .endm

        .macro CXPUT cell       ; cell of CX_BANK2 := ACC
        MOV BSR0,#CX_BANK2
        MOV cell,A
        MOV BSR0,#0
        .endm

        .macro CXAT cell        ; BSR1:FSR1 := cell of CX_BANK2
        MOV A,#CX_BANK2
        MOV BSR1,A
        MOV A,#cell
        MOV FSR1,A
        .endm

        .macro CXLA cell        ; FA := cell
        CXAT cell
        LCALL fp_ld_a
        .endm

        .macro CXLB cell        ; FB := cell
        CXAT cell
        LCALL fp_ld_b
        .endm

        .macro CXSA cell        ; cell := FA
        CXAT cell
        LCALL fp_st_a
        .endm

        .macro CX_CHECK         ; a library status: on when a value
        JEQ A,#FPS_OK,@ok
        JMP cx_math
@ok:
        .endm

cx_math:
        LJMP ev_math

; --- The parallel stack -----------------------------------------------------------

; cx_slot: BSR2:FSR2 := the imaginary part of stack slot ACC; Z clear when
; the slot is beyond CX_DEPTH.
cx_slot:
        JGE A,#CX_DEPTH,cx_slot_deep
        JGE A,#12,cx_slot_hi
        MOV CX_TMP0,A
        MOV A,#CX_BANK
        MOV BSR2,A
        MOV A,#0x80
        JMP cx_slot_at
cx_slot_hi:
        ADD A,#256 - 12
        MOV CX_TMP0,A
        MOV A,#CX_BANK2
        MOV BSR2,A
        MOV A,#CX_SLOTS2
cx_slot_at:
        MOV FSR2,A
cx_slot_add:
        MOV A,CX_TMP0
        JEQ A,#0,cx_slot_yes
        DEC CX_TMP0
        MOV A,#10
        ADD FSR2,A
        JMP cx_slot_add
cx_slot_yes:
        BSET STATUS,Z
        RET
cx_slot_deep:
        BCLR STATUS,Z
        RET

; cx_copy: 10 bytes from BSR1:FSR1 to BSR2:FSR2.
cx_copy:
        MOV A,#PTR_F12UP
        MOV PTRCON,A
        .rept 10
        MOV A,INDF1
        MOV INDF2,A
        .endr
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        RET

; cx_zero: 10 zero bytes at BSR2:FSR2.
cx_zero:
        MOV A,#PTR_F2UP
        MOV PTRCON,A
        .rept 10
        CLR INDF2
        .endr
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        RET

; cx_begin: ev_eval's start: no value waits.
cx_begin:
        MOV A,CMODE
        JEQ A,#CM_CMPLX,cx_begin_mode
        RET
cx_begin_mode:
        MOV A,#0
        CXPUT CX_FLAGS
        CXPUT CX_FORM
        RET

; cx_push: rqf_push's hook: the imaginary part of slot E_VCNT.
cx_push:
        MOV A,E_VCNT
        CALL cx_slot
        JBS STATUS,Z,cx_push_slot
        JMP cx_math                     ; too deep for the Complex mode
cx_push_slot:
        CXGET CX_FLAGS
        MOV CX_TMP1,A
        MOV A,#0
        CXPUT CX_FLAGS
        JBS CX_TMP1,0,cx_push_im        ; CXF_HAS
        JBS CX_TMP1,1,cx_math           ; CXF_DIRTY: a real routine had it
        JMP cx_zero
cx_push_im:
        CXAT CX_IA
        JMP cx_copy

; cx_pop_a, cx_pop_b: the hooks of rqf_pop_a, rqf_pop_b: CX_IA, CX_IB :=
; the imaginary part of slot E_VCNT; CXF_DIRTY when it is not 0.
cx_pop_a:
        MOV A,#CX_IA
        JMP cx_pop
cx_pop_b:
        MOV A,#CX_IB
cx_pop:
        MOV CX_TMP1,A
        MOV A,E_VCNT
        CALL cx_slot
        JBC STATUS,Z,cx_pop_deep
        MOV A,BSR2
        MOV BSR1,A
        MOV A,FSR2
        MOV FSR1,A
        MOV A,#CX_BANK2
        MOV BSR2,A
        MOV A,CX_TMP1
        MOV FSR2,A
        CALL cx_copy
        MOV A,CX_TMP1
        ADD A,#1
        MOV FSR2,A
        MOV A,INDF2                     ; the exponent byte: 0 for 0
        JEQ A,#0,cx_pop_done
        CXGET CX_FLAGS
        OR A,#CXF_DIRTY
        CXPUT CX_FLAGS
cx_pop_done:
        RET
cx_pop_deep:                            ; beyond the depth: real
        MOV A,#CX_BANK2
        MOV BSR2,A
        MOV A,CX_TMP1
        MOV FSR2,A
        JMP cx_zero

; cx_operand: rqf_operand's hook: Ans brings its imaginary part.
cx_operand:
        MOV A,T6
        JEQ A,#TOK_ANS,cx_operand_ans
        RET
cx_operand_ans:
        CXAT ANS_IM
        MOV A,#CX_BANK2
        MOV BSR2,A
        MOV A,#CX_IA
        MOV FSR2,A
        CALL cx_copy
        MOV A,#CXF_HAS
        CXPUT CX_FLAGS
        RET

; cx_peek: Z set when the imaginary part of slot E_VCNT + ACC (255: the
; top, 254: the one below) is 0.
cx_peek:
        MOV CX_TMP1,A
        MOV A,E_VCNT
        ADD A,CX_TMP1
        CALL cx_slot
        JBS STATUS,Z,cx_peek_slot
        BSET STATUS,Z                   ; beyond the depth: real
        RET
cx_peek_slot:
        INC FSR2
        MOV A,INDF2
        TST ACC
        RET

; --- The evaluator's operations -------------------------------------------------

; cx_unit: i, where an operand is expected (from ev_operand).
cx_unit:
        MOV A,E_POS
        MOV E_OPPOS,A
        MOV A,CMODE
        JEQ A,#CM_CMPLX,cx_unit_ok
        JMP cx_math
cx_unit_ok:
        MOV A,#1
        LCALL fp_int_a
        CXSA CX_IA
        LCALL fp_clr_a
        CXSA CX_RA
        CALL cx_done
        CLR E_EXPECT
        LJMP ev_next

; cx_done: pushes CX_RA + CX_IA i.
cx_done:
        CXLA CX_RA
        MOV A,#CXF_HAS
        CXPUT CX_FLAGS
        CALL rqf_none                   ; no exact fraction
        LJMP ev_push

; cx_apply: ev_apply in the Complex mode (operator E_OP).
cx_apply:
        MOV A,E_OP
        JEQ A,#TOK_ADD,cx_binary
        JEQ A,#TOK_SUB,cx_binary
        JEQ A,#TOK_MUL,cx_binary
        JEQ A,#TOK_DIV,cx_binary
        JEQ A,#TOK_POW,cx_power
        JEQ A,#TOK_ANGLE,cx_polar
        JEQ A,#TOK_NEG,cx_negate
        JEQ A,#TOK_SQRT,cx_sqrt
        JEQ A,#TOK_ABS,cx_abs_f
        JEQ A,#TOK_ARG,cx_arg_f
        JEQ A,#TOK_CONJ,cx_conj_f
        JEQ A,#TOK_RE,cx_re_f
        JEQ A,#TOK_IM,cx_im_f
cx_real:
        LJMP ev_apply_real

cx_binary:
        MOV A,#255
        CALL cx_peek
        JBC STATUS,Z,cx_binary_c
        MOV A,#254
        CALL cx_peek
        JBS STATUS,Z,cx_real
cx_binary_c:
        CALL cx_pop2
        MOV A,E_OP
        JEQ A,#TOK_ADD,cx_binary_add
        JEQ A,#TOK_SUB,cx_binary_sub
        JEQ A,#TOK_MUL,cx_binary_mul
        CALL cx_div
        JMP cx_done
cx_binary_add:
        CALL cx_add
        JMP cx_done
cx_binary_sub:
        CALL cx_sub
        JMP cx_done
cx_binary_mul:
        CALL cx_mul
        JMP cx_done

; Abs(, arg(, Conjg(, Re(, Im( of a complex or real value.
cx_abs_f:
        MOV A,#255
        CALL cx_peek
        JBS STATUS,Z,cx_real            ; |x| of a real x, exactly as ever
        LCALL ev_pop_a
        CXSA CX_RA
        CALL cx_abs
cx_done_real:                           ; pushes FA + 0i
        CXSA CX_RA
        LCALL fp_clr_a
        CXSA CX_IA
        JMP cx_done
cx_arg_f:                               ; the angle of (a, b), as Pol( gives it
        LCALL ev_pop_a
        CXLB CX_IA
        MOV A,ANGLE
        LCALL fp_pol
        CX_CHECK
        LCALL fp_mov_ba
        JMP cx_done_real
cx_conj_f:
        LCALL ev_pop_a
        CXSA CX_RA
        CXLA CX_IA
        LCALL fp_neg
        CXSA CX_IA
        JMP cx_done
cx_re_f:
        LCALL ev_pop_a
        JMP cx_done_real
cx_im_f:
        LCALL ev_pop_a
        CXLA CX_IA
        JMP cx_done_real

; cx_polar: r∠θ, r and θ real (θ in the angle unit).
cx_polar:
        MOV A,#255
        CALL cx_peek
        JBC STATUS,Z,cx_math
        MOV A,#254
        CALL cx_peek
        JBC STATUS,Z,cx_math
        CALL cx_pop2
        CXLA CX_RA
        CXLB CX_RB
        MOV A,ANGLE
        LCALL fp_rec
        CX_CHECK
        CXSA CX_RA
        LCALL fp_mov_ba
        CXSA CX_IA
        JMP cx_done

; cx_pop2: CX_RB + CX_IB i := the top value, CX_RA + CX_IA i := the one
; below, both taken off.
cx_pop2:
        LCALL ev_pop_b
        LCALL ev_pop_a
        CXSA CX_RA
        LCALL fp_mov_ba
        CXSA CX_RB
        RET

cx_negate:
        MOV A,#255
        CALL cx_peek
        JBS STATUS,Z,cx_real
        LCALL ev_pop_a
        LCALL fp_neg
        CXSA CX_RA
        CXLA CX_IA
        LCALL fp_neg
        CXSA CX_IA
        JMP cx_done

; cx_postfix: ev_postfix in the Complex mode (token T6): x^2, x^-1, x^3 of a
; complex value; the rest, and real values, as ever.
cx_postfix:
        MOV A,T6
        JEQ A,#TOK_TOPOL,cx_postfix_form
        JEQ A,#TOK_TORECT,cx_postfix_form
        JEQ A,#TOK_SQR,cx_postfix_c
        JEQ A,#TOK_INV,cx_postfix_c
        JEQ A,#TOK_CUBE,cx_postfix_c
cx_postfix_real:
        LJMP ev_postfix_real
cx_postfix_c:
        MOV A,#255
        CALL cx_peek
        JBS STATUS,Z,cx_postfix_real
        MOV A,E_POS
        MOV E_OPPOS,A
        LCALL ev_pop_a
        CXSA CX_RA
        CALL cx_b_from_a
        MOV A,T6
        JEQ A,#TOK_INV,cx_postfix_inv
        CALL cx_mul                     ; z²
        MOV A,T6
        JEQ A,#TOK_SQR,cx_postfix_done
        CALL cx_mul                     ; z³ (B is still z)
        JMP cx_postfix_done
cx_postfix_inv:
        CALL cx_one
        CALL cx_div
        JMP cx_postfix_done
cx_postfix_form:                        ; ▸r∠θ, ▸a+bi: how the result shows
        SUB A,#TOK_TORECT               ; (0 for ▸a+bi, else ▸r∠θ)
        CXPUT CX_FORM
        LCALL ev_pop_a
        CXSA CX_RA
cx_postfix_done:
        CALL cx_done
        LJMP ev_next

; cx_power: z^n, n an integer of at most 99 (a complex base; a real base
; takes the real code, a complex exponent is a Math ERROR).
cx_power:
        MOV A,#255
        CALL cx_peek
        JBS STATUS,Z,cx_power_real_n
        JMP cx_math
cx_power_real_n:
        MOV A,#254
        CALL cx_peek
        JBS STATUS,Z,cx_real
        CALL cx_pop2
        CXLA CX_RA                      ; z
        CXSA CX_ZR
        CXLA CX_IA
        CXSA CX_ZI
        CXLA CX_RB                      ; n: an integer, |n| <= 99
        MOV A,FA
        AND A,#0x80
        CXPUT CX_NEG
        LCALL fp_abs
        CXSA CX_T
        LCALL fp_fracpart
        CX_CHECK
        MOV A,FA + 1
        JEQ A,#0,cx_power_int
        JMP cx_math
cx_power_int:
        MOV A,#99
        LCALL fp_int_a
        LCALL fp_mov_ab
        CXLA CX_T
        LCALL fp_cmp
        JEQ A,#1,cx_math
        MOV A,#0
        CXPUT CX_N
        MOV A,#64
        CXPUT CX_BIT
cx_power_bits:                          ; CX_N := n, bit by bit
        LCALL fp_int_a
        LCALL fp_mov_ab
        CXLA CX_T
        LCALL fp_cmp
        JEQ A,#0xFF,cx_power_bit_next
        LCALL fp_sub
        CX_CHECK
        CXSA CX_T
        CXGET CX_BIT
        MOV CX_TMP1,A
        CXGET CX_N
        OR A,CX_TMP1
        CXPUT CX_N
cx_power_bit_next:
        CXGET CX_BIT
        BCLR STATUS,C
        RRC A,ACC
        CXPUT CX_BIT
        JEQ A,#0,cx_power_go
        JMP cx_power_bits
cx_power_go:
        CALL cx_one                     ; r := 1; for each bit from the top:
        MOV A,#128                      ; r := r², and r := r z when set
        CXPUT CX_BIT
cx_power_step:
        CALL cx_b_from_a
        CALL cx_mul
        CXGET CX_BIT
        MOV CX_TMP1,A
        CXGET CX_N
        AND A,CX_TMP1
        JEQ A,#0,cx_power_next
        CXLA CX_ZR
        CXSA CX_RB
        CXLA CX_ZI
        CXSA CX_IB
        CALL cx_mul
cx_power_next:
        CXGET CX_BIT
        BCLR STATUS,C
        RRC A,ACC
        CXPUT CX_BIT
        JEQ A,#0,cx_power_sign
        JMP cx_power_step
cx_power_sign:
        CXGET CX_NEG
        JEQ A,#0,cx_power_done
        CALL cx_b_from_a
        CALL cx_one
        CALL cx_div
cx_power_done:
        JMP cx_done

; cx_sqrt: the principal square root (√ of a number >= 0: the real code).
cx_sqrt:
        MOV A,#255
        CALL cx_peek
        JBC STATUS,Z,cx_sqrt_c
        MOV A,E_VCNT
        ADD A,#255
        LCALL ev_slot
        LCALL fp_ld_a
        MOV A,FA
        JEQ A,#0,cx_real                ; >= 0
cx_sqrt_c:
        LCALL ev_pop_a
        CXSA CX_RA
        CALL cx_abs                     ; FA := |z|
        CXSA CX_T
        CXLA CX_RA
        LCALL fp_abs
        CXLB CX_T
        LCALL fp_add
        CX_CHECK
        MOV A,#2
        CALL cx_div_int
        LCALL fp_sqrt
        CX_CHECK
        CXSA CX_T                       ; t
        LCALL fp_mov_ab
        LCALL fp_add
        CX_CHECK
        LCALL fp_mov_ab                 ; FB := 2t
        CXLA CX_IA
        LCALL fp_div
        CX_CHECK
        CXSA CX_U                       ; b / 2t
        CXLA CX_RA
        MOV A,FA
        JEQ A,#0,cx_sqrt_right
        CXLA CX_IA                      ; a < 0: |b| / 2t + sign(b) t i
        MOV A,FA
        CXPUT CX_BIT
        CXLA CX_U
        LCALL fp_abs
        CXSA CX_RA
        CXLA CX_T
        CXGET CX_BIT
        JEQ A,#0,cx_sqrt_pos
        LCALL fp_neg
cx_sqrt_pos:
        CXSA CX_IA
        JMP cx_done
cx_sqrt_right:                          ; a >= 0: t + (b / 2t) i
        CXLA CX_T
        CXSA CX_RA
        CXLA CX_U
        CXSA CX_IA
        JMP cx_done

; --- Complex arithmetic on CX_RA + CX_IA i (A) and CX_RB + CX_IB i (B) ------------

cx_add:                                 ; A := A + B
        CXLA CX_RA
        CXLB CX_RB
        LCALL fp_add
        CX_CHECK
        CXSA CX_RA
        CXLA CX_IA
        CXLB CX_IB
        LCALL fp_add
        CX_CHECK
        CXSA CX_IA
        RET

cx_sub:                                 ; A := A - B
        CXLA CX_RA
        CXLB CX_RB
        LCALL fp_sub
        CX_CHECK
        CXSA CX_RA
        CXLA CX_IA
        CXLB CX_IB
        LCALL fp_sub
        CX_CHECK
        CXSA CX_IA
        RET

cx_mul:                                 ; A := A B
        CXLA CX_IA
        CXLB CX_IB
        LCALL fp_mul
        CX_CHECK
        CXSA CX_T                       ; bd
        CXLA CX_RA
        CXLB CX_RB
        LCALL fp_mul
        CX_CHECK
        CXLB CX_T
        LCALL fp_sub
        CX_CHECK
        CXSA CX_T                       ; ac - bd
        CXLA CX_RA
        CXLB CX_IB
        LCALL fp_mul
        CX_CHECK
        CXSA CX_U                       ; ad
        CXLA CX_IA
        CXLB CX_RB
        LCALL fp_mul
        CX_CHECK
        CXLB CX_U
        LCALL fp_add
        CX_CHECK
        CXSA CX_IA                      ; ad + bc
        CXLA CX_T
        CXSA CX_RA
        RET

cx_div:                                 ; A := A / B
        CXLA CX_RB
        LCALL fp_sqr
        CX_CHECK
        CXSA CX_T
        CXLA CX_IB
        LCALL fp_sqr
        CX_CHECK
        CXLB CX_T
        LCALL fp_add
        CX_CHECK
        CXSA CX_T                       ; c² + d²
        MOV A,FA + 1
        JEQ A,#0,cx_math                ; division by 0
        CXLA CX_IA
        CXLB CX_RB
        LCALL fp_mul
        CX_CHECK
        CXSA CX_U                       ; bc
        CXLA CX_RA
        CXLB CX_IB
        LCALL fp_mul
        CX_CHECK
        LCALL fp_mov_ab
        CXLA CX_U
        LCALL fp_sub
        CX_CHECK
        CXLB CX_T
        LCALL fp_div
        CX_CHECK
        CXSA CX_U                       ; (bc - ad) / (c² + d²)
        CXLA CX_RA
        CXLB CX_RB
        LCALL fp_mul
        CX_CHECK
        CXSA CX_RA                      ; ac
        CXLA CX_IA
        CXLB CX_IB
        LCALL fp_mul
        CX_CHECK
        CXLB CX_RA
        LCALL fp_add
        CX_CHECK
        CXLB CX_T
        LCALL fp_div
        CX_CHECK
        CXSA CX_RA                      ; (ac + bd) / (c² + d²)
        CXLA CX_U
        CXSA CX_IA
        RET

cx_b_from_a:                            ; B := A
        CXLA CX_RA
        CXSA CX_RB
        CXLA CX_IA
        CXSA CX_IB
        RET

cx_one:                                 ; A := 1
        MOV A,#1
        LCALL fp_int_a
        CXSA CX_RA
        LCALL fp_clr_a
        CXSA CX_IA
        RET

cx_abs:                                 ; FA := |A| = √(a² + b²)
        CXLA CX_RA
        LCALL fp_sqr
        CX_CHECK
        CXSA CX_U
        CXLA CX_IA
        LCALL fp_sqr
        CX_CHECK
        CXLB CX_U
        LCALL fp_add
        CX_CHECK
        LCALL fp_sqrt
        CX_CHECK
        RET

cx_div_int:                             ; FA := FA / ACC
        MOV CX_TMP1,A
        CXSA CX_U
        MOV A,CX_TMP1
        LCALL fp_int_a
        LCALL fp_mov_ab
        CXLA CX_U
        LCALL fp_div
        CX_CHECK
        RET

; --- The result -------------------------------------------------------------------

; cx_result: after a computation (FA its real part): ANS_IM := its imaginary
; part in the Complex mode (the other modes keep Ans real and this RAM is
; the Equation mode's then). Keeps FA.
cx_result:
        MOV A,CMODE
        JEQ A,#CM_CMPLX,cx_result_im
        RET
cx_result_im:
        CXGET CX_FORM
        CXPUT CX_APOL
        MOV A,#CX_BANK2
        MOV BSR2,A
        MOV A,#ANS_IM
        MOV FSR2,A
        CXAT CX_IA
        JMP cx_copy

; cx_enter: the Complex mode chosen: Ans is real until a result says more.
cx_enter:
        MOV A,CMODE
        JEQ A,#CM_CMPLX,cx_enter_mode
        RET
cx_enter_mode:
        MOV A,#0
        CXPUT CX_APOL
        MOV A,#CX_BANK2
        MOV BSR2,A
        MOV A,#ANS_IM
        MOV FSR2,A
        JMP cx_zero

; cx_show: res_show's hook. ACC := 0 when Ans is real or the mode is not
; Complex (res_show goes on); else ACC := 1 with the lower half's text
; made: a+bi (r∠θ after ▸r∠θ) on the result line in large digits when both
; parts show in fixed notation and fit its width (cx_line), else the real
; part (r) in large digits and "Im=" with the imaginary part ("θ=" θ) on
; the line above; ACC := 2 when a part cannot be shown.
cx_show:
        MOV A,CMODE
        JEQ A,#CM_CMPLX,cx_show_mode
cx_show_real:
        MOV A,#0
        RET
cx_show_mode:
        CXGET CX_APOL
        JEQ A,#0,cx_show_rect
        CXLB ANS_IM                     ; r∠θ
        CLR BSR1
        MOV A,#ANS
        MOV FSR1,A
        LCALL fp_ld_a
        MOV A,ANGLE
        LCALL fp_pol
        JEQ A,#FPS_OK,cx_show_polar
        JMP cx_show_fail
cx_show_polar:
        CXSA CX_T                       ; r
        LCALL fp_mov_ba
        CXSA CX_U                       ; θ
        CXLA CX_T
        CALL cx_line_start
        JBC STATUS,Z,cx_show_polar2
        CXLA CX_U
        LCALL fmt_text
        JEQ A,#0,cx_show_polar_put
        JMP cx_show_fail
cx_show_polar_put:
        MOV A,#CH_ANGLE
        CALL cx_line_put
        JBS STATUS,Z,cx_show_line
cx_show_polar2:                         ; r, and "θ=" θ above it
        CXLA CX_U
        MOV A,#CH_THETA
        MOV T4,A
        MOV A,#'='
        MOV T5,A
        MOV A,#0
        MOV T6,A
        CALL ask_text
        JBC STATUS,Z,cx_show_fail
        BSET FLAGS2,F2_TWO
        BCLR FLAGS2,F2_POL
        CXLA CX_T
        JMP cx_show_big
cx_show_rect:
        CXLA ANS_IM
        MOV A,FA + 1
        JEQ A,#0,cx_show_real
        CLR BSR1                        ; the real part, none when 0
        MOV A,#ANS
        MOV FSR1,A
        LCALL fp_ld_a
        MOV A,FA + 1
        JEQ A,#0,cx_show_rect_im
        CALL cx_line_start
        JBC STATUS,Z,cx_show_rect2
        JMP cx_show_rect_b
cx_show_rect_im:
        MOV A,#SEC_STR
        MOV CX_TMP0,A
cx_show_rect_b:
        CXLA ANS_IM
        LCALL fmt_text
        JEQ A,#0,cx_show_rect_put
        JMP cx_show_fail
cx_show_rect_put:
        MOV A,#'+'
        CALL cx_line_put
        JBS STATUS,Z,cx_show_line
cx_show_rect2:                          ; the real part, "Im=" b above it
        CXLA ANS_IM
        MOV A,#'I'
        MOV T4,A
        MOV A,#'m'
        MOV T5,A
        MOV A,#'='
        MOV T6,A
        CALL ask_text
        JBC STATUS,Z,cx_show_fail
        BSET FLAGS2,F2_TWO
        BCLR FLAGS2,F2_POL
        CLR BSR1
        MOV A,#ANS
        MOV FSR1,A
        LCALL fp_ld_a
cx_show_big:
        LCALL fmt_text
        JEQ A,#0,cx_show_ok
cx_show_fail:
        BCLR FLAGS2,F2_TWO
        LCALL lcd_clear_lower
        MOV A,#2
        RET
cx_show_line:
        BCLR FLAGS2,F2_TWO
cx_show_ok:
        MOV A,#1
        RET

; cx_line_start: SEC_STR := the text of FA, CX_TMP0 := the place after it.
; Z clear when FA cannot be shown or shows an exponent.
cx_line_start:
        MOV A,#SEC_STR
        MOV CX_TMP0,A
        LCALL fmt_text
        JEQ A,#0,cx_line_start_put
        BCLR STATUS,Z
        RET
cx_line_start_put:
        MOV A,#0
; cx_line_put: after fmt_text, its text appended to SEC_STR at CX_TMP0
; (which moves past it) with the sign ACC before it (0: none). With '+' it
; is the imaginary part: no '+' before a '-' or at the start, a text "1"
; dropped, CH_IMAG after it; SEC_STR then goes to RES_STR as the result
; line's text when it fits the line's 192 columns (res_width). Z clear when
; the text shows an exponent or the line does not fit.
cx_line_put:
        MOV CX_TMP1,A
        MOV A,#FMTBANK
        MOV BSR1,A
        MOV BSR2,A
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        MOV A,#RES_SCI
        MOV FSR1,A
        MOV A,INDF1
        JEQ A,#0,cx_line_fixed
cx_line_no:
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        BCLR STATUS,Z
        RET
cx_line_fixed:
        MOV A,CX_TMP0
        MOV FSR2,A
        MOV A,#RES_STR
        MOV FSR1,A
        MOV A,CX_TMP1
        JEQ A,#0,cx_line_copy
        JEQ A,#'+',cx_line_sign
cx_line_join:
        MOV INDF2,A
        INC FSR2
        JMP cx_line_copy
cx_line_sign:
        MOV A,CX_TMP0
        JEQ A,#SEC_STR,cx_line_copy     ; bi alone
        MOV A,INDF1
        JEQ A,#'-',cx_line_copy
        MOV A,#'+'
        JMP cx_line_join
cx_line_copy:
        MOV A,#PTR_F12UP
        MOV PTRCON,A
cx_line_copy_c:
        MOV A,INDF1
        JEQ A,#0,cx_line_copied
        MOV INDF2,A
        JMP cx_line_copy_c
cx_line_copied:
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        MOV A,CX_TMP1
        JEQ A,#'+',cx_line_i
        JMP cx_line_end
cx_line_i:                              ; a "1" alone: i, -i
        DEC FSR2
        MOV A,INDF2
        JEQ A,#'1',cx_line_one
        JMP cx_line_i_put
cx_line_one:
        MOV A,FSR2
        JEQ A,#SEC_STR,cx_line_i_at
        DEC FSR2
        MOV A,INDF2
        INC FSR2
        JEQ A,#'-',cx_line_i_at
        JEQ A,#'+',cx_line_i_at
cx_line_i_put:
        INC FSR2
cx_line_i_at:
        MOV A,#CH_IMAG
        MOV INDF2,A
        INC FSR2
cx_line_end:
        CLR INDF2
        MOV A,FSR2
        MOV CX_TMP0,A
        JGE A,#SEC_STR + 24,cx_line_no  ; beyond RES_STR: cannot fit
        MOV A,CX_TMP1
        JEQ A,#0,cx_line_yes
        MOV A,#SEC_STR                  ; the line to RES_STR
        MOV FSR1,A
        MOV A,#RES_STR
        MOV FSR2,A
        MOV A,#PTR_F12UP
        MOV PTRCON,A
cx_line_move:
        MOV A,INDF1
        MOV INDF2,A
        JEQ A,#0,cx_line_moved
        JMP cx_line_move
cx_line_moved:
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        LCALL res_width                 ; RES_SCI is 0: the mantissa's width
        MOV A,R_WIDTH
        JGE A,#193,cx_line_no
cx_line_yes:
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        BSET STATUS,Z
        RET
