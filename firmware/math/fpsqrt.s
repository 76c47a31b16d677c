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
        MOV A,FPT10
        DSUBB FPN10,A
        MOV A,FPT9
        DSUBB FPN9,A
        MOV A,FPT8
        DSUBB FPN8,A
        MOV A,FPT7
        DSUBB FPN7,A
        MOV A,FPT6
        DSUBB FPN6,A
        MOV A,FPT5
        DSUBB FPN5,A
        MOV A,FPT4
        DSUBB FPN4,A
        MOV A,FPT3
        DSUBB FPN3,A
        MOV A,FPT2
        DSUBB FPN2,A
        MOV A,FPT1
        DSUBB FPN1,A
        MOV A,FPT0
        DSUBB FPN0,A
        .endm

        .macro FPM_SADD11               ; N := N + T, 11 bytes
        BCLR STATUS,C
        MOV A,FPT10
        DADDC FPN10,A
        MOV A,FPT9
        DADDC FPN9,A
        MOV A,FPT8
        DADDC FPN8,A
        MOV A,FPT7
        DADDC FPN7,A
        MOV A,FPT6
        DADDC FPN6,A
        MOV A,FPT5
        DADDC FPN5,A
        MOV A,FPT4
        DADDC FPN4,A
        MOV A,FPT3
        DADDC FPN3,A
        MOV A,FPT2
        DADDC FPN2,A
        MOV A,FPT1
        DADDC FPN1,A
        MOV A,FPT0
        DADDC FPN0,A
        .endm

        .macro FPM_PAIRUP               ; N:G up one place
        MOV A,#0
        RLD FPG9
        RLD FPG8
        RLD FPG7
        RLD FPG6
        RLD FPG5
        RLD FPG4
        RLD FPG3
        RLD FPG2
        RLD FPG1
        RLD FPG0
        RLD FPN10
        RLD FPN9
        RLD FPN8
        RLD FPN7
        RLD FPN6
        RLD FPN5
        RLD FPN4
        RLD FPN3
        RLD FPN2
        RLD FPN1
        RLD FPN0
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
        FPM_MOVE FPG0, FA_M0
        FPM_MOVE FPG1, FA_M1
        FPM_MOVE FPG2, FA_M2
        FPM_MOVE FPG3, FA_M3
        FPM_MOVE FPG4, FA_M4
        FPM_MOVE FPG5, FA_M5
        FPM_MOVE FPG6, FA_M6
        FPM_MOVE FPG7, FA_M7
        CLR FPG8
        CLR FPG9
        JBS FA_E,0,fpi_sqrt_odd
        MOV A,#0
        RRD FPG0
        RRD FPG1
        RRD FPG2
        RRD FPG3
        RRD FPG4
        RRD FPG5
        RRD FPG6
        RRD FPG7
        RRD FPG8
        RRD FPG9
fpi_sqrt_odd:
        CLR FPN0
        CLR FPN1
        CLR FPN2
        CLR FPN3
        CLR FPN4
        CLR FPN5
        CLR FPN6
        CLR FPN7
        CLR FPN8
        CLR FPN9
        CLR FPN10
        CLR FPT0
        CLR FPT1
        CLR FPT2
        CLR FPT3
        CLR FPT4
        CLR FPT5
        CLR FPT6
        CLR FPT7
        CLR FPT8
        CLR FPT9
        FPM_SETK FPT10, 1               ; 20 x 0 + 1
        LCALL fpi_clr_r
        FPM_SETK FP_T0, 18
fpi_sqrt_digit:
        FPM_PAIRUP
        FPM_PAIRUP
        MOV A,#0                        ; R up one place
        RLD FPR9
        RLD FPR8
        RLD FPR7
        RLD FPR6
        RLD FPR5
        RLD FPR4
        RLD FPR3
        RLD FPR2
        RLD FPR1
        RLD FPR0
fpi_sqrt_sub:
        FPM_SSUB11
        JBC STATUS,C,fpi_sqrt_back
        INC FPR9                        ; the digit counts in r19
        BCLR STATUS,C                   ; T := T + 2
        MOV A,#2
        DADDC FPT10,A
        MOV A,#0
        DADDC FPT9,A
        DADDC FPT8,A
        DADDC FPT7,A
        DADDC FPT6,A
        DADDC FPT5,A
        DADDC FPT4,A
        DADDC FPT3,A
        DADDC FPT2,A
        DADDC FPT1,A
        DADDC FPT0,A
        LJMP fpi_sqrt_sub
fpi_sqrt_back:
        FPM_SADD11                      ; one subtraction too many
        DEC FPT10                       ; T := (T - 1) x 10 + 1; T is odd
        MOV A,#1
        RLD FPT10
        RLD FPT9
        RLD FPT8
        RLD FPT7
        RLD FPT6
        RLD FPT5
        RLD FPT4
        RLD FPT3
        RLD FPT2
        RLD FPT1
        RLD FPT0
        DJNZ FP_T0,fpi_sqrt_digit
        LJMP fpi_pack
fpi_sqrt_done:
        CLR FP_ERR
        RET
