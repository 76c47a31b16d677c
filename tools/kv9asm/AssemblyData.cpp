// Data memory declared rather than numbered: data sections, whose .ds lines give
// their labels successive data addresses, unions of cells shared on purpose,
// and the check that no two declarations share a cell otherwise; and the
// assertions, checked once every symbol has its value.
#include "Assembly.h"

#include "Syntax.h"

#include <algorithm>

namespace kv9asm::detail {

namespace {

// Both ends of each range are inclusive. The two address ranges do not meet, so OpenSection can
// tell from FIRST that a bank was left out.
constexpr qint64 kCommonFirst = 0x40;
constexpr qint64 kCommonLast = 0x7F;
constexpr qint64 kBankedFirst = 0x80;
constexpr qint64 kBankedLast = 0xFF;
constexpr qint64 kLastBank = 0xFF;

QString CellName(int bank, qint64 address)
{
    return bank < 0 ? QStringLiteral("common cell %1").arg(Hex(address))
                    : QStringLiteral("cell %1 of bank %2").arg(Hex(address)).arg(bank);
}

} // namespace

// Reports the error itself and returns true, so a caller just skips the statement; outside a
// section it returns false and reports nothing.
bool Assembly::RefusedInSection(int li, const QString& what)
{
    if (openSection_ < 0)
        return false;
    Error(li, QStringLiteral("%1 cannot stand in data section %2 (close it with .ends)")
                  .arg(what, sections_[size_t(openSection_)].name));
    return true;
}

// The result says whether the word belongs here, not whether it succeeded: a data directive with
// an error also returns true, which keeps Directive from reporting it a second time.
bool Assembly::DataDirective(int li, const Head& head, const QStringList& ops)
{
    const QString& d = head.word;
    if (d == QLatin1String(".data")) {
        OpenSection(li, ops);
        return true;
    }
    const bool known = d == QLatin1String(".ds") || d == QLatin1String(".union") ||
                       d == QLatin1String(".alt") || d == QLatin1String(".endu") ||
                       d == QLatin1String(".ends");
    if (!known)
        return false;
    // This has to come before sections_ is indexed, because openSection_ is -1 while no section is
    // open.
    if (openSection_ < 0) {
        Error(li, QStringLiteral("%1 stands outside a data section (open one with .data)").arg(d));
        return true;
    }
    DataSection& s = sections_[size_t(openSection_)];
    if (d == QLatin1String(".ds")) {
        DeclareCells(li, head, ops);
    } else if (!ops.isEmpty()) {
        Error(li, QStringLiteral("%1 takes no operands").arg(d));
    } else if (d == QLatin1String(".union")) {
        // Only the outermost .union draws a new id; nested ones keep it, so cells of all their
        // alternatives count as shared on purpose. Ids start at 1 because 0 marks a cell declared
        // outside a union.
        if (unions_.empty())
            unionId_ = ++unionCount_;
        unions_.push_back({li, s.next, s.next});
    } else if (d == QLatin1String(".ends")) {
        CloseSection();
    } else if (unions_.empty()) {
        Error(li, QStringLiteral("%1 without .union").arg(d));
    } else {
        UnionFrame& u = unions_.back();
        // Both .alt and .endu first take in the alternative that just ended, so the last one
        // counts too. With a start of 0x40 and alternatives of 2 and 4 cells, .alt sets end to
        // 0x42 and goes back to 0x40, then .endu finds next at 0x44 and the section goes on from
        // there.
        u.end = std::max(u.end, s.next);
        if (d == QLatin1String(".alt")) {
            s.next = u.start;
        } else { // .endu
            s.next = u.end;
            unions_.pop_back();
            if (unions_.empty())
                unionId_ = 0;
        }
    }
    return true;
}

// .data NAME, FIRST, LAST [, BANK [, BANKS]] declares a section; .data NAME reopens it where its
// last .ds stopped.
void Assembly::OpenSection(int li, const QStringList& ops)
{
    if (openSection_ >= 0) {
        Error(li, QStringLiteral("data section %1 is still open (is an .ends missing?)")
                      .arg(sections_[size_t(openSection_)].name));
        return;
    }
    // Two operands are refused because a FIRST without a LAST is neither a declaration nor a
    // reopening.
    if (ops.isEmpty() || ops.size() == 2 || ops.size() > 5 || ops.contains(QString())) {
        Error(li, QStringLiteral("expected .data NAME, FIRST, LAST [, BANK [, BANKS]] or .data "
                                 "NAME"));
        return;
    }
    const QString& name = ops[0];
    if (IdentEnd(name, 0) != name.size() || name.startsWith(QLatin1Char('@'))) {
        Error(li, QStringLiteral("'%1' is not a name for a data section").arg(name));
        return;
    }
    const auto it = sectionIndex_.constFind(name.toUpper());
    if (ops.size() == 1) {
        if (it == sectionIndex_.constEnd()) {
            Error(li, QStringLiteral("data section %1 is not declared above: give its cells, "
                                     ".data %1, FIRST, LAST [, BANK [, BANKS]]")
                          .arg(name));
            return;
        }
        openSection_ = *it;
        return;
    }
    if (it != sectionIndex_.constEnd()) {
        Error(li, QStringLiteral("data section %1 is already declared at %2 (reopen it with "
                                 ".data %1)")
                      .arg(name, Where(sections_[size_t(*it)].line)));
        return;
    }
    // The defaults stand for operands left out: with four operands the bank count stays 1, and
    // with three the bank values are not used at all.
    qint64 v[4] = {0, 0, -1, 1};
    const char* what[4] = {"the first cell of .data", "the last cell of .data", "the bank of .data",
                           "the bank count of .data"};
    for (int i = 1; i < ops.size(); ++i)
        if (!ValueNow(li, ops[i], QLatin1String(what[i - 1]), &v[i - 1]))
            return;
    DataSection s;
    s.name = name;
    s.line = li;
    s.first = v[0];
    s.last = v[1];
    const bool banked = ops.size() >= 4;
    const qint64 lo = banked ? kBankedFirst : kCommonFirst;
    const qint64 hi = banked ? kBankedLast : kCommonLast;
    if (s.first > s.last || s.first < lo || s.last > hi) {
        // A range such as 0x80..0x8F without a bank gets the hint to name one. 0x50..0x90 gets the
        // general message, since its first cell is in common RAM.
        if (!banked && s.first >= kBankedFirst && s.first <= kBankedLast)
            Error(li, QStringLiteral("data section %1 lies in banked RAM (0x80..0xFF): give its "
                                     "bank, .data %1, FIRST, LAST, BANK")
                          .arg(name));
        else
            Error(li, QStringLiteral("data section %1: %2..%3 is not a range of %4 (%5..%6)")
                          .arg(name, Hex(s.first), Hex(s.last),
                               QLatin1String(banked ? "a bank's RAM" : "common RAM"), Hex(lo),
                               Hex(hi)));
        return;
    }
    if (banked) {
        // The last bank is BANK + BANKS - 1, so 16 banks from 240 end at 255 and fit, while 17
        // would end at 256 and are refused.
        if (v[2] < 0 || v[2] > kLastBank || v[3] < 1 || v[2] + v[3] - 1 > kLastBank) {
            Error(li, QStringLiteral("data section %1: banks %2..%3 are outside 0..%4")
                          .arg(name)
                          .arg(v[2])
                          .arg(v[2] + v[3] - 1)
                          .arg(kLastBank));
            return;
        }
        s.bank = int(v[2]);
        s.banks = int(v[3]);
    }
    s.next = s.first;
    // The section is recorded only after every check has passed. A failed declaration leaves no
    // section open and its name free, so .ds lines below it report that they stand outside one.
    // Indices are kept rather than pointers because sections_ may move its elements as it grows.
    sections_.push_back(s);
    openSection_ = int(sections_.size()) - 1;
    sectionIndex_.insert(name.toUpper(), openSection_);
}

// .ds COUNT: the line's labels name the next COUNT cells of the open section.
void Assembly::DeclareCells(int li, const Head& head, const QStringList& ops)
{
    // PassOne has already given the line's labels the value of s.next; what remains is to claim
    // the cells and move next past them.
    DataSection& s = sections_[size_t(openSection_)];
    qint64 count;
    if (ops.size() != 1 || ops[0].isEmpty()) {
        Error(li, QStringLiteral("expected .ds COUNT"));
        return;
    }
    if (!ValueNow(li, ops[0], QStringLiteral("the count of .ds"), &count))
        return;
    // In a section ending at 0x47 with next at 0x46, a count of 2 reaches 0x47 and fits, but 3
    // does not. A full section has next at last + 1, where a count of 0 still passes. After this
    // error next stays where it was.
    if (count < 0 || s.next + count - 1 > s.last) {
        Error(li, QStringLiteral("%1 cell(s) at %2 do not fit in data section %3, which ends at "
                                 "%4")
                      .arg(count)
                      .arg(Hex(s.next), s.name, Hex(s.last)));
        return;
    }
    const QString name = head.labels.isEmpty() ? QStringLiteral("a .ds") : Shown(head.labels[0]);
    for (int b = 0; b < s.banks; ++b) {
        const int bank = s.bank < 0 ? -1 : s.bank + b;
        for (qint64 a = s.next; a < s.next + count; ++a) {
            // Addresses stay below 0x100, so each bank has keys of its own: cell 0x90 of bank 2 is
            // 0x290, and common RAM, as bank -1, gets negative keys. The table spans all sections,
            // so two sections laid over the same cells collide here.
            const qint64 key = qint64(bank) * 0x100 + a;
            const auto it = cells_.constFind(key);
            // The test for 0 matters: two .ds lines outside any union both carry id 0 and would
            // otherwise pass as sharing. Equal ids are enough within a union, because next moves
            // back only at .alt.
            if (it != cells_.constEnd() && (it->unionId == 0 || it->unionId != unionId_)) {
                Error(li, QStringLiteral("%1 is already declared by %2 at %3 (cells shared on "
                                         "purpose stand in one .union)")
                              .arg(CellName(bank, a), it->name, Where(it->line)));
                // Moving on despite the clash keeps the labels below at their intended addresses
                // and limits the .ds to one error. Its remaining cells are left unclaimed.
                s.next += count;
                return;
            }
            // A shared cell keeps its first claim, so later messages point to the earliest
            // declaration.
            if (it == cells_.constEnd())
                cells_.insert(key, {li, unionId_, name});
        }
    }
    s.next += count;
}

void Assembly::CloseSection()
{
    if (!unions_.empty()) {
        Error(unions_.back().line, QStringLiteral(".union has no .endu"));
        // The section goes on after the longest alternative.
        DataSection& s = sections_[size_t(openSection_)];
        for (const UnionFrame& u : unions_)
            s.next = std::max(s.next, u.end);
        unions_.clear();
        // If the id survived, .ds lines after the section could share cells with the unfinished
        // union without an error.
        unionId_ = 0;
    }
    openSection_ = -1;
}

// Each expression is evaluated with the program address noted at its own line. Zero is false and
// any other value holds, negative ones included; when Value fails, v is not read and the assertion
// is not reported as false.
void Assembly::CheckAssertions()
{
    for (const Assertion& a : assertions_) {
        qint64 v;
        if (Value(a.line, a.expr, a.here, &v) && v == 0)
            Error(a.line, QStringLiteral("%1 (.assert %2 is false)").arg(a.message, a.expr));
    }
}

} // namespace kv9asm::detail
