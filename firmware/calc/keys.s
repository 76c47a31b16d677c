; KV-9 Ultra firmware: the keyboard.
;
; The keys sit on a matrix of 8 strobe lines (PORTB, outputs) and 7 scan
; lines (PORTA, inputs with pull-ups). A held key joins its two lines, so
; with one strobe driven low a held key on it pulls its scan line low. At
; rest all strobes are low: any key then pulls its scan line low, which is
; what wakes the idle CPU (PAWAKE).
;
; The scan drives one strobe at a time; the key lines follow the strobe by
; the next instruction. A key counts once it has been seen by two scans in
; a row, and it is acted on once; the next key is taken only after a scan
; state other than it has been confirmed the same way (two scans with no
; key, or two with another key). A key held down therefore gives exactly
; one key event and never repeats, except the cursor keys Left and Right,
; which repeat after half a second (timer 0) while held. While a key that
; does not repeat is held, the CPU idles between scans ten milliseconds
; apart (keys_wait).

; keys_init: the ports of the matrix.
keys_init:
        MOV A,#0xFF
        MOV PADC,A                      ; scan lines: inputs
        MOV PAPU,A                      ; with pull-ups
        CLR PBPU
        CLR PBDC                        ; strobe lines: outputs
        CLR PORTB                       ; all strobes low
        CLR PAXIE                       ; no port interrupts
        MOV A,#0x7F
        MOV PAWAKE,A                    ; every scan line wakes the CPU
        MOV A,#0x80
        MOV KEYCON,A                    ; KE: keys evaluated, no hardware scan
        MOV A,#0xFF
        MOV KEY_CAND,A
        MOV KEY_ACT,A
        MOV A,#2
        MOV KEY_SEEN,A
        RET

; keys_scan: ACC := the matrix place (strobe x 8 + scan line) of a held
; key, or 0xFF. Leaves all strobes low.
keys_scan:
        MOV A,#0xFE
        MOV T0,A                        ; the strobe pattern
        CLR T1                          ; its strobe number
keys_scan_strobe:
        MOV A,T0
        MOV PORTB,A
        CPL A,PORTA
        AND A,#0x7F
        JBC STATUS,Z,keys_scan_found
        BSET STATUS,C
        RLC T0
        INC T1
        MOV A,T1
        JLE A,#7,keys_scan_strobe
        CLR PORTB
        MOV A,#0xFF
        RET
keys_scan_found:
        CLR PORTB
        MOV T0,A
        CLR T2                          ; the scan line: the lowest bit
keys_scan_bit:
        RRC T0
        JBS STATUS,C,keys_scan_place
        INC T2
        JMP keys_scan_bit
keys_scan_place:
        MOV A,T1
        ADD A,ACC
        ADD A,ACC
        ADD A,ACC
        ADD A,T2
        RET

; keys_poll: one scan and its confirmation. ACC := the code (1..50) of a key
; just confirmed, or of a held cursor key repeating; 0 when there is nothing
; to act on. Z is set for 0.
keys_poll:
        CALL keys_scan
        JEQ A,KEY_CAND,keys_poll_same
        MOV KEY_CAND,A
        MOV A,#1
        MOV KEY_SEEN,A
        CLR ACC
        RET
keys_poll_same:
        MOV A,KEY_SEEN
        JEQ A,#255,keys_poll_held
        INC KEY_SEEN
        MOV A,KEY_SEEN
        JEQ A,#2,keys_poll_confirmed
keys_poll_held:                         ; the confirmed state goes on
        MOV A,KEY_ACT
        JEQ A,#0xFF,keys_poll_none
        JBC INTFLAG,TMR0I,keys_poll_none ; timer 0 runs for a held cursor key
        BCLR INTFLAG,TMR0I
        JMP keys_poll_code
keys_poll_none:
        CLR ACC
        RET
keys_poll_confirmed:
        MOV A,KEY_CAND
        JEQ A,KEY_ACT,keys_poll_none
        MOV KEY_ACT,A
        CLR T0CON                       ; a repeat ends with its key
        BCLR INTFLAG,TMR0I
        JEQ A,#0xFF,keys_poll_none
        CALL keys_poll_code
        JEQ A,#KEY_LEFT,keys_repeat_start
        JEQ A,#KEY_RIGHT,keys_repeat_start
        TST ACC
        RET
; keys_poll_code: ACC := the key code at matrix place KEY_ACT, Z clear.
keys_poll_code:
        TABPTR_AT keymap
        MOV A,KEY_ACT
        TBLRDA ACC
        TST ACC
        RET

; keys_repeat_start: a cursor key (code in ACC, kept) repeats while held:
; first after REPEAT_DELAY, then every REPEAT_RATE counting steps of timer
; 0 (one step per 30 microseconds), each overflow raising TMR0I.
REPEAT_DELAY    = 16667                 ; half a second
REPEAT_RATE     = 3333                  ; ten a second
keys_repeat_start:
        MOV T0,A
        MOV A,#(REPEAT_DELAY - 1) & 0xFF
        MOV TRL0L,A
        MOV A,#(REPEAT_DELAY - 1) >> 8
        MOV TRL0H,A
        MOV A,#0x08
        MOV T0CON,A                     ; T0EN: counts from the delay
        MOV A,#(REPEAT_RATE - 1) & 0xFF
        MOV TRL0L,A
        MOV A,#(REPEAT_RATE - 1) >> 8
        MOV TRL0H,A                     ; the reloads after it
        MOV A,T0
        TST ACC
        RET

; keys_wait: the main loop's wait when keys_poll found nothing to act on.
; Returns at once while the scan state is not confirmed (one scan saw it)
; or a cursor key repeats (timer 0 counts only while the CPU runs). With
; every key up and the release confirmed it idles (MS1 = 1) until a key
; pulls its scan line low or timer 1 overflows for the blink. With the
; confirmed key still held it idles until timer 1 wakes it for the next
; scan: PAWAKE is cleared (the held key holds its line low, which would wake
; the CPU at once) and timer 1 starts anew on HELD_LOAD x 16 steps (about
; 10 ms; started at every such wait, since a key event in between starts the
; blink's phase); F_HELD says so, and the first wait after the keys went up
; gives PAWAKE and the blink's period back. The wake of a held key's wait is
; no blink: TMR1I is cleared, and the cursor keeps its phase until the keys
; are up. Worst case 20 instructions and one SLEEP (the release's wait,
; with blink_timer).
HELD_LOAD       = 21                    ; x 16 steps of 30 us: 10.1 ms
keys_wait:
        MOV A,KEY_SEEN
        JLE A,#1,keys_wait_scan
        MOV A,KEY_ACT
        JEQ A,#0xFF,keys_wait_up
        JBS T0CON,3,keys_wait_scan      ; T0EN: a cursor key repeats
        BSET FLAGS,F_HELD
        CLR PAWAKE
        MOV A,#HELD_LOAD - 1
        MOV TRL1,A
        MOV A,#0x01
        MOV T1CON,A                     ; the prescaler first: the start uses it
        MOV A,#0x89
        MOV T1CON,A                     ; T1WKEN, T1EN, prescaler 16: from now
        SLEEP
        BCLR INTFLAG,TMR1I              ; the scan's wake, not the blink's
keys_wait_scan:
        RET
keys_wait_up:
        MOV A,KEY_CAND
        JEQ A,#0xFF,keys_wait_released
        RET
keys_wait_released:
        JBC FLAGS,F_HELD,keys_wait_sleep
        BCLR FLAGS,F_HELD
        MOV A,#0x7F
        MOV PAWAKE,A                    ; every scan line wakes the CPU again
        CALL blink_timer
        BCLR INTFLAG,TMR1I
keys_wait_sleep:
        SLEEP
        RET

; Key code of each matrix place: strobe x 8 + scan line; 0 where no key is.
keymap:
        .db  2,  3,  4,  1, 20, 50, 23,  0  ; strobe 0: 1 2 3 0 . x10 =
        .db  5,  6,  7, 12, 46, 14,  0,  0  ; strobe 1: 4 5 6 + - Ans
        .db  8,  9, 10, 33, 18, 17,  0,  0  ; strobe 2: 7 8 9 x / DEL
        .db 39, 22, 30, 41, 42, 11,  0,  0  ; strobe 3: RCL ENG ( ) S-D AC
        .db 34, 19, 49, 44, 16, 32,  0,  0  ; strobe 4: (-) DMS x-1 sin cos M+
        .db 24, 45, 37, 38, 29, 47,  0,  0  ; strobe 5: frac sqrt x2 x^y log tan
        .db 36, 25, 21, 15, 28, 27,  0,  0  ; strobe 6: OPTN CALC down sum x ln
        .db 43, 13, 26, 48, 40, 31,  0,  0  ; strobe 7: SHIFT ALPHA left up right MENU
        .assert $ - keymap == 8 * 8 / 2, "keymap: 8 places for each of the 8 strobes"
