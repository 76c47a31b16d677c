// The executors of the instructions, one per krt2480::Op, by kind of
// instruction (CPU-internal: only the CPU's own files include it). Each is
// inline in its runner (CCpuRunners.h) and reached through the executor
// table on the executor's path (CCpuEngine.cpp).
#pragma once

#include "CCpu.h"

#include "CCpuDataSpace.h"

#include <Krt2480Isa.h>

#include <array>

// STATUS masks of the flag groups the instructions copy from the ALU.
namespace StatusMask {
// Bit n of a mask is bit n of STATUS, in the order listed at the right: C is bit 0 and SGE is bit
// 5, so six flags make 0x3F.
constexpr int32_t kSixFlags = 0x3F;                              // C DC Z OV SLE SGE
// Evaluates to 0x0D. DC, SLE and SGE are left out, so an increment or decrement does not copy
// them.
constexpr int32_t kCarryZeroOverflow = 1 << 0 | 1 << 2 | 1 << 3; // C Z OV
// Evaluates to 0x07. A decimal operation copies neither OV nor the two signed comparison flags.
constexpr int32_t kCarryDigitZero = 1 << 0 | 1 << 1 | 1 << 2;    // C DC Z

} // namespace StatusMask

// ---------------------------------------------------------------------------
// Program flow helpers
// ---------------------------------------------------------------------------

// Two-word conditional jumps: the target lies in the 64K-word half of the
// instruction's successor.
KRT_ALWAYS_INLINE void CCpu::ConditionalJump(uint16_t w2, bool taken)
{
    // The program counter has already moved past both words, so an untaken jump needs no action
    // and the half comes from the successor. An instruction at 0x0FFFE has its successor at
    // 0x10000, so w2 = 0x0123 leads to 0x10123, not 0x00123.
    if (taken)
        registers.SetPC((registers.GetPC() & 0x10000) | w2);
}

// A byte of program memory as data: the low byte of a word for an even byte
// address, the high byte for an odd one.
KRT_ALWAYS_INLINE void CCpu::TableRead(int32_t r, int32_t address)
{
    // The mask keeps the address within 24 bits, and the shift turns a byte address into a word
    // address. Byte address 5 reads word 2 and, being odd, takes its high byte.
    const uint16_t word = ReadProgramWord(int32_t((uint32_t(address) & 0xFFFFFF) >> 1));
    WriteData(r, (address & 1) ? word >> 8 : word & 0xFF);
}

// TBLRD r,+ and TBLRD r,-: the byte at TABPTR, then the pointer moves by one
// within its 24 bits.
KRT_ALWAYS_INLINE void CCpu::TableReadAndStep(int32_t r, int32_t step)
{
    // The next pointer is worked out from this copy, so whatever the write to r does cannot alter
    // the step. The mask wraps both ways: 0xFFFFFF + 1 gives 0, and 0 - 1 gives 0xFFFFFF. The
    // middle and low setters receive values wider than a byte and have to keep just the low eight
    // bits.
    const int32_t a = TablePointer();
    TableRead(r, a);
    const int32_t next = (a + step) & 0xFFFFFF;
    registers.SetTABPTRH(next >> 16);
    registers.SetTABPTRM(next >> 8);
    registers.SetTABPTRL(next);
}

// ---------------------------------------------------------------------------
// Special words and returns
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpNOP(uint16_t, uint16_t, int32_t) {}

// Has no operand: both flags are set to 1 whatever they held before.
KRT_ALWAYS_INLINE void CCpu::OpWDTRST(uint16_t, uint16_t, int32_t)
{
    registers.SetTOFlag(1);
    registers.SetPDFlag(1);
}

// The change of run state is left to EnterLowPower(). While the state is Sleeping or Idle,
// DriveByRunState() reports each step as Completed without running a machine cycle.
KRT_ALWAYS_INLINE void CCpu::OpSLEEP(uint16_t, uint16_t, int32_t)
{
    EnterLowPower();
}

// Takes back the address that a call pushed, which is already that of the word after the call, so
// nothing is added to it.
KRT_ALWAYS_INLINE void CCpu::OpRET(uint16_t, uint16_t, int32_t)
{
    registers.SetPC(PopAddress());
}

// Differs from RET in setting GLINTD to 1 once the return address is in place.
KRT_ALWAYS_INLINE void CCpu::OpRETI(uint16_t, uint16_t, int32_t)
{
    registers.SetPC(PopAddress());
    registers.SetGLINTD(1);
}

// ---------------------------------------------------------------------------
// Long and paged transfers
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpLJMP(uint16_t w, uint16_t w2, int32_t)
{
    // The full address is in the instruction, so this jump can cross between the 64K-word halves:
    // a high field of 1 with w2 = 0x2345 gives 0x12345.
    registers.SetPC(krt2480::FieldHi(w) << 16 | w2);
}

// pc is the address of the call itself. The return address skips both of its words: a call at
// 0x0100 pushes 0x0102.
KRT_ALWAYS_INLINE void CCpu::OpLCALL(uint16_t w, uint16_t w2, int32_t pc)
{
    PushAddress(pc + 2);
    registers.SetPC(krt2480::FieldHi(w) << 16 | w2);
}

// A one-word call, hence pc + 1. The target comes from the word alone and does not depend on where
// the call stands.
KRT_ALWAYS_INLINE void CCpu::OpTCALL(uint16_t w, uint16_t, int32_t pc)
{
    PushAddress(pc + 1);
    registers.SetPC(krt2480::FieldAbs(w));
}

// The target is derived from the jump's own address, not from its successor's. This matters for a
// jump in the last word of a page.
KRT_ALWAYS_INLINE void CCpu::OpJMP(uint16_t w, uint16_t, int32_t pc)
{
    registers.SetPC(int32_t(krt2480::PageTarget(uint32_t(pc), w)));
}

// Reaches the same target as JMP would from this address, after pushing the address of the
// following word.
KRT_ALWAYS_INLINE void CCpu::OpCALL(uint16_t w, uint16_t, int32_t pc)
{
    PushAddress(pc + 1);
    registers.SetPC(int32_t(krt2480::PageTarget(uint32_t(pc), w)));
}

// ---------------------------------------------------------------------------
// Nibble moves and exchanges (r is written before ACC)
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpRRD(uint16_t w, uint16_t, int32_t)
{
    // A rotation to the right through three nibbles: the low nibble of ACC enters r at the top and
    // the low nibble of r drops into ACC. ACC = 0x12 and r = 0x34 give r = 0x23 and ACC = 0x14.
    // The old r is kept in v because r is overwritten first.
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, (Acc() & 0x0F) << 4 | v >> 4);
    SetAcc((Acc() & 0xF0) | (v & 0x0F));
}

// The opposite rotation: ACC = 0x12 and r = 0x34 give r = 0x42 and ACC = 0x13. The high nibble of
// ACC takes no part.
KRT_ALWAYS_INLINE void CCpu::OpRLD(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, (v & 0x0F) << 4 | (Acc() & 0x0F));
    SetAcc((Acc() & 0xF0) | v >> 4);
}

// Swaps the two low nibbles and keeps both high ones: ACC = 0x12 and r = 0x34 give r = 0x32 and
// ACC = 0x14.
KRT_ALWAYS_INLINE void CCpu::OpXCHL(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, (v & 0xF0) | (Acc() & 0x0F));
    SetAcc((Acc() & 0xF0) | (v & 0x0F));
}

// Swaps the high nibble of r with the low nibble of ACC, not with its high one: ACC = 0x12 and r =
// 0x34 give r = 0x24 and ACC = 0x13.
KRT_ALWAYS_INLINE void CCpu::OpXCHH(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, (Acc() & 0x0F) << 4 | (v & 0x0F));
    SetAcc((Acc() & 0xF0) | v >> 4);
}

// ACC has to reach r before SetAcc() replaces it, and v holds the old r meanwhile. No flag is set.
KRT_ALWAYS_INLINE void CCpu::OpXCH(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, Acc());
    SetAcc(v);
}

// The high nibble of r survives, so r has to be read first: ACC = 0x12 and r = 0x34 give r = 0x32.
KRT_ALWAYS_INLINE void CCpu::OpMOVLN_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, (v & 0xF0) | (Acc() & 0x0F));
}

// The nibble comes from the low half of ACC: ACC = 0x12 and r = 0x34 give r = 0x24.
KRT_ALWAYS_INLINE void CCpu::OpMOVHN_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, (Acc() & 0x0F) << 4 | (v & 0x0F));
}

// Unlike the move into r, this one clears the other nibble of the destination: r = 0x34 gives ACC
// = 0x04.
KRT_ALWAYS_INLINE void CCpu::OpMOVLN_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    SetAcc(ReadData(r) & 0x0F);
}

// The high nibble arrives in the low half of ACC and the rest becomes zero: r = 0x34 gives ACC =
// 0x03.
KRT_ALWAYS_INLINE void CCpu::OpMOVHN_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    SetAcc(ReadData(r) >> 4);
}

// ---------------------------------------------------------------------------
// Rotates and shifts through C
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpRRC_A_R(uint16_t w, uint16_t, int32_t)
{
    // The old carry must enter bit 7 before bit 0 of r replaces it. With C = 1, r = 0x02 gives ACC
    // = 0x81 and C = 0.
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc(Carry() << 7 | v >> 1);
    SetCarry(v & 1);
}

// The same rotation with the result in r. v supplies both the result and the new carry, so r is
// read once.
KRT_ALWAYS_INLINE void CCpu::OpRRC_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, Carry() << 7 | v >> 1);
    SetCarry(v & 1);
}

// The mask drops the bit that moves out at the top, which is then taken from v as the new carry.
// With C = 1, r = 0x81 gives ACC = 0x03 and C = 1.
KRT_ALWAYS_INLINE void CCpu::OpRLC_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc((v << 1 | Carry()) & 0xFF);
    SetCarry(v >> 7);
}

// As RLC into ACC, but r is rewritten and ACC stays as it was.
KRT_ALWAYS_INLINE void CCpu::OpRLC_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, (v << 1 | Carry()) & 0xFF);
    SetCarry(v >> 7);
}

// Shifts C in but does not store the bit shifted out, which is where it differs from RRC. With C =
// 1, r = 0x03 gives ACC = 0x81 and C is still 1.
KRT_ALWAYS_INLINE void CCpu::OpSHRC_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    SetAcc(Carry() << 7 | ReadData(r) >> 1);
}

// The top bit of r is lost and C keeps its value: with C = 0, r = 0x81 gives ACC = 0x02.
KRT_ALWAYS_INLINE void CCpu::OpSHLC_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    SetAcc((ReadData(r) << 1 | Carry()) & 0xFF);
}

// r = 0x34 gives ACC = 0x43, while r keeps its value.
KRT_ALWAYS_INLINE void CCpu::OpSWAP_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc((v & 0x0F) << 4 | v >> 4);
}

// Reads with ReadModify() because the same r is written back, as the other executors here that
// rewrite r from its old value do, except the binary arithmetic ones, which use ReadLinear().
KRT_ALWAYS_INLINE void CCpu::OpSWAP_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, (v & 0x0F) << 4 | v >> 4);
}

// ---------------------------------------------------------------------------
// Arithmetic and logic: one operation, its operand and where the result goes
// ---------------------------------------------------------------------------

// The operand of an instruction whose result goes to ACC: r read as data,
// or the literal k.
template <CCpu::Source source> KRT_ALWAYS_INLINE int32_t CCpu::SourceOperand(uint16_t w)
{
    // Chosen at compile time, so the literal form makes no access to data space.
    if constexpr (source == Source::K)
        return krt2480::FieldK(w);
    else
        return ReadData(krt2480::FieldR(w));
}

// The operation on the operand v and ACC (with the carry flag as its carry
// in, or 1 - C as its borrow): sums take the destination first, differences
// are v - ACC (DEC: v - 1), as the instruction set defines them. The ALU
// holds the flags of the result.
template <CCpu::AluOp op, bool intoAcc> KRT_ALWAYS_INLINE int32_t CCpu::Calculate(int32_t v)
{
    // Differences do not look at intoAcc: even SUB into ACC computes r - ACC, so v = 5 and ACC = 3
    // give 2. A clear C means a borrow is due, so SUBB gives 1 for the same operands when C = 0
    // and 2 when C = 1. The last branch serves the decimal subtraction.
    if constexpr (op == AluOp::Add)
        return intoAcc ? alu.AddBytes(Acc(), v, 0) : alu.AddBytes(v, Acc(), 0);
    else if constexpr (op == AluOp::AddWithCarry)
        return intoAcc ? alu.AddBytes(Acc(), v, Carry()) : alu.AddBytes(v, Acc(), Carry());
    else if constexpr (op == AluOp::Increment)
        return alu.AddBytes(1, v, 0);
    else if constexpr (op == AluOp::Subtract)
        return alu.SubtractBytes(v, Acc(), 0);
    else if constexpr (op == AluOp::SubtractWithBorrow)
        return alu.SubtractBytes(v, Acc(), 1 - Carry());
    else if constexpr (op == AluOp::Decrement)
        return alu.SubtractBytes(v, 1, 0);
    else if constexpr (op == AluOp::DecimalAddWithCarry)
        return intoAcc ? alu.DecimalAdd(Acc(), v, Carry()) : alu.DecimalAdd(v, Acc(), Carry());
    else
        return alu.DecimalSubtract(v, Acc(), 1 - Carry());
}

// The STATUS flags an operation copies from the ALU.
constexpr int32_t CCpu::FlagsOf(AluOp op)
{
    // The default covers the binary additions and subtractions, with or without carry. A new AluOp
    // would also get all six flags unless it is listed here.
    switch (op) {
    case AluOp::Increment:
    case AluOp::Decrement: return StatusMask::kCarryZeroOverflow;
    case AluOp::DecimalAddWithCarry:
    case AluOp::DecimalSubtractWithBorrow: return StatusMask::kCarryDigitZero;
    default: return StatusMask::kSixFlags;
    }
}

// The calculation has to come before SetFlags(), both because it may use the old carry and because
// the ALU holds the flags of its latest result. No other ALU operation may be put between the two.
template <CCpu::AluOp op, CCpu::Source source>
KRT_ALWAYS_INLINE void CCpu::CalculateIntoAcc(uint16_t w)
{
    const int32_t v = SourceOperand<source>(w);
    SetAcc(Calculate<op, true>(v));
    SetFlags(FlagsOf(op));
}

// The result to r, the flags taken before the write. A binary result
// carries (a sum) or borrows (a difference) into the high byte of a register
// pair, whose low byte r reads as one 8-bit linear value (ReadLinear); a
// decimal one does neither.
template <CCpu::AluOp op> KRT_ALWAYS_INLINE void CCpu::CalculateIntoR(uint16_t w)
{
    // Decides two things together: a decimal operation reads r without the linear view and later
    // leaves the high byte of a pair alone.
    constexpr bool kDecimal =
        op == AluOp::DecimalAddWithCarry || op == AluOp::DecimalSubtractWithBorrow;
    // Picks the direction of the ripple into the high byte. Increment is not listed, so it carries
    // like a sum.
    constexpr bool kBorrows =
        op == AluOp::Subtract || op == AluOp::SubtractWithBorrow || op == AluOp::Decrement;
    // r is extracted once and used for the read, the write and the ripple into the high byte.
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = kDecimal ? ReadModify(r) : ReadLinear(r);
    const int32_t result = Calculate<op, false>(v);
    // A copy of the ALU's flags, so that nothing done by the write can change what STATUS
    // receives.
    const int32_t flags = alu.StatusBits();
    WriteData(r, result);
    SetFlagBits(FlagsOf(op), flags);
    // Runs last, when the low byte and the flags are in place. If r is the low byte of a pair
    // holding 0x12FF, INC leaves 0x00 in it and the carry makes the high byte 0x13.
    if constexpr (kBorrows)
        BorrowFromHighByte(r);
    else if constexpr (!kDecimal)
        CarryIntoHighByte(r);
}

// OR, AND, XOR with ACC, and CPL (the complement of v alone).
template <CCpu::LogicOp op> KRT_ALWAYS_INLINE int32_t CCpu::Combine(int32_t v)
{
    // The complement needs the mask because ~ works on 32 bits: ~0x0F is 0xFFFFFFF0, which must
    // become 0xF0. The other three stay within a byte when both operands do.
    if constexpr (op == LogicOp::Or)
        return v | Acc();
    else if constexpr (op == LogicOp::And)
        return v & Acc();
    else if constexpr (op == LogicOp::Xor)
        return v ^ Acc();
    else
        return ~v & 0xFF;
}

// SetZero() takes the result itself, not a flag value, so a result of 0 sets Z. Carry and the
// other flags are not touched, and the ALU is not used.
template <CCpu::LogicOp op, CCpu::Source source>
KRT_ALWAYS_INLINE void CCpu::CombineIntoAcc(uint16_t w)
{
    const int32_t v = Combine<op>(SourceOperand<source>(w));
    SetAcc(v);
    SetZero(v);
}

// Z follows the computed value, not a second read of r after the write.
template <CCpu::LogicOp op> KRT_ALWAYS_INLINE void CCpu::CombineIntoR(uint16_t w)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = Combine<op>(ReadModify(r));
    WriteData(r, v);
    SetZero(v);
}

// The executors of the arithmetic and logic instructions.
// clang-format off
KRT_ALWAYS_INLINE void CCpu::OpADD_A_R(uint16_t w, uint16_t, int32_t)   { CalculateIntoAcc<AluOp::Add, Source::R>(w); }
KRT_ALWAYS_INLINE void CCpu::OpADDC_A_R(uint16_t w, uint16_t, int32_t)  { CalculateIntoAcc<AluOp::AddWithCarry, Source::R>(w); }
// The result is r - ACC, with ACC as the subtrahend.
KRT_ALWAYS_INLINE void CCpu::OpSUB_A_R(uint16_t w, uint16_t, int32_t)   { CalculateIntoAcc<AluOp::Subtract, Source::R>(w); }
KRT_ALWAYS_INLINE void CCpu::OpSUBB_A_R(uint16_t w, uint16_t, int32_t)  { CalculateIntoAcc<AluOp::SubtractWithBorrow, Source::R>(w); }
// Leaves r + 1 in ACC; r itself keeps its value and the old ACC is lost.
KRT_ALWAYS_INLINE void CCpu::OpINC_A_R(uint16_t w, uint16_t, int32_t)   { CalculateIntoAcc<AluOp::Increment, Source::R>(w); }
KRT_ALWAYS_INLINE void CCpu::OpDEC_A_R(uint16_t w, uint16_t, int32_t)   { CalculateIntoAcc<AluOp::Decrement, Source::R>(w); }
// There is no decimal addition without carry in this set, so C has to be set as needed beforehand.
KRT_ALWAYS_INLINE void CCpu::OpDADDC_A_R(uint16_t w, uint16_t, int32_t) { CalculateIntoAcc<AluOp::DecimalAddWithCarry, Source::R>(w); }
KRT_ALWAYS_INLINE void CCpu::OpDSUBB_A_R(uint16_t w, uint16_t, int32_t) { CalculateIntoAcc<AluOp::DecimalSubtractWithBorrow, Source::R>(w); }
KRT_ALWAYS_INLINE void CCpu::OpADD_A_K(uint16_t w, uint16_t, int32_t)   { CalculateIntoAcc<AluOp::Add, Source::K>(w); }
KRT_ALWAYS_INLINE void CCpu::OpADDC_A_K(uint16_t w, uint16_t, int32_t)  { CalculateIntoAcc<AluOp::AddWithCarry, Source::K>(w); }
// Computes k - ACC, so the literal is what ACC is subtracted from.
KRT_ALWAYS_INLINE void CCpu::OpSUB_A_K(uint16_t w, uint16_t, int32_t)   { CalculateIntoAcc<AluOp::Subtract, Source::K>(w); }
KRT_ALWAYS_INLINE void CCpu::OpSUBB_A_K(uint16_t w, uint16_t, int32_t)  { CalculateIntoAcc<AluOp::SubtractWithBorrow, Source::K>(w); }
// From here on the result goes to r. The binary forms also adjust the high byte of a register
// pair.
KRT_ALWAYS_INLINE void CCpu::OpADD_R_A(uint16_t w, uint16_t, int32_t)   { CalculateIntoR<AluOp::Add>(w); }
KRT_ALWAYS_INLINE void CCpu::OpADDC_R_A(uint16_t w, uint16_t, int32_t)  { CalculateIntoR<AluOp::AddWithCarry>(w); }
KRT_ALWAYS_INLINE void CCpu::OpSUB_R_A(uint16_t w, uint16_t, int32_t)   { CalculateIntoR<AluOp::Subtract>(w); }
KRT_ALWAYS_INLINE void CCpu::OpSUBB_R_A(uint16_t w, uint16_t, int32_t)  { CalculateIntoR<AluOp::SubtractWithBorrow>(w); }
KRT_ALWAYS_INLINE void CCpu::OpINC_R(uint16_t w, uint16_t, int32_t)     { CalculateIntoR<AluOp::Increment>(w); }
KRT_ALWAYS_INLINE void CCpu::OpDEC_R(uint16_t w, uint16_t, int32_t)     { CalculateIntoR<AluOp::Decrement>(w); }
// The decimal forms work on the single byte r, without a ripple into a high byte.
KRT_ALWAYS_INLINE void CCpu::OpDADDC_R_A(uint16_t w, uint16_t, int32_t) { CalculateIntoR<AluOp::DecimalAddWithCarry>(w); }
KRT_ALWAYS_INLINE void CCpu::OpDSUBB_R_A(uint16_t w, uint16_t, int32_t) { CalculateIntoR<AluOp::DecimalSubtractWithBorrow>(w); }
// The logic instructions from here on change no flag but Z.
KRT_ALWAYS_INLINE void CCpu::OpOR_A_R(uint16_t w, uint16_t, int32_t)    { CombineIntoAcc<LogicOp::Or, Source::R>(w); }
KRT_ALWAYS_INLINE void CCpu::OpAND_A_R(uint16_t w, uint16_t, int32_t)   { CombineIntoAcc<LogicOp::And, Source::R>(w); }
KRT_ALWAYS_INLINE void CCpu::OpXOR_A_R(uint16_t w, uint16_t, int32_t)   { CombineIntoAcc<LogicOp::Xor, Source::R>(w); }
// The old value of ACC does not matter here; it is simply replaced by the complement of r.
KRT_ALWAYS_INLINE void CCpu::OpCPL_A_R(uint16_t w, uint16_t, int32_t)   { CombineIntoAcc<LogicOp::Complement, Source::R>(w); }
KRT_ALWAYS_INLINE void CCpu::OpOR_A_K(uint16_t w, uint16_t, int32_t)    { CombineIntoAcc<LogicOp::Or, Source::K>(w); }
KRT_ALWAYS_INLINE void CCpu::OpAND_A_K(uint16_t w, uint16_t, int32_t)   { CombineIntoAcc<LogicOp::And, Source::K>(w); }
KRT_ALWAYS_INLINE void CCpu::OpXOR_A_K(uint16_t w, uint16_t, int32_t)   { CombineIntoAcc<LogicOp::Xor, Source::K>(w); }
KRT_ALWAYS_INLINE void CCpu::OpOR_R_A(uint16_t w, uint16_t, int32_t)    { CombineIntoR<LogicOp::Or>(w); }
KRT_ALWAYS_INLINE void CCpu::OpAND_R_A(uint16_t w, uint16_t, int32_t)   { CombineIntoR<LogicOp::And>(w); }
KRT_ALWAYS_INLINE void CCpu::OpXOR_R_A(uint16_t w, uint16_t, int32_t)   { CombineIntoR<LogicOp::Xor>(w); }
KRT_ALWAYS_INLINE void CCpu::OpCPL_R(uint16_t w, uint16_t, int32_t)     { CombineIntoR<LogicOp::Complement>(w); }
// clang-format on

// ---------------------------------------------------------------------------
// Moves
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpMOV_A_R(uint16_t w, uint16_t, int32_t)
{
    // Sets Z from the value loaded, which the literal load and the store to r do not do.
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc(v);
    SetZero(v);
}

// Stores without reading r first and without changing a flag.
KRT_ALWAYS_INLINE void CCpu::OpMOV_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    WriteData(r, Acc());
}

// Z keeps its old value, so a conditional test after this load does not see the literal.
KRT_ALWAYS_INLINE void CCpu::OpMOV_A_K(uint16_t w, uint16_t, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    SetAcc(k);
}

// Z ends up set on every call, since SetZero() is given the constant 0.
KRT_ALWAYS_INLINE void CCpu::OpCLR_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    WriteData(r, 0);
    SetZero(0);
}

// Tests r for zero without disturbing ACC.
KRT_ALWAYS_INLINE void CCpu::OpTST_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    SetZero(ReadData(r));
}

// The literal moves into the table pointer and the bank register.
// clang-format off
KRT_ALWAYS_INLINE void CCpu::OpMOV_TABPTRL_K(uint16_t w, uint16_t, int32_t) { registers.SetTABPTRL(krt2480::FieldK(w)); }
// These moves use the register's own setter and not WriteData(), so no data address is resolved.
KRT_ALWAYS_INLINE void CCpu::OpMOV_TABPTRM_K(uint16_t w, uint16_t, int32_t) { registers.SetTABPTRM(krt2480::FieldK(w)); }
KRT_ALWAYS_INLINE void CCpu::OpMOV_TABPTRH_K(uint16_t w, uint16_t, int32_t) { registers.SetTABPTRH(krt2480::FieldK(w)); }
// Sets the bank from a literal, leaving ACC and the flags free.
KRT_ALWAYS_INLINE void CCpu::OpMOV_BSR0_K(uint16_t w, uint16_t, int32_t)    { registers.SetBSR0(krt2480::FieldK(w)); }
// clang-format on

KRT_ALWAYS_INLINE void CCpu::OpMOV_T_R(uint16_t w, uint16_t, int32_t)
{
    // A move between two data addresses, both held in the one word. The source is read in full
    // before the destination is written, and neither ACC nor the flags change.
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    WriteData(krt2480::FieldT(w), v);
}

// The reverse direction: t is the source and r the destination.
KRT_ALWAYS_INLINE void CCpu::OpMOV_R_T(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(krt2480::FieldT(w));
    WriteData(r, v);
}

// ---------------------------------------------------------------------------
// Bits
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpBCLR(uint16_t w, uint16_t, int32_t)
{
    // Bit(w) is a mask, not a bit number. Its complement fills the upper 24 bits, which the final
    // mask removes: r = 0xFF with mask 0x08 gives 0xF7.
    const int32_t r = krt2480::FieldR(w);
    WriteData(r, ReadModify(r) & ~Bit(w) & 0xFF);
}

// No mask to a byte is needed, since setting a bit adds nothing above bit 7.
KRT_ALWAYS_INLINE void CCpu::OpBSET(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    WriteData(r, ReadModify(r) | Bit(w));
}

// Exclusive or flips the chosen bit alone: r = 0x0F with mask 0x08 gives 0x07.
KRT_ALWAYS_INLINE void CCpu::OpBTGL(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    WriteData(r, ReadModify(r) ^ Bit(w));
}

// ---------------------------------------------------------------------------
// Two-word conditional jumps
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpJGE_A_K(uint16_t w, uint16_t w2, int32_t)
{
    // The comparison is unsigned, so ACC = 0x80 is greater than k = 0x7F. It bypasses the ALU and
    // leaves STATUS as it was.
    const int32_t k = krt2480::FieldK(w);
    ConditionalJump(w2, Acc() >= k);
}

// Equality jumps here as well as in JGE, so the two overlap at ACC == k.
KRT_ALWAYS_INLINE void CCpu::OpJLE_A_K(uint16_t w, uint16_t w2, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    ConditionalJump(w2, Acc() <= k);
}

KRT_ALWAYS_INLINE void CCpu::OpJEQ_A_K(uint16_t w, uint16_t w2, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    ConditionalJump(w2, Acc() == k);
}

// r is read whether or not the jump is taken, and compared as an unsigned byte.
KRT_ALWAYS_INLINE void CCpu::OpJGE_A_R(uint16_t w, uint16_t w2, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    ConditionalJump(w2, Acc() >= v);
}

KRT_ALWAYS_INLINE void CCpu::OpJLE_A_R(uint16_t w, uint16_t w2, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    ConditionalJump(w2, Acc() <= v);
}

KRT_ALWAYS_INLINE void CCpu::OpJEQ_A_R(uint16_t w, uint16_t w2, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    ConditionalJump(w2, Acc() == v);
}

// Jumps when the bit is clear; r is read but not written back.
KRT_ALWAYS_INLINE void CCpu::OpJBC(uint16_t w, uint16_t w2, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    ConditionalJump(w2, !(ReadData(r) & Bit(w)));
}

KRT_ALWAYS_INLINE void CCpu::OpJBS(uint16_t w, uint16_t w2, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    ConditionalJump(w2, (ReadData(r) & Bit(w)) != 0);
}

// The decremented value goes to ACC and r stays unchanged. r = 0 wraps to 0xFF and jumps, so r = 1
// is the one value that falls through.
KRT_ALWAYS_INLINE void CCpu::OpDJNZ_A_R(uint16_t w, uint16_t w2, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    SetAcc((ReadData(r) - 1) & 0xFF);
    ConditionalJump(w2, Acc() != 0);
}

KRT_ALWAYS_INLINE void CCpu::OpDJNZ_R(uint16_t w, uint16_t w2, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    // Fixed before r is written, so a write that affects the program counter cannot change the
    // half the target lies in.
    const int32_t target = (registers.GetPC() & 0x10000) | w2;
    const int32_t v = ReadLinear(r);
    // The ALU does the subtraction, but its flags are not copied to STATUS here, unlike in DEC.
    const int32_t result = alu.SubtractBytes(v, 1, 0);
    WriteData(r, result);
    // Tests the low byte alone. A pair holding 0x0101 falls through with 0x0100 left, while 0x0100
    // goes to 0x00FF and jumps.
    if (result != 0)
        registers.SetPC(target);
    // Done whether or not the jump was taken, so the pair is decremented as a whole either way.
    BorrowFromHighByte(r);
}

// ---------------------------------------------------------------------------
// REPEAT and table reads
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpREPEAT_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t n = ReadData(r);
    // Counts the returns to the repeated instruction after its first run. n = 3 stores 2, and
    // AdvanceUnderRepeat() goes back twice, making three runs. n = 0 stores 255 and so gives 256
    // runs.
    repeatCount = n != 0 ? n - 1 : 255;
    // The program counter is already past REPEAT, so this is the address of the instruction to
    // repeat.
    repeatTarget = registers.GetPC();
    // Called once both fields hold their new values, just as AdvanceUnderRepeat() calls it after
    // clearing repeatTarget.
    NoteRepeatState();
    // No interrupt is taken while the repetition runs.
    registers.NoteChangedInputs(WatchedInput::Interrupt);
}

// Leaves the pointer where it is, so running it again reads the same byte.
KRT_ALWAYS_INLINE void CCpu::OpTBLRD(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    TableRead(r, TablePointer());
}

// The byte is read at the old pointer; the step comes afterwards.
KRT_ALWAYS_INLINE void CCpu::OpTBLRD_INC(uint16_t w, uint16_t, int32_t)
{
    TableReadAndStep(krt2480::FieldR(w), 1);
}

// Also reads before it steps, so a downward copy starts with the pointer on the last byte, not one
// beyond it.
KRT_ALWAYS_INLINE void CCpu::OpTBLRD_DEC(uint16_t w, uint16_t, int32_t)
{
    TableReadAndStep(krt2480::FieldR(w), -1);
}

// ACC is an unsigned byte offset, and the pointer itself is not changed. TABPTR = 0x000010 with
// ACC = 0x05 gives byte address 0x15, the high byte of word 0x0A.
KRT_ALWAYS_INLINE void CCpu::OpTBLRDA(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    TableRead(r, (TablePointer() + Acc()) & 0xFFFFFF);
}

// ---------------------------------------------------------------------------
// The executors in Op order
// ---------------------------------------------------------------------------

constexpr std::array<CCpu::Executor, CCpu::kOpCount> CCpu::Executors()
{
    // Dispatch() indexes this table by Op, so the included list must follow the order of the enum,
    // with Unknown first. The null entry must not be called: ExecuteOnKrt2480() returns before
    // dispatching an unknown word. A list that is too short would still compile and leave null
    // pointers at the end.
    return {
        nullptr, // Unknown
#define KRT2480_INSTRUCTION(name, ...) &CCpu::Op##name,
#include <Krt2480Instructions.inc>
#undef KRT2480_INSTRUCTION
    };
}
