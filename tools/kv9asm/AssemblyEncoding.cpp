// Instruction encoding: the operand forms of the instruction table, the choice
// of a form in pass one, and pass two, which evaluates operands and places words.
#include "Assembly.h"

#include "Syntax.h"

#include <numeric>
#include <set>

namespace kv9asm::detail {

namespace {

// Splits an operand list at its commas and gives each part a slot. A part that is none of the
// fixed spellings becomes a Keyword and carries its own text, so "A,#k" gives Acc and Imm with no
// keyword text. The comparison is case-sensitive, so the instruction table has to spell the slots
// exactly as they stand here.
QVector<Pattern> ParsePatterns(const char* operands)
{
    QVector<Pattern> patterns;
    const QString text = QString::fromLatin1(operands);
    // QString::split returns one empty part for an empty text, which would turn a form without
    // operands into a form with one empty keyword.
    if (text.isEmpty())
        return patterns;
    for (const QString& p : text.split(QLatin1Char(','))) {
        Slot slot = Slot::Keyword;
        if (p == QLatin1String("A"))
            slot = Slot::Acc;
        else if (p == QLatin1String("#k"))
            slot = Slot::Imm;
        else if (p == QLatin1String("+"))
            slot = Slot::Plus;
        else if (p == QLatin1String("-"))
            slot = Slot::Minus;
        else if (p == QLatin1String("r"))
            slot = Slot::R;
        else if (p == QLatin1String("b"))
            slot = Slot::B;
        else if (p == QLatin1String("t"))
            slot = Slot::T;
        else if (p == QLatin1String("target"))
            slot = Slot::Target;
        patterns.push_back({slot, slot == Slot::Keyword ? p : QString()});
    }
    return patterns;
}

} // namespace

// Entry 0 of byOp stays blank so that an Op value can index the vector directly. byMnemonic lists
// the forms of a mnemonic in Op order, and the candidates of a statement keep that order.
// Instruction looks up the uppercased word, so the mnemonics of the instruction table have to be
// in capitals.
FormTable::FormTable()
{
    byOp.resize(int(Op::Count));
    for (int i = 1; i < int(Op::Count); ++i) {
        const InsnInfo& info = krt2480::Info(Op(i));
        FormEntry& entry = byOp[i];
        entry.op = Op(i);
        entry.patterns = ParsePatterns(info.operands);
        entry.text = QString::fromLatin1(info.mnemonic);
        if (*info.operands)
            entry.text += QLatin1Char(' ') + QString::fromLatin1(info.operands);
        byMnemonic[QString::fromLatin1(info.mnemonic)].push_back(i);
    }
    // The explicit MOV encodings for two addresses below 0x20.
    byMnemonic[QStringLiteral("MOV.TR")].push_back(int(Op::MOV_T_R));
    // Each of these two names leads to a single form, so a statement that uses one never carries
    // both MOV candidates, and Encode takes the named form instead of choosing by operand value.
    byMnemonic[QStringLiteral("MOV.RT")].push_back(int(Op::MOV_R_T));
}

// The table is built on the first call, which keeps it independent of the order in which static
// objects are initialized.
const FormTable& Forms()
{
    static const FormTable table;
    return table;
}

namespace {

// Tells an expression from the other operand spellings. A lone "+" or "-" is a slot of its own,
// while "-1" passes as a value.
bool IsValueText(const QString& operand)
{
    return !operand.isEmpty() && !IsAccumulatorKeyword(operand) &&
           !operand.startsWith(QLatin1Char('#')) && operand != QLatin1String("+") &&
           operand != QLatin1String("-");
}
} // namespace

// Compares spelling only. R, B, T and Target share the default case, so one operand can fit
// several forms of a mnemonic; Encode checks the ranges once values are known.
bool Matches(const Pattern& pattern, const QString& operand)
{
    switch (pattern.slot) {
    case Slot::Acc: return IsAccumulatorKeyword(operand);
    case Slot::Imm: return operand.startsWith(QLatin1Char('#'));
    case Slot::Plus: return operand == QLatin1String("+");
    case Slot::Minus: return operand == QLatin1String("-");
    case Slot::Keyword: return operand.compare(pattern.keyword, Qt::CaseInsensitive) == 0;
    default: return IsValueText(operand);
    }
}

// Picks forms by operand count and spelling, without evaluating anything. A statement may
// therefore leave with several candidates, as MOV between two addresses does, and Encode settles
// the choice in pass two.
void Assembly::Instruction(int li, const Head& head)
{
    const FormTable& forms = Forms();
    const QString mnemonic = head.word.toUpper();
    const auto it = forms.byMnemonic.constFind(mnemonic);
    if (it == forms.byMnemonic.constEnd()) {
        Error(li, QStringLiteral("unknown instruction '%1'").arg(head.word));
        return;
    }
    const QStringList ops = SplitOperands(head.rest);
    QVector<int> candidates;
    for (int op : *it) {
        const FormEntry& form = forms.byOp[op];
        if (form.patterns.size() != ops.size())
            continue;
        bool all = true;
        for (int i = 0; i < ops.size() && all; ++i)
            all = Matches(form.patterns[i], ops[i]);
        if (all)
            candidates.push_back(op);
    }
    if (candidates.isEmpty()) {
        QStringList texts;
        for (int op : *it)
            texts << forms.byOp[op].text;
        const QString got = head.rest.isEmpty() ? QStringLiteral("no operands")
                                                : QStringLiteral("'%1'").arg(head.rest);
        Error(li, QStringLiteral("%1 does not take %2; its forms are: %3")
                      .arg(head.word.toUpper(), got, texts.join(QStringLiteral(" | "))));
        return;
    }
    // The size comes from the first candidate and fixes the addresses that follow. Encode may
    // later switch between the two address forms of MOV, so those two must have the same word
    // count.
    Add(li, Kind::Instruction, krt2480::Info(Op(candidates[0])).words, ops, head.word, candidates);
}

// Statements are handled in source order, so the earlier of two that claim the same word keeps it.
// A reserve places nothing; it is added to reserves_, which CheckReserves compares with owner_, so
// that check has to come after this loop.
void Assembly::PassTwo()
{
    for (int si = 0; si < int(statements_.size()); ++si) {
        Statement& s = statements_[si];
        switch (s.kind) {
        case Kind::Instruction: Encode(si); break;
        case Kind::Dw: Words(si); break;
        case Kind::Db:
        case Kind::Ascii:
        case Kind::Asciz: Bytes(si); break;
        case Kind::Fill: Fill(si); break;
        case Kind::Reserve: ReserveRange(si); break;
        }
    }
}

namespace {

// The first free slot at or after `a` in a table where each slot leads to a later one once it
// is taken (path halving keeps the walks short).
int32_t NextFree(std::vector<int32_t>& next, int32_t a)
{
    while (next[size_t(a)] != a) {
        next[size_t(a)] = next[size_t(next[size_t(a)])];
        a = next[size_t(a)];
    }
    return a;
}

// Each slot starts out pointing to itself, which means free. The extra slot at index count is a
// stop mark: a walk over a fully taken tail ends there instead of running off the vector.
std::vector<int32_t> FreeSlots(size_t count)
{
    std::vector<int32_t> next(count + 1);
    std::iota(next.begin(), next.end(), 0);
    return next;
}

} // namespace

// Writes the words of a statement into the image and records the statement as their owner. Words
// that already have an owner keep their value. Example: with 0x10..0x12 placed, four words at 0x11
// clash at 0x11, the walk jumps to 0x13, and the last two words go to 0x13 and 0x14. One error
// names 0x11.
void Assembly::Place(int si, const uint16_t* words, qint64 count, bool repeat)
{
    const Statement& s = statements_[si];
    const qint64 end = s.address + count;
    // image_ and owner_ grow together. Gaps left before the statement hold the fill value and
    // owner -1, which CheckReserves reads as not placed.
    if (qint64(image_.size()) < end) {
        image_.resize(size_t(end), options_.fill);
        owner_.resize(size_t(end), -1);
    }
    if (nextFree_.size() < size_t(end) + 1) { // the new words are free, and so is the end
        const size_t old = nextFree_.size();
        nextFree_.resize(size_t(end) + 1);
        std::iota(nextFree_.begin() + long(old), nextFree_.end(), int32_t(old));
    }
    // Each word is placed once; the words placed before are stepped over a run at a time.
    qint64 clash = -1;
    for (qint64 a = s.address; a < end;) {
        const int32_t unplaced = NextFree(nextFree_, int32_t(a));
        if (unplaced > a) {
            // Only the first clash is remembered, so a long overlap gives one message instead of
            // one per word.
            if (clash < 0)
                clash = a;
            a = unplaced;
            continue;
        }
        owner_[a] = si;
        image_[a] = repeat ? words[0] : words[a - s.address];
        nextFree_[size_t(a)] = int32_t(a + 1);
        ++a;
    }
    if (clash >= 0)
        Error(s.line, QStringLiteral("word %1 is already placed by %2")
                          .arg(Address(clash), Where(statements_[owner_[clash]].line)));
}

// Evaluates the operands, settles the form, checks ranges and builds one or two words. Operand
// faults are collected through ok so that a single run reports them together, and nothing is
// placed unless the whole instruction is good.
void Assembly::Encode(int si)
{
    Statement& s = statements_[si];
    const FormTable& forms = Forms();
    const int li = s.line;
    const QStringList& ops = s.operands;

    // Values of the operands that are expressions, evaluated once.
    QVector<qint64> values(ops.size(), 0);
    QVector<bool> valid(ops.size(), false);
    bool ok = true;
    auto evaluate = [&](int i) {
        QString text = ops[i];
        if (text.startsWith(QLatin1Char('#')))
            text = text.mid(1).trimmed();
        // The MOV choice below may have evaluated an operand already; the valid flag keeps the
        // form loop from evaluating it again.
        if (!valid[i]) {
            valid[i] = Value(li, text, s.address, &values[i]);
            ok = ok && valid[i];
        }
    };

    int op = s.candidates[0];
    if (s.candidates.contains(int(Op::MOV_T_R)) && s.candidates.contains(int(Op::MOV_R_T))) {
        // MOV X,Y between two addresses: MOV t,r when X is a short address, else MOV r,t.
        evaluate(0);
        evaluate(1);
        if (!ok)
            return;
        const qint64 x = values[0];
        const qint64 y = values[1];
        // The short test on the destination comes first, so when both addresses are below 0x20 the
        // result is MOV t,r. MOV 0x05,0x80 also takes t,r, while MOV 0x80,0x05 takes r,t.
        if (x >= 0 && x < 0x20) {
            op = int(Op::MOV_T_R);
        } else if (y >= 0 && y < 0x20) {
            op = int(Op::MOV_R_T);
        } else {
            if (x < 0 || x > 0xFF || y < 0 || y > 0xFF)
                Error(li, QStringLiteral("data address %1 is outside 0x00..0xFF")
                              .arg(Hex(x < 0 || x > 0xFF ? x : y)));
            else
                Error(li, QStringLiteral("MOV %1,%2 needs one address below 0x20; move through "
                                         "A instead")
                              .arg(Hex(x), Hex(y)));
            return;
        }
    }

    const FormEntry& form = forms.byOp[op];
    const InsnInfo& info = krt2480::Info(Op(op));
    const QString mnemonic = QString::fromLatin1(info.mnemonic);
    int r = 0, k = 0, b = 0, t = 0;
    qint64 target = 0;
    for (int i = 0; i < form.patterns.size(); ++i) {
        const Slot slot = form.patterns[i].slot;
        if (slot != Slot::Imm && slot != Slot::R && slot != Slot::B && slot != Slot::T &&
            slot != Slot::Target)
            continue;
        evaluate(i);
        if (!valid[i])
            continue;
        const qint64 v = values[i];
        switch (slot) {
        case Slot::Imm:
            // Signed and unsigned spellings of a byte are both accepted: -1 and 255 each give
            // 0xFF.
            if (v < -128 || v > 0xFF)
                Fault(li, ok, QStringLiteral("immediate %1 is outside -128..255").arg(v));
            k = int(v & 0xFF);
            break;
        case Slot::R:
            if (v < 0 || v > 0xFF)
                Fault(li, ok, QStringLiteral("data address %1 is outside 0x00..0xFF").arg(Hex(v)));
            r = int(v & 0xFF);
            break;
        case Slot::B:
            if (v < 0 || v > 7)
                Fault(li, ok, QStringLiteral("bit number %1 is outside 0..7").arg(v));
            b = int(v & 7);
            break;
        case Slot::T:
            if (v < 0 || v > 0x1F)
                Fault(li, ok, QStringLiteral("short address %1 is outside 0x00..0x1F").arg(Hex(v)));
            t = int(v & 0x1F);
            break;
        default: target = v; break;
        }
    }
    if (!ok)
        return;

    uint16_t w = info.base;
    uint16_t w2 = 0;
    const uint32_t addr = uint32_t(s.address);
    switch (info.form) {
    case Form::None: break;
    case Form::LongTarget:
        if (target < 0 || target > 0xFFFFF) {
            Error(li, QStringLiteral("%1 target %2 is outside 0x00000..0xFFFFF")
                          .arg(mnemonic, Address(target)));
            return;
        }
        // A 20-bit target is split over both words: 0x12345 puts 0x1 into the low bits of the
        // first word and 0x2345 into the second.
        w |= uint16_t(target >> 16);
        w2 = uint16_t(target & 0xFFFF);
        break;
    case Form::R: w |= uint16_t(r); break;
    case Form::K: w |= uint16_t(k); break;
    case Form::KTarget:
    case Form::RTarget:
    case Form::RBTarget:
        w |= uint16_t(info.form == Form::KTarget ? k : r);
        if (info.form == Form::RBTarget)
            w |= uint16_t(b << 8);
        w2 = uint16_t(target & 0xFFFF);
        // The word holds just the low 16 bits of the target, so the full address is rebuilt from
        // the instruction address and compared. Target 0x12345 stores 0x2345 and passes only if
        // the next instruction lies in the same 64K half.
        if (target < 0 || qint64(krt2480::ConditionalTarget(addr, w2)) != target) {
            const uint32_t half = krt2480::ConditionalTarget(addr, 0);
            Error(li, QStringLiteral("jump target %1 is outside %2..%3, the 64K-word half of "
                                     "the next instruction")
                          .arg(Address(target), Address(half), Address(half + 0xFFFF)));
            return;
        }
        break;
    case Form::RB: w |= uint16_t(b << 8 | r); break;
    // The short address sits above the byte address: t = 0x05 and r = 0x80 add 0x0580 to the base.
    case Form::TR: w |= uint16_t(t << 8 | r); break;
    case Form::Abs:
        if (target < 0 || target > 0xFFF) {
            Error(li,
                  QStringLiteral("TCALL target %1 is outside 0x000..0xFFF").arg(Hex(target, 3)));
            return;
        }
        w |= uint16_t(target);
        break;
    case Form::Pgofs: {
        // The same round trip with 13 bits: 0x2345 leaves offset 0x0345, which leads back to
        // 0x2345 only from an instruction in the page 0x2000..0x3FFF.
        const uint16_t ofs = uint16_t(target & 0x1FFF);
        if (target < 0 || qint64(krt2480::PageTarget(addr, ofs)) != target) {
            const uint32_t page = krt2480::PageTarget(addr, 0);
            Error(li, QStringLiteral("%1 target %2 is outside %3..%4, the 8K-word page of the "
                                     "instruction (use L%1)")
                          .arg(mnemonic, Address(target), Address(page), Address(page + 0x1FFF)));
            return;
        }
        w |= ofs;
        break;
    }
    }
    s.words = {w, w2};
    // One-word forms drop the unused second word here, so the count given to Place matches the
    // instruction table.
    s.words.resize(info.words);
    Place(si, s.words.data(), qint64(s.words.size()), false);
}

// Reports and clears ok without leaving the caller, which lets the caller go on to check the
// remaining operands.
void Assembly::Fault(int li, bool& ok, const QString& message)
{
    Error(li, message);
    ok = false;
}

void Assembly::Words(int si)
{
    Statement& s = statements_[si];
    bool ok = true;
    for (const QString& op : s.operands) {
        if (op.startsWith(QLatin1Char('"'))) {
            Fault(s.line, ok, QStringLiteral(".dw takes numbers; put strings in .db or .ascii"));
            continue;
        }
        qint64 v = 0;
        if (!Value(s.line, op, s.address, &v)) {
            ok = false;
            continue;
        }
        // The range joins signed and unsigned words, so -1 and 0xFFFF give the same word. A value
        // outside it clears ok, and the statement is then not placed.
        if (v < -0x8000 || v > 0xFFFF)
            Fault(s.line, ok, QStringLiteral("value %1 does not fit in a word").arg(Hex(v, 4)));
        s.words.push_back(uint16_t(v & 0xFFFF));
    }
    if (ok)
        Place(si, s.words.data(), qint64(s.words.size()), false);
}

// Gathers strings and numbers into one byte run before packing, so a string of odd length shares
// its last word with the next operand instead of being padded.
void Assembly::Bytes(int si)
{
    Statement& s = statements_[si];
    QByteArray bytes;
    bool ok = true;
    for (const QString& op : s.operands) {
        if (op.startsWith(QLatin1Char('"'))) {
            QByteArray decoded;
            QString error;
            DecodeString(op, &decoded, &error); // checked in pass one
            bytes += decoded;
            // The terminator follows each string operand, not the statement as a whole.
            if (s.kind == Kind::Asciz)
                bytes += '\0';
            continue;
        }
        qint64 v = 0;
        if (!Value(s.line, op, s.address, &v)) {
            ok = false;
            continue;
        }
        if (v < -0x80 || v > 0xFF)
            Fault(s.line, ok, QStringLiteral("value %1 does not fit in a byte").arg(Hex(v)));
        bytes += char(v & 0xFF);
    }
    if (!ok)
        return;
    // Two bytes to a word, the first in the low byte, as the table reads fetch them.
    for (int i = 0; i < bytes.size(); i += 2) {
        const uint16_t lo = uint8_t(bytes[i]);
        // An odd byte at the end gets a zero high byte, not the fill value: "abc" packs to 0x6261
        // and 0x0063.
        const uint16_t hi = i + 1 < bytes.size() ? uint8_t(bytes[i + 1]) : 0;
        s.words.push_back(uint16_t(hi << 8 | lo));
    }
    Place(si, s.words.data(), qint64(s.words.size()), false);
}

// The count was settled before this pass and is read from s.size; only the optional value is
// evaluated here, and it defaults to 0.
void Assembly::Fill(int si)
{
    Statement& s = statements_[si];
    qint64 v = 0;
    if (s.operands.size() > 1) {
        if (!Value(s.line, s.operands[1], s.address, &v))
            return;
        if (v < -0x8000 || v > 0xFFFF) {
            Error(s.line, QStringLiteral("value %1 does not fit in a word").arg(Hex(v, 4)));
            return;
        }
    }
    // A single word is stored whatever the count. Place repeats it, and Listing prints it once
    // with the count.
    s.words = {uint16_t(v & 0xFFFF)};
    Place(si, s.words.data(), s.size, true);
}

void Assembly::ReserveRange(int si)
{
    const Statement& s = statements_[si];
    qint64 start = 0, count = 0;
    if (!Value(s.line, s.operands[0], s.address, &start) ||
        !Value(s.line, s.operands[1], s.address, &count))
        return;
    if (start < 0 || start >= kImageWords) {
        Error(s.line, QStringLiteral(".reserve start %1 is outside program memory 0x00000.."
                                     "0x3FFFF")
                          .arg(Address(start)));
        return;
    }
    // A range may end exactly at the end of memory: start 0x3FFF0 with count 0x10 is accepted. A
    // count of 0 is accepted too and covers no word.
    if (count < 0 || start + count > kImageWords) {
        Error(s.line,
              QStringLiteral(".reserve count %1 runs past the end of program memory").arg(count));
        return;
    }
    reserves_.push_back({start, count, s.line});
}

// Runs over the final owner_, so it finds a clash whether the .reserve stands before or after the
// code it protects.
void Assembly::CheckReserves()
{
    if (reserves_.empty())
        return;
    // The first reserve that covers each word, every word visited once however the reserves
    // overlap.
    std::vector<int> reserveOf(owner_.size(), -1);
    std::vector<int32_t> next = FreeSlots(owner_.size());
    for (int ri = 0; ri < int(reserves_.size()); ++ri) {
        const Reserve& r = reserves_[ri];
        // Words past the end of owner_ have no owner, so the range is clipped there. Example:
        // after a reserve of 0x100..0x10F, one that starts at 0x108 jumps straight to 0x110, and
        // the shared words stay with the first.
        const qint64 end = std::min(r.start + r.count, qint64(owner_.size()));
        for (qint64 a = r.start < end ? NextFree(next, int32_t(r.start)) : end; a < end;
             a = NextFree(next, int32_t(a))) {
            reserveOf[size_t(a)] = ri;
            next[size_t(a)] = int32_t(a + 1);
        }
    }
    // A statement that covers many words of one reserve is reported once, at its lowest such word.
    std::set<std::pair<int, int>> reported; // (statement, reserve)
    for (size_t a = 0; a < owner_.size(); ++a) {
        const int si = owner_[a];
        const int ri = reserveOf[a];
        if (si < 0 || ri < 0 || !reported.insert({si, ri}).second)
            continue;
        const Reserve& r = reserves_[ri];
        Error(statements_[si].line,
              QStringLiteral("word %1 lies in the words %2..%3 reserved at %4")
                  .arg(Address(qint64(a)), Address(r.start), Address(r.start + r.count - 1),
                       Where(r.line)));
    }
}

} // namespace kv9asm::detail
