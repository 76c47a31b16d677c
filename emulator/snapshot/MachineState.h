// Machine state files: the whole emulated machine at a pass boundary, saved
// and loaded so that a run can stop and go on later exactly where it stood.
//
// What a state holds: the CPU and its run state, the machine-cycle engine
// (phase, cycle count, REPEAT), the register file with every primary and
// alternate cell, the program counter, the attention word and the output
// latches, common RAM, all of banked RAM (banks 0..64: the hardware stack
// lives in 63 and 64), the arithmetic unit, the three timers, the system
// clock, the peripheral tick's reference and last reading (relative to the
// host-clock reading at the save), display RAM, the display controller's
// bus state, the held keys and a posted release, the cycle total, and the
// run's pass total, halt and the place in its key script. Program memory is
// not in it: a state belongs to one program image, named by its identity.
//
// File layout, all numbers little-endian:
//
//   offset  size  contents
//   0       8     magic "KV9S\r\n\x1a\n"
//   8       4     format version (kVersion)
//   12      4     program words covered by the identity (0x40000)
//   16      32    identity: SHA-256 of program memory, words little-endian
//   48      4     number of sections N
//   52      ...   N sections: a 4-character tag, a 4-byte payload length,
//                 the payload (32-bit cells unless the table says otherwise)
//   end-32  32    SHA-256 of every byte before it
//
//   tag    payload
//   BODY   bank count, family, sub-body, 256-byte body name
//   CPU    run state, cycle phase, cycle count, repeat count, repeat target,
//          cycle total, interrupt entries, last entry address
//   CLCK   host-clock reading at the save (64-bit), virtual clock (0/1),
//          tick reference and last reading (64-bit each, 0 = none), the
//          paced readings' interval, countdown and due cycle, paced (0/1)
//   SCLK   system clock: divider, main tick, sub tick, main count, sub
//          count, mode, settled
//   TIMR   timers 0, 1, 2: overflow flag, count
//   ALU    carry in, operand B, operand A, result, C, DC, Z, OV, SGE, SLE
//   REGS   0x44 primary cells (PCL/PCM/PCH as the program counter word
//          holds them), the program counter word, 27 alternate cells
//          (0x25..0x3F), the attention word, external drive, output
//          latches A..E
//   CRAM   64 common RAM cells
//   BRAM   256 x 128 banked RAM cells
//   LCDR   8 x 192 display RAM cells
//   LBUS   bus state, page, column, read-modify-write, saved column, dummy
//          read done, display on, start line
//   KEYS   held count, then scan and strobe line of each, accept count, then
//          each accept flag, release posted, posted scan and strobe line,
//          lines driven (0/1)
//   RUN    pass total (64-bit), halted (0/1), script step (-1: none),
//          part of the step, passes left in it (64-bit)
//
// Every section appears exactly once, in this order. Loading checks the
// whole file (magic, version, checksum, identity, body, every section's
// length and every value's range) before it changes anything: a refused
// file leaves the machine as it was, and the refusal names the problem.
// Save and load run while the machine loop is stopped or paused
// (CIce::PauseLoop), at a pass boundary.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class CIce;

namespace machinestate {

constexpr char kMagic[8] = {'K', 'V', '9', 'S', '\r', '\n', '\x1a', '\n'};
constexpr uint32_t kVersion = 1;
constexpr int kHashBytes = 32;
constexpr int kHeaderBytes = 8 + 4 + 4 + kHashBytes + 4;
// Larger files are refused unread (a state is about 140 KiB).
constexpr qint64 kMaxFileBytes = 1 << 20;
// The conventional file name extension.
constexpr char kExtension[] = "kv9s";

// What the run around the machine adds: the passes run so far (the state's
// pass total), whether the machine stands halted on an unknown word, and
// where a scripted run (kv9run's key script) stood: the step, the part of
// it and the passes left in that part (step -1: no script).
struct RunTotals
{
    int64_t passes = 0;
    bool halted = false;
    int32_t scriptStep = -1;
    int32_t scriptPart = 0;
    int64_t scriptLeft = 0;
};

enum class Status {
    Ok,
    Unreadable, // cannot be opened or read, or not a regular file
    NotAState,  // wrong magic
    WrongVersion,
    Truncated,  // shorter than its header or a section claims
    Damaged,    // checksum, section tags or lengths do not match
    OtherImage, // saved with another program image
    OtherBody,  // saved with another body configuration
    BadValue,   // a value out of its range
};

struct Result
{
    Status status = Status::Ok;
    QString problem; // what is wrong; empty when Ok
    bool ok() const { return status == Status::Ok; }
};

// A checked state, ready to be applied.
struct Snapshot;
struct SnapshotDeleter
{
    void operator()(Snapshot* s) const;
};
using SnapshotPtr = std::unique_ptr<Snapshot, SnapshotDeleter>;

// The program image's identity as a state names it (SHA-256 of program memory).
QByteArray ImageIdentity(const CIce& ice);

// The state of the stopped (or paused) machine as a file's bytes.
QByteArray Serialize(const CIce& ice, const RunTotals& run);

// The whole validation against this machine (its image and body), changing
// nothing. On success *out holds the checked state.
Result Parse(const QByteArray& bytes, const CIce& ice, SnapshotPtr* out);

// The host-clock reading at which the state was saved, and whether that was
// the virtual clock: a caller on the virtual clock that wants the run to go
// on exactly sets its clock there before Apply.
int64_t SavedClockReading(const Snapshot& state);
bool SavedOnVirtualClock(const Snapshot& state);

// Puts a checked state into the machine (loop stopped or paused); cannot
// fail. The tick reference keeps its distance from the host clock's
// present reading; with another clock kind than at the save the paced
// readings follow the present one.
void Apply(const Snapshot& state, CIce& ice, RunTotals* run);

// Parse, then Apply when it succeeds.
Result Load(const QByteArray& bytes, CIce& ice, RunTotals* run);

// A file's bytes (regular files only, at most kMaxFileBytes).
Result ReadFile(const QString& path, QByteArray* bytes);
// Writes the bytes as every output is written (outputfile::OutputFile: a
// regular file atomically, a FIFO or a device in place, a link to what it
// names); on failure the previous file stays and *error says why.
bool WriteFile(const QString& path, const QByteArray& bytes, QString* error);

} // namespace machinestate
