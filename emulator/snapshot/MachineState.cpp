/*
 * Copies the complete state of a machine into bytes and back, so that a run can be stopped and
 * continued later. Saving goes from Access::Capture into a Snapshot, which Serialize writes as a
 * header, tagged sections in a fixed order and a closing SHA-256. Loading goes the other way:
 * Parse checks the bytes against the running machine and builds a Snapshot, and Apply then copies
 * that into the hardware classes. Parse hands out a Snapshot only after its last check, so a
 * refused state leaves the machine as it was. Field order is fixed by Serialize and ReadSection
 * together, and the two must change in step.
 */
#include "MachineState.h"

#include <CIce.h>
#include <HostClock.h>
#include <OutputFile.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <array>
#include <cstring>
#include <vector>

namespace machinestate {

// Everything a state holds, checked, in the machine's own terms.
struct Snapshot
{
    // BODY
    int32_t bankCount = 0, family = 0, subBody = 0;
    BodyName bodyName;
    // CPU
    int32_t runState = 0, cyclePhase = 0, cycleCount = 0, repeatCount = 0, repeatTarget = 0;
    int32_t totalCycles = 0, lastEntryAddress = 0;
    // Written and read through an int32_t cast, which keeps the same 32 bits, so counts above
    // INT32_MAX survive the round trip.
    uint32_t interruptEntries = 0;
    // CLCK
    int64_t clockReading = 0, tickReference = 0, lastCounterReading = 0;
    bool virtualClock = false, paced = false;
    int32_t clockCheckInterval = 1, clockCheckCountdown = 1, clockCheckCycle = 0;
    // SCLK
    std::array<int32_t, 7> systemClock{};
    // TIMR
    std::array<int32_t, 6> timers{};
    // ALU
    std::array<int32_t, 10> alu{};
    // REGS
    std::array<int32_t, CSFRRam::kRegisterCount> registers{};
    int32_t programCounter = 0;
    std::array<int32_t, CSFRRam::kAlternateCount> alternates{};
    uint32_t attention = 0;
    int32_t externalDrive = 0;
    std::array<int32_t, 5> latches{};
    // CRAM, BRAM, LCDR
    std::array<int32_t, CCpu::kCommonRamCells> commonRam{};
    // The parentheses ask for kBankedCells zeros; a braced initializer would make a list with that
    // number as its one element. Capture copies into this storage without resizing it, so it must
    // have its full size from the start.
    std::vector<int32_t> bankedRam = std::vector<int32_t>(CCpu::kBankedCells);
    std::array<int32_t, CLCDRam::kPages * CLCDRam::kColumns> lcdRam{};
    // LBUS
    CIce::LcdControllerState bus;
    // KEYS
    std::vector<CKeyStatus::KeyEntry> held;
    std::vector<int32_t> accept;
    int32_t releasePosted = 0;
    CKeyStatus::KeyEntry postedRelease{0, 0};
    bool linesDriven = false;
    // RUN
    RunTotals run;
};

// Deleting needs the complete type, which exists only from here on; code that knows Snapshot just
// by name can still have one destroyed through this operator.
void SnapshotDeleter::operator()(Snapshot* s) const
{
    delete s;
}

// The friend of the hardware classes: reads and restores their private state.
struct Access
{
    static void Capture(const CIce& ice, Snapshot& s);
    static void Restore(const Snapshot& s, CIce& ice);
};

namespace {

constexpr int kProgramWords = CCpu::kProgramWords;
// The width of the name field in the BODY section as well. Resizing BodyName::text therefore
// changes the file layout, and with it the length that ReadSection accepts.
constexpr int kBodyNameBytes = int(sizeof(BodyName::text));
constexpr int kTagBytes = 4;

// The section tags in file order.
constexpr const char* kSections[] = {"BODY", "CPU ", "CLCK", "SCLK", "TIMR", "ALU ", "REGS",
                                     "CRAM", "BRAM", "LCDR", "LBUS", "KEYS", "RUN "};
// An entry's position in kSections is also its case number in ReadSection and its place in
// Serialize's sequence. A new section has to be added in all three, and it changes this count,
// which the header stores and Parse compares.
constexpr int kSectionCount = int(sizeof(kSections) / sizeof(kSections[0]));

// Appends fields to one growing byte array. There is a single lengthAt, so sections cannot be
// nested, and each Begin needs its End before the next Begin, or the length stays 0.
class Writer
{
public:
    void U32(uint32_t v)
    {
        char b[4];
        // Lowest byte first whatever the host's own order: 0x00012345 becomes 45 23 01 00.
        for (int k = 0; k < 4; ++k)
            b[k] = char((v >> (8 * k)) & 0xFF);
        bytes.append(b, 4);
    }
    void I32(int32_t v) { U32(uint32_t(v)); }
    void I64(int64_t v)
    {
        // Low half first; Reader::I64 joins the halves in the same order. The detour over uint64_t
        // keeps the shift of a negative value well defined.
        U32(uint32_t(uint64_t(v) & 0xFFFFFFFFu));
        U32(uint32_t(uint64_t(v) >> 32));
    }
    void Raw(const char* data, int size) { bytes.append(data, size); }
    template <typename Container> void Cells(const Container& cells)
    {
        // No element count is written. The reader has to know it from the container's fixed size,
        // or from a count stored beforehand as KEYS does.
        for (int32_t v : cells)
            I32(v);
    }
    // A section: the tag and a length filled in by End.
    void Begin(const char* tag)
    {
        // Copies exactly four characters, which is why the shorter tags are padded with a blank,
        // as in "CPU ".
        Raw(tag, kTagBytes);
        lengthAt = bytes.size();
        U32(0);
    }
    void End()
    {
        // The length covers the payload alone, without the tag and the length field. For TIMR, six
        // cells give 24: the array has grown by 28 bytes since lengthAt, less the 4 of the field
        // itself.
        const uint32_t length = uint32_t(bytes.size() - lengthAt - 4);
        for (int k = 0; k < 4; ++k)
            bytes[lengthAt + k] = char((length >> (8 * k)) & 0xFF);
    }

    QByteArray bytes;

private:
    int lengthAt = 0;
};

// Walks over bytes it does not own, so the buffer must outlive it. U32, I32, I64 and Raw advance
// without a bounds check; the caller has to establish beforehand, through Has, Remaining or a
// checked section length, that the bytes are there.
class Reader
{
public:
    Reader(const char* data, int size) : data(data), size(size) {}
    // Compares by subtraction because at + n could overflow for a large n taken from the file. A
    // negative n is refused as well.
    bool Has(int n) const { return n >= 0 && size - at >= n; }
    uint32_t U32()
    {
        uint32_t v = 0;
        // The step through uint8_t matters where char is signed: a byte 0xFF would otherwise widen
        // to 0xFFFFFFFF and set every higher bit.
        for (int k = 0; k < 4; ++k)
            v |= uint32_t(uint8_t(data[at + k])) << (8 * k);
        at += 4;
        return v;
    }
    int32_t I32() { return int32_t(U32()); }
    int64_t I64()
    {
        // Two separate statements, because the order in which the operands of one expression are
        // evaluated is not fixed and the halves could be swapped.
        const uint64_t low = U32();
        const uint64_t high = U32();
        return int64_t(low | high << 32);
    }
    const char* Raw(int n)
    {
        // Returns a pointer into the buffer, not a copy, and skips the bytes; calling it for its
        // side effect alone is how Parse steps over the magic and over payloads.
        const char* p = data + at;
        at += n;
        return p;
    }
    int Remaining() const { return size - at; }

private:
    const char* data;
    int size;
    int at = 0;
};

Result Refuse(Status status, const QString& problem)
{
    return Result{status, problem};
}

// Checks that every value lies in [low, high]; names the first that does not.
class RangeCheck
{
public:
    bool Check(const char* what, int64_t v, int64_t low, int64_t high)
    {
        // Once a problem is recorded, later checks leave it alone. CheckRanges can therefore run
        // straight through without testing each result, and the message still names the first bad
        // value.
        if (failed.isEmpty() && (v < low || v > high))
            failed = QStringLiteral("%1 is %2, outside %3..%4").arg(what).arg(v).arg(low).arg(high);
        return failed.isEmpty();
    }
    template <typename Container>
    void Cells(const char* what, const Container& cells, int64_t low, int64_t high)
    {
        for (size_t k = 0; k < cells.size() && failed.isEmpty(); ++k) {
            if (cells[k] < low || cells[k] > high)
                failed = QStringLiteral("%1 cell %2 is %3, outside %4..%5")
                             .arg(what)
                             .arg(k)
                             .arg(cells[k])
                             .arg(low)
                             .arg(high);
        }
    }
    QString failed;
};

// A line code names a register 0x00..0x43 and a bit 0..7.
bool IsLineCode(int32_t line)
{
    // The register number sits above the low byte and the bit number in it: 0x0105 is register 1,
    // bit 5, while 0x0108 fails because there is no bit 8. The sign is tested first so that no
    // negative value reaches the shift.
    return line >= 0 && (line >> 8) < CSFRRam::kRegisterCount && (line & 0xFF) < 8;
}

QByteArray Sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

// Hashes the program words of the loaded image, so that a state can be tied to the program it was
// saved with. It reads the whole program memory for every save and for every load that gets past
// the checksum.
QByteArray ImageIdentity(const CIce& ice)
{
    QByteArray words(kProgramWords * 2, '\0');
    for (int k = 0; k < kProgramWords; ++k) {
        const uint16_t w = ice.Cpu().ReadProgramWord(k);
        // A fixed byte order, low byte first, makes the hash the same on every host.
        words[2 * k] = char(w & 0xFF);
        words[2 * k + 1] = char(w >> 8);
    }
    return Sha256(words);
}

// Reads the machine without changing it. Only the key list is covered by a lock, and the many
// plain fields are copied one after another, so the machine must not be executing meanwhile or the
// copy would mix two moments.
void Access::Capture(const CIce& ice, Snapshot& s)
{
    const CCpu& cpu = ice.cpu;
    s.bankCount = cpu.bankCount;
    s.family = cpu.bodyFamily;
    s.subBody = cpu.subBody;
    s.bodyName = cpu.bodyName;

    s.runState = cpu.GetRunState();
    s.cyclePhase = cpu.cyclePhase;
    s.cycleCount = cpu.cycleCount;
    s.repeatCount = cpu.repeatCount;
    s.repeatTarget = cpu.repeatTarget;
    s.totalCycles = cpu.totalCycles;
    s.interruptEntries = cpu.interruptEntries;
    s.lastEntryAddress = cpu.lastEntryAddress;

    // The present reading is stored beside the tick fields because those mean something only
    // relative to it; Restore uses it to move them to its own present.
    s.clockReading = HostClock::Counter();
    s.virtualClock = HostClock::IsVirtual();
    s.tickReference = cpu.tickReference;
    s.lastCounterReading = cpu.lastCounterReading;
    s.clockCheckInterval = cpu.clockCheckInterval;
    s.clockCheckCountdown = cpu.clockCheckCountdown;
    s.clockCheckCycle = cpu.clockCheckCycle;
    s.paced = cpu.hostPaced;

    const CSystemClock& clock = cpu.systemClock;
    // The position of each value in these arrays is its position in the file, and Restore and
    // CheckRanges address them by number: mode is 5 and settled is 6 in both.
    s.systemClock = {clock.divider,  clock.mainTick, clock.subTick,        clock.mainCount,
                     clock.subCount, clock.mode,     clock.settled ? 1 : 0};
    s.timers = {cpu.timer0.overflow, cpu.timer0.count,    cpu.timer1.overflow,
                cpu.timer1.count,    cpu.timer2.overflow, cpu.timer2.count};

    // The flags as the next instruction sees them (pending ones included).
    CAlu a = cpu.alu;
    // Works on the local copy, so saving does not settle the flags of the running machine.
    a.UpdateFlagFields();
    s.alu = {a.carryIn, a.operandB, a.operandA, a.result, a.C, a.DC, a.Z, a.OV, a.SGE, a.SLE};

    const CSFRRam& regs = cpu.registers;
    for (int32_t r = 0; r < CSFRRam::kRegisterCount; ++r)
        s.registers[size_t(r)] = regs.GetRawRegister(r);
    s.programCounter = regs.programCounter.load(std::memory_order_relaxed);
    for (int32_t k = 0; k < CSFRRam::kAlternateCount; ++k)
        s.alternates[size_t(k)] = regs.alternateRegs[k].load(std::memory_order_relaxed);
    s.attention = regs.attention;
    s.externalDrive = regs.externalDrive;
    for (int k = 0; k < 5; ++k)
        s.latches[size_t(k)] = regs.outputLatch[k];

    std::copy(std::begin(cpu.commonRam), std::end(cpu.commonRam), s.commonRam.begin());
    std::copy(std::begin(cpu.bankedRam), std::end(cpu.bankedRam), s.bankedRam.begin());
    for (int32_t p = 0; p < CLCDRam::kPages; ++p)
        for (int32_t c = 0; c < CLCDRam::kColumns; ++c)
            s.lcdRam[size_t(p * CLCDRam::kColumns + c)] = cpu.lcdRam.Read(p, c);
    s.bus = ice.lcd;

    const CKeyStatus& keys = cpu.keyStatus;
    // Held until the function returns, so the entries, their counts and the two versions belong to
    // the same state of the list.
    QMutexLocker lock(&CKeyStatus::KeyListMutex());
    // Only the first pressedCount entries are in use; what lies behind them is not saved.
    s.held.assign(keys.pressedKeys.begin(), keys.pressedKeys.begin() + keys.pressedCount);
    s.accept.assign(keys.acceptFlags.begin(), keys.acceptFlags.begin() + keys.acceptCount);
    s.releasePosted = keys.releasePosted;
    s.postedRelease = keys.postedRelease;
    // Only whether the two versions agree is kept. The numbers themselves belong to this run, and
    // Restore makes a new pair with the same relation.
    s.linesDriven = keys.drivenVersion == keys.listVersion;
}

// Writes the fields back without checking them; the limits were tested by Parse. As with Capture,
// the machine must not be executing. Some steps depend on order: the attention word comes before
// its derived bits, and the key fields before the publishing calls.
void Access::Restore(const Snapshot& s, CIce& ice)
{
    CCpu& cpu = ice.cpu;
    cpu.runState.store(s.runState, std::memory_order_relaxed);
    cpu.cyclePhase = s.cyclePhase;
    cpu.cycleCount = s.cycleCount;
    cpu.repeatCount = s.repeatCount;
    cpu.repeatTarget = s.repeatTarget;
    cpu.totalCycles = s.totalCycles;
    cpu.interruptEntries = s.interruptEntries;
    cpu.lastEntryAddress = s.lastEntryAddress;

    // The tick keeps its distance from the present reading.
    const int64_t shift = HostClock::Counter() - s.clockReading;
    // Zero is kept as zero and not shifted; adding the shift would turn it into an ordinary
    // reading. The next line does the same.
    cpu.tickReference = s.tickReference != 0 ? s.tickReference + shift : 0;
    cpu.lastCounterReading = s.lastCounterReading != 0 ? s.lastCounterReading + shift : 0;
    cpu.clockCheckInterval = s.clockCheckInterval;
    cpu.clockCheckCountdown = s.clockCheckCountdown;
    cpu.clockCheckCycle = s.clockCheckCycle;
    cpu.hostPaced = s.paced;

    CSystemClock& clock = cpu.systemClock;
    clock.divider = s.systemClock[0];
    clock.mainTick = s.systemClock[1];
    clock.subTick = s.systemClock[2];
    clock.mainCount = s.systemClock[3];
    clock.subCount = s.systemClock[4];
    clock.mode = s.systemClock[5];
    clock.settled = s.systemClock[6] != 0;
    cpu.timer0.overflow = s.timers[0];
    cpu.timer0.count = s.timers[1];
    cpu.timer1.overflow = s.timers[2];
    cpu.timer1.count = s.timers[3];
    cpu.timer2.overflow = s.timers[4];
    cpu.timer2.count = s.timers[5];

    CAlu& a = cpu.Alu(); // no flags left pending
    a.carryIn = s.alu[0];
    a.operandB = s.alu[1];
    a.operandA = s.alu[2];
    a.result = s.alu[3];
    a.C = s.alu[4];
    a.DC = s.alu[5];
    a.Z = s.alu[6];
    a.OV = s.alu[7];
    a.SGE = s.alu[8];
    a.SLE = s.alu[9];

    CSFRRam& regs = cpu.registers;
    for (int32_t r = 0; r < CSFRRam::kRegisterCount; ++r)
        regs.cells[r].store(s.registers[size_t(r)], std::memory_order_relaxed);
    regs.programCounter.store(s.programCounter, std::memory_order_relaxed);
    for (int32_t k = 0; k < CSFRRam::kAlternateCount; ++k)
        regs.alternateRegs[k].store(s.alternates[size_t(k)], std::memory_order_relaxed);
    regs.externalDrive = s.externalDrive;
    for (int k = 0; k < 5; ++k)
        regs.outputLatch[k] = s.latches[size_t(k)];
    // Stored whole first, since it would overwrite the single bits set below. Those three are
    // recomputed from the restored fields, so the saved word does not decide them.
    regs.attention = s.attention;
    // The bits that follow the restored state, and the present clock's kind.
    regs.SetAttention(CpuReason::kNotExecuting,
                      s.runState != CCpu::RunMain && s.runState != CCpu::RunSub);
    regs.SetAttention(CpuReason::kSecondCycle, s.cyclePhase != 1);
    // The OR is non-zero as soon as either field is, so a repeat counts as active even while its
    // count is still 0.
    regs.SetAttention(CpuReason::kRepeating, (s.repeatCount | s.repeatTarget) != 0);
    // Pacing is meant to be the opposite of a virtual clock. A state saved with pacing on and
    // loaded under a virtual clock has both true, and pacing is switched off; when they already
    // differ, the saved setting stands.
    if (s.paced == HostClock::IsVirtual())
        cpu.PaceClockReadings(!HostClock::IsVirtual());

    std::copy(s.commonRam.begin(), s.commonRam.end(), std::begin(cpu.commonRam));
    std::copy(s.bankedRam.begin(), s.bankedRam.end(), std::begin(cpu.bankedRam));
    for (int32_t p = 0; p < CLCDRam::kPages; ++p)
        for (int32_t c = 0; c < CLCDRam::kColumns; ++c)
            cpu.lcdRam.Write(p, c, s.lcdRam[size_t(p * CLCDRam::kColumns + c)]);
    ice.lcd = s.bus;

    CKeyStatus& keys = cpu.keyStatus;
    QMutexLocker lock(&CKeyStatus::KeyListMutex());
    // The copies below go into existing storage without a bounds check; they rely on ReadSection
    // having refused counts above kMaxKeys.
    keys.pressedCount = int32_t(s.held.size());
    std::copy(s.held.begin(), s.held.end(), keys.pressedKeys.begin());
    keys.acceptCount = int32_t(s.accept.size());
    std::copy(s.accept.begin(), s.accept.end(), keys.acceptFlags.begin());
    keys.releasePosted = s.releasePosted;
    keys.postedRelease = s.postedRelease;
    ++keys.listVersion;
    // After the increment, equal versions mean that the lines are driven and a difference of one
    // means that they are not. With the list now at version 8, the driven version becomes 8 or 7,
    // and Capture would read back the same flag.
    keys.drivenVersion = s.linesDriven ? keys.listVersion : keys.listVersion - 1;
    keys.PublishWorkLocked();
    keys.CountPostingLocked(); // a rest that saw the old keys ends
}

// Writes the header (magic, version, program word count, image hash, section count), then the
// sections, then the checksum. Parse and ReadSection read the same fields in the same order, so a
// change here needs one there and a new kVersion.
QByteArray Serialize(const CIce& ice, const RunTotals& run)
{
    Snapshot s;
    Access::Capture(ice, s);
    s.run = run;

    Writer w;
    w.Raw(kMagic, sizeof kMagic);
    w.U32(kVersion);
    w.U32(kProgramWords);
    w.Raw(ImageIdentity(ice).constData(), kHashBytes);
    w.U32(kSectionCount);

    w.Begin("BODY");
    w.I32(s.bankCount);
    w.I32(s.family);
    w.I32(s.subBody);
    w.Raw(s.bodyName.text, kBodyNameBytes);
    w.End();
    w.Begin("CPU ");
    w.Cells(std::array<int32_t, 8>{s.runState, s.cyclePhase, s.cycleCount, s.repeatCount,
                                   s.repeatTarget, s.totalCycles, int32_t(s.interruptEntries),
                                   s.lastEntryAddress});
    w.End();
    w.Begin("CLCK");
    w.I64(s.clockReading);
    // Flags take a full 32-bit word, which makes the CLCK payload 8 + 4 + 8 + 8 + 16 = 44 bytes.
    w.U32(s.virtualClock ? 1 : 0);
    w.I64(s.tickReference);
    w.I64(s.lastCounterReading);
    w.Cells(std::array<int32_t, 4>{s.clockCheckInterval, s.clockCheckCountdown, s.clockCheckCycle,
                                   s.paced ? 1 : 0});
    w.End();
    w.Begin("SCLK");
    w.Cells(s.systemClock);
    w.End();
    w.Begin("TIMR");
    w.Cells(s.timers);
    w.End();
    w.Begin("ALU ");
    w.Cells(s.alu);
    w.End();
    w.Begin("REGS");
    w.Cells(s.registers);
    w.I32(s.programCounter);
    w.Cells(s.alternates);
    w.U32(s.attention);
    w.I32(s.externalDrive);
    w.Cells(s.latches);
    w.End();
    w.Begin("CRAM");
    w.Cells(s.commonRam);
    w.End();
    w.Begin("BRAM");
    w.Cells(s.bankedRam);
    w.End();
    w.Begin("LCDR");
    w.Cells(s.lcdRam);
    w.End();
    w.Begin("LBUS");
    const CIce::LcdControllerState& b = s.bus;
    w.Cells(std::array<int32_t, 8>{b.busState, b.page, b.column, b.readModifyWrite, b.savedColumn,
                                   b.dummyReadDone, b.displayOn, b.startLine});
    w.End();
    w.Begin("KEYS");
    // The lists vary in length, so each is preceded by its count. Two held keys and one accept
    // flag give 4 + 16 + 4 + 4 + 16 = 44 bytes, the sum that ReadSection works out again.
    w.U32(uint32_t(s.held.size()));
    for (const CKeyStatus::KeyEntry& key : s.held) {
        w.I32(key.scanLine);
        w.I32(key.strobeLine);
    }
    w.U32(uint32_t(s.accept.size()));
    w.Cells(s.accept);
    w.Cells(std::array<int32_t, 4>{s.releasePosted, s.postedRelease.scanLine,
                                   s.postedRelease.strobeLine, s.linesDriven ? 1 : 0});
    w.End();
    w.Begin("RUN ");
    w.I64(s.run.passes);
    w.U32(s.run.halted ? 1 : 0);
    w.I32(s.run.scriptStep);
    w.I32(s.run.scriptPart);
    w.I64(s.run.scriptLeft);
    w.End();

    // The hash is computed before the append takes place, so it covers the header and all sections
    // but not itself.
    w.bytes.append(Sha256(w.bytes));
    return w.bytes;
}

namespace {

// Reads one section's payload into the snapshot; false names the problem in
// *problem (a length that does not fit the section's content).
bool ReadSection(int index, Reader& r, int length, Snapshot& s, QString* problem)
{
    // Has to pass before the first read of a section, because the Reader would run past the
    // payload of a short one.
    auto lengthIs = [&](int expected) {
        if (length == expected)
            return true;
        *problem = QStringLiteral("section %1 has %2 bytes, not %3")
                       .arg(QString::fromLatin1(kSections[index]).trimmed())
                       .arg(length)
                       .arg(expected);
        return false;
    };
    // Reads as many values as the container holds at that moment, so a vector must be resized
    // first.
    auto cells = [&](auto& container) {
        for (auto& v : container)
            v = r.I32();
    };
    switch (index) {
    case 0: {
        if (!lengthIs(12 + kBodyNameBytes))
            return false;
        s.bankCount = r.I32();
        s.family = r.I32();
        s.subBody = r.I32();
        std::memcpy(s.bodyName.text, r.Raw(kBodyNameBytes), kBodyNameBytes);
        return true;
    }
    case 1: {
        if (!lengthIs(8 * 4))
            return false;
        std::array<int32_t, 8> v;
        cells(v);
        s.runState = v[0];
        s.cyclePhase = v[1];
        s.cycleCount = v[2];
        s.repeatCount = v[3];
        s.repeatTarget = v[4];
        s.totalCycles = v[5];
        s.interruptEntries = uint32_t(v[6]);
        s.lastEntryAddress = v[7];
        return true;
    }
    case 2: {
        if (!lengthIs(8 + 4 + 8 + 8 + 4 * 4))
            return false;
        s.clockReading = r.I64();
        const uint32_t virtualFlag = r.U32();
        s.tickReference = r.I64();
        s.lastCounterReading = r.I64();
        std::array<int32_t, 4> v;
        cells(v);
        // Cast to unsigned, a negative flag becomes a large number, so the one comparison refuses
        // both -1 and 2.
        if (virtualFlag > 1 || uint32_t(v[3]) > 1) {
            *problem = QStringLiteral("a clock flag is neither 0 nor 1");
            return false;
        }
        s.virtualClock = virtualFlag == 1;
        s.clockCheckInterval = v[0];
        s.clockCheckCountdown = v[1];
        s.clockCheckCycle = v[2];
        s.paced = v[3] == 1;
        return true;
    }
    case 3:
        if (!lengthIs(int(s.systemClock.size()) * 4))
            return false;
        cells(s.systemClock);
        return true;
    case 4:
        if (!lengthIs(int(s.timers.size()) * 4))
            return false;
        cells(s.timers);
        return true;
    case 5:
        if (!lengthIs(int(s.alu.size()) * 4))
            return false;
        cells(s.alu);
        return true;
    case 6:
        // The words are the registers, the program counter, the alternates, then two for attention
        // and external drive, and five latches.
        if (!lengthIs((CSFRRam::kRegisterCount + 1 + CSFRRam::kAlternateCount + 2 + 5) * 4))
            return false;
        cells(s.registers);
        s.programCounter = r.I32();
        cells(s.alternates);
        s.attention = r.U32();
        s.externalDrive = r.I32();
        cells(s.latches);
        return true;
    case 7:
        if (!lengthIs(int(s.commonRam.size()) * 4))
            return false;
        cells(s.commonRam);
        return true;
    case 8:
        if (!lengthIs(int(s.bankedRam.size()) * 4))
            return false;
        cells(s.bankedRam);
        return true;
    case 9:
        if (!lengthIs(int(s.lcdRam.size()) * 4))
            return false;
        cells(s.lcdRam);
        return true;
    case 10: {
        if (!lengthIs(8 * 4))
            return false;
        std::array<int32_t, 8> v;
        cells(v);
        s.bus = CIce::LcdControllerState{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
        return true;
    }
    case 11: {
        // Counts first; the length must match what they announce.
        if (length < 4 + 4 + 16) {
            *problem = QStringLiteral("section KEYS is too short (%1 bytes)").arg(length);
            return false;
        }
        const uint32_t heldCount = r.U32();
        // The count is limited before it enters the length formula, so the multiplication cannot
        // wrap and the resize below stays small. The formula leaves room for the accept count,
        // which is read next, and for the four closing words.
        if (heldCount > uint32_t(CKeyStatus::kMaxKeys) ||
            length < int(4 + heldCount * 8 + 4 + 16)) {
            *problem = QStringLiteral("section KEYS announces %1 held keys in %2 bytes")
                           .arg(heldCount)
                           .arg(length);
            return false;
        }
        s.held.resize(heldCount);
        for (CKeyStatus::KeyEntry& key : s.held) {
            key.scanLine = r.I32();
            key.strobeLine = r.I32();
        }
        const uint32_t acceptCount = r.U32();
        // Now both counts are known and the length must match exactly; the earlier tests only set
        // a minimum.
        if (acceptCount > uint32_t(CKeyStatus::kMaxKeys) ||
            !lengthIs(int(4 + heldCount * 8 + 4 + acceptCount * 4 + 16)))
            return false;
        s.accept.resize(acceptCount);
        cells(s.accept);
        std::array<int32_t, 4> v;
        cells(v);
        s.releasePosted = v[0];
        s.postedRelease = CKeyStatus::KeyEntry{v[1], v[2]};
        if (uint32_t(v[3]) > 1) {
            *problem = QStringLiteral("the keys' lines-driven flag is neither 0 nor 1");
            return false;
        }
        s.linesDriven = v[3] == 1;
        return true;
    }
    case 12: {
        if (!lengthIs(8 + 4 + 4 + 4 + 8))
            return false;
        s.run.passes = r.I64();
        const uint32_t halted = r.U32();
        s.run.scriptStep = r.I32();
        s.run.scriptPart = r.I32();
        s.run.scriptLeft = r.I64();
        if (halted > 1) {
            *problem = QStringLiteral("the halt flag is neither 0 nor 1");
            return false;
        }
        s.run.halted = halted == 1;
        return true;
    }
    }
    // Reached only with an index outside the table, since each case returns by itself.
    return false;
}

// Every value within what the machine can hold; empty when all are.
QString CheckRanges(const Snapshot& s)
{
    // The first failure sticks, so the order of the checks decides which problem is reported, and
    // a value used as a limit is checked before the value it limits.
    RangeCheck c;
    c.Check("the run state", s.runState, CCpu::RunMain, CCpu::Idle);
    c.Check("the cycle count", s.cycleCount, 1, 2);
    // The upper limit is the cycle count just checked: phase 2 is accepted only for a two-cycle
    // instruction.
    c.Check("the cycle phase", s.cyclePhase, 1, s.cycleCount);
    c.Check("the repeat count", s.repeatCount, 0, 255);
    c.Check("the repeat target", s.repeatTarget, 0, 0x1FFFF);
    c.Check("the last interrupt entry", s.lastEntryAddress, 0, 0x1FFFF);
    c.Check("the tick reference", s.tickReference, 0, INT64_MAX);
    c.Check("the last clock reading", s.lastCounterReading, 0, INT64_MAX);
    c.Check("the clock reading at the save", s.clockReading, 0, INT64_MAX);
    c.Check("the clock check interval", s.clockCheckInterval, 1, CCpu::kMaxClockCheckInterval);
    c.Check("the clock check countdown", s.clockCheckCountdown, -1, CCpu::kMaxClockCheckInterval);
    c.Cells("the system clock", s.systemClock, 0, 0xFFFF);
    // Cells above let this value go up to 0xFFFF; the mode and the settled flag get their narrower
    // limits separately.
    c.Check("the system clock's mode", s.systemClock[5], 0, 3);
    c.Check("the system clock's settled flag", s.systemClock[6], 0, 1);
    for (int t = 0; t < 3; ++t) {
        c.Check("a timer's overflow flag", s.timers[size_t(2 * t)], 0, 1);
        c.Check("a timer's count", s.timers[size_t(2 * t + 1)], 0, 0xFFFFFF);
    }
    c.Cells("the arithmetic unit", s.alu, 0, 0x1FF);
    c.Cells("register", s.registers, 0, 0xFF);
    // The limit is the saved bank count, which Parse has already found equal to this machine's.
    // The count itself is still accepted.
    for (int32_t bsr : {Reg::BSR0, Reg::BSR1, Reg::BSR2})
        c.Check("a bank register", s.registers[size_t(bsr)], 0, s.bankCount);
    c.Check("the program counter word", s.programCounter, 0, 0xFFFFFF);
    c.Cells("alternate register", s.alternates, 0, 0xFF);
    c.Check("the external drive flag", s.externalDrive, 0, 1);
    c.Cells("output latch", s.latches, 0, 0xFF);
    c.Cells("common RAM", s.commonRam, 0, 0xFF);
    // Stack cells hold the high part of a 17-bit address.
    c.Cells("banked RAM", s.bankedRam, 0, 0xFFFF);
    c.Cells("display RAM", s.lcdRam, 0, 0xFF);
    static constexpr int32_t kBusStates[] = {CIce::LcdNotSelected,  CIce::LcdSelected,
                                             CIce::LcdCommandWrite, CIce::LcdStatusRead,
                                             CIce::LcdDataWrite,    CIce::LcdDataRead};
    // Membership is tested instead of a range, so the state values need not be consecutive. The
    // guard keeps an earlier message from being overwritten.
    if (c.failed.isEmpty() && std::find(std::begin(kBusStates), std::end(kBusStates),
                                        s.bus.busState) == std::end(kBusStates))
        c.failed = QStringLiteral("the display bus state %1 is not one of the controller's")
                       .arg(s.bus.busState);
    c.Check("the display page", s.bus.page, 0, INT32_MAX);
    c.Check("the display column", s.bus.column, 0, 0xFF);
    c.Check("the read-modify-write flag", s.bus.readModifyWrite, 0, 1);
    c.Check("the saved display column", s.bus.savedColumn, 0, 0xFF);
    c.Check("the dummy-read flag", s.bus.dummyReadDone, 0, 1);
    c.Check("the display-on flag", s.bus.displayOn, 0, 1);
    c.Check("the display start line", s.bus.startLine, 0, 0x3F);
    for (const CKeyStatus::KeyEntry& key : s.held)
        if (c.failed.isEmpty() && (!IsLineCode(key.scanLine) || !IsLineCode(key.strobeLine)))
            c.failed = QStringLiteral("a held key names line %1/%2, not a register's bit")
                           .arg(key.scanLine)
                           .arg(key.strobeLine);
    // There may be fewer accept flags than held keys but not more: with two keys held, three flags
    // are refused.
    c.Check("the accept list's length", int64_t(s.accept.size()), 0, int64_t(s.held.size()));
    c.Cells("accept flag", s.accept, 0, 1);
    c.Check("the release-posted flag", s.releasePosted, 0, 1);
    // The posted release is checked only while one is pending; otherwise its lines may hold any
    // value.
    if (c.failed.isEmpty() && s.releasePosted &&
        (!IsLineCode(s.postedRelease.scanLine) || !IsLineCode(s.postedRelease.strobeLine)))
        c.failed = QStringLiteral("the posted release names no register's bit");
    // Half the range leaves headroom: two totals at this limit can still be added without
    // overflow.
    c.Check("the pass total", s.run.passes, 0, INT64_MAX / 2);
    c.Check("the script step", s.run.scriptStep, -1, INT32_MAX);
    c.Check("the script step's part", s.run.scriptPart, 0, 2);
    c.Check("the passes left in the script step", s.run.scriptLeft, 0, INT64_MAX / 2);
    return c.failed;
}

} // namespace

// The order of the tests decides which refusal is reported: magic, size, version, checksum,
// program image, sections, body, ranges. *out is assigned only after the last one, and the machine
// is only read.
Result Parse(const QByteArray& bytes, const CIce& ice, SnapshotPtr* out)
{
    const int size = bytes.size();
    // The size comes first so that memcmp does not read past the end of a very short file.
    if (size < int(sizeof kMagic) || std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0)
        return Refuse(Status::NotAState,
                      QStringLiteral("not a machine state file (no KV9S magic)"));
    if (size < kHeaderBytes + kHashBytes)
        return Refuse(Status::Truncated,
                      QStringLiteral("truncated: %1 bytes, shorter than the header").arg(size));
    Reader header(bytes.constData(), size);
    header.Raw(sizeof kMagic);
    const uint32_t version = header.U32();
    // Tested before the checksum, so that a file of another format version is reported as such
    // whatever follows its version number.
    if (version != kVersion)
        return Refuse(Status::WrongVersion,
                      QStringLiteral("format version %1; this program reads version %2")
                          .arg(version)
                          .arg(kVersion));
    const int body = size - kHashBytes;
    if (Sha256(bytes.left(body)) != bytes.mid(body)) {
        // A cut file fails the checksum too: say so when the sections the
        // header announces do not fit before the checksum.
        Reader probe(bytes.constData() + kHeaderBytes - 4, size - kHeaderBytes + 4);
        // The probe starts on the last word of the header, the section count. As the checksum has
        // failed, this number may be wrong, so the loop is also limited by the known section count
        // and by the bytes present.
        const uint32_t announced = probe.U32();
        int64_t end = kHeaderBytes;
        for (uint32_t k = 0; k < announced && k < uint32_t(kSectionCount) && probe.Has(8); ++k) {
            probe.Raw(kTagBytes);
            const uint32_t length = probe.U32();
            end += 8 + int64_t(length);
            // The section is added to end before this test, so leaving the loop here still counts
            // it as missing. The clamp keeps a length above INT32_MAX from turning negative in the
            // cast.
            if (!probe.Has(int(std::min<uint32_t>(length, INT32_MAX))))
                break;
            probe.Raw(int(length));
        }
        // A complete file that lost its last 10 bytes still has all its sections, but end plus the
        // checksum exceeds its size by 10, so it is truncated. With one altered payload byte the
        // sum equals the size, and the file is damaged.
        if (end + kHashBytes > size)
            return Refuse(Status::Truncated,
                          QStringLiteral("truncated: %1 bytes, the sections need more").arg(size));
        return Refuse(Status::Damaged, QStringLiteral("damaged: the checksum does not match"));
    }
    const uint32_t words = header.U32();
    const QByteArray identity(header.Raw(kHashBytes), kHashBytes);
    // A different word count settles the matter without hashing the program memory.
    if (words != uint32_t(kProgramWords) || identity != ImageIdentity(ice))
        return Refuse(Status::OtherImage,
                      QStringLiteral("saved with another program image than the one loaded"));
    const uint32_t sections = header.U32();
    if (sections != uint32_t(kSectionCount))
        return Refuse(
            Status::Damaged,
            QStringLiteral("damaged: %1 sections, not %2").arg(sections).arg(kSectionCount));

    auto s = SnapshotPtr(new Snapshot);
    // Limited to the sections: the closing checksum is left out, so a section length reaching into
    // it is refused.
    Reader r(bytes.constData() + kHeaderBytes, body - kHeaderBytes);
    for (int k = 0; k < kSectionCount; ++k) {
        if (!r.Has(8))
            return Refuse(Status::Truncated, QStringLiteral("truncated: section %1 is missing")
                                                 .arg(QString::fromLatin1(kSections[k]).trimmed()));
        const QByteArray tag(r.Raw(kTagBytes), kTagBytes);
        const uint32_t length = r.U32();
        if (tag != kSections[k])
            return Refuse(Status::Damaged, QStringLiteral("damaged: section '%1' where %2 belongs")
                                               .arg(QString::fromLatin1(tag).toHtmlEscaped(),
                                                    QString::fromLatin1(kSections[k]).trimmed()));
        // Must come before Raw, which does not check. It also keeps the length within int for the
        // casts below.
        if (length > uint32_t(r.Remaining()))
            return Refuse(Status::Truncated,
                          QStringLiteral("truncated: section %1 runs beyond the end")
                              .arg(QString::fromLatin1(kSections[k]).trimmed()));
        // Each section gets a Reader of its own over its payload, while r already stands at the
        // next tag.
        Reader payload(r.Raw(int(length)), int(length));
        QString problem;
        if (!ReadSection(k, payload, int(length), *s, &problem))
            return Refuse(Status::Damaged, QStringLiteral("damaged: %1").arg(problem));
    }
    if (r.Remaining() != 0)
        return Refuse(
            Status::Damaged,
            QStringLiteral("damaged: %1 bytes after the last section").arg(r.Remaining()));

    const CCpu& cpu = ice.Cpu();
    // Comes before CheckRanges, which uses the saved bank count as a limit. The name is compared
    // over its full width, including the bytes behind its terminator.
    if (s->bankCount != cpu.GetBankCount() || s->family != cpu.GetBodyFamily() ||
        s->subBody != cpu.GetSubBody() ||
        std::memcmp(s->bodyName.text, cpu.GetBodyName().text, kBodyNameBytes) != 0)
        return Refuse(Status::OtherBody,
                      QStringLiteral("saved with another body (%1, %2 banks) than this machine's "
                                     "(%3, %4 banks)")
                          .arg(QString::fromLatin1(s->bodyName.text,
                                                   int(qstrnlen(s->bodyName.text, kBodyNameBytes))))
                          .arg(s->bankCount)
                          .arg(QString::fromLatin1(cpu.GetBodyName().text))
                          .arg(cpu.GetBankCount()));
    const QString bad = CheckRanges(*s);
    if (!bad.isEmpty())
        return Refuse(Status::BadValue, QStringLiteral("bad value: %1").arg(bad));
    *out = std::move(s);
    return Result{};
}

int64_t SavedClockReading(const Snapshot& state)
{
    return state.clockReading;
}
bool SavedOnVirtualClock(const Snapshot& state)
{
    return state.virtualClock;
}

// Expects a state that Parse accepted for this same machine, since nothing is checked again here.
// A null run leaves the saved totals aside.
void Apply(const Snapshot& state, CIce& ice, RunTotals* run)
{
    Access::Restore(state, ice);
    if (run)
        *run = state.run;
}

// When Parse refuses, neither the machine nor *run is changed, and the caller gets the reason.
Result Load(const QByteArray& bytes, CIce& ice, RunTotals* run)
{
    SnapshotPtr state;
    const Result result = Parse(bytes, ice, &state);
    if (result.ok())
        Apply(*state, ice, run);
    return result;
}

Result ReadFile(const QString& path, QByteArray* bytes)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Refuse(Status::Unreadable, QStringLiteral("no such file"));
    if (!info.isFile())
        return Refuse(Status::Unreadable, QStringLiteral("not a regular file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Refuse(Status::Unreadable, file.errorString());
    // Asks for one byte more than allowed: getting it proves the file too large without reading
    // the rest into memory.
    const QByteArray data = file.read(kMaxFileBytes + 1);
    // A failed read also just returns an array, possibly empty, so only the file's error state
    // tells it from a short file.
    if (file.error() != QFileDevice::NoError)
        return Refuse(Status::Unreadable, file.errorString());
    if (data.size() > kMaxFileBytes)
        return Refuse(
            Status::Damaged,
            QStringLiteral("larger than any machine state (%1 bytes at most)").arg(kMaxFileBytes));
    *bytes = data;
    return Result{};
}

bool WriteFile(const QString& path, const QByteArray& bytes, QString* error)
{
    return outputfile::WriteFile(path, bytes, error);
}

} // namespace machinestate
