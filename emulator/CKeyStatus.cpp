#include "CKeyStatus.h"

#include "CSFRRam.h"
#include "SanitizerAnnotations.h"

#include <QMutex>

namespace {

constexpr int32_t kSfrBankBit = 7; // SYSCON
constexpr int32_t kScanBit = 6;    // KEYCON
// Scan lines above this one are always ready (the matrix has lines 0..6).
constexpr int32_t kLastScanLine = 6;

constexpr int32_t LineRegister(int32_t line)
{
    return line >> 8;
}
constexpr int32_t LineBit(int32_t line)
{
    return line & 0xFF;
}
constexpr int32_t LineCode(int32_t reg, int32_t bit)
{
    return reg * 256 + bit;
}

// Holds the key-list mutex. Qt's lock is invisible to the thread sanitizer,
// so the hand-over it gives is announced on the mutex's address.
class KeyListLock
{
public:
    KeyListLock() : mutex(CKeyStatus::KeyListMutex())
    {
        mutex.lock();
        sanitizer::Acquire(&mutex);
    }
    ~KeyListLock()
    {
        sanitizer::Release(&mutex);
        mutex.unlock();
    }
    KeyListLock(const KeyListLock&) = delete;
    KeyListLock& operator=(const KeyListLock&) = delete;

private:
    QMutex& mutex;
};

} // namespace

// The process-wide key-list mutex; constant-initialized, so it is ready
// before any constructor runs.
static QMutex keyListMutex;

QMutex& CKeyStatus::KeyListMutex()
{
    return keyListMutex;
}

void CKeyStatus::Initialize(CSFRRam* registerFile, int32_t bodyFamily, const BodyName& name,
                            int32_t driveFlag, int32_t option1, int32_t option2)
{
    if (bodyFamily == kNoBodyFamily)
        return;
    KeyListLock lock;
    registers = registerFile;
    family = bodyFamily;
    bodyName = name;
    portOption1 = option1;
    portOption2 = option2;
    releasePosted = 0;
    subBody = SubBodyOf(name);
    // A body driven from outside keeps its keys; the machine never is.
    if (driveFlag == 0)
        EmptyListsLocked();
    quiet = false;
    PublishWorkLocked();
}

// ---------------------------------------------------------------------------
// GUI thread
// ---------------------------------------------------------------------------

void CKeyStatus::KeyDown(int32_t scanRegister, int32_t scanBit, int32_t strobeRegister,
                         int32_t strobeBit)
{
    KeyListLock lock;
    if (pressedCount >= kMaxKeys || acceptCount >= kMaxKeys)
        return;
    pressedKeys[size_t(pressedCount++)] = {LineCode(scanRegister, scanBit),
                                           LineCode(strobeRegister, strobeBit)};
    ++listVersion;
    acceptFlags[size_t(acceptCount++)] = 0;
    CountPostingLocked();
    PublishWorkLocked();
}

void CKeyStatus::KeyUp(int32_t scanRegister, int32_t scanBit, int32_t strobeRegister,
                       int32_t strobeBit)
{
    KeyListLock lock;
    postedRelease = {LineCode(scanRegister, scanBit), LineCode(strobeRegister, strobeBit)};
    releasePosted = 1;
    CountPostingLocked();
    PublishWorkLocked();
}

void CKeyStatus::ClearKeys()
{
    KeyListLock lock;
    EmptyListsLocked();
    CountPostingLocked();
    PublishWorkLocked();
}

void CKeyStatus::EmptyListsLocked()
{
    pressedCount = 0;
    acceptCount = 0;
    ++listVersion;
}

// ---------------------------------------------------------------------------
// Worker thread
// ---------------------------------------------------------------------------

void CKeyStatus::ServiceKeysLocked()
{
    KeyListLock lock;
    if (releasePosted) {
        releasePosted = 0;
        ReleaseKeyLocked();
    }
    EvaluateKeysLocked();
    PublishWorkLocked();
    NoteQuietLocked();
}

void CKeyStatus::NoteQuietLocked()
{
    // The GUI thread counts its postings under the lock: this count goes
    // with the lists as they are now.
    quietPostings = postings.load(std::memory_order_relaxed);
    quiet =
        releasePosted == 0 && (pressedCount == 0 || !IsKrt2480() ||
                               (drivenVersion == listVersion && AllKeysOnTheMatrixPortsLocked()));
}

bool CKeyStatus::TakeReleasePosting()
{
    KeyListLock lock;
    const bool posted = releasePosted != 0;
    releasePosted = 0;
    PublishWorkLocked();
    return posted;
}

void CKeyStatus::ReleaseKey()
{
    KeyListLock lock;
    ReleaseKeyLocked();
    PublishWorkLocked();
}

void CKeyStatus::ReleaseKeyLocked()
{
    int32_t found = -1;
    for (int32_t i = 0; i < pressedCount; ++i) {
        if (pressedKeys[size_t(i)].scanLine == postedRelease.scanLine &&
            pressedKeys[size_t(i)].strobeLine == postedRelease.strobeLine) {
            found = i;
            break;
        }
    }
    if (found < 0)
        return;
    if (found < acceptCount && acceptFlags[size_t(found)] == 1 && IsKrt2480()) {
        DoKeyUpEffect(LineRegister(postedRelease.scanLine), LineBit(postedRelease.scanLine));
        DoKeyUpEffect(LineRegister(postedRelease.strobeLine), LineBit(postedRelease.strobeLine));
    }
    for (int32_t i = found; i + 1 < pressedCount; ++i)
        pressedKeys[size_t(i)] = pressedKeys[size_t(i + 1)];
    --pressedCount;
    ++listVersion;
    if (found < acceptCount) {
        for (int32_t i = found; i + 1 < acceptCount; ++i)
            acceptFlags[size_t(i)] = acceptFlags[size_t(i + 1)];
        --acceptCount;
    }
}

void CKeyStatus::EvaluateKeys()
{
    if (IsQuiet())
        return;
    KeyListLock lock;
    EvaluateKeysLocked();
}

// The line model reads SYSCON, KEYCON, PORTA, PADC, PAPU, PORTB, PBDC and
// PBPU, and drives the keys' lines through the port rules, which read the
// same registers; the register file reports a change of any of them (the
// key-lines group). With the lists unchanged too, a drive would find what
// the last one left and store it again. Keys on other registers are always
// driven.
bool CKeyStatus::LinesStillDrivenLocked() const
{
    return drivenVersion == listVersion &&
           (registers->ChangedInputs() & WatchedInput::KeyLines) == 0 &&
           AllKeysOnTheMatrixPortsLocked();
}

bool CKeyStatus::IsAtRest() const
{
    if (!HasWork())
        return true;
    KeyListLock lock;
    return releasePosted == 0 && (pressedCount == 0 || !IsKrt2480() || LinesStillDrivenLocked());
}

bool CKeyStatus::AllKeysOnTheMatrixPortsLocked() const
{
    for (int32_t i = 0; i < pressedCount; ++i) {
        const KeyEntry& key = pressedKeys[size_t(i)];
        if (LineRegister(key.scanLine) != Reg::PORTA || LineRegister(key.strobeLine) != Reg::PORTB)
            return false;
    }
    return true;
}

void CKeyStatus::EvaluateKeysLocked()
{
    if (pressedCount == 0 || !IsKrt2480())
        return;
    if (LinesStillDrivenLocked())
        return;
    // Taken before the drive: a drive that changes a line reports it, and
    // the next pass drives again from what this one left.
    registers->TakeChangedInputs(WatchedInput::KeyLines);
    drivenVersion = listVersion;
    registers->SetExternalDrive(1);
    const int32_t count = pressedCount;
    for (int32_t i = 0; i < count; ++i) {
        const KeyEntry key = pressedKeys[size_t(i)];
        const int32_t scanReg = LineRegister(key.scanLine), scanBit = LineBit(key.scanLine);
        const int32_t strobeReg = LineRegister(key.strobeLine), strobeBit = LineBit(key.strobeLine);
        if (!IsScanLineReady(scanReg, scanBit))
            continue;
        if (i < acceptCount)
            acceptFlags[size_t(i)] = 1;
        const double mean =
            (GetRealVoltage(scanReg, scanBit) + GetRealVoltage(strobeReg, strobeBit)) * 0.5;
        const int32_t level = mean >= 0.5 ? 1 : 0;
        registers->SetRegisterBit(scanReg, scanBit, level);
        registers->SetRegisterBit(strobeReg, strobeBit, level);
    }
    registers->SetExternalDrive(0);
}

// A scan line reads 0.6 high and 0.4 low; a strobe line 0.9 while it floats
// high or is driven high, 0.0 while it is driven low or SCAN pulls every
// strobe low.
double CKeyStatus::GetRealVoltage(int32_t reg, int32_t bit) const
{
    if (!registers)
        return 0.0;
    switch (reg) {
    case Reg::PORTA: return registers->GetRegisterBit(Reg::PORTA, bit) ? 0.6 : 0.4;
    case Reg::PORTB:
        if (registers->GetRegister(Reg::PBDC) == 0xFF)
            return 0.9;
        if (registers->GetRegisterBit(Reg::KEYCON, kScanBit))
            return 0.0;
        return registers->GetRegisterBit(Reg::PORTB, bit) ? 0.9 : 0.0;
    default: return 0.0;
    }
}

void CKeyStatus::DoKeyUpEffect(int32_t reg, int32_t bit)
{
    if (!registers)
        return;
    switch (reg) {
    case Reg::PORTA:
        registers->SetRawBit(Reg::PORTA, bit, registers->GetRawBit(Reg::PAPU, bit));
        break;
    case Reg::PORTB:
        registers->SetRawBit(Reg::PORTB, bit, registers->GetRawBit(Reg::PBPU, bit));
        break;
    default: break;
    }
}

bool CKeyStatus::IsScanLineReady(int32_t /*reg*/, int32_t bit) const
{
    if (!registers)
        return false;
    if (registers->GetRegisterBit(Reg::SYSCON, kSfrBankBit))
        return false;
    if (bit > kLastScanLine)
        return true;
    if (registers->GetRegisterBit(Reg::PADC, bit) == 0)
        return false;
    if (registers->GetBitSCAN())
        return true;
    return registers->GetKE() == 1;
}

// ---------------------------------------------------------------------------
// Inspection
// ---------------------------------------------------------------------------

int32_t CKeyStatus::PressedKeyCount() const
{
    KeyListLock lock;
    return pressedCount;
}

CKeyStatus::KeyEntry CKeyStatus::PressedKey(int32_t index) const
{
    KeyListLock lock;
    if (index < 0 || index >= pressedCount)
        return {0, 0};
    return pressedKeys[size_t(index)];
}

int32_t CKeyStatus::AcceptFlag(int32_t index) const
{
    KeyListLock lock;
    if (index < 0 || index >= acceptCount)
        return 0;
    return acceptFlags[size_t(index)];
}

bool CKeyStatus::IsReleasePosted() const
{
    KeyListLock lock;
    return releasePosted != 0;
}
