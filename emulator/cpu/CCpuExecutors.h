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
constexpr int32_t kSixFlags = 0x3F;                              // C DC Z OV SLE SGE
constexpr int32_t kCarryZeroOverflow = 1 << 0 | 1 << 2 | 1 << 3; // C Z OV
constexpr int32_t kCarryDigitZero = 1 << 0 | 1 << 1 | 1 << 2;    // C DC Z

} // namespace StatusMask

// ---------------------------------------------------------------------------
// Program flow helpers
// ---------------------------------------------------------------------------

// Two-word conditional jumps: the target lies in the 64K-word half of the
// instruction's successor.
KRT_ALWAYS_INLINE void CCpu::ConditionalJump(uint16_t w2, bool taken)
{
    if (taken)
        registers.SetPC((registers.GetPC() & 0x10000) | w2);
}

// A byte of program memory as data: the low byte of a word for an even byte
// address, the high byte for an odd one.
KRT_ALWAYS_INLINE void CCpu::TableRead(int32_t r, int32_t address)
{
    const uint16_t word = ReadProgramWord(int32_t((uint32_t(address) & 0xFFFFFF) >> 1));
    WriteData(r, (address & 1) ? word >> 8 : word & 0xFF);
}

// TBLRD r,+ and TBLRD r,-: the byte at TABPTR, then the pointer moves by one
// within its 24 bits.
KRT_ALWAYS_INLINE void CCpu::TableReadAndStep(int32_t r, int32_t step)
{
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

KRT_ALWAYS_INLINE void CCpu::OpWDTRST(uint16_t, uint16_t, int32_t)
{
    registers.SetTOFlag(1);
    registers.SetPDFlag(1);
}

KRT_ALWAYS_INLINE void CCpu::OpSLEEP(uint16_t, uint16_t, int32_t)
{
    EnterLowPower();
}

KRT_ALWAYS_INLINE void CCpu::OpRET(uint16_t, uint16_t, int32_t)
{
    registers.SetPC(PopAddress());
}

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
    registers.SetPC(krt2480::FieldHi(w) << 16 | w2);
}

KRT_ALWAYS_INLINE void CCpu::OpLCALL(uint16_t w, uint16_t w2, int32_t pc)
{
    PushAddress(pc + 2);
    registers.SetPC(krt2480::FieldHi(w) << 16 | w2);
}

KRT_ALWAYS_INLINE void CCpu::OpTCALL(uint16_t w, uint16_t, int32_t pc)
{
    PushAddress(pc + 1);
    registers.SetPC(krt2480::FieldAbs(w));
}

KRT_ALWAYS_INLINE void CCpu::OpJMP(uint16_t w, uint16_t, int32_t pc)
{
    registers.SetPC(int32_t(krt2480::PageTarget(uint32_t(pc), w)));
}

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
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, (Acc() & 0x0F) << 4 | v >> 4);
    SetAcc((Acc() & 0xF0) | (v & 0x0F));
}

KRT_ALWAYS_INLINE void CCpu::OpRLD(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, (v & 0x0F) << 4 | (Acc() & 0x0F));
    SetAcc((Acc() & 0xF0) | v >> 4);
}

KRT_ALWAYS_INLINE void CCpu::OpXCHL(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, (v & 0xF0) | (Acc() & 0x0F));
    SetAcc((Acc() & 0xF0) | (v & 0x0F));
}

KRT_ALWAYS_INLINE void CCpu::OpXCHH(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, (Acc() & 0x0F) << 4 | (v & 0x0F));
    SetAcc((Acc() & 0xF0) | v >> 4);
}

KRT_ALWAYS_INLINE void CCpu::OpXCH(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, Acc());
    SetAcc(v);
}

KRT_ALWAYS_INLINE void CCpu::OpMOVLN_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, (v & 0xF0) | (Acc() & 0x0F));
}

KRT_ALWAYS_INLINE void CCpu::OpMOVHN_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, (Acc() & 0x0F) << 4 | (v & 0x0F));
}

KRT_ALWAYS_INLINE void CCpu::OpMOVLN_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    SetAcc(ReadData(r) & 0x0F);
}

KRT_ALWAYS_INLINE void CCpu::OpMOVHN_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    SetAcc(ReadData(r) >> 4);
}

// ---------------------------------------------------------------------------
// Logic
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpOR_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r) | Acc();
    SetAcc(v);
    SetZero(v);
}

KRT_ALWAYS_INLINE void CCpu::OpAND_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r) & Acc();
    SetAcc(v);
    SetZero(v);
}

KRT_ALWAYS_INLINE void CCpu::OpXOR_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r) ^ Acc();
    SetAcc(v);
    SetZero(v);
}

KRT_ALWAYS_INLINE void CCpu::OpCPL_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ~ReadData(r) & 0xFF;
    SetAcc(v);
    SetZero(v);
}

KRT_ALWAYS_INLINE void CCpu::OpOR_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r) | Acc();
    WriteData(r, v);
    SetZero(v);
}

KRT_ALWAYS_INLINE void CCpu::OpAND_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r) & Acc();
    WriteData(r, v);
    SetZero(v);
}

KRT_ALWAYS_INLINE void CCpu::OpXOR_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r) ^ Acc();
    WriteData(r, v);
    SetZero(v);
}

KRT_ALWAYS_INLINE void CCpu::OpCPL_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ~ReadModify(r) & 0xFF;
    WriteData(r, v);
    SetZero(v);
}

KRT_ALWAYS_INLINE void CCpu::OpOR_A_K(uint16_t w, uint16_t, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    const int32_t v = Acc() | k;
    SetAcc(v);
    SetZero(v);
}

KRT_ALWAYS_INLINE void CCpu::OpAND_A_K(uint16_t w, uint16_t, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    const int32_t v = Acc() & k;
    SetAcc(v);
    SetZero(v);
}

KRT_ALWAYS_INLINE void CCpu::OpXOR_A_K(uint16_t w, uint16_t, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    const int32_t v = Acc() ^ k;
    SetAcc(v);
    SetZero(v);
}

// ---------------------------------------------------------------------------
// Rotates and shifts through C
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpRRC_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc(Carry() << 7 | v >> 1);
    SetCarry(v & 1);
}

KRT_ALWAYS_INLINE void CCpu::OpRRC_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, Carry() << 7 | v >> 1);
    SetCarry(v & 1);
}

KRT_ALWAYS_INLINE void CCpu::OpRLC_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc((v << 1 | Carry()) & 0xFF);
    SetCarry(v >> 7);
}

KRT_ALWAYS_INLINE void CCpu::OpRLC_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, (v << 1 | Carry()) & 0xFF);
    SetCarry(v >> 7);
}

KRT_ALWAYS_INLINE void CCpu::OpSHRC_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    SetAcc(Carry() << 7 | ReadData(r) >> 1);
}

KRT_ALWAYS_INLINE void CCpu::OpSHLC_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    SetAcc((ReadData(r) << 1 | Carry()) & 0xFF);
}

KRT_ALWAYS_INLINE void CCpu::OpSWAP_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc((v & 0x0F) << 4 | v >> 4);
}

KRT_ALWAYS_INLINE void CCpu::OpSWAP_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, (v & 0x0F) << 4 | v >> 4);
}

// ---------------------------------------------------------------------------
// Binary arithmetic: result to ACC
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpADD_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc(alu.AddBytes(Acc(), v, 0));
    SetFlags(StatusMask::kSixFlags);
}

KRT_ALWAYS_INLINE void CCpu::OpADDC_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc(alu.AddBytes(Acc(), v, Carry()));
    SetFlags(StatusMask::kSixFlags);
}

KRT_ALWAYS_INLINE void CCpu::OpSUB_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc(alu.SubtractBytes(v, Acc(), 0));
    SetFlags(StatusMask::kSixFlags);
}

KRT_ALWAYS_INLINE void CCpu::OpSUBB_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc(alu.SubtractBytes(v, Acc(), 1 - Carry()));
    SetFlags(StatusMask::kSixFlags);
}

KRT_ALWAYS_INLINE void CCpu::OpINC_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc(alu.AddBytes(1, v, 0));
    SetFlags(StatusMask::kCarryZeroOverflow);
}

KRT_ALWAYS_INLINE void CCpu::OpDEC_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc(alu.SubtractBytes(v, 1, 0));
    SetFlags(StatusMask::kCarryZeroOverflow);
}

KRT_ALWAYS_INLINE void CCpu::OpADD_A_K(uint16_t w, uint16_t, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    SetAcc(alu.AddBytes(Acc(), k, 0));
    SetFlags(StatusMask::kSixFlags);
}

KRT_ALWAYS_INLINE void CCpu::OpADDC_A_K(uint16_t w, uint16_t, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    SetAcc(alu.AddBytes(Acc(), k, Carry()));
    SetFlags(StatusMask::kSixFlags);
}

KRT_ALWAYS_INLINE void CCpu::OpSUB_A_K(uint16_t w, uint16_t, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    SetAcc(alu.SubtractBytes(k, Acc(), 0));
    SetFlags(StatusMask::kSixFlags);
}

KRT_ALWAYS_INLINE void CCpu::OpSUBB_A_K(uint16_t w, uint16_t, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    SetAcc(alu.SubtractBytes(k, Acc(), 1 - Carry()));
    SetFlags(StatusMask::kSixFlags);
}

// ---------------------------------------------------------------------------
// Binary arithmetic: result to r, carried into the high byte
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpADD_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadLinear(r);
    const int32_t result = alu.AddBytes(v, Acc(), 0);
    const int32_t flags = alu.StatusBits();
    WriteData(r, result);
    SetFlagBits(StatusMask::kSixFlags, flags);
    CarryIntoHighByte(r);
}

KRT_ALWAYS_INLINE void CCpu::OpADDC_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadLinear(r);
    const int32_t result = alu.AddBytes(v, Acc(), Carry());
    const int32_t flags = alu.StatusBits();
    WriteData(r, result);
    SetFlagBits(StatusMask::kSixFlags, flags);
    CarryIntoHighByte(r);
}

KRT_ALWAYS_INLINE void CCpu::OpINC_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadLinear(r);
    const int32_t result = alu.AddBytes(1, v, 0);
    const int32_t flags = alu.StatusBits();
    WriteData(r, result);
    SetFlagBits(StatusMask::kCarryZeroOverflow, flags);
    CarryIntoHighByte(r);
}

KRT_ALWAYS_INLINE void CCpu::OpSUB_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadLinear(r);
    const int32_t result = alu.SubtractBytes(v, Acc(), 0);
    const int32_t flags = alu.StatusBits();
    WriteData(r, result);
    SetFlagBits(StatusMask::kSixFlags, flags);
    BorrowFromHighByte(r);
}

KRT_ALWAYS_INLINE void CCpu::OpSUBB_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadLinear(r);
    const int32_t result = alu.SubtractBytes(v, Acc(), 1 - Carry());
    const int32_t flags = alu.StatusBits();
    WriteData(r, result);
    SetFlagBits(StatusMask::kSixFlags, flags);
    BorrowFromHighByte(r);
}

KRT_ALWAYS_INLINE void CCpu::OpDEC_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadLinear(r);
    const int32_t result = alu.SubtractBytes(v, 1, 0);
    const int32_t flags = alu.StatusBits();
    WriteData(r, result);
    SetFlagBits(StatusMask::kCarryZeroOverflow, flags);
    BorrowFromHighByte(r);
}

// ---------------------------------------------------------------------------
// Decimal arithmetic
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpDADDC_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc(alu.DecimalAdd(Acc(), v, Carry()));
    SetFlags(StatusMask::kCarryDigitZero);
}

KRT_ALWAYS_INLINE void CCpu::OpDADDC_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    const int32_t result = alu.DecimalAdd(v, Acc(), Carry());
    const int32_t flags = alu.StatusBits();
    WriteData(r, result);
    SetFlagBits(StatusMask::kCarryDigitZero, flags);
}

KRT_ALWAYS_INLINE void CCpu::OpDSUBB_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc(alu.DecimalSubtract(v, Acc(), 1 - Carry()));
    SetFlags(StatusMask::kCarryDigitZero);
}

KRT_ALWAYS_INLINE void CCpu::OpDSUBB_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    const int32_t result = alu.DecimalSubtract(v, Acc(), 1 - Carry());
    const int32_t flags = alu.StatusBits();
    WriteData(r, result);
    SetFlagBits(StatusMask::kCarryDigitZero, flags);
}

// ---------------------------------------------------------------------------
// Moves
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpMOV_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc(v);
    SetZero(v);
}

KRT_ALWAYS_INLINE void CCpu::OpMOV_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    WriteData(r, Acc());
}

KRT_ALWAYS_INLINE void CCpu::OpMOV_A_K(uint16_t w, uint16_t, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    SetAcc(k);
}

KRT_ALWAYS_INLINE void CCpu::OpCLR_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    WriteData(r, 0);
    SetZero(0);
}

KRT_ALWAYS_INLINE void CCpu::OpTST_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    SetZero(ReadData(r));
}

KRT_ALWAYS_INLINE void CCpu::OpMOV_TABPTRL_K(uint16_t w, uint16_t, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    registers.SetTABPTRL(k);
}

KRT_ALWAYS_INLINE void CCpu::OpMOV_TABPTRM_K(uint16_t w, uint16_t, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    registers.SetTABPTRM(k);
}

KRT_ALWAYS_INLINE void CCpu::OpMOV_TABPTRH_K(uint16_t w, uint16_t, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    registers.SetTABPTRH(k);
}

KRT_ALWAYS_INLINE void CCpu::OpMOV_BSR0_K(uint16_t w, uint16_t, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    registers.SetBSR0(k);
}

KRT_ALWAYS_INLINE void CCpu::OpMOV_T_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    WriteData(krt2480::FieldT(w), v);
}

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
    const int32_t r = krt2480::FieldR(w);
    WriteData(r, ReadModify(r) & ~Bit(w) & 0xFF);
}

KRT_ALWAYS_INLINE void CCpu::OpBSET(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    WriteData(r, ReadModify(r) | Bit(w));
}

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
    const int32_t k = krt2480::FieldK(w);
    ConditionalJump(w2, Acc() >= k);
}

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

KRT_ALWAYS_INLINE void CCpu::OpDJNZ_A_R(uint16_t w, uint16_t w2, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    SetAcc((ReadData(r) - 1) & 0xFF);
    ConditionalJump(w2, Acc() != 0);
}

KRT_ALWAYS_INLINE void CCpu::OpDJNZ_R(uint16_t w, uint16_t w2, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t target = (registers.GetPC() & 0x10000) | w2;
    const int32_t v = ReadLinear(r);
    const int32_t result = alu.SubtractBytes(v, 1, 0);
    WriteData(r, result);
    if (result != 0)
        registers.SetPC(target);
    BorrowFromHighByte(r);
}

// ---------------------------------------------------------------------------
// REPEAT and table reads
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpREPEAT_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t n = ReadData(r);
    repeatCount = n != 0 ? n - 1 : 255;
    repeatTarget = registers.GetPC();
    NoteRepeatState();
    // No interrupt is taken while the repetition runs.
    registers.NoteChangedInputs(WatchedInput::Interrupt);
}

KRT_ALWAYS_INLINE void CCpu::OpTBLRD(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    TableRead(r, TablePointer());
}

KRT_ALWAYS_INLINE void CCpu::OpTBLRD_INC(uint16_t w, uint16_t, int32_t)
{
    TableReadAndStep(krt2480::FieldR(w), 1);
}

KRT_ALWAYS_INLINE void CCpu::OpTBLRD_DEC(uint16_t w, uint16_t, int32_t)
{
    TableReadAndStep(krt2480::FieldR(w), -1);
}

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
    return {
        nullptr, // Unknown
#define KRT2480_INSTRUCTION(name, ...) &CCpu::Op##name,
#include <Krt2480Instructions.inc>
#undef KRT2480_INSTRUCTION
    };
}
