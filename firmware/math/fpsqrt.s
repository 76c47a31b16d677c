; Decimal arithmetic: square root.
;
; Digit by digit, as on paper: the radicand's digits come down in pairs into
; the remainder N, and each root digit d is the number of times the odd
; numbers 20r+1, 20r+3, .. (r the root so far) can be taken from N, because
; their sum is (10r+d)^2 - (10r)^2 x 100. The subtrahend T then is 20r+2d+1,
; so the next one, 20(10r+d)+1, is (T-1) x 10 + 1. 18 root digits are made,
; the first never 0: the packer's rounding digit is exact.

; fp_sqrt: FA := the square root of FA. A negative FA gives FPS_DOMAIN.
fp_sqrt:
        LCALL fpi_enter
        LCALL fpi_sqrt
        LJMP fpi_leave

        .macro FPM_SSUB11               ; N := N - T, 11 bytes
        BSET STATUS,C
        .rept 11, i
        MOV A,FPT10 - i
        DSUBB FPN10 - i,A
        .endr
        .endm

        .macro FPM_SADD11               ; N := N + T, 11 bytes
        BCLR STATUS,C
        .rept 11, i
        MOV A,FPT10 - i
        DADDC FPN10 - i,A
        .endr
        .endm

        .macro FPM_PAIRUP               ; N:G up one place
        MOV A,#0
        .rept 10, i
        RLD FPG9 - i
        .endr
        .rept 11, i
        RLD FPN10 - i
        .endr
        .endm

; fpi_sqrt: FA := sqrt(FA). Uses R, N, T, G, FP_T0.
fpi_sqrt:
        MOV A,FA_E
        JEQ A,#0,fpi_sqrt_done          ; sqrt(0) = 0
        MOV A,FA_S
        JEQ A,#0,fpi_sqrt_pos
        FPM_ERR FPS_DOMAIN
        RET
fpi_sqrt_pos:
        CLR FPRS
        CLR FPREH
        BCLR STATUS,C                   ; RE := 64 + E / 2, floor(e / 2) + 128
        RRC A,FA_E
        ADD A,#64
        MOV FPREL,A
        ; G := the mantissa; an even exponent puts it one place down, so that
        ; the first pair is 0 d1, an odd one leaves d1 d2 (x 10).
        .rept 8, i
        FPM_MOVE FPG0 + i, FA_M0 + i
        .endr
        CLR FPG8
        CLR FPG9
        JBS FA_E,0,fpi_sqrt_odd
        MOV A,#0
        .rept 10, i
        RRD FPG0 + i
        .endr
fpi_sqrt_odd:
        .rept 11, i
        CLR FPN0 + i
        .endr
        .rept 10, i
        CLR FPT0 + i
        .endr
        FPM_SETK FPT10, 1               ; 20 x 0 + 1
        LCALL fpi_clr_r
        FPM_SETK FP_T0, 18
fpi_sqrt_digit:
        FPM_PAIRUP
        FPM_PAIRUP
        MOV A,#0                        ; R up one place
        .rept 10, i
        RLD FPR9 - i
        .endr
fpi_sqrt_sub:
        FPM_SSUB11
        JBC STATUS,C,fpi_sqrt_back
        INC FPR9                        ; the digit counts in r19
        BCLR STATUS,C                   ; T := T + 2
        MOV A,#2
        DADDC FPT10,A
        MOV A,#0
        .rept 10, i
        DADDC FPT9 - i,A
        .endr
        LJMP fpi_sqrt_sub
fpi_sqrt_back:
        FPM_SADD11                      ; one subtraction too many
        DEC FPT10                       ; T := (T - 1) x 10 + 1; T is odd
        MOV A,#1
        .rept 11, i
        RLD FPT10 - i
        .endr
        DJNZ FP_T0,fpi_sqrt_digit
        LJMP fpi_pack
fpi_sqrt_done:
        CLR FP_ERR
        RET
