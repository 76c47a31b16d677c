; KV-9 Ultra firmware: exact fractions beside the decimal values.
;
; Every value of the evaluator carries, beside its 16-digit decimal value,
; its exact value p/q in lowest terms while it has one: binary integers,
; |p| and q below 10^16 (so each converts to the decimal format exactly).
; Numbers typed (integers and terminating decimals), the fraction bar,
; + - x /, the sign, x^2, x^3, x^-1 and x^n for an integer n (|n| < 64)
; keep it; everything else (functions, pi, e, roots, degrees-minutes-
; seconds, Pol, Rec, Rnd, x!, %, nPr, nCr) drops it, as does a part that
; would reach 10^16. The decimal path is computed as before and decides
; the errors; at the end of an entry that used the fraction bar an exact
; value replaces the decimal by p/q rounded once (rqf_finish), and the
; fraction shown for a result (rqf_tofrac, for S<->D) is the exact one when
; there is one: a denominator below 10000 gives the fraction, a larger one
; the decimal. Without an exact value the fraction is looked for in the
; decimal (fp_tofrac), as for a value that left the rationals.
;
; RAM (firmware/README.md): bank RQ_BANK the work registers (addressed
; directly: these routines set BSR0 to it and back to 0), bank RQ_ABANK
; the exact value of the last result with the decimal value it belongs to
; (checked against Ans's bytes before it is used, so any other way of
; changing Ans simply drops it), banks RQ_SBANK.. the exact values of the
; evaluator's value stack, 8 slots of 16 bytes per bank, 64 slots (an entry
; of 127 tokens holds at most 64 values at once; deeper slots would be
; inexact).
;
; A fraction register (17 bytes): flags (RQF_EXACT, RQF_NEG: the sign of
; p), p (8 bytes, binary, low byte first), q (8 bytes). Zero is 0/1,
; positive. Slots keep 16 bytes: q's top byte is 0.
;
; Instruction counts: a typed number about 1,500..4,000; + - of two
; fractions about 3,000..20,000, x / about 2,000..18,000 (the binary gcd
; and the shift-and-subtract division grow with the parts' bits); x^n up
; to 12 products. Kept: FA, FB, T0..T7, the evaluator's cells.

RQ_BANK         = 49    ; work registers
RQ_ABANK        = 50    ; the last result's exact value
RQ_SBANK        = 51    ; the value stack's exact values: banks 51..58
RQ_SLOTS        = 64

RQF_EXACT       = 0     ; flag bits
RQF_NEG         = 7

RQ_P            = 1     ; offsets of p and q in a fraction register
RQ_Q            = 9
RQ_SIZE         = 17

        .data rq_work, 0x80, 0xFF, RQ_BANK
RA:             .ds RQ_SIZE     ; fraction registers: flags, p, q
RB:             .ds RQ_SIZE
RC:             .ds RQ_SIZE
QU:             .ds 8           ; 8-byte binary integers, low byte first
QV:             .ds 8
QW:             .ds 8
QH:             .ds 8
QX:             .ds 8
QY:             .ds 8
RQ_N:           .ds 1           ; bit counters
RQ_K:           .ds 1
RQ_PN:          .ds 1           ; the power's counter and exponent
RQ_PK:          .ds 1
RQ_S:           .ds 1           ; sign scratch
        .ends
        .data rq_ans, 0x80, 0xFF, RQ_ABANK
AR:             .ds RQ_SIZE     ; the last result's exact value
AR_FA:          .ds 10          ; the decimal value it belongs to
        .ends
        .data rq_stack, 0x80, 0xFF, RQ_SBANK, RQ_SLOTS / 8
RQ_STACK:       .ds 8 * 16      ; 8 slots of 16 bytes per bank
        .ends



; --- 8-byte integer macros (direct addresses in RQ_BANK) ---------------------

        .macro Q_CLR d
        CLR d+0
        CLR d+1
        CLR d+2
        CLR d+3
        CLR d+4
        CLR d+5
        CLR d+6
        CLR d+7
        .endm

        .macro Q_MOV d, s
        MOV A,s+0
        MOV d+0,A
        MOV A,s+1
        MOV d+1,A
        MOV A,s+2
        MOV d+2,A
        MOV A,s+3
        MOV d+3,A
        MOV A,s+4
        MOV d+4,A
        MOV A,s+5
        MOV d+5,A
        MOV A,s+6
        MOV d+6,A
        MOV A,s+7
        MOV d+7,A
        .endm

        .macro Q_ADD d, s       ; d := d + s, C the carry out
        MOV A,s+0
        ADD d+0,A
        MOV A,s+1
        ADDC d+1,A
        MOV A,s+2
        ADDC d+2,A
        MOV A,s+3
        ADDC d+3,A
        MOV A,s+4
        ADDC d+4,A
        MOV A,s+5
        ADDC d+5,A
        MOV A,s+6
        ADDC d+6,A
        MOV A,s+7
        ADDC d+7,A
        .endm

        .macro Q_SUB d, s       ; d := d - s, C clear on a borrow
        MOV A,s+0
        SUB d+0,A
        MOV A,s+1
        SUBB d+1,A
        MOV A,s+2
        SUBB d+2,A
        MOV A,s+3
        SUBB d+3,A
        MOV A,s+4
        SUBB d+4,A
        MOV A,s+5
        SUBB d+5,A
        MOV A,s+6
        SUBB d+6,A
        MOV A,s+7
        SUBB d+7,A
        .endm

        .macro Q_GE x, y        ; C set when x >= y
        MOV A,y+0
        SUB A,x+0
        MOV A,y+1
        SUBB A,x+1
        MOV A,y+2
        SUBB A,x+2
        MOV A,y+3
        SUBB A,x+3
        MOV A,y+4
        SUBB A,x+4
        MOV A,y+5
        SUBB A,x+5
        MOV A,y+6
        SUBB A,x+6
        MOV A,y+7
        SUBB A,x+7
        .endm

        .macro Q_GEK x, k       ; C set when x >= the constant k
        MOV A,#(k) & 0xFF
        SUB A,x+0
        MOV A,#((k) >> 8) & 0xFF
        SUBB A,x+1
        MOV A,#((k) >> 16) & 0xFF
        SUBB A,x+2
        MOV A,#((k) >> 24) & 0xFF
        SUBB A,x+3
        MOV A,#((k) >> 32) & 0xFF
        SUBB A,x+4
        MOV A,#((k) >> 40) & 0xFF
        SUBB A,x+5
        MOV A,#((k) >> 48) & 0xFF
        SUBB A,x+6
        MOV A,#((k) >> 56) & 0xFF
        SUBB A,x+7
        .endm

        .macro Q_SHL d          ; d := 2d + C, C := the top bit
        RLC d+0
        RLC d+1
        RLC d+2
        RLC d+3
        RLC d+4
        RLC d+5
        RLC d+6
        RLC d+7
        .endm

        .macro Q_SHR d          ; d := d / 2 with C into the top, C := bit 0
        RRC d+7
        RRC d+6
        RRC d+5
        RRC d+4
        RRC d+3
        RRC d+2
        RRC d+1
        RRC d+0
        .endm

        .macro Q_ZERO d         ; Z set when d = 0
        MOV A,d+0
        OR A,d+1
        OR A,d+2
        OR A,d+3
        OR A,d+4
        OR A,d+5
        OR A,d+6
        OR A,d+7
        .endm

        .macro Q_ONE d          ; Z set when d = 1
        MOV A,d+0
        XOR A,#1
        OR A,d+1
        OR A,d+2
        OR A,d+3
        OR A,d+4
        OR A,d+5
        OR A,d+6
        OR A,d+7
        .endm

        .macro Q_SET1 d         ; d := 1
        Q_CLR d
        MOV A,#1
        MOV d+0,A
        .endm

        .macro Q_BYTEUP d       ; d := d x 256 (the top byte is lost)
        MOV A,d+6
        MOV d+7,A
        MOV A,d+5
        MOV d+6,A
        MOV A,d+4
        MOV d+5,A
        MOV A,d+3
        MOV d+4,A
        MOV A,d+2
        MOV d+3,A
        MOV A,d+1
        MOV d+2,A
        MOV A,d+0
        MOV d+1,A
        CLR d+0
        .endm

        .macro R_MOV d, s       ; fraction register d := s (17 bytes)
        MOV A,s
        MOV d,A
        Q_MOV d+RQ_P, s+RQ_P
        Q_MOV d+RQ_Q, s+RQ_Q
        .endm

; --- Entries from the evaluator (BSR0 0 at the call and the return) ---------
; This file lies in the second 8K-word page (main.s): the calculator's code
; reaches its entries through the LJMPs of rqstubs.s (rq_push: rqf_push).

; rqf_push: the exact value RA with the value pushed at slot E_VCNT.
rqf_push:
        MOV A,CMODE
        JEQ A,#CM_CMPLX,rq_push_cx
rq_push_real:
        MOV A,E_VCNT
        JGE A,#RQ_SLOTS,rq_ret0
        CALL rq_slot1
        MOV A,#RQ_BANK
        MOV BSR2,A
        MOV A,#RA
        MOV FSR2,A
        MOV A,#16
        JMP rqf_copy

; rqf_pop_a, rqf_pop_b: RA, RB := the exact value of slot E_VCNT (being taken).
rq_push_cx:
        CALL cx_push                    ; the imaginary part (complex.s)
        JMP rq_push_real

rqf_pop_a:
        MOV A,CMODE
        JEQ A,#CM_CMPLX,rq_pop_a_cx
rq_pop_a_real:
        MOV A,#RA
        JMP rq_pop
rq_pop_a_cx:
        CALL cx_pop_a
        JMP rq_pop_a_real
rqf_pop_b:
        MOV A,CMODE
        JEQ A,#CM_CMPLX,rq_pop_b_cx
rq_pop_b_real:
        MOV A,#RB
        JMP rq_pop
rq_pop_b_cx:
        CALL cx_pop_b
        JMP rq_pop_b_real
rq_pop:
        MOV FSR2,A                      ; the destination, for now
        MOV A,E_VCNT
        JGE A,#RQ_SLOTS,rq_pop_deep
        CALL rq_slot1                   ; BSR1:FSR1 := the slot, the source
        MOV A,BSR1
        MOV BSR2,A
        MOV A,FSR1
        MOV RQ_TMP,A
        MOV A,FSR2
        MOV FSR1,A
        MOV A,RQ_TMP
        MOV FSR2,A
        MOV A,#RQ_BANK
        MOV BSR1,A
        MOV A,#16
        CALL rqf_copy
        CLR INDF1                       ; q's top byte (FSR1 is after the 16)
        RET
rq_pop_deep:
        MOV A,FSR2
        MOV FSR1,A
        MOV A,#RQ_BANK
        MOV BSR1,A
        CLR INDF1                       ; flags 0: inexact
        RET

; rq_slot1: BSR1:FSR1 := slot ACC of the exact values' stack.
rq_slot1:
        MOV RQ_TMP,A
        AND A,#0x07
        SWAP A,ACC
        ADD A,#0x80
        MOV FSR1,A
        MOV A,RQ_TMP
        BCLR STATUS,C
        RRC A,ACC
        BCLR STATUS,C
        RRC A,ACC
        BCLR STATUS,C
        RRC A,ACC
        ADD A,#RQ_SBANK
        MOV BSR1,A
        RET

; rqf_copy: ACC bytes from BSR2:FSR2 to BSR1:FSR1 (both left after them).
; PTRCON is left at PTR_PLAIN.
rqf_copy:
        MOV RQ_TMP,A
        MOV A,#PTR_F12UP
        MOV PTRCON,A
        REPEAT RQ_TMP
        MOV INDF1,INDF2
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
rq_ret0:
        RET

RQ_TMP          = E_TMP         ; a common scratch cell the callers leave free

; rqf_none: RA has no exact value.
rqf_none:
        MOV BSR0,#RQ_BANK
        CLR RA
        MOV BSR0,#0
        RET

; rqf_number: RA := FA as a fraction (a typed number, a variable, Ran#).
rqf_number:
        MOV BSR0,#RQ_BANK
        CALL rq_from_fa
        MOV BSR0,#0
        RET

; rqf_operand: RA := the exact value of the named operand T6 just loaded
; into FA: none for pi and e, the last result's for Ans when it has one,
; else FA's own.
rqf_operand:
        MOV A,CMODE
        JEQ A,#CM_CMPLX,rq_operand_cx
rq_operand_real:
        MOV A,T6
        JEQ A,#TOK_PI,rqf_none
        JEQ A,#TOK_E,rqf_none
        JEQ A,#TOK_ANS,rq_operand_ans
        JMP rqf_number
rq_operand_cx:
        CALL cx_operand                 ; Ans's imaginary part (complex.s)
        JMP rq_operand_real
rq_operand_ans:
        CALL rq_ans_valid
        JBC STATUS,Z,rqf_number
        MOV A,#RQ_BANK
        MOV BSR1,A
        MOV A,#RA
        MOV FSR1,A
        MOV A,#RQ_ABANK
        MOV BSR2,A
        MOV A,#AR
        MOV FSR2,A
        MOV A,#17
        JMP rqf_copy

; rq_ans_valid: Z set when the last result's exact value belongs to FA.
rq_ans_valid:
        MOV A,#RQ_ABANK
        MOV BSR2,A
        MOV A,#AR_FA
        MOV FSR2,A
        MOV A,#FA
        MOV FSR1,A
        MOV A,#10
        MOV RQ_TMP,A
        MOV A,#PTR_F12UP
        MOV PTRCON,A
rq_ans_cmp:
        MOV A,INDF1
        XOR A,INDF2
        JBC STATUS,Z,rq_ans_differ
        DJNZ RQ_TMP,rq_ans_cmp
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        MOV A,#AR
        MOV FSR2,A
        MOV A,INDF2
        AND A,#1 << RQF_EXACT
        XOR A,#1 << RQF_EXACT           ; Z set when exact
        RET
rq_ans_differ:
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        BCLR STATUS,Z
        RET

; rqf_postfix: RA := the postfix operator T6 applied to RA.
rqf_postfix:
        MOV BSR0,#RQ_BANK
        MOV A,T6
        JEQ A,#TOK_SQR,rq_postfix_sqr
        JEQ A,#TOK_INV,rq_postfix_inv
        JEQ A,#TOK_CUBE,rq_postfix_cube
        CLR RA
        JMP rq_leave
rq_postfix_sqr:
        R_MOV RB, RA
        CALL rq_mul
        JMP rq_leave
rq_postfix_inv:
        CALL rq_inv
        JMP rq_leave
rq_postfix_cube:
        R_MOV RC, RA
        R_MOV RB, RA
        CALL rq_mul
        R_MOV RB, RC
        CALL rq_mul
rq_leave:
        MOV BSR0,#0
        RET

; rqf_apply: RA := RA (operator E_OP) RB, or the sign on RA.
rqf_apply:
        MOV BSR0,#RQ_BANK
        MOV A,E_OP
        JEQ A,#TOK_ADD,rq_apply_add
        JEQ A,#TOK_SUB,rq_apply_sub
        JEQ A,#TOK_MUL,rq_apply_mul
        JEQ A,#TOK_DIV,rq_apply_div
        JEQ A,#TOK_POW,rq_apply_pow
        JEQ A,#TOK_NEG,rq_apply_neg
        CLR RA
        JMP rq_leave
rq_apply_sub:
        CALL rq_neg_b
rq_apply_add:
        CALL rq_add
        JMP rq_leave
rq_apply_div:
        CALL rq_inv_b
rq_apply_mul:
        CALL rq_mul
        JMP rq_leave
rq_apply_pow:
        CALL rq_pow
        JMP rq_leave
rq_apply_neg:
        CALL rq_neg
        JMP rq_leave

; rqf_frac_div, rqf_frac_add: the parts of a typed fraction: RA := RA / RB,
; RA := RA + RB. rqf_frac_keep: RB := RA.
rqf_frac_div:
        MOV BSR0,#RQ_BANK
        JMP rq_apply_div
rqf_frac_add:
        MOV BSR0,#RQ_BANK
        JMP rq_apply_add
rqf_frac_keep:
        MOV BSR0,#RQ_BANK
        R_MOV RB, RA
        JMP rq_leave

; rqf_finish: the end of an entry with the value FA and its exact value RA.
; After the fraction bar an exact value makes FA p/q, rounded once. The
; exact value is kept as the last result's, with the FA it belongs to.
rqf_finish:
        MOV A,FLAGS2
        MOV BSR0,#RQ_BANK
        MOV RQ_S,A
        JBC RA,RQF_EXACT,rq_finish_keep
        JBC RQ_S,F2_FRAC,rq_finish_keep
        CALL rq_to_fab
        LCALL fp_div
rq_finish_keep:
        MOV A,#RQ_ABANK
        MOV BSR1,A
        MOV A,#AR
        MOV FSR1,A
        MOV A,#RQ_BANK
        MOV BSR2,A
        MOV A,#RA
        MOV FSR2,A
        MOV A,#17
        CALL rqf_copy                    ; AR := RA; FSR1 is at AR_FA
        MOV A,#FA
        MOV FSR2,A
        MOV A,#10
        CALL rqf_copy                    ; AR_FA := FA
        JMP rq_leave

; rqf_tofrac: as fp_tofrac (FA := p, FB := q, Z set; else Z clear and
; FPS_DOMAIN) for the fraction of FA: the exact one when FA is the last
; result and it has one (a denominator of 10000 or more: none), else the
; one fp_tofrac finds in the decimal.
rqf_tofrac:
        CALL rq_ans_valid
        JBS STATUS,Z,rq_tofrac_exact
        LJMP fp_tofrac
rq_tofrac_exact:
        MOV A,#RQ_BANK
        MOV BSR1,A
        MOV A,#RA
        MOV FSR1,A
        MOV A,#RQ_ABANK
        MOV BSR2,A
        MOV A,#AR
        MOV FSR2,A
        MOV A,#17
        CALL rqf_copy
        MOV BSR0,#RQ_BANK
        Q_GEK RA+RQ_Q, 10000
        JBS STATUS,C,rq_tofrac_none
        CALL rq_to_fab
        MOV BSR0,#0
        MOV A,#FPS_OK
        TST ACC
        RET
rq_tofrac_none:
        MOV BSR0,#0
        MOV A,#FPS_DOMAIN
        TST ACC
        RET

; --- The fraction arithmetic (BSR0 = RQ_BANK) ----------------------------------

; rq_zero_a: RA := 0/1, exact.
rq_zero_a:
        MOV A,#1 << RQF_EXACT
        MOV RA,A
        Q_CLR RA+RQ_P
        Q_SET1 RA+RQ_Q
        RET

; rq_neg, rq_neg_b: RA := -RA, RB := -RB (0 stays positive).
rq_neg:
        Q_ZERO RA+RQ_P
        JBS STATUS,Z,rq_ret
        BTGL RA,RQF_NEG
rq_ret:
        RET
rq_neg_b:
        Q_ZERO RB+RQ_P
        JBS STATUS,Z,rq_ret
        BTGL RB,RQF_NEG
        RET

; rq_inv, rq_inv_b: RA := 1 / RA, RB := 1 / RB (0: no exact value; the
; decimal path has failed then anyway).
rq_inv:
        R_MOV RB, RA
        CALL rq_inv_b
        R_MOV RA, RB
        RET
rq_inv_b:
        Q_ZERO RB+RQ_P
        JBS STATUS,Z,rq_inv_none
        Q_MOV QU, RB+RQ_P
        Q_MOV RB+RQ_P, RB+RQ_Q
        Q_MOV RB+RQ_Q, QU
        RET
rq_inv_none:
        CLR RB
        RET

; rq_mul: RA := RA x RB, both in lowest terms: the cross gcds first, so the
; product is in lowest terms too. RB is changed.
rq_mul:
        JBC RA,RQF_EXACT,rq_none_a
        JBC RB,RQF_EXACT,rq_none_a
        Q_ZERO RA+RQ_P
        JBS STATUS,Z,rq_zero_a
        Q_ZERO RB+RQ_P
        JBS STATUS,Z,rq_zero_a
        MOV A,RB
        XOR A,RA
        AND A,#1 << RQF_NEG
        OR A,#1 << RQF_EXACT
        MOV RA,A
        ; g1 = gcd(pa, qb): pa /= g1, qb /= g1.
        Q_MOV QU, RA+RQ_P
        Q_MOV QV, RB+RQ_Q
        CALL rq_gcd
        Q_ONE QU
        JBS STATUS,Z,rq_mul_g2
        Q_MOV QV, QU
        Q_MOV QW, RA+RQ_P
        CALL rq_div
        Q_MOV RA+RQ_P, QU
        Q_MOV QW, RB+RQ_Q
        CALL rq_div
        Q_MOV RB+RQ_Q, QU
rq_mul_g2:
        ; g2 = gcd(pb, qa): pb /= g2, qa /= g2.
        Q_MOV QU, RB+RQ_P
        Q_MOV QV, RA+RQ_Q
        CALL rq_gcd
        Q_ONE QU
        JBS STATUS,Z,rq_mul_products
        Q_MOV QV, QU
        Q_MOV QW, RB+RQ_P
        CALL rq_div
        Q_MOV RB+RQ_P, QU
        Q_MOV QW, RA+RQ_Q
        CALL rq_div
        Q_MOV RA+RQ_Q, QU
rq_mul_products:
        Q_MOV QU, RA+RQ_P
        Q_MOV QV, RB+RQ_P
        CALL rq_mul_fits
        JBC STATUS,Z,rq_none_a
        Q_MOV RA+RQ_P, QW
        Q_MOV QU, RA+RQ_Q
        Q_MOV QV, RB+RQ_Q
        CALL rq_mul_fits
        JBC STATUS,Z,rq_none_a
        Q_MOV RA+RQ_Q, QW
        RET
rq_none_a:
        CLR RA
        RET

; rq_add: RA := RA + RB, both in lowest terms. With g = gcd(qa, qb),
; t = pa (qb / g) + pb (qa / g) and g2 = gcd(t, g): t / g2 over
; (qa / g) (qb / g2), in lowest terms. RB and RC are changed.
rq_add:
        JBC RA,RQF_EXACT,rq_none_a
        JBC RB,RQF_EXACT,rq_none_a
        Q_ZERO RB+RQ_P
        JBS STATUS,Z,rq_ret
        Q_ZERO RA+RQ_P
        JBS STATUS,Z,rq_add_b
        Q_MOV QU, RA+RQ_Q
        Q_MOV QV, RB+RQ_Q
        CALL rq_gcd
        Q_MOV RC+RQ_Q, QU               ; g
        Q_MOV RC+RQ_P, RB+RQ_Q          ; qb / g, for g = 1
        Q_ONE QU
        JBS STATUS,Z,rq_add_cross
        Q_MOV QV, QU
        Q_MOV QW, RA+RQ_Q
        CALL rq_div
        Q_MOV RA+RQ_Q, QU               ; qa / g
        Q_MOV QW, RB+RQ_Q
        CALL rq_div
        Q_MOV RC+RQ_P, QU               ; qb / g
rq_add_cross:
        Q_MOV QU, RA+RQ_P
        Q_MOV QV, RC+RQ_P
        CALL rq_mul_fits
        JBC STATUS,Z,rq_none_a
        Q_MOV RA+RQ_P, QW               ; pa (qb / g)
        Q_MOV QU, RB+RQ_P
        Q_MOV QV, RA+RQ_Q
        CALL rq_mul_fits
        JBC STATUS,Z,rq_none_a
        Q_MOV RB+RQ_P, QW               ; pb (qa / g)
        MOV A,RA
        XOR A,RB
        JBS ACC,RQF_NEG,rq_add_differ
        Q_ADD RA+RQ_P, RB+RQ_P
        JBS STATUS,C,rq_none_a
        JMP rq_add_sum
rq_add_differ:
        Q_GE RA+RQ_P, RB+RQ_P
        JBC STATUS,C,rq_add_other
        Q_SUB RA+RQ_P, RB+RQ_P
        JMP rq_add_sum
rq_add_other:
        Q_MOV QU, RB+RQ_P
        Q_SUB QU, RA+RQ_P
        Q_MOV RA+RQ_P, QU
        MOV A,RB
        MOV RA,A                        ; the sign of b
rq_add_sum:
        Q_ZERO RA+RQ_P
        JBS STATUS,Z,rq_zero_a
        Q_MOV QU, RA+RQ_P
        Q_MOV QV, RC+RQ_Q
        CALL rq_gcd                     ; g2
        Q_MOV QV, RB+RQ_Q               ; qb / g2, for g2 = 1
        Q_ONE QU
        JBS STATUS,Z,rq_add_den
        Q_MOV QV, QU
        Q_MOV QW, RA+RQ_P
        CALL rq_div
        Q_MOV RA+RQ_P, QU
        Q_MOV QW, RB+RQ_Q
        CALL rq_div                     ; qb / g2
        Q_MOV QV, QU
rq_add_den:
        Q_MOV QU, QV
        Q_MOV QV, RA+RQ_Q
        CALL rq_mul_fits
        JBC STATUS,Z,rq_none_a
        Q_MOV RA+RQ_Q, QW
        Q_GEK RA+RQ_P, 10000000000000000   ; 10^16: parts stay below it
        JBS STATUS,C,rq_none_a
        RET
rq_add_b:
        R_MOV RA, RB
        RET

; rq_pow: RA := RA ^ RB for an integer RB, |RB| < 64 (square and multiply);
; else no exact value. RB and RC are changed.
rq_pow:
        JBC RA,RQF_EXACT,rq_none_a
        JBC RB,RQF_EXACT,rq_none_a
        Q_ONE RB+RQ_Q
        JBC STATUS,Z,rq_none_a
        MOV A,RB+RQ_P+1
        OR A,RB+RQ_P+2
        OR A,RB+RQ_P+3
        OR A,RB+RQ_P+4
        OR A,RB+RQ_P+5
        OR A,RB+RQ_P+6
        OR A,RB+RQ_P+7
        JBC STATUS,Z,rq_none_a
        MOV A,RB+RQ_P
        JGE A,#64,rq_none_a
        ADD A,ACC
        ADD A,ACC                       ; the exponent's bit 5 at bit 7
        MOV RQ_PK,A
        MOV A,RB
        MOV RQ_S,A                      ; its sign
        R_MOV RC, RA                    ; the base
        CALL rq_one_a
        MOV A,#6
        MOV RQ_PN,A
rq_pow_loop:
        R_MOV RB, RA
        CALL rq_mul                     ; square
        BCLR STATUS,C
        RLC RQ_PK
        JBC STATUS,C,rq_pow_next
        R_MOV RB, RC
        CALL rq_mul                     ; times the base
rq_pow_next:
        JBC RA,RQF_EXACT,rq_ret
        DJNZ RQ_PN,rq_pow_loop
        JBC RQ_S,RQF_NEG,rq_ret
        JMP rq_inv

; rq_one_a: RA := 1/1, exact.
rq_one_a:
        CALL rq_zero_a
        Q_SET1 RA+RQ_P
        RET

; --- Conversions ----------------------------------------------------------------

; rq_from_fa: RA := FA as an exact fraction: a terminating decimal whose
; parts stay below 10^16 (|FA| < 10^16 with at most 15 digits after the
; point), else no exact value.
rq_from_fa:
        MOV A,FA_E
        JEQ A,#0,rq_zero_a
        JGE A,#FP_EBIAS+16,rq_none_a
        Q_MOV QY, FA_M0                 ; the digits, d1 first (BCD)
        Q_MOV QX, FA_M0
        MOV A,#16
        MOV RQ_K,A                      ; n: digits up to the last non-zero one
rq_from_digits:
        MOV A,QX+7
        AND A,#0x0F
        JBC STATUS,Z,rq_from_counted
        MOV A,#0
        RRD QX+0
        RRD QX+1
        RRD QX+2
        RRD QX+3
        RRD QX+4
        RRD QX+5
        RRD QX+6
        RRD QX+7
        DEC RQ_K
        JMP rq_from_digits
rq_from_counted:
        ; Whole (exponent >= n - 1): p has exponent + 1 digits, q = 1.
        ; Else p has n digits and q = 10^(n - 1 - exponent), at most 10^15.
        MOV A,RQ_K
        ADD A,#FP_EBIAS-1
        MOV RQ_N,A                      ; the biased exponent of the last digit
        MOV A,FA_E
        JGE A,RQ_N,rq_from_whole
        MOV A,FA_E
        SUB A,RQ_N                      ; ACC := n - 1 - exponent
        MOV RQ_PN,A
        JGE A,#16,rq_none_a
        JMP rq_from_build
rq_from_whole:
        CLR RQ_PN
        MOV A,FA_E
        ADD A,#256-(FP_EBIAS-1)
        MOV RQ_K,A                      ; exponent + 1 digits
rq_from_build:
        Q_CLR QU
rq_from_digit:
        CALL rq_times10
        MOV A,#0
        RLD QY+7
        RLD QY+6
        RLD QY+5
        RLD QY+4
        RLD QY+3
        RLD QY+2
        RLD QY+1
        RLD QY+0
        AND A,#0x0F
        ADD QU+0,A
        MOV A,#0
        ADDC QU+1,A
        ADDC QU+2,A
        ADDC QU+3,A
        ADDC QU+4,A
        ADDC QU+5,A
        ADDC QU+6,A
        ADDC QU+7,A
        DJNZ RQ_K,rq_from_digit
        Q_MOV RA+RQ_P, QU
        Q_SET1 QU
        MOV A,RQ_PN
        JEQ A,#0,rq_from_q
rq_from_ten:
        CALL rq_times10
        DJNZ RQ_PN,rq_from_ten
rq_from_q:
        Q_MOV RA+RQ_Q, QU
        MOV A,FA_S
        AND A,#0x80
        OR A,#1 << RQF_EXACT
        MOV RA,A
        ; Lowest terms.
        Q_MOV QU, RA+RQ_P
        Q_MOV QV, RA+RQ_Q
        CALL rq_gcd
        Q_ONE QU
        JBS STATUS,Z,rq_ret
        Q_MOV QV, QU
        Q_MOV QW, RA+RQ_P
        CALL rq_div
        Q_MOV RA+RQ_P, QU
        Q_MOV QW, RA+RQ_Q
        CALL rq_div
        Q_MOV RA+RQ_Q, QU
        RET

; rq_times10: QU := 10 QU (QV changed).
rq_times10:
        Q_MOV QV, QU
        BCLR STATUS,C
        Q_SHL QU
        BCLR STATUS,C
        Q_SHL QU
        Q_ADD QU, QV
        BCLR STATUS,C
        Q_SHL QU
        RET

; rq_to_fab: FA := p (with the sign), FB := q of RA.
rq_to_fab:
        Q_MOV QU, RA+RQ_Q
        CALL rq_u_to_fa
        LCALL fp_mov_ab
        Q_MOV QU, RA+RQ_P
        CALL rq_u_to_fa
        JBC RA,RQF_NEG,rq_ret
        MOV A,FA_E
        JEQ A,#0,rq_ret
        MOV A,#0x80
        MOV FA_S,A
        RET

; rq_u_to_fa: FA := QU (below 10^16), positive: its 16 BCD digits by
; doubling (DADDC) once per bit, then normalised. QU, QY changed.
rq_u_to_fa:
        Q_CLR QY
        MOV A,#64
        MOV RQ_N,A
rq_u_skip:
        MOV A,QU+7
        JEQ A,#0,rq_u_byte
        JMP rq_u_bits
rq_u_byte:
        Q_BYTEUP QU
        MOV A,RQ_N
        ADD A,#256-8
        MOV RQ_N,A
        JEQ A,#0,rq_u_zero
        JMP rq_u_skip
rq_u_bits:
        BCLR STATUS,C
        Q_SHL QU
        MOV A,QY+7
        DADDC QY+7,A
        MOV A,QY+6
        DADDC QY+6,A
        MOV A,QY+5
        DADDC QY+5,A
        MOV A,QY+4
        DADDC QY+4,A
        MOV A,QY+3
        DADDC QY+3,A
        MOV A,QY+2
        DADDC QY+2,A
        MOV A,QY+1
        DADDC QY+1,A
        MOV A,QY+0
        DADDC QY+0,A
        DJNZ RQ_N,rq_u_bits
        CLR FA_S
        MOV A,#FP_EBIAS+15
        MOV FA_E,A
        Q_MOV FA_M0, QY
rq_u_norm:
        MOV A,FA_M0
        AND A,#0xF0
        JBC STATUS,Z,rq_ret
        MOV A,#0
        RLD FA_M7
        RLD FA_M6
        RLD FA_M5
        RLD FA_M4
        RLD FA_M3
        RLD FA_M2
        RLD FA_M1
        RLD FA_M0
        DEC FA_E
        JMP rq_u_norm
rq_u_zero:
        CLR FA_S
        CLR FA_E
        Q_CLR FA_M0
        RET

; --- 8-byte integer routines --------------------------------------------------

; rq_mul_fits: QW := QU x QV; Z set when the product is below 10^16 (QH
; then 0). QX changed.
rq_mul_fits:
        Q_CLR QW
        Q_CLR QH
        Q_MOV QX, QV
        MOV A,#64
        MOV RQ_N,A
rq_mul_skip:
        MOV A,QX+7
        JEQ A,#0,rq_mul_byte
        JMP rq_mul_bit
rq_mul_byte:
        Q_BYTEUP QX
        MOV A,RQ_N
        ADD A,#256-8
        MOV RQ_N,A
        JEQ A,#0,rq_mul_done
        JMP rq_mul_skip
rq_mul_bit:
        BCLR STATUS,C
        Q_SHL QW
        Q_SHL QH
        BCLR STATUS,C
        Q_SHL QX
        JBC STATUS,C,rq_mul_next
        Q_ADD QW, QU
        MOV A,#0
        ADDC QH+0,A
        ADDC QH+1,A
        ADDC QH+2,A
        ADDC QH+3,A
        ADDC QH+4,A
        ADDC QH+5,A
        ADDC QH+6,A
        ADDC QH+7,A
rq_mul_next:
        DJNZ RQ_N,rq_mul_bit
rq_mul_done:
        Q_ZERO QH
        JBC STATUS,Z,rq_ret
        Q_GEK QW, 10000000000000000      ; 10^16
        JBS STATUS,C,rq_mul_big
        BSET STATUS,Z
        RET
rq_mul_big:
        BCLR STATUS,Z
        RET

; rq_div: QU := QW / QV, QH := the remainder (QV not 0, below 2^63).
rq_div:
        Q_MOV QU, QW
        Q_CLR QH
        MOV A,#64
        MOV RQ_N,A
rq_div_skip:
        MOV A,QU+7
        JEQ A,#0,rq_div_byte
        JMP rq_div_bit
rq_div_byte:
        Q_BYTEUP QU
        MOV A,RQ_N
        ADD A,#256-8
        MOV RQ_N,A
        JEQ A,#0,rq_ret
        JMP rq_div_skip
rq_div_bit:
        BCLR STATUS,C
        Q_SHL QU
        Q_SHL QH
        Q_GE QH, QV
        JBC STATUS,C,rq_div_next
        Q_SUB QH, QV
        BSET QU+0,0
rq_div_next:
        DJNZ RQ_N,rq_div_bit
        RET

; rq_gcd: QU := gcd(QU, QV), both not 0 (binary: halvings and
; subtractions). QV, RQ_K changed.
rq_gcd:
        Q_ONE QU
        JBS STATUS,Z,rq_ret
        Q_ONE QV
        JBS STATUS,Z,rq_gcd_one
        CLR RQ_K
rq_gcd_twos:                            ; the common factors 2
        MOV A,QU+0
        OR A,QV+0
        JBS ACC,0,rq_gcd_u
        BCLR STATUS,C
        Q_SHR QU
        BCLR STATUS,C
        Q_SHR QV
        INC RQ_K
        JMP rq_gcd_twos
rq_gcd_u:                               ; u odd
        JBS QU+0,0,rq_gcd_v
        BCLR STATUS,C
        Q_SHR QU
        JMP rq_gcd_u
rq_gcd_v:                               ; v odd
        JBS QV+0,0,rq_gcd_sub
        BCLR STATUS,C
        Q_SHR QV
        JMP rq_gcd_v
rq_gcd_sub:                             ; both odd: the larger less the smaller
        Q_GE QV, QU
        JBS STATUS,C,rq_gcd_vu
        Q_MOV QX, QU
        Q_MOV QU, QV
        Q_MOV QV, QX
rq_gcd_vu:
        Q_SUB QV, QU
        Q_ZERO QV
        JBC STATUS,Z,rq_gcd_v
rq_gcd_shift:                           ; times the common 2s
        MOV A,RQ_K
        JEQ A,#0,rq_ret
        BCLR STATUS,C
        Q_SHL QU
        DEC RQ_K
        JMP rq_gcd_shift
rq_gcd_one:
        Q_SET1 QU
        RET
