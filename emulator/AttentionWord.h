// The attention word: one 32-bit word in the register file
// (CSFRRam::Attention) that says what a drive step has to do besides the
// instruction. 0 means nothing: CCpu::Drive() then runs the instruction at
// the program counter at once, by its runner (the steady path). Any bit set
// sends the step the long way, where the bit's work is done and the bit
// cleared once it no longer applies.
//
// Two kinds of bits share the word, so that one test at every drive step
// sees both:
// - WatchedInput groups: inputs of per-instruction work that changed. A
//   store into the register file that changes a watched register sets its
//   groups (CSFRRam::kGroups says which register feeds which group); the
//   timers and the CPU's repeat state set them through NoteChangedInputs.
//   The work's owner takes the group when it has redone the work.
// - CpuReason bits: the CPU's own reasons why the next step cannot be the
//   steady one. The CPU sets and clears each with CSFRRam::SetAttention as
//   its state changes.
//
// The bits, low to high, with what the bit asks for and who clears it:
//
//   0      WatchedInput::Strobe       redo the key strobe lines (CCpu, after the
//                                     instruction that wrote an input)
//   1      WatchedInput::Interrupt    reassess the interrupt gate (CCpu, before
//                                     the next fetch)
//   2      WatchedInput::TimerStart   start the timers whose enable a write set
//                                     (CCpu, after the instruction, before a
//                                     timer counts or is read)
//   3..7   free
//   8      CpuReason::kClockSettling  the system clock has not settled (cleared
//                                     by the clock step that settles it)
//   9      CpuReason::kNotExecuting   run state 3 (sleeping), 4 (idle) or none
//   10     CpuReason::kNoBody         no KRT2480 body: nothing executes
//   11     CpuReason::kSecondCycle    a two-cycle instruction completes in this
//                                     step
//   12     CpuReason::kInterruptGateOpen  the check before the fetch may enter
//                                     an interrupt
//   13     CpuReason::kRepeating      REPEAT is under way: AdvancePC goes back
//   14     CpuReason::kClockEveryStep clock readings not paced (the virtual
//                                     clock): every step looks at the clock
//   15..28 free
//   29     WatchedInput::DisplayBus   sample the display controller's lines on
//                                     PORTD (CIce, after the step)
//   30     WatchedInput::ClockSelect  follow MS0 or the run state with the clock
//                                     select (CIce, after the step)
//   31     WatchedInput::KeyLines     drive the held keys' lines again
//                                     (CKeyStatus, in the next pass)
//
// The top three bits are the run loop's own groups: the CPU's drive step
// does not look at them and shifts them out of its test (kRunLoopGroupBits).
// The held keys' group is the top bit, which the steady passes shift out as
// well: it matters only while a key is held.
#pragma once

#include <cstdint>

// Inputs of per-instruction work: the groups of the attention word.
namespace WatchedInput {
// LCDON, KEYCON as stored and as the program sees it, and the strobe lines.
constexpr uint32_t Strobe = 1u << 0;
// GLINTD, the port-A request levels and enables, the timer interrupt
// enables, the timers' overflow flags.
constexpr uint32_t Interrupt = 1u << 1;
// A 0-to-1 write of a timer's enable: the register file has latched the
// registers its load comes from (CSFRRam::TimerStart).
constexpr uint32_t TimerStart = 1u << 2;
// The display controller's control lines on PORTD, sampled by the run loop.
constexpr uint32_t DisplayBus = 1u << 29;
// MS0 and the run state, which the run loop's clock select follows after
// each completed step.
constexpr uint32_t ClockSelect = 1u << 30;
// What the held keys' line model reads and writes.
constexpr uint32_t KeyLines = 1u << 31;

constexpr uint32_t RunLoopGroups = DisplayBus | ClockSelect | KeyLines;
// Shifting the word left by this many bits drops the run loop's groups.
constexpr int32_t kRunLoopGroupBits = 3;
constexpr uint32_t All = Strobe | Interrupt | TimerStart | DisplayBus | ClockSelect | KeyLines;
} // namespace WatchedInput

// The CPU's reasons to leave the steady path. While none is present (and no
// group but the run loop's), Drive() runs the instruction at once;
// kSecondCycle alone completes the instruction; those of kClockNotSteady make
// the step go the whole way of clock step, run state and cycle phase.
namespace CpuReason {
constexpr uint32_t kClockSettling = 1u << 8;      // the system clock has not settled
constexpr uint32_t kNotExecuting = 1u << 9;       // run state 3, 4 or none
constexpr uint32_t kNoBody = 1u << 10;            // no KRT2480 body: nothing executes
constexpr uint32_t kSecondCycle = 1u << 11;       // a two-cycle instruction completes now
constexpr uint32_t kInterruptGateOpen = 1u << 12; // the check before the fetch may enter
constexpr uint32_t kRepeating = 1u << 13;         // REPEAT is under way: AdvancePC goes back
constexpr uint32_t kClockEveryStep = 1u << 14;    // not paced: every step looks at the clock

constexpr uint32_t kClockNotSteady = kClockSettling | kNotExecuting | kNoBody;
constexpr uint32_t All = kClockSettling | kNotExecuting | kNoBody | kSecondCycle |
                         kInterruptGateOpen | kRepeating | kClockEveryStep;
} // namespace CpuReason

static_assert((WatchedInput::All & CpuReason::All) == 0, "a bit of two meanings");
static_assert((CpuReason::All >> (32 - WatchedInput::kRunLoopGroupBits)) == 0,
              "the CPU's reasons stay below the run loop's groups");
static_assert(WatchedInput::RunLoopGroups >> (32 - WatchedInput::kRunLoopGroupBits) == 7,
              "the run loop's groups are the top bits");
static_assert(WatchedInput::KeyLines == 1u << 31, "the held keys' group is the top bit");
