; KV-9 Ultra firmware: the entry line and its editor.
;
; The entry is a row of tokens in TOKBANK (LEN of them, at most
; MAX_TOKENS); the cursor stands before token CUR (CUR = LEN: at the end).
; Keys insert a token at the cursor; DEL removes the token before it; Left
; and Right move it, wrapping round at the ends. The entry shows on the four
; text rows as characters: every token is one character but Ans, which is
; three. It may show at most MAX_CHARS characters; a key that would make it
; longer is not taken. Named tokens (0x80 and above) show as their names
; (tok_names: "sin(", "Ans", "Pol("); a named token is inserted, deleted and
; stepped over whole.

; ed_clear: an empty entry.
ed_clear:
        CLR LEN
        CLR CUR
        CLR CLEN
        CLR CCUR
        RET

; ed_width: ACC := the characters token ACC shows as.
ed_width:
        JGE A,#TOK_CONST_LO,ed_width_named
        MOV A,#1
        RET
ed_width_named:
        CALL tok_name
        CLR T7
ed_width_count:
        TBLRD ACC,+
        JEQ A,#0,ed_width_done
        INC T7
        JMP ed_width_count
ed_width_done:
        MOV A,T7
        RET

; tok_name: TABPTR := the name of token ACC (0x80..TOK_NAMES_END - 1), a
; NUL-terminated text of at most 7 characters. Keeps T0..T6.
tok_name:
        JGE A,#TOK_NAMES_END,xt_name    ; the tokens of units.s
        JLE A,#0x7F,xt_name
        AND A,#0x7F
        MOV T7,A
        AND A,#0x1F
        ADD A,ACC
        ADD A,ACC
        ADD A,ACC                       ; (index & 31) x 8
        MOV TABPTRL,A
        MOV A,T7
        SWAP A,ACC
        AND A,#0x02
        BCLR STATUS,C
        RRC A,ACC                       ; index >> 5
        ADD A,#((tok_names * 2) >> 8) & 0xFF
        MOV TABPTRM,A
        MOV TABPTRH,#(tok_names * 2) >> 16
        RET

; ed_insert: inserts token ACC at the cursor; in overwrite mode (F2_INS)
; it replaces the token at the cursor, if there is one. Z clear when it did
; not fit.
ed_insert:
        MOV T0,A
        JBC FLAGS2,F2_INS,ed_insert_new
        MOV A,CUR
        JEQ A,LEN,ed_insert_new
        ; Overwrite: the entry's width changes by the difference.
        MOV A,#TOKBANK
        MOV BSR2,A
        MOV A,CUR
        ADD A,#0x80
        MOV FSR2,A
        MOV A,INDF2
        CALL ed_width
        MOV T1,A                        ; the old token's width
        MOV A,T0
        CALL ed_width
        ADD A,CLEN
        MOV T2,A
        MOV A,T1
        SUB T2,A
        MOV A,T2
        JGE A,#MAX_CHARS+1,ed_insert_full
        MOV A,T0
        MOV INDF2,A                     ; (ed_width keeps FSR2)
        INC CUR
        BSET STATUS,Z
        RET
ed_insert_new:
        MOV A,T0
        CALL ed_width
        ADD A,CLEN
        JGE A,#MAX_CHARS+1,ed_insert_full
        MOV A,LEN
        JGE A,#MAX_TOKENS,ed_insert_full
        ; Move tokens CUR..LEN-1 one place up, from the top down.
        MOV A,#TOKBANK
        MOV BSR1,A
        MOV BSR2,A
        MOV A,LEN
        ADD A,#0x80
        MOV FSR2,A                      ; the new last place
        ADD A,#0xFF
        MOV FSR1,A                      ; the old last token
        MOV A,CUR
        SUB A,LEN                       ; LEN - CUR tokens to move
        JEQ A,#0,ed_insert_put
        MOV T1,A
        MOV A,#PTR_F12DOWN
        MOV PTRCON,A
        REPEAT T1
        MOV INDF2,INDF1
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
ed_insert_put:
        MOV A,CUR
        ADD A,#0x80
        MOV FSR2,A
        MOV A,T0
        MOV INDF2,A
        INC LEN
        INC CUR
        BSET STATUS,Z
        RET
ed_insert_full:
        BCLR STATUS,Z
        RET

; ed_delete: removes the token before the cursor, if there is one.
ed_delete:
        MOV A,CUR
        JEQ A,#0,ed_delete_done
        MOV A,#TOKBANK
        MOV BSR1,A
        MOV BSR2,A
        MOV A,CUR
        ADD A,#0x80
        MOV FSR1,A                      ; the first token to move down
        ADD A,#0xFF
        MOV FSR2,A                      ; its new place
        MOV A,CUR
        SUB A,LEN                       ; LEN - CUR tokens to move
        JEQ A,#0,ed_delete_cut
        MOV T1,A
        MOV A,#PTR_F12UP
        MOV PTRCON,A
        REPEAT T1
        MOV INDF2,INDF1
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
ed_delete_cut:
        DEC LEN
        DEC CUR
ed_delete_done:
        RET

; ed_left, ed_right: the cursor one token to the left or right, round the
; ends.
ed_left:
        MOV A,CUR
        JEQ A,#0,ed_left_wrap
        DEC CUR
        RET
ed_left_wrap:
        MOV A,LEN
        MOV CUR,A
        RET

ed_right:
        MOV A,CUR
        JEQ A,LEN,ed_right_wrap
        INC CUR
        RET
ed_right_wrap:
        CLR CUR
        RET

; ed_render: the characters of the entry into CHRBANK, blanks after them;
; CLEN := their count, CCUR := the cursor's character place.
ed_render:
        MOV A,#TOKBANK
        MOV BSR1,A
        MOV A,#0x80
        MOV FSR1,A
        MOV A,#CHRBANK
        MOV BSR2,A
        MOV A,#0x80
        MOV FSR2,A
        MOV A,#PTR_F12UP
        MOV PTRCON,A
        CLR CLEN
        CLR CCUR
        CLR T1                          ; token index
ed_render_loop:
        MOV A,T1
        JEQ A,CUR,ed_render_cursor
ed_render_token:
        MOV A,T1
        JEQ A,LEN,ed_render_end
        MOV A,INDF1
        JGE A,#TOK_CONST_LO,ed_render_named
        MOV INDF2,A
        INC CLEN
        INC T1
        JMP ed_render_loop
ed_render_named:
        CALL tok_name
ed_render_name:
        TBLRD ACC,+
        JEQ A,#0,ed_render_named_end
        MOV INDF2,A
        INC CLEN
        JMP ed_render_name
ed_render_named_end:
        INC T1
        JMP ed_render_loop
ed_render_cursor:
        MOV A,CLEN
        MOV CCUR,A
        JMP ed_render_token
ed_render_end:
        MOV A,CLEN
        SUB A,#128
        JEQ A,#0,ed_render_done
        MOV T2,A
        MOV A,#' '
ed_render_fill:
        MOV INDF2,A
        DJNZ T2,ed_render_fill
ed_render_done:
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        RET

; ed_show: the entry on the upper half, with the cursor when F_CURSOR.
ed_show:
        CALL ed_render
        CALL lcd_draw_rows
        JMP lcd_cursor

; ed_blank: the 128 characters of CHRBANK := blanks. Leaves PTRCON with
; FSR2 stepping upwards.
ed_blank:
        MOV A,#CHRBANK
        MOV BSR2,A
        MOV A,#0x80
        MOV FSR2,A
        MOV A,#PTR_F2UP
        MOV PTRCON,A
        MOV A,#128
        MOV T2,A
        MOV A,#' '
ed_blank_loop:
        MOV INDF2,A
        DJNZ T2,ed_blank_loop
        RET

; ed_message: the program-memory text at TABPTR (NUL-terminated) alone on
; the upper half, centred on its second row.
ed_message:
        CALL ed_blank
        ; Length of the text, then its place: 32 + (32 - length) / 2.
        MOV A,TABPTRL
        MOV T3,A
        MOV A,TABPTRM
        MOV T4,A
        CLR T2
ed_message_len:
        TBLRD ACC,+
        JEQ A,#0,ed_message_place
        INC T2
        JMP ed_message_len
ed_message_place:
        MOV A,T3
        MOV TABPTRL,A
        MOV A,T4
        MOV TABPTRM,A
        MOV A,T2
        SUB A,#32
        BCLR STATUS,C
        RRC A,ACC
        ADD A,#0x80 + 32
        MOV FSR2,A
        MOV A,#CHRBANK                  ; the blanking stepped it to the next bank
        MOV BSR2,A
ed_message_copy:
        TBLRD ACC,+
        JEQ A,#0,ed_message_draw
        MOV INDF2,A
        JMP ed_message_copy
ed_message_draw:
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        JMP lcd_draw_rows

; ed_page: the program-memory text at TABPTR (NUL-terminated) on the upper
; half from the start of the first row; '|' starts the next row. The icons
; are drawn again, the cursor is not.
ed_page:
        CALL ed_blank
        MOV A,#CHRBANK
        MOV BSR2,A
        MOV A,#0x80
        MOV FSR2,A
        MOV T2,A                        ; the start of the row
ed_page_copy:
        TBLRD ACC,+
        JEQ A,#0,ed_page_draw
        JEQ A,#'|',ed_page_row
        MOV INDF2,A
        JMP ed_page_copy
ed_page_row:
        MOV A,#32
        ADD T2,A
        MOV A,T2
        MOV FSR2,A
        JMP ed_page_copy
ed_page_draw:
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        JMP lcd_draw_rows
