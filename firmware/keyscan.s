; The key-scan program: a small program in place of the calculator's
; firmware, for the machine's tests and the fuzzers: it shows a
; banner on the LCD, scans the key matrix and, at every key press, shows the
; key's strobe and scan line, counts the presses and moves a status icon on.
; It also counts its starts in common RAM, which the ON key keeps, so ON
; shows the count going up.
;
; The display controller sits on the port lines: PORTD carries its control
; lines, PORTE its data bus. The machine samples the lines once per executed
; instruction, so every line change below is one instruction.
;
; The key matrix: the strobe lines (PORTB, outputs) are driven low one at a
; time and the scan lines (PORTA, inputs with pull-ups) read back; a held key
; pulls its scan line to 0 while its strobe line is low.

        .reserve 12, 8          ; the download zeroes words 12..19

; --- Common RAM ------------------------------------------------------------
BOOTS   = 0x40                  ; starts since power-on (kept by ON)
PRESSES = 0x41                  ; key presses (kept by ON)
LASTKEY = 0x42                  ; strobe << 4 | scan line of the last key
ICON    = 0x43                  ; index of the status icon shown, 0..17
PREVCOL = 0x44                  ; display column of that icon
HELD    = 0x48                  ; 1 while the key found last is still down
KEY     = 0x49
SIDX    = 0x4A                  ; strobe line being scanned
STROBE  = 0x4B                  ; its PORTB pattern
LINES   = 0x4C                  ; scan lines found at 0
SCANIDX = 0x4D
CNT     = 0x4E
GLYPH   = 0x4F
TMP     = 0x50
GOFS    = 0x51                  ; byte offset of a glyph column in the font
SPTR    = 0x52                  ; byte offset of a text character
PAGE    = 0x53                  ; display address for set_address
COL     = 0x54
HEX     = 0x55

; --- Display controller lines on PORTD ---------------------------------------
; bit 0 RD (0 = read), bit 4 CS (0 = selected), bit 6 A0 (1 = data),
; bit 7 WR (0 = write)
BUS_OFF    = 0x91               ; not selected, strobes high
BUS_CMD    = 0x81               ; selected, command, strobes high
BUS_CMD_WR = 0x01               ; command write strobe
BUS_DAT    = 0xC1               ; selected, data, strobes high
BUS_DAT_WR = 0x41               ; data write strobe

ICON_COUNT = 18
G_DASH     = 18                 ; glyph of '-'

        .org 0
reset:  LJMP main

        .org 0x20
main:   MOV A,#0x00
        MOV PDECON,A            ; ports D and E drive their pins
        MOV A,#BUS_OFF
        MOV PORTD,A
        MOV A,#0xFF
        MOV PAPU,A              ; scan lines pulled up
        MOV A,#0x00
        MOV PBDC,A              ; strobe lines are outputs
        MOV A,#0xFF
        MOV PORTB,A
        MOV A,#0x80
        MOV KEYCON,A            ; KE: the scan lines see the keys
        INC BOOTS
        CLR HELD
        MOV A,#BUS_CMD
        MOV PORTD,A             ; select the display controller
        MOV A,#0xAF
        CALL lcd_cmd            ; display on
        MOV A,#0x40
        CALL lcd_cmd            ; start line 0
        CALL clear_screen
        MOV A,#1
        MOV PAGE,A
        CLR COL
        MOV A,#TXT_BANNER
        CALL draw_text
        CALL show_status

loop:   CALL scan_keys
        JEQ A,#0xFF,released
        MOV KEY,A
        MOV A,HELD
        JEQ A,#1,loop           ; the same press, still held
        MOV A,#1
        MOV HELD,A
        MOV A,KEY
        MOV LASTKEY,A
        INC PRESSES
        INC ICON
        MOV A,ICON
        JLE A,#ICON_COUNT - 1,icon_ok
        CLR ICON
icon_ok:
        CALL show_status
        JMP loop
released:
        CLR HELD
        JMP loop

; --- Key matrix ---------------------------------------------------------------

; A := strobe line << 4 | scan line of the first key found down, or 0xFF.
scan_keys:
        MOV A,#0xFE
        MOV STROBE,A
        CLR SIDX
scan_line:
        MOV A,STROBE
        MOV PORTB,A             ; this strobe line low
        NOP                     ; the held keys answer on the scan lines
        MOV A,PORTA
        XOR A,#0xFF
        AND A,#0x7F             ; the scan lines at 0
        JEQ A,#0,scan_next
        MOV LINES,A
        CLR SCANIDX
scan_bit:
        JBS LINES,0,scan_found
        RRC LINES
        INC SCANIDX
        JMP scan_bit
scan_found:
        SWAP A,SIDX
        OR A,SCANIDX
        RET
scan_next:
        BSET STATUS,C
        RLC STROBE              ; the next strobe line low
        INC SIDX
        MOV A,SIDX
        JEQ A,#8,scan_none
        JMP scan_line
scan_none:
        MOV A,#0xFF
        RET

; --- Display controller -------------------------------------------------------

; Writes the command byte in A.
lcd_cmd:
        MOV PORTE,A
        MOV A,#BUS_CMD_WR
        MOV PORTD,A
        MOV A,#BUS_CMD          ; the rising strobe takes the byte
        MOV PORTD,A
        RET

; Writes the data byte in A at the current address; the column moves on.
lcd_data:
        MOV PORTE,A
        MOV A,#BUS_DAT_WR
        MOV PORTD,A
        MOV A,#BUS_DAT
        MOV PORTD,A
        RET

; The address PAGE, COL.
set_address:
        MOV A,PAGE
        OR A,#0xB0
        CALL lcd_cmd
        SWAP A,COL
        AND A,#0x0F
        OR A,#0x10
        CALL lcd_cmd
        MOV A,COL
        AND A,#0x0F
        CALL lcd_cmd
        RET

clear_screen:
        CLR PAGE
clear_page:
        CLR COL
        CALL set_address
        MOV A,#192
        MOV CNT,A
clear_column:
        MOV A,#0
        CALL lcd_data
        DJNZ CNT,clear_column
        INC PAGE
        MOV A,PAGE
        JEQ A,#8,clear_done
        JMP clear_page
clear_done:
        RET

; --- Text -----------------------------------------------------------------

; Draws glyph A: five columns and a gap at the current address.
draw_glyph:
        MOV GLYPH,A
        ADD A,GLYPH
        MOV TMP,A
        ADD A,TMP
        MOV TMP,A
        ADD A,TMP               ; 8 bytes per glyph
        MOV GOFS,A
        MOV A,#5
        MOV CNT,A
glyph_column:
        MOV A,GOFS
        CALL read_font
        CALL lcd_data
        INC GOFS
        DJNZ CNT,glyph_column
        MOV A,#0
        CALL lcd_data
        RET

; Draws the text at offset A of the text table, from PAGE, COL on; the
; address is left after it.
draw_text:
        MOV SPTR,A
        CALL set_address
text_next:
        MOV A,SPTR
        CALL read_text
        JEQ A,#0xFF,text_done
        CALL draw_glyph
        INC SPTR
        JMP text_next
text_done:
        RET

; Draws A as two hexadecimal digits.
draw_hex:
        MOV HEX,A
        SWAP A,HEX
        AND A,#0x0F
        CALL draw_glyph
        MOV A,HEX
        AND A,#0x0F
        CALL draw_glyph
        RET

; A := byte A of the font / of the text table.
read_font:
        MOV TABPTRH,#FONT_BYTES >> 16
        MOV TABPTRM,#(FONT_BYTES >> 8) & 0xFF
        MOV TABPTRL,#FONT_BYTES & 0xFF
        TBLRDA TMP
        MOV A,TMP
        RET
read_text:
        MOV TABPTRH,#TEXT_BYTES >> 16
        MOV TABPTRM,#(TEXT_BYTES >> 8) & 0xFF
        MOV TABPTRL,#TEXT_BYTES & 0xFF
        TBLRDA TMP
        MOV A,TMP
        RET

; "KEY" with the last key's lines, the press count, the start count, and
; the status icon of the press count.
show_status:
        MOV A,#3
        MOV PAGE,A
        CLR COL
        MOV A,#TXT_KEY
        CALL draw_text
        MOV A,PRESSES
        JEQ A,#0,status_nokey
        SWAP A,LASTKEY
        AND A,#0x0F
        CALL draw_glyph
        MOV A,LASTKEY
        AND A,#0x0F
        CALL draw_glyph
        JMP status_count
status_nokey:
        MOV A,#G_DASH
        CALL draw_glyph
        MOV A,#G_DASH
        CALL draw_glyph
status_count:
        MOV A,#5
        MOV PAGE,A
        CLR COL
        MOV A,#TXT_PRESSES
        CALL draw_text
        MOV A,PRESSES
        CALL draw_hex
        MOV A,#7
        MOV PAGE,A
        CLR COL
        MOV A,#TXT_ON
        CALL draw_text
        MOV A,BOOTS
        CALL draw_hex
        ; the icon: the previous one off, the new one on
        CLR PAGE
        MOV A,PREVCOL
        MOV COL,A
        CALL set_address
        MOV A,#0
        CALL lcd_data
        MOV A,ICON
        ADD A,#TXT_ICONS
        CALL read_text
        MOV PREVCOL,A
        MOV COL,A
        CALL set_address
        MOV A,#1                ; line 0: the icon row
        CALL lcd_data
        RET

; --- Tables -------------------------------------------------------------------

; The font: 8 bytes per glyph, 5 columns used, bit 0 the top dot. Glyphs
; 0..15 are the hexadecimal digits.
        .org 0x400
FONT_BYTES = $ * 2
FONT:
        .db 0x7C, 0xA2, 0x92, 0x8A, 0x7C, 0x00, 0x00, 0x00   ;  0 '0'
        .db 0x00, 0x84, 0xFE, 0x80, 0x00, 0x00, 0x00, 0x00   ;  1 '1'
        .db 0x84, 0xC2, 0xA2, 0x92, 0x8C, 0x00, 0x00, 0x00   ;  2 '2'
        .db 0x42, 0x82, 0x8A, 0x96, 0x62, 0x00, 0x00, 0x00   ;  3 '3'
        .db 0x30, 0x28, 0x24, 0xFE, 0x20, 0x00, 0x00, 0x00   ;  4 '4'
        .db 0x4E, 0x8A, 0x8A, 0x8A, 0x72, 0x00, 0x00, 0x00   ;  5 '5'
        .db 0x78, 0x94, 0x92, 0x92, 0x60, 0x00, 0x00, 0x00   ;  6 '6'
        .db 0x02, 0xE2, 0x12, 0x0A, 0x06, 0x00, 0x00, 0x00   ;  7 '7'
        .db 0x6C, 0x92, 0x92, 0x92, 0x6C, 0x00, 0x00, 0x00   ;  8 '8'
        .db 0x0C, 0x92, 0x92, 0x52, 0x3C, 0x00, 0x00, 0x00   ;  9 '9'
        .db 0xFC, 0x12, 0x12, 0x12, 0xFC, 0x00, 0x00, 0x00   ; 10 'A'
        .db 0xFE, 0x92, 0x92, 0x92, 0x6C, 0x00, 0x00, 0x00   ; 11 'B'
        .db 0x7C, 0x82, 0x82, 0x82, 0x44, 0x00, 0x00, 0x00   ; 12 'C'
        .db 0xFE, 0x82, 0x82, 0x44, 0x38, 0x00, 0x00, 0x00   ; 13 'D'
        .db 0xFE, 0x92, 0x92, 0x92, 0x82, 0x00, 0x00, 0x00   ; 14 'E'
        .db 0xFE, 0x12, 0x12, 0x12, 0x02, 0x00, 0x00, 0x00   ; 15 'F'
        .db 0xFE, 0x10, 0x28, 0x44, 0x82, 0x00, 0x00, 0x00   ; 16 'K'
        .db 0x3E, 0x40, 0x80, 0x40, 0x3E, 0x00, 0x00, 0x00   ; 17 'V'
        .db 0x10, 0x10, 0x10, 0x10, 0x10, 0x00, 0x00, 0x00   ; 18 '-'
        .db 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00   ; 19 ' '
        .db 0x7E, 0x80, 0x80, 0x80, 0x7E, 0x00, 0x00, 0x00   ; 20 'U'
        .db 0xFE, 0x80, 0x80, 0x80, 0x80, 0x00, 0x00, 0x00   ; 21 'L'
        .db 0x02, 0x02, 0xFE, 0x02, 0x02, 0x00, 0x00, 0x00   ; 22 'T'
        .db 0xFE, 0x12, 0x32, 0x52, 0x8C, 0x00, 0x00, 0x00   ; 23 'R'
        .db 0x06, 0x08, 0xF0, 0x08, 0x06, 0x00, 0x00, 0x00   ; 24 'Y'
        .db 0xFE, 0x12, 0x12, 0x12, 0x0C, 0x00, 0x00, 0x00   ; 25 'P'
        .db 0x8C, 0x92, 0x92, 0x92, 0x62, 0x00, 0x00, 0x00   ; 26 'S'
        .db 0x7C, 0x82, 0x82, 0x82, 0x7C, 0x00, 0x00, 0x00   ; 27 'O'
        .db 0xFE, 0x08, 0x10, 0x20, 0xFE, 0x00, 0x00, 0x00   ; 28 'N'

; Texts as glyph numbers, each ended by 0xFF, and the icon row's columns.
        .org 0x500
TEXT_BYTES = $ * 2
text_banner:
        .db 16, 17, 18, 9, 19, 20, 21, 22, 23, 10, 0xFF        ; "KV-9 ULTRA"
text_key:
        .db 16, 14, 24, 19, 0xFF                              ; "KEY "
text_presses:
        .db 25, 23, 14, 26, 26, 14, 26, 19, 0xFF              ; "PRESSES "
text_on:
        .db 27, 28, 19, 0xFF                                  ; "ON "
text_icons:
        .db 7, 15, 23, 31, 47, 55, 63, 71, 79, 87, 95, 103, 111, 127, 135, 143, 151, 175
TXT_BANNER  = text_banner * 2 - TEXT_BYTES
TXT_KEY     = text_key * 2 - TEXT_BYTES
TXT_PRESSES = text_presses * 2 - TEXT_BYTES
TXT_ON      = text_on * 2 - TEXT_BYTES
TXT_ICONS   = text_icons * 2 - TEXT_BYTES
