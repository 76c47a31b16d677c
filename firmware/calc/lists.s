; KV-9 Ultra firmware: the OPTN, CONST and CONV lists.
;
; OPTN shows its functions on one page (1 sinh( .. 7 Abs(); a digit types
; one. CONST and CONV show 8 of their 40 entries per page, Up and Down turn
; the pages (round the ends), and two digits choose an entry (01..40; a
; pair outside it is ignored): CONST types the constant as an operand,
; CONV the conversion as a postfix operator (after a result it starts with
; Ans). AC leaves a list, other keys are ignored. The pages are in
; calctab.s.

MODE_OPTN       = 9
MODE_CONST      = 10
MODE_CONV       = 11

do_optn:
        TABPTR_AT xt_optn_page
        MOV A,CMODE
        JEQ A,#CM_CMPLX,do_optn_cx
do_optn_enter:
        MOV A,#MODE_OPTN
        JMP mode_enter
do_optn_cx:                             ; the Complex mode's: 1 arg( .. 5 Im(
        TABPTR_AT xt_optn_cx_page
        JMP do_optn_enter
do_const:
        MOV A,#MODE_CONST
        JMP xl_open
do_conv:
        MOV A,#MODE_CONV
xl_open:
        MOV MODE,A
        MOV A,#0
        XPUT XL_PAGE
        MOV A,#0xFF
        XPUT XL_FIRST
; xl_draw: page XL_PAGE of list MODE.
xl_draw:
        BCLR FLAGS,F_CURSOR
        XGET XL_PAGE
        MOV T3,A
        MOV A,MODE
        JEQ A,#MODE_CONV,xl_draw_conv
        TABPTR_AT xt_const_page0
        MOV A,T3
        JEQ A,#0,ed_page
        TABPTR_AT xt_const_page1
        MOV A,T3
        JEQ A,#1,ed_page
        TABPTR_AT xt_const_page2
        MOV A,T3
        JEQ A,#2,ed_page
        TABPTR_AT xt_const_page3
        MOV A,T3
        JEQ A,#3,ed_page
        TABPTR_AT xt_const_page4
        JMP ed_page
xl_draw_conv:
        TABPTR_AT xt_conv_page0
        MOV A,T3
        JEQ A,#0,ed_page
        TABPTR_AT xt_conv_page1
        MOV A,T3
        JEQ A,#1,ed_page
        TABPTR_AT xt_conv_page2
        MOV A,T3
        JEQ A,#2,ed_page
        TABPTR_AT xt_conv_page3
        MOV A,T3
        JEQ A,#3,ed_page
        TABPTR_AT xt_conv_page4
        JMP ed_page

; xt_mode: key KEY_CODE (digit T2, or 0xFF) while one of these lists waits.
xt_mode:
        MOV A,MODE
        JEQ A,#MODE_OPTN,xl_optn_key
        MOV A,KEY_CODE
        JEQ A,#KEY_UP,xl_up
        JEQ A,#KEY_DOWN,xl_down
        MOV A,T2
        JEQ A,#0xFF,mode_ignore
        XGET XL_FIRST
        JEQ A,#0xFF,xl_digit1
        MOV T4,A                        ; n := first x 10 + T2
        ADD A,ACC
        ADD A,ACC
        ADD A,T4
        ADD A,ACC
        ADD A,T2
        MOV T3,A
        MOV A,#0xFF
        XPUT XL_FIRST
        MOV A,T3
        JEQ A,#0,xl_done
        JGE A,#41,xl_done
        MOV A,MODE
        MOV T4,A
        CLR MODE
        MOV A,T4
        JEQ A,#MODE_CONV,xl_take_conv
        MOV A,T3                        ; a constant: an operand
        JGE A,#33,xl_take_hi
        ADD A,#TOK_CONST_LO-1
        JMP key_operand
xl_take_hi:
        ADD A,#TOK_CONST_HI-33
        JMP key_operand
xl_take_conv:                           ; a conversion: after its operand
        MOV A,T3
        ADD A,#TOK_CONV-1
        JMP key_operator
xl_digit1:
        MOV A,T2
        XPUT XL_FIRST
xl_done:
        RET
xl_up:
        XGET XL_PAGE
        ADD A,#4
        JMP xl_turn
xl_down:
        XGET XL_PAGE
        ADD A,#1
xl_turn:
        JLE A,#4,xl_turn_set
        ADD A,#256-5
xl_turn_set:
        XPUT XL_PAGE
        MOV A,#0xFF
        XPUT XL_FIRST
        JMP xl_draw

xl_optn_key:
        MOV A,CMODE
        JEQ A,#CM_CMPLX,xl_optn_cx
        MOV A,T2
        JEQ A,#0,mode_ignore
        JGE A,#8,mode_ignore
        ADD A,#TOK_SINH-1
xl_optn_take:
        MOV T3,A
        CLR MODE
        MOV A,T3
        JMP key_operand
xl_optn_cx:
        MOV A,T2
        JEQ A,#0,mode_ignore
        JGE A,#8,mode_ignore
        JEQ A,#6,xl_optn_topol
        JEQ A,#7,xl_optn_torect
        JEQ A,#3,xl_optn_abs
        JLE A,#2,xl_optn_cx_lo
        ADD A,#255                      ; 4, 5: Re(, Im(
xl_optn_cx_lo:
        ADD A,#TOK_ARG-1
        JMP xl_optn_take
xl_optn_abs:
        MOV A,#TOK_ABS
        JMP xl_optn_take
xl_optn_topol:                          ; postfix, as a conversion
        MOV A,#TOK_TOPOL
        JMP xl_optn_post
xl_optn_torect:
        MOV A,#TOK_TORECT
xl_optn_post:
        MOV T3,A
        CLR MODE
        MOV A,T3
        JMP key_operator
