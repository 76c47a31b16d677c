; KV-9 Ultra firmware: the calculator's RAM map, key codes and tokens.
;
; Places no code. The arithmetic library owns common RAM 0x60..0x7F and
; banks 1 and 2; the hardware stack lies in banks 63 and 64. Everything
; else below is the calculator's. BSR0 is always 0 in the calculator's code,
; so the variables of bank 0 are addressed directly.

; --- Common RAM 0x40..0x5F ---------------------------------------------------
        .data calc_common, 0x40, 0x5F
KEY_CAND:       .ds 1   ; matrix place seen by the last scan (0xFF: none)
KEY_SEEN:       .ds 1   ; scans in a row that saw KEY_CAND (stops at 255)
KEY_ACT:        .ds 1   ; the confirmed state: the key acted on, or 0xFF
KEY_CODE:       .ds 1   ; the key being handled (front-panel code 1..50)
FLAGS:          .ds 1   ; see F_* below
LEN:            .ds 1   ; tokens in the entry
CUR:            .ds 1   ; cursor: the token index it stands before
CLEN:           .ds 1   ; characters the entry shows
CCUR:           .ds 1   ; the cursor's character place
ERRPOS:         .ds 1   ; token index of the last error
ERRKIND:        .ds 1   ; ERR_MATH or ERR_SYNTAX
T0:             .ds 1   ; scratch of the display and editor routines
T1:             .ds 1
T2:             .ds 1
T3:             .ds 1
T4:             .ds 1
T5:             .ds 1
T6:             .ds 1
T7:             .ds 1
E_POS:          .ds 1   ; evaluator: next token
E_VCNT:         .ds 1   ; values on the value stack
E_OCNT:         .ds 1   ; operators on the operator stack
E_EXPECT:       .ds 1   ; 1 while an operand is expected
        ; The texts of several parts (format.s) are written outside the
        ; evaluator and take two of its cells.
        .union
E_OP:           .ds 1   ; the operator being applied
        .alt
FMT_SEP:        .ds 1   ; format.s: the sign after a part
        .endu
E_OPPOS:        .ds 1   ; its token index
E_TMP:          .ds 1
E_PREC:         .ds 1   ; precedence of the incoming operator
        .union
E_RIGHT:        .ds 1   ; 1: it groups from the right (x^y)
        .alt
FMT_PTR:        .ds 1   ; format.s: the next place in SEC_STR
        .endu
        ; While a number is formatted the result's drawing state is free.
        .union
R_WIDTH:        .ds 1   ; result drawing: width of the big digits
R_EWIDTH:       .ds 1   ;                 width of the exponent
R_PAGE:         .ds 1   ;                 glyph half (0 upper, 8 lower)
        .alt
FM_OPT:         .ds 1   ; format.s: bit 0: drop trailing zeros
FM_X:           .ds 1   ;           the shown exponent + 128
FM_SIGN:        .ds 1   ;           0x80: negative
        .endu
KEY_SHIFTED:    .ds 1   ; bit 0: SHIFT was lit for the key being handled
        .ends

; FLAGS bits
F_SHIFT         = 0     ; SHIFT lit: the next key takes its shifted function
F_ALPHA         = 1     ; ALPHA lit
F_RESULT        = 2     ; a result is shown below the entry
F_ERROR         = 3     ; an error message replaces the entry
F_CURSOR        = 4     ; the cursor is drawn (its blink phase)
F_MEM           = 5     ; M is not 0: the M icon is lit
F_HELD          = 6     ; a held key's wait: PAWAKE clear, timer 1 at 10 ms

ERR_MATH        = 1
ERR_SYNTAX      = 2

; --- Bank 0: what survives ON -------------------------------------------------
        .data calc_bank0, 0x80, 0xFF, 0
SIG:            .ds 4   ; "KV9U" while the RAM below is valid
SIGSUM:         .ds 1   ; check byte over KEPT_FIRST..KEPT_LAST (sig_seal)
STO_VAR:        .ds 1   ; STO: the variable, while the entry is computed
E_SP:           .ds 1   ; eval.s: the stack pointer at ev_eval's entry
MODE:           .ds 1   ; what the next key answers: MODE_* below
HCNT:           .ds 1   ; entries kept in the history (0..HIST_MAX)
HNEW:           .ds 1   ; the slot of the newest entry
HPOS:           .ds 1   ; recalled entry: 0 none, k the k-th newest
RES_ENG:        .ds 1   ; ENG steps of the shown result (two's complement)
FLAGS2:         .ds 1   ; see F2_* below
CLR_WHAT:       .ds 1   ; CLR: 1 setup, 2 memory, 3 all
FMT_SAVE6:      .ds 1   ; format.s: T6 while fmt_round runs
ENG_SAVE:       .ds 1   ; ENG: the steps before the key (0x80: none)
ANS:            .ds 10  ; the last result (library format)
CMODE:          .ds 1   ; the calculator's mode (menu.s): CM_CALC .. CM_EQN
ST_N:           .ds 1   ; stat.s: the Statistics mode's rows of data (0..ST_ROWS)
ST_ROW:         .ds 1   ;         the editor's row (0..ST_N, below ST_ROWS)
ST_COL:         .ds 1   ;         its column: 0 x, 1 y
ST_KIND:        .ds 1   ;         1 single variable, 2 paired (0: not chosen);
                        ;         bit 7: the calculation line, not the editor
ST_TOP:         .ds 1   ;         the editor's first row shown
MEM:            .ds 10  ; the memory M
VARS:           .ds 80  ; A, B, C, D, E, F, X, Y: 10 bytes each
VAR_X           = VARS + 60
VAR_Y           = VARS + 70
ANGLE:          .ds 1   ; angle unit: 0 degrees, 1 radians, 2 grads
NFMT:           .ds 1   ; number format: 0 Norm, FMT_FIX + 0..9, FMT_SCI + 1..10
RAN_SEED:       .ds 2   ; Ran#: 16 bits, low byte first (not under the check)
DMS_LEVEL:      .ds 1   ; the evaluator: 1 minutes, 2 seconds of a DMS number
FRAC_LEVEL:     .ds 1   ; the evaluator: 1 a⌟b, 2 a⌟b⌟c being read
        .ends
SIG_TEXT0       = 'K'   ; the signature's four bytes
SIG_TEXT1       = 'V'
SIG_TEXT2       = '9'
SIG_TEXT3       = 'U'
KEPT_FIRST      = ANS
KEPT_LAST       = NFMT
        .assert VARS - MEM == FPN_SIZE, "M is a number"
        .assert VAR_Y + FPN_SIZE == ANGLE, "the variables A..F, X, Y are 8 numbers"
SIG_SEED        = 0x5A  ; start value of the check byte

FMT_FIX         = 0x10
FMT_SCI         = 0x20

; FLAGS2 bits
F2_INS          = 0     ; overwrite: a key replaces the token at the cursor
F2_TWO          = 1     ; the result has a second value (Pol, Rec): Y
F2_ENG          = 2     ; the result is shown in ENG steps (RES_ENG)
F2_POL          = 3     ; the second value is Pol's angle (else Rec's y)
F2_DMS          = 4     ; the result is shown in degrees, minutes, seconds
F2_FRAC         = 5     ; the result is shown as a fraction when it is one
F2_MIXED        = 6     ; fractions as mixed numbers (2⌟1⌟3), else improper
F2_APPROX       = 7     ; = with SHIFT: the result as a decimal

; MODE values
MODE_ENTRY      = 0     ; keys edit the entry
MODE_STO        = 1     ; STO: a variable key stores the result
MODE_RCL        = 2     ; RCL: a variable key shows the variable
MODE_SETUP      = 3     ; the SETUP list
MODE_FIX        = 4     ; SETUP 4: the digits of Fix
MODE_SCI        = 5     ; SETUP 5: the digits of Sci
MODE_CLR        = 6     ; the CLR list
MODE_CLRASK     = 7     ; CLR: = confirms (CLR_WHAT says which)
MODE_DRG        = 8     ; DRG: the angle marks
; (9..11: OPTN, CONST, CONV, lists.s)
MODE_MENU       = 12    ; MENU: the list of the modes (menu.s)
MODE_EQLIST     = 13    ; the Equation mode's list of equations (equation.s)
MODE_EQRES      = 14    ; the Equation mode shows a solution
MODE_TABLE      = 15    ; the Table mode shows its rows (table.s)
MODE_STLIST     = 16    ; the Statistics mode's list of kinds (stat.s)
MODE_STOPTN     = 17    ; OPTN's list of the statistics (stat.s)

; --- The hardware stack -------------------------------------------------------
        .data hw_stack, 0x80, 0xFF, 63, 2
HW_STACK:       .ds 128 ; banks 63 and 64: the CPU's return addresses
        .ends

; --- Banks of the entry and the evaluator ------------------------------------
TOKBANK         = 3     ; the entry's tokens at 0x80.., LEN of them
CHRBANK         = 4     ; the 128 characters of the four entry rows
NUMBANK         = 5     ; a number's text for fp_parse
VBANK           = 6     ; value stack: 16 banks, 8 slots of 16 bytes each
VBANKS          = 16
OPBANK          = 22    ; operator stack: the operators
OPPBANK         = 23    ; ... and the token index of each

MAX_TOKENS      = 127
MAX_CHARS       = 127   ; the cursor needs the 128th place

        .data calc_tokens, 0x80, 0xFF, TOKBANK
ENTRY_TOKENS:   .ds MAX_TOKENS
        .ends
        .data calc_chars, 0x80, 0xFF, CHRBANK
ENTRY_CHARS:    .ds MAX_CHARS + 1
        .ends
        .data calc_number, 0x80, 0xFF, NUMBANK
NUMBER_TEXT:    .ds 128
        .ends
        .data calc_values, 0x80, 0xFF, VBANK, VBANKS
VALUE_SLOTS:    .ds 8 * 16
        .ends
        .data calc_operators, 0x80, 0xFF, OPBANK, 2
OPERATORS:      .ds 128 ; OPBANK: the operators, OPPBANK: their token indexes
        .ends
        .assert OPPBANK == OPBANK + 1, "the operators' token indexes follow them"

; PTRCON settings: the display port steps its column upwards, always.
PTR_PLAIN       = 0x44  ; no FSR steps
PTR_F2UP        = 0xCC  ; FSR2 steps upwards
PTR_F12UP       = 0xEE  ; FSR1 and FSR2 step upwards
PTR_F12DOWN     = 0x4E  ; FSR1 and FSR2 step downwards

; --- Key codes (the front panel's numbering) ---------------------------------
KEY_0           = 1     ; digits 1..9 are codes 2..10
KEY_9           = 10
KEY_AC          = 11
KEY_ADD         = 12
KEY_ALPHA       = 13
KEY_ANS         = 14
KEY_SUM         = 15
KEY_COS         = 16
KEY_DEL         = 17
KEY_DIV         = 18
KEY_DMS         = 19
KEY_DOT         = 20
KEY_DOWN        = 21
KEY_ENG         = 22
KEY_EQU         = 23
KEY_FRAC        = 24
KEY_CALC        = 25
KEY_LEFT        = 26
KEY_LN          = 27
KEY_VARX        = 28
KEY_LOGXY       = 29
KEY_LPAR        = 30
KEY_MENU        = 31
KEY_MPLUS       = 32
KEY_MUL         = 33
KEY_NEG         = 34
KEY_OPTN        = 36
KEY_POWX2       = 37
KEY_POWXY       = 38
KEY_RCL         = 39
KEY_RIGHT       = 40
KEY_RPAR        = 41
KEY_SD          = 42
KEY_SHIFT       = 43
KEY_SIN         = 44
KEY_SQRT        = 45
KEY_SUB         = 46
KEY_TAN         = 47
KEY_UP          = 48
KEY_INV         = 49
KEY_X10         = 50
KEY_LAST        = 50

; --- Tokens of the entry ------------------------------------------------------
; Tokens below 0x80 show as their own character (font.s); named tokens,
; 0x80 and above, show as their name in tok_names (editor.s).
TOK_DOT         = '.'
TOK_EXP         = CH_EXP
TOK_NEG         = CH_NEG
TOK_ADD         = '+'
TOK_SUB         = '-'
TOK_MUL         = CH_MUL
TOK_DIV         = CH_DIV
TOK_POW         = '^'
TOK_SQR         = CH_SQR
TOK_INV         = CH_INV
TOK_LPAR        = '('
TOK_RPAR        = ')'
; Operands.
TOK_ANS         = 0x80
TOK_PI          = 0x81
TOK_E           = 0x82
TOK_RAN         = 0x83
TOK_VAR         = 0x84  ; the variables A, B, C, D, E, F, X, Y, M
TOK_VAR_M       = TOK_VAR + 8
TOK_OPERAND_END = TOK_VAR_M
TOK_COMMA       = 0x8D
; Postfix operators, acting on the operand before them.
TOK_CUBE        = 0x8E
TOK_FACT        = 0x8F
TOK_PCT         = 0x90
TOK_MDEG        = 0x91  ; the angle marks of DRG: degrees, radians, grads
TOK_MRAD        = 0x92
TOK_MGRA        = 0x93
; Binary operators.
TOK_NPR         = 0x94
TOK_NCR         = 0x95
TOK_XROOT       = 0x96
; The bar between the parts of a fraction (read with the number before it).
TOK_FRAC        = 0x97
TOK_I           = 0x98  ; the imaginary unit (the Complex mode)
TOK_ANGLE       = 0x99  ; r∠θ, a polar number (the Complex mode)
TOK_TOPOL       = 0x9A  ; ▸r∠θ: the result as r∠θ (the Complex mode)
TOK_TORECT      = 0x9B  ; ▸a+bi: the result as a+bi
; Functions: each opens a parenthesis, which ) or the end closes.
TOK_FUNC        = 0xA0
TOK_SIN         = 0xA0
TOK_COS         = 0xA1
TOK_TAN         = 0xA2
TOK_ASIN        = 0xA3
TOK_ACOS        = 0xA4
TOK_ATAN        = 0xA5
TOK_LN          = 0xA6
TOK_EXPE        = 0xA7
TOK_LOG         = 0xA8
TOK_EXP10       = 0xA9
TOK_SQRT        = 0xAA
TOK_CBRT        = 0xAB
TOK_POL         = 0xAC
TOK_REC         = 0xAD
TOK_RND         = 0xAE
TOK_FUNC_END    = TOK_RND
TOK_NAMES_END   = 0xAF
; On the evaluator's operator stack only: a function with two arguments
; whose comma has been read.
OP_COMMA        = 0x10  ; added to TOK_LOG, TOK_POL, TOK_REC

; --- Macros -------------------------------------------------------------------

        ; TABPTR := the byte address of program-memory label k (texts,
        ; tables, constants for fp_ldk_a and fp_ldk_b).
        .macro TABPTR_AT k
        MOV TABPTRL,#(k * 2) & 0xFF
        MOV TABPTRM,#((k * 2) >> 8) & 0xFF
        MOV TABPTRH,#(k * 2) >> 16
        .endm
