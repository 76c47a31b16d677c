// The runner of an instruction: the steady path's fetch-to-completion of one
// op with one kind of operand, its executor inline (CPU-internal: only the
// runner units CCpuRunners0.cpp .. CCpuRunners3.cpp and the engine include
// it). Each unit makes a quarter of the runner table, so that the four
// compile in parallel.
#pragma once

#include "CCpu.h"

#include "CCpuDataSpace.h"
#include "CCpuDecode.h"
#include "CCpuExecutors.h"

#include <Krt2480Isa.h>

#include <array>
#include <utility>

template <krt2480::Op op, int32_t operandClass>
int32_t CCpu::RunFirstCycle(CCpu& cpu, uint16_t w, int32_t pc)
{
    if constexpr (op == krt2480::Op::Unknown || op == krt2480::Op::Count) {
        return UnknownInstruction;
    } else {
        // The word is rebuilt with the bits of r that the class fixes, which
        // leaves its value as it is and lets the compiler see them.
        if constexpr (operandClass == kBankedOperand) {
            w = uint16_t(w | 0x80);
        } else if constexpr (operandClass == kCommonOperand) {
            w = uint16_t((w & ~0x80) | 0x40);
        } else if constexpr (operandClass == kIndf0Operand) {
            w = uint16_t((w & 0xFF00) | Reg::INDF0);
        } else if constexpr (operandClass == kIndf1Operand) {
            w = uint16_t((w & 0xFF00) | Reg::INDF1);
        } else if constexpr (operandClass == kIndf2Operand) {
            w = uint16_t((w & 0xFF00) | Reg::INDF2);
        } else if constexpr (operandClass == kOtherRegister) {
            w = uint16_t(w & ~0xC0);
            KRT_ASSUME((w & 0xFF) != Reg::INDF0 && (w & 0xFF) != Reg::INDF1 &&
                       (w & 0xFF) != Reg::INDF2);
        }
        // Program memory does not change while the CPU runs, so the second
        // word is read here, where one-word instructions drop the read.
        const uint16_t w2 = cpu.ReadProgramWord(pc + 1);
        constexpr int32_t kCycles = krt2480::Info(op).cycles;
        constexpr int32_t kAdvance = DecodeTable::AdvanceOf(op);
        cpu.cycleCount = kCycles;
        // No repetition is under way here.
        if constexpr (kAdvance != 0)
            cpu.registers.SetPC((pc + kAdvance) & 0x1FFFF);
        constexpr Executor executor = Executors()[size_t(op)];
        (cpu.*executor)(w, w2, pc);
        // The strobe output's refresh and a timer's start are rare and go
        // apart, as a tail call, so that the runner itself keeps nothing
        // across a call.
        if (cpu.registers.ChangedInputs() & kFollowedWrites)
            return cpu.FollowWritesThenComplete(kCycles);
        return cpu.CompleteFirstCycle(kCycles);
    }
}

// Runner index = op x kOperandClasses + operand class; an instruction
// without r has its one runner at every class.
template <size_t index> constexpr CCpu::InstructionRunner CCpu::RunnerAt()
{
    constexpr krt2480::Op op = krt2480::Op(index / kOperandClasses);
    constexpr int32_t indexClass = int32_t(index % kOperandClasses);
    constexpr int32_t operandClass = HasOperandR(op) ? indexClass : kAnyOperand;
    return &CCpu::RunFirstCycle<op, operandClass>;
}

// The runners of indices first, first + 1, ... (past the end of the table:
// Unknown's).
template <size_t first, size_t... Offsets>
constexpr CCpu::RunnerUnit CCpu::MakeRunnerUnit(std::index_sequence<Offsets...>)
{
    return {RunnerAt<(first + Offsets < kRunnerCount ? first + Offsets : 0)>()...};
}

// A one-cycle instruction completes with its first cycle; a longer one
// completes in the steps that follow.
KRT_ALWAYS_INLINE int32_t CCpu::CompleteFirstCycle(int32_t cycles)
{
    if (cycles <= 1) {
        totalCycles = int32_t(uint32_t(totalCycles) + uint32_t(cycles));
        return Completed;
    }
    // Only the steady state gets here: the second cycle is its one reason.
    cyclePhase = 2;
    registers.SetAttention(CpuReason::kSecondCycle, true);
    return NothingCompleted;
}
