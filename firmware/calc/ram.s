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

ERR_MATH        = 1
ERR_SYNTAX      = 2

; --- Bank 0: what survives ON -------------------------------------------------
SIG             = 0x80  ; 4 bytes "KV9U" while the RAM below is valid
SIGSUM          = 0x84  ; check byte over ANS and MEM (sig_seal)
ANS             = 0x90  ; the last result, 10 bytes (library format)
MEM             = 0xA0  ; the memory M, 10 bytes
SIG_SEED        = 0x5A  ; start value of the check byte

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
KEY_DEL         = 17
KEY_DIV         = 18
KEY_DOT         = 20
KEY_EQU         = 23
KEY_LEFT        = 26
KEY_LPAR        = 30
KEY_MPLUS       = 32
KEY_MUL         = 33
KEY_NEG         = 34
KEY_POWX2       = 37
KEY_POWXY       = 38
KEY_RCL         = 39
KEY_RIGHT       = 40
KEY_RPAR        = 41
KEY_SHIFT       = 43
KEY_SQRT        = 45
KEY_SUB         = 46
KEY_INV         = 49
KEY_X10         = 50

; --- Tokens of the entry: their character codes (font.s) ----------------------
; Digits are '0'..'9'. Every token shows as its own character, except
; TOK_ANS, which shows as "Ans".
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
TOK_SQRT        = CH_SQRT
TOK_LPAR        = '('
TOK_RPAR        = ')'
TOK_ANS         = 0x10
TOK_MEM         = 'M'
