; KV-9 Ultra firmware: the history of entries.
;
; Every entry that = computes is kept, newest last, in a ring of HIST_MAX
; slots, one bank each (HISTBANK..): the token count at 0x80, the tokens
; from 0x81 on. HCNT slots are in use, HNEW is the newest. Up shows the
; entry before the one shown (HPOS counts back from the newest, 0 while
; none is recalled), Down the one after it; the UP and DOWN icons are lit
; while there is one more that way. An entry equal to the newest kept is
; not kept twice. The history starts empty at every start.

HISTBANK        = 32
HIST_MAX        = 16

        .data calc_history, 0x80, 0xFF, HISTBANK, HIST_MAX
HIST_LEN:       .ds 1   ; a slot's token count
HIST_TOKENS:    .ds MAX_TOKENS
        .ends

; hist_bank: ACC := the bank of the ACC-th newest slot (1 = the newest).
hist_bank:
        MOV T0,A
        MOV A,HNEW
        ADD A,#HIST_MAX + 1             ; + HIST_MAX keeps it positive
        MOV T1,A
        MOV A,T0
        SUB T1,A                        ; HNEW + HIST_MAX + 1 - k
        MOV A,T1
        AND A,#HIST_MAX - 1
        ADD A,#HISTBANK
        RET

; hist_save: the entry into the history, unless it is empty or equal to the
; newest kept.
hist_save:
        CLR HPOS
        MOV A,LEN
        JEQ A,#0,hist_save_done
        MOV A,HCNT
        JEQ A,#0,hist_save_new
        ; Equal to the newest?
        MOV A,#1
        CALL hist_bank
        MOV BSR2,A
        MOV A,#HIST_LEN
        MOV FSR2,A
        MOV A,INDF2
        JEQ A,LEN,hist_save_compare
        JMP hist_save_new
hist_save_compare:
        MOV A,#TOKBANK
        MOV BSR1,A
        MOV A,#ENTRY_TOKENS
        MOV FSR1,A
        MOV A,#HIST_TOKENS
        MOV FSR2,A
        MOV A,#PTR_F12UP
        MOV PTRCON,A
        MOV A,LEN
        MOV T2,A
hist_save_cmp_loop:
        MOV A,INDF1
        MOV T3,A
        MOV A,INDF2
        JEQ A,T3,hist_save_cmp_next
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        JMP hist_save_new
hist_save_cmp_next:
        DJNZ T2,hist_save_cmp_loop
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
        RET                             ; the same entry
hist_save_new:
        MOV A,HNEW
        ADD A,#1
        AND A,#HIST_MAX - 1
        MOV HNEW,A
        MOV A,HCNT
        JGE A,#HIST_MAX,hist_save_copy
        INC HCNT
hist_save_copy:
        MOV A,#1
        CALL hist_bank
        MOV BSR2,A
        MOV A,#HIST_LEN
        MOV FSR2,A
        MOV A,LEN
        MOV INDF2,A
        MOV A,#HIST_TOKENS
        MOV FSR2,A
        MOV A,#TOKBANK
        MOV BSR1,A
        MOV A,#ENTRY_TOKENS
        MOV FSR1,A
        MOV A,LEN
        MOV T2,A
        MOV A,#PTR_F12UP
        MOV PTRCON,A
        REPEAT T2
        MOV INDF2,INDF1
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
hist_save_done:
        RET

; hist_load: the HPOS-th newest entry becomes the entry, the cursor at its
; end.
hist_load:
        MOV A,HPOS
        CALL hist_bank
        MOV BSR1,A
        MOV A,#HIST_LEN
        MOV FSR1,A
        MOV A,INDF1
        MOV LEN,A
        MOV CUR,A
        MOV T2,A
        JEQ A,#0,hist_load_done
        MOV A,#HIST_TOKENS
        MOV FSR1,A
        MOV A,#TOKBANK
        MOV BSR2,A
        MOV A,#ENTRY_TOKENS
        MOV FSR2,A
        MOV A,#PTR_F12UP
        MOV PTRCON,A
        REPEAT T2
        MOV INDF2,INDF1
        MOV A,#PTR_PLAIN
        MOV PTRCON,A
hist_load_done:
        RET

; do_up, do_down: the entry before or after the one shown. From a result or
; a new entry Up shows the newest.
do_up:
        MOV A,HPOS
        JGE A,HCNT,key_redraw_cursor    ; no earlier one
        INC HPOS
        JMP hist_show
do_down:
        MOV A,HPOS
        JLE A,#1,key_redraw_cursor      ; none, or the newest is shown
        DEC HPOS
hist_show:
        BCLR FLAGS,F_RESULT
        CALL lcd_clear_lower
        CALL hist_load
        JMP ed_show

; hist_arrows: T5 bit 0 := an earlier entry than the one shown is kept (UP),
; bit 1 := a later one (DOWN). Keeps T6.
hist_arrows:
        MOV A,HPOS
        JGE A,HCNT,hist_arrows_down
        BSET T5,0
hist_arrows_down:
        MOV A,HPOS
        JLE A,#1,hist_arrows_done
        BSET T5,1
hist_arrows_done:
        RET
