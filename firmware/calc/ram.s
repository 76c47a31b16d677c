; KV-9 Ultra firmware: the calculator's RAM map, key codes and tokens.
;
; Places no code. The arithmetic library owns common RAM 0x60..0x7F and
; banks 1 and 2; the hardware stack lies in banks 63 and 64. Everything
; else below is the calculator's. BSR0 is always 0 in the calculator's code,
; so the variables of bank 0 are addressed directly.

; --- Common RAM 0x40..0x5F ---------------------------------------------------
KEY_CAND        = 0x40  ; matrix place seen by the last scan (0xFF: none)
KEY_SEEN        = 0x41  ; scans in a row that saw KEY_CAND (stops at 255)
KEY_ACT         = 0x42  ; the confirmed state: the key acted on, or 0xFF
KEY_CODE        = 0x43  ; the key being handled (front-panel code 1..50)
FLAGS           = 0x44  ; see F_* below
LEN             = 0x45  ; tokens in the entry
CUR             = 0x46  ; cursor: the token index it stands before
CLEN            = 0x47  ; characters the entry shows
CCUR            = 0x48  ; the cursor's character place
ERRPOS          = 0x49  ; token index of the last error
ERRKIND         = 0x4A  ; ERR_MATH or ERR_SYNTAX
T0              = 0x4B  ; scratch of the display and editor routines
T1              = 0x4C
T2              = 0x4D
T3              = 0x4E
T4              = 0x4F
T5              = 0x50
T6              = 0x51
T7              = 0x52
E_POS           = 0x53  ; evaluator: next token
E_VCNT          = 0x54  ; values on the value stack
E_OCNT          = 0x55  ; operators on the operator stack
E_EXPECT        = 0x56  ; 1 while an operand is expected
E_OP            = 0x57  ; the operator being applied
E_OPPOS         = 0x58  ; its token index
E_TMP           = 0x59
E_PREC          = 0x5A  ; precedence of the incoming operator
E_RIGHT         = 0x5B  ; 1: it groups from the right (x^y)
R_WIDTH         = 0x5C  ; result drawing: width of the big digits
R_EWIDTH        = 0x5D  ;                 width of the exponent
R_PAGE          = 0x5E  ;                 glyph half (0 upper, 8 lower)
KEY_SHIFTED     = 0x5F  ; bit 0: SHIFT was lit for the key being handled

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
SIG             = 0x80  ; 4 bytes "KV9U" while the RAM below is valid
SIGSUM          = 0x84  ; check byte over KEPT_FIRST..KEPT_LAST (sig_seal)
STO_VAR         = 0x85  ; STO: the variable, while the entry is computed
; 0x86: the evaluator's saved stack pointer (eval.s)
MODE            = 0x87  ; what the next key answers: MODE_* below
HCNT            = 0x88  ; entries kept in the history (0..HIST_MAX)
HNEW            = 0x89  ; the slot of the newest entry
HPOS            = 0x8A  ; recalled entry: 0 none, k the k-th newest
RES_ENG         = 0x8B  ; ENG steps of the shown result (two's complement)
FLAGS2          = 0x8C  ; see F2_* below
CLR_WHAT        = 0x8D  ; CLR: 1 setup, 2 memory, 3 all
; 0x8E: T6 kept by the number formats (format.s)
ENG_SAVE        = 0x8F  ; ENG: the steps before the key (0x80: none)
ANS             = 0x90  ; the last result, 10 bytes (library format)
MEM             = 0xA0  ; the memory M, 10 bytes
VARS            = 0xAA  ; A, B, C, D, E, F, X, Y: 10 bytes each
VAR_X           = VARS + 60
VAR_Y           = VARS + 70
ANGLE           = 0xFA  ; angle unit: 0 degrees, 1 radians, 2 grads
NFMT            = 0xFB  ; number format: 0 Norm, FMT_FIX + 0..9, FMT_SCI + 1..10
RAN_SEED        = 0xFC  ; Ran#: 16 bits, low byte first (not under the check)
DMS_LEVEL       = 0xFE  ; the evaluator: 1 minutes, 2 seconds of a DMS number
FRAC_LEVEL      = 0xFF  ; the evaluator: 1 a⌟b, 2 a⌟b⌟c being read
KEPT_FIRST      = ANS
KEPT_LAST       = NFMT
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

; --- Banks of the entry and the evaluator ------------------------------------
TOKBANK         = 3     ; the entry's tokens at 0x80.., LEN of them
CHRBANK         = 4     ; the 128 characters of the four entry rows
NUMBANK         = 5     ; a number's text for fp_parse
VBANK           = 6     ; value stack: 16 banks, 8 slots of 16 bytes each
OPBANK          = 22    ; operator stack: the operators
OPPBANK         = 23    ; ... and the token index of each

MAX_TOKENS      = 127
MAX_CHARS       = 127   ; the cursor needs the 128th place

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
