// The programs the CPU and machine benchmarks run.
#pragma once

namespace benchprograms {

// Loop-heavy: ALU, indirect addressing with post-increment, calls, table
// reads, decrement-and-jump. It starts at address 0; an image for the
// machine, whose download zeroes words 12..19, puts kMachineEntry first.
inline const char* const kLoopProgram = R"(
TABLE = 0x400
outer:
    MOV A,#0x33          ; FSR0 and FSR1 post-increment
    MOV PTRCON,A
    MOV A,#0x40
    MOV FSR0,A
    MOV A,#0x80
    MOV FSR1,A
    MOV TABPTRH,#0
    MOV TABPTRM,#((TABLE * 2) >> 8)
    MOV TABPTRL,#((TABLE * 2) & 0xFF)
    MOV A,#16
    MOV 0x7F,A
inner:
    TBLRD 0x70,+         ; a table byte
    MOV A,0x70
    ADD INDF0,A          ; common RAM through FSR0
    XOR A,INDF1          ; banked RAM through FSR1
    MOV INDF1,A
    CALL mix
    DJNZ 0x7F,inner
    JMP outer
mix:
    ADDC A,#3
    RLC 0x71
    RET
.org TABLE
    .dw 0x0102, 0x0304, 0x0506, 0x0708, 0x090A, 0x0B0C, 0x0D0E, 0x0F10
)";

// The bare instruction engine: one-cycle instructions that touch nothing.
inline const char* const kNopProgram = R"(
loop:
    NOP
    NOP
    NOP
    NOP
    NOP
    NOP
    NOP
    JMP loop
)";

// Jumps over the words the machine's download zeroes, to the loop's start.
inline const char* const kMachineEntry = R"(
    LJMP outer
.org 0x20
)";

} // namespace benchprograms
