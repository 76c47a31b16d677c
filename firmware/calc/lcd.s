; KV-9 Ultra firmware: the display driver.
;
; The upper half (pages 0..3: the icon line and four text rows) is written
; through the CPU's display port LCDDATA, which steps LCDCOL upwards after
; every byte (PTRCON's LCDPE and LCD_ID stay set). The lower half (pages
; 4..7: the result) is only reachable through the display controller on
; the ports: PORTD carries its control lines (bit 4 chip select, 0 =
; selected; bit 6 A0, 0 = command, 1 = data; bit 7 write strobe, 0 = write;
; bit 0 read strobe, kept 1) and PORTE its data bus. The controller looks
; at the lines once per instruction, so every phase of a write cycle is an
; instruction of its own: the byte on PORTE, the write strobe low, the
; strobe high again (the byte is taken).
;
; A text row is 32 character cells of 6 columns: the cell's first column
; is the gap before the glyph (where the cursor bar is drawn), its other
; five the glyph of font_small. Row r is display page r; its bit 0 (line 0
; on page 0) is left to the status icons.

LCD_IDLE        = 0xC1  ; PORTD: selected, data, no strobe (WR 1, RD 1)
LCD_CS          = 4
LCD_A0          = 6
LCD_WR          = 7

        ; One byte from ACC to the display controller (data or command,
        ; as A0 stands).
        .macro LCD_PUTA
        MOV PORTE,A
        BCLR PORTD,LCD_WR
        BSET PORTD,LCD_WR
        .endm

        ; A command byte to the controller.
        .macro LCD_CMD k
        BCLR PORTD,LCD_A0
        MOV A,#k
        LCD_PUTA
        BSET PORTD,LCD_A0
        .endm

; lcd_init: makes PORTD and PORTE outputs with the controller selected and
; idle, and switches the display on.
lcd_init:
        MOV A,#LCD_IDLE
        MOV PORTD,A                     ; the latch, shown once outputs
        CLR PORTE
        CLR PDECON                      ; both ports drive their pins
        LCD_CMD 0xAF                    ; display on
        LCD_CMD 0x40                    ; start line 0
        RET

; lcd_goto: the controller's address := page ACC (4..7), column 0.
lcd_goto:
        OR A,#0xB0
        BCLR PORTD,LCD_A0
        LCD_PUTA
        MOV A,#0x10
        LCD_PUTA
        MOV A,#0x00
        LCD_PUTA
        BSET PORTD,LCD_A0
        RET

; lcd_zeros: ACC blank columns to the controller (ACC 0 sends none).
lcd_zeros:
        JEQ A,#0,lcd_zeros_done
        MOV T7,A
        CLR PORTE
lcd_zeros_loop:
        BCLR PORTD,LCD_WR
        BSET PORTD,LCD_WR
        DJNZ T7,lcd_zeros_loop
lcd_zeros_done:
        RET

; lcd_clear_lower: blanks pages 4..7, the result's half.
lcd_clear_lower:
        MOV A,#4
        MOV T6,A
lcd_clear_lower_page:
        MOV A,T6
        CALL lcd_goto
        MOV A,#192
        CALL lcd_zeros
        INC T6
        MOV A,T6
        JLE A,#7,lcd_clear_lower_page
        LJMP menu_mark                  ; page 4: the mode's mark

; lcd_clear_upper: blanks pages 0..3, icons included.
lcd_clear_upper:
        CLR LCDPAGE
lcd_clear_upper_page:
        CLR LCDCOL
        MOV A,#192
        MOV T7,A
        REPEAT T7
        CLR LCDDATA
        INC LCDPAGE
        MOV A,LCDPAGE
        JLE A,#3,lcd_clear_upper_page
        RET

; glyph_small: TABPTR := the glyph of character ACC (0..127) in font_small.
; Keeps ACC's character in T7.
glyph_small:
        MOV T7,A
        AND A,#0x1F
        ADD A,ACC
        ADD A,ACC
        ADD A,ACC                       ; (ch & 31) x 8
        MOV TABPTRL,A
        MOV A,T7
        AND A,#0x60
        SWAP A,ACC                      ; (ch >> 5) x 2
        BCLR STATUS,C
        RRC A,ACC
        ADD A,#((font_small * 2) >> 8) & 0xFF
        MOV TABPTRM,A
        MOV TABPTRH,#(font_small * 2) >> 16
        RET

; glyph_big: TABPTR := the glyph of character ACC (0..63) in font_big, plus
; R_PAGE (0: its page-6 half, 8: its page-7 half).
glyph_big:
        MOV T7,A
        SWAP A,T7
        AND A,#0xF0                     ; (ch & 15) x 16
        ADD A,R_PAGE
        MOV TABPTRL,A
        SWAP A,T7
        AND A,#0x03
        ADD A,#((font_big * 2) >> 8) & 0xFF
        MOV TABPTRM,A
        MOV TABPTRH,#(font_big * 2) >> 16
        RET

; lcd_draw_rows: draws the 128 characters of CHRBANK on the four text
; rows, then the icons over them. The cursor is not drawn.
lcd_draw_rows:
        MOV A,#CHRBANK
        MOV BSR2,A
        MOV A,#0x80
        MOV FSR2,A
        MOV A,#PTR_F2UP
        MOV PTRCON,A
        MOV A,#5
        MOV T6,A                        ; columns of a glyph
        CLR LCDPAGE
lcd_draw_rows_page:
        CLR LCDCOL
        MOV A,#32
        MOV T5,A
lcd_draw_rows_cell:
        CLR LCDDATA                     ; the gap before the glyph
        MOV A,INDF2
        CALL glyph_small
        REPEAT T6
        TBLRD LCDDATA,+
        DJNZ T5,lcd_draw_rows_cell
        INC LCDPAGE
        MOV A,LCDPAGE
        JLE A,#3,lcd_draw_rows_page
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        JMP lcd_icons

        ; Sets or clears the icon at column col of the icon line by bit
        ; fbit of reg (LCDPAGE is 0).
        .macro ICON col, reg, fbit
        MOV A,#col
        MOV LCDCOL,A
        MOV A,LCDDATA
        AND A,#0xFE
        JBC reg,fbit,@off
        OR A,#0x01
@off:
        MOV T7,A
        MOV A,#col
        MOV LCDCOL,A
        MOV A,T7
        MOV LCDDATA,A
        .endm

; Icon columns of the icon line.
ICON_SHIFT      = 7
ICON_ALPHA      = 15
ICON_M          = 23
ICON_STO        = 31
ICON_DEG        = 55
ICON_RAD        = 63
ICON_GRA        = 71
ICON_FIX        = 79
ICON_SCI        = 87
ICON_ENG        = 95
ICON_CMPLX      = 103
ICON_DOWN       = 143
ICON_UP         = 151

; lcd_icons: the icons as the state has them: SHIFT, ALPHA, M (M not 0),
; STO (STO waits for its variable), DEG, RAD or GRA (the angle unit), FIX
; or SCI (the number format), ENG (the result in ENG steps), UP and DOWN
; (earlier and later entries of the history).
lcd_icons:
        ; T6 := one bit per icon that is lit beside FLAGS: bit 0 STO, 1 DEG,
        ; 2 RAD, 3 GRA, 4 FIX, 5 SCI, 6 ENG; T5: bit 0 UP, 1 DOWN.
        CLR T6
        CLR T5
        MOV A,MODE
        JEQ A,#MODE_STO,lcd_icons_sto
        JMP lcd_icons_angle
lcd_icons_sto:
        BSET T6,0
lcd_icons_angle:
        MOV A,ANGLE
        JEQ A,#1,lcd_icons_rad
        JEQ A,#2,lcd_icons_gra
        BSET T6,1
        JMP lcd_icons_format
lcd_icons_rad:
        BSET T6,2
        JMP lcd_icons_format
lcd_icons_gra:
        BSET T6,3
lcd_icons_format:
        MOV A,NFMT
        AND A,#0xF0
        JEQ A,#FMT_FIX,lcd_icons_fix
        JEQ A,#FMT_SCI,lcd_icons_sci
        JMP lcd_icons_eng
lcd_icons_fix:
        BSET T6,4
        JMP lcd_icons_eng
lcd_icons_sci:
        BSET T6,5
lcd_icons_eng:
        JBC FLAGS2,F2_ENG,lcd_icons_hist
        BSET T6,6
lcd_icons_hist:
        MOV A,CMODE
        JEQ A,#CM_CMPLX,lcd_icons_cmplx
        JMP lcd_icons_arrows
lcd_icons_cmplx:
        BSET T6,7
lcd_icons_arrows:
        CALL hist_arrows
        CLR LCDPAGE
        ICON ICON_SHIFT, FLAGS, F_SHIFT
        ICON ICON_ALPHA, FLAGS, F_ALPHA
        ICON ICON_M, FLAGS, F_MEM
        ICON ICON_STO, T6, 0
        ICON ICON_DEG, T6, 1
        ICON ICON_RAD, T6, 2
        ICON ICON_GRA, T6, 3
        ICON ICON_FIX, T6, 4
        ICON ICON_SCI, T6, 5
        ICON ICON_ENG, T6, 6
        ICON ICON_CMPLX, T6, 7
        ICON ICON_UP, T5, 0
        ICON ICON_DOWN, T5, 1
        RET

; lcd_cursor: draws the cursor bar before character place CCUR, or clears
; it, as F_CURSOR says.
lcd_cursor:
        MOV A,CCUR
        AND A,#0x1F
        MOV T7,A
        ADD A,ACC
        ADD A,T7
        ADD A,ACC                       ; (place & 31) x 6
        MOV LCDCOL,A
        MOV A,CCUR
        AND A,#0x60
        SWAP A,ACC
        BCLR STATUS,C
        RRC A,ACC                       ; place >> 5: the row
        MOV LCDPAGE,A
        MOV A,#0x00
        JBC FLAGS,F_CURSOR,lcd_cursor_put
        MOV A,#0xFE                     ; lines 1..7 of the row
lcd_cursor_put:
        MOV LCDDATA,A
        RET
