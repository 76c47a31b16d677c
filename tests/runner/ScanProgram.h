// A test program for key scripts, shared by the runner's and the machine's
// tests.
#pragma once

namespace runnertest {

// A test program: it counts its starts, then scans the key matrix for the
// keys "5" (strobe 1, scan 1) and "9" (strobe 2, scan 2) and counts each
// press once it has seen the key up again. The counts live in common RAM,
// which ON keeps.
inline constexpr char kScanProgram[] = R"(
        .reserve 12, 8
BOOTS   = 0x40
FIVES   = 0x41
NINES   = 0x42
        .org 0
        LJMP main
        .org 0x20
main:   INC BOOTS
        MOV A,#0xFF
        MOV PAPU,A              ; scan lines pulled up
        MOV A,#0x00
        MOV PBDC,A              ; strobe lines are outputs
        MOV A,#0x80
        MOV KEYCON,A
strobe1: MOV A,#0xFD
        MOV PORTB,A             ; strobe line 1 low
        JBS PORTA,1,nine
        INC FIVES
five:   JBC PORTA,1,five        ; until "5" is up
nine:   MOV A,#0xFB
        MOV PORTB,A             ; strobe line 2 low
        JBS PORTA,2,strobe1
        INC NINES
up9:    JBC PORTA,2,up9         ; until "9" is up
        JMP strobe1
)";
inline constexpr int kBoots = 0, kFives = 1, kNines = 2; // common RAM cells

} // namespace runnertest
