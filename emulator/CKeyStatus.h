// The key matrix: stands in for the physical keys by driving the held keys'
// scan (PORTA) and strobe (PORTB) lines into the port registers.
//
// The GUI thread adds keys (KeyDown) and posts releases (KeyUp); the worker
// thread takes the posted release and drives the held keys' lines once per
// pass of the machine loop, and in every idle tick of the CPU. A held key
// joins its two lines through a simple analogue model: the key's level is
// that of the strobe line, so a strobe driven low (or the SCAN mode) pulls
// the key's scan line to 0. A released key returns both lines to their
// pull-up levels.
//
// Both lists and the posted release are guarded by one process-wide key-list
// mutex (not recursive). A count of held keys plus the posted release is
// also kept in an atomic, so that the machine loop, which almost never finds
// a key, looks at it without taking the mutex.
#pragma once

#include "StateAccess.h"

#include "BodyName.h"
#include "CSFRRam.h"

#include <array>
#include <atomic>
#include <cstdint>

class CSFRRam;
class QMutex;

class CKeyStatus
{
    friend struct machinestate::Access;

public:
    // Room of the pressed-key list; further presses are ignored.
    static constexpr int32_t kMaxKeys = 1000;

    // One held key: its scan and strobe line codes (register x 256 + bit).
    struct KeyEntry
    {
        int32_t scanLine;
        int32_t strobeLine;
    };

    CKeyStatus() = default;
    virtual ~CKeyStatus() = default;

    CKeyStatus(const CKeyStatus&) = delete;
    CKeyStatus& operator=(const CKeyStatus&) = delete;

    // Binds the register file and takes the body; empties both lists and
    // drops a posted release. Family 255 changes nothing.
    void Initialize(CSFRRam* registerFile, int32_t family, const BodyName& name, int32_t driveFlag,
                    int32_t portOption1, int32_t portOption2);

    // --- GUI thread ---------------------------------------------------------

    // Appends the key to the pressed-key list (ignored when it is full).
    void KeyDown(int32_t scanRegister, int32_t scanBit, int32_t strobeRegister, int32_t strobeBit);
    // Posts the key's release; a release not yet taken is replaced.
    void KeyUp(int32_t scanRegister, int32_t scanBit, int32_t strobeRegister, int32_t strobeBit);
    // Empties both lists; a posted release stays posted.
    void ClearKeys();

    // --- Worker thread ------------------------------------------------------

    // True when a key is held or a release is posted; no lock.
    bool HasWork() const { return work.load(std::memory_order_acquire) != 0; }
    // True when the key step of a pass (ServiceKeys) and the idle tick's
    // EvaluateKeys would change nothing, and go on changing nothing while
    // the CPU executes nothing: no release is posted, and the held keys'
    // lines are still driven as the last drive left them (or none is held).
    // Takes the mutex only when there is work.
    bool IsAtRest() const;
    // Counts the postings of the GUI thread (KeyDown, KeyUp, ClearKeys);
    // no lock. A rest that saw the keys at rest goes on while it stands.
    uint32_t Postings() const { return postings.load(std::memory_order_acquire); }
    // True when the key step of a pass (ServiceKeys) would change nothing:
    // no work, or the last key step found the held keys' lines driven as
    // they stay, and since then nothing was posted and nothing the line
    // model reads has changed (the key-lines group of the attention word).
    // No lock: a held key costs a pass two loads.
    bool IsQuiet() const
    {
        return !HasWork() || (quiet && postings.load(std::memory_order_acquire) == quietPostings &&
                              (registers->ChangedInputs() & WatchedInput::KeyLines) == 0);
    }
    // The machine loop's key step: takes a posted release (ReleaseKey), then
    // drives the held keys' lines (EvaluateKeys), all under one lock. Does
    // nothing, without locking, when the keys are quiet.
    void ServiceKeys()
    {
        if (!IsQuiet())
            ServiceKeysLocked();
    }
    // Clears the release posting; true if one was posted.
    bool TakeReleasePosting();
    // Releases the posted key: its lines return to their pull-up levels if
    // it had been seen, and its first entry leaves the lists.
    void ReleaseKey();
    // Drives every held key's lines from the line model (nothing, without
    // locking, when no key is held).
    void EvaluateKeys();
    // The level of one line in the line model.
    double GetRealVoltage(int32_t reg, int32_t bit) const;
    // Returns a released line to its pull-up level.
    void DoKeyUpEffect(int32_t reg, int32_t bit);
    // Whether the scan logic can see a key on this scan line now.
    bool IsScanLineReady(int32_t reg, int32_t bit) const;

    // --- Inspection (any thread; takes the mutex) --------------------------

    int32_t PressedKeyCount() const;
    KeyEntry PressedKey(int32_t index) const;
    int32_t AcceptFlag(int32_t index) const;
    bool IsReleasePosted() const;

    CSFRRam* RegisterFile() const { return registers; }

    // The process-wide key-list mutex.
    static QMutex& KeyListMutex();

private:
    bool IsKrt2480() const { return registers && family == kBodyFamilyKrt && subBody == 0; }
    void ServiceKeysLocked();
    void ReleaseKeyLocked();
    void EvaluateKeysLocked();
    void NoteQuietLocked();
    void EmptyListsLocked();
    // The held keys' lines were driven from these lists and registers, and
    // neither has changed since: driving them again would store the same
    // values.
    bool LinesStillDrivenLocked() const;
    // Every held key has its scan line on PORTA and its strobe on PORTB.
    bool AllKeysOnTheMatrixPortsLocked() const;
    void PublishWorkLocked()
    {
        work.store(pressedCount + releasePosted, std::memory_order_release);
    }
    void CountPostingLocked()
    {
        postings.store(postings.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    std::array<KeyEntry, kMaxKeys> pressedKeys{};
    int32_t pressedCount = 0;
    std::array<int32_t, kMaxKeys> acceptFlags{};
    int32_t acceptCount = 0;
    CSFRRam* registers = nullptr;
    int32_t family = kNoBodyFamily;
    BodyName bodyName;
    int32_t subBody = kUnknownSubBody;
    int32_t releasePosted = 0;
    KeyEntry postedRelease{0, 0};
    int32_t portOption1 = 0;
    int32_t portOption2 = 0;
    // pressedCount + releasePosted, for the lock-free look of the machine loop.
    std::atomic<int32_t> work{0};
    // Written by the GUI thread under the mutex only.
    std::atomic<uint32_t> postings{0};
    // Counts every change of the pressed-key list; the lines were last
    // driven at drivenVersion.
    uint32_t listVersion = 0;
    uint32_t drivenVersion = ~0u;
    // The worker's own: the last key step left the lines as they stay, at
    // this count of postings (IsQuiet).
    bool quiet = false;
    uint32_t quietPostings = 0;
};
