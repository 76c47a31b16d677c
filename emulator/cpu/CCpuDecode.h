// The decoder's table of every first word, and which instructions have a
// data address r (CPU-internal: only the CPU's own files include it).
#pragma once

#include "CCpu.h"

#include <Krt2480Isa.h>

#include <algorithm>
#include <array>

// The decoder's classification of every first word, made once from the
// shared instruction table so that the hot loop decodes with one lookup,
// with each instruction's cycles and how far it advances the program counter
// (0 for the transfers, which set it themselves).
struct CCpu::DecodeTable
{
    std::array<krt2480::Op, 0x10000> op;
    std::array<uint16_t, 0x10000> runner; // index into kRunners
    std::array<uint8_t, size_t(krt2480::Op::Count)> cycles;
    std::array<uint8_t, size_t(krt2480::Op::Count)> advance;

    DecodeTable()
    {
        // The operand class is the low byte's; where the high byte decides
        // the instruction it is classified once for its 256 words.
        std::array<int32_t, 0x100> classOfLow{};
        std::array<uint16_t, 0x100> runnerClassOfLow{};
        for (uint32_t low = 0; low < 0x100; ++low) {
            classOfLow[low] = OperandClassOf(uint16_t(low));
            runnerClassOfLow[low] = uint16_t(classOfLow[low]);
        }
        for (uint32_t high = 0; high < 0x100; ++high) {
            if (!krt2480::HighByteDecides(int(high))) {
                for (uint32_t low = 0; low < 0x100; ++low)
                    Enter(high << 8 | low, krt2480::Classify(uint16_t(high << 8 | low)),
                          classOfLow);
                continue;
            }
            // 256 words of one instruction: plain fills the compiler
            // vectorises (the table is built at every start).
            const krt2480::Op common = krt2480::Classify(uint16_t(high << 8));
            const uint16_t first = uint16_t(size_t(common) * kOperandClasses);
            krt2480::Op* const ops = op.data() + (high << 8);
            uint16_t* const runners = runner.data() + (high << 8);
            std::fill(ops, ops + 0x100, common);
            if (HasOperandR(common)) {
                for (uint32_t low = 0; low < 0x100; ++low)
                    runners[low] = uint16_t(first + runnerClassOfLow[low]);
            } else {
                std::fill(runners, runners + 0x100, uint16_t(first + kAnyOperand));
            }
        }
        for (size_t i = 0; i < size_t(krt2480::Op::Count); ++i) {
            const krt2480::InsnInfo& info = krt2480::Info(krt2480::Op(i));
            cycles[i] = info.cycles;
            advance[i] = AdvanceOf(krt2480::Op(i));
        }
    }

    void Enter(uint32_t w, krt2480::Op decoded, const std::array<int32_t, 0x100>& classOfLow)
    {
        op[w] = decoded;
        const int32_t operandClass = HasOperandR(decoded) ? classOfLow[w & 0xFF] : kAnyOperand;
        runner[w] = uint16_t(size_t(decoded) * kOperandClasses + size_t(operandClass));
    }

    // The words an instruction moves past before its executor runs: 0 for
    // the transfers, which set the program counter themselves.
    static constexpr uint8_t AdvanceOf(krt2480::Op op)
    {
        const krt2480::InsnInfo& info = krt2480::Info(op);
        return info.flow == krt2480::Flow::Transfer ? 0 : info.words;
    }
};

// The instructions whose low byte is a data address r.
constexpr bool CCpu::HasOperandR(krt2480::Op op)
{
    if (op == krt2480::Op::Unknown || op == krt2480::Op::Count)
        return false;
    switch (krt2480::Info(op).form) {
    case krt2480::Form::R:
    case krt2480::Form::RTarget:
    case krt2480::Form::RB:
    case krt2480::Form::RBTarget:
    case krt2480::Form::TR: return true;
    default: return false;
    }
}
