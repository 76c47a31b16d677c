; KV-9 Ultra firmware: what the keys type.

; keytab: for every key code 0..50 four bytes: the token the key types, the
; token with SHIFT, the token with ALPHA, and 0. A 0 token means the key
; does something else there (main.s) or nothing. The tokens are those of
; the keys' functions in emulator/KeyFunctions.h, which the firmware tests
; check byte for byte (KeyFunctions.*, which print the line a key needs).
        .align 2
keytab:
        .db 0, 0, 0, 0                                  ;  0
        .db '0', TOK_RND, 0, 0                      ;  1 0 / Rnd(
        .db '1', 0, 0, 0                            ;  2 1
        .db '2', 0, 0, 0                            ;  3 2
        .db '3', 0, 0, 0                            ;  4 3
        .db '4', 0, 0, 0                            ;  5 4
        .db '5', 0, 0, 0                            ;  6 5
        .db '6', 0, 0, 0                            ;  7 6
        .db '7', 0, 0, 0                            ;  8 7
        .db '8', 0, 0, 0                            ;  9 8
        .db '9', 0, 0, 0                            ; 10 9 / CLR
        .db 0, 0, 0, 0                              ; 11 AC / OFF
        .db TOK_ADD, TOK_POL, 0, 0                  ; 12 + / Pol(
        .db 0, 0, 0, 0                              ; 13 ALPHA
        .db TOK_ANS, 0, 0, 0                        ; 14 Ans / DRG
        .db TOK_SUM, TOK_DIFF, 0, 0                 ; 15 sum( / d/dx(
        .db TOK_COS, TOK_ACOS, TOK_VAR + 4, 0       ; 16 cos( / cos-1( / E
        .db 0, 0, 0, 0                              ; 17 DEL / INS
        .db TOK_DIV, TOK_NCR, 0, 0                  ; 18 divide / nCr
        .db 0, TOK_E, TOK_VAR + 1, 0                ; 19 DMS / e / B
        .db TOK_DOT, TOK_RAN, 0, 0                  ; 20 . / Ran#
        .db 0, 0, 0, 0                              ; 21 down
        .db 0, 0, TOK_I, 0                          ; 22 ENG / ENG back / i
        .db 0, 0, 0, 0                              ; 23 = / approx
        .db TOK_FRAC, TOK_FRAC, 0, 0                ; 24 fraction / mixed
        .db 0, 0, '=', 0                            ; 25 CALC / SOLVE / =
        .db 0, 0, 0, 0                              ; 26 left
        .db TOK_LN, TOK_EXPE, 0, 0                  ; 27 ln( / e^(
        .db TOK_VAR + 6, TOK_INTEG, 0, 0            ; 28 X (STO, RCL: X too) / integral(
        .db TOK_LOG, TOK_EXP10, 0, 0                ; 29 log( / 10^(
        .db TOK_LPAR, TOK_PCT, 0, 0                 ; 30 ( / %
        .db 0, 0, 0, 0                              ; 31 MENU / SETUP
        .db 0, 0, TOK_VAR_M, 0                      ; 32 M+ / M- / M
        .db TOK_MUL, TOK_NPR, 0, 0                  ; 33 times / nPr
        .db TOK_NEG, TOK_ANGLE, TOK_VAR + 0, 0      ; 34 (-) / angle / A
        .db 0, 0, 0, 0                              ; 35 ON
        .db 0, 0, 0, 0                              ; 36 OPTN (not yet)
        .db TOK_SQR, TOK_CUBE, 0, 0                 ; 37 x2 / x3
        .db TOK_POW, TOK_XROOT, 0, 0                ; 38 x^y / x-th root
        .db 0, 0, 0, 0                              ; 39 RCL / STO
        .db 0, 0, 0, 0                              ; 40 right
        .db TOK_RPAR, TOK_COMMA, TOK_VAR + 6, 0     ; 41 ) / , / X
        .db 0, 0, TOK_VAR + 7, 0                    ; 42 S-D / a-b / Y
        .db 0, 0, 0, 0                              ; 43 SHIFT
        .db TOK_SIN, TOK_ASIN, TOK_VAR + 3, 0       ; 44 sin( / sin-1( / D
        .db TOK_SQRT, TOK_CBRT, 0, 0                ; 45 sqrt( / cbrt(
        .db TOK_SUB, TOK_REC, 0, 0                  ; 46 - / Rec(
        .db TOK_TAN, TOK_ATAN, TOK_VAR + 5, 0       ; 47 tan( / tan-1( / F
        .db 0, 0, 0, 0                              ; 48 up
        .db TOK_INV, TOK_FACT, TOK_VAR + 2, 0       ; 49 x-1 / x! / C
        .db TOK_EXP, TOK_PI, 0, 0                   ; 50 x10 / pi
        .assert $ - keytab == (KEY_LAST + 1) * 2, "keytab: 4 bytes for each key code 0..KEY_LAST"

; key_token_of: ACC := the token of key KEY_CODE in the state of
; KEY_SHIFTED (SHIFT wins over ALPHA), 0 for none.
key_token_of:
        TABPTR_AT keytab
        MOV A,KEY_CODE
        ADD A,ACC
        ADD A,ACC                       ; code x 4
        JBS KEY_SHIFTED,0,key_token_shift
        JBC KEY_SHIFTED,1,key_token_read
        ADD A,#1
key_token_shift:
        ADD A,#1
key_token_read:
        TBLRDA ACC
        RET

; tok_is_operator: Z set when token ACC stands after its left operand (a
; binary or postfix operator), so that after a result it starts with Ans.
tok_is_operator:
        JEQ A,#TOK_ADD,tok_is_yes
        JEQ A,#TOK_SUB,tok_is_yes
        JEQ A,#TOK_MUL,tok_is_yes
        JEQ A,#TOK_DIV,tok_is_yes
        JEQ A,#TOK_POW,tok_is_yes
        JEQ A,#TOK_SQR,tok_is_yes
        JEQ A,#TOK_INV,tok_is_yes
        JLE A,#TOK_CUBE-1,tok_is_no
        JLE A,#TOK_XROOT,tok_is_yes
tok_is_no:
        BCLR STATUS,Z
        RET
tok_is_yes:
        BSET STATUS,Z
        RET

