// The firmware README's data-memory map against the firmware's own
// declarations: the sections the assembler reports, and the symbols' values.
#include <Assembler.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <set>
#include <string>
#include <vector>

namespace {

// Checks the README's memory table against the assembled firmware in both directions. ReadMap
// turns each table line into a Row, with ParseWhere reading its place, and Firmware supplies the
// assembler's sections and symbols. The first test compares places: a named row must lie inside
// its section, a free one must touch none, and each section must be filled by its rows. The second
// compares addresses quoted in the third column with the symbol values. Bank -1 stands for common
// RAM throughout.
struct Row
{
    QString where;
    int firstBank = -1; // -1: common RAM
    int lastBank = -1;
    // One entry per bank the row speaks of, or -1 alone for common RAM. It stays empty when the
    // place cannot be read, so the section test's bank loop passes over such a row.
    std::vector<int> banks;
    int first = 0x40;
    int last = 0x7F;
    QStringList sections; // empty: a free area
    QString use;
};

// "common 0x40..0x5F", "bank 0 0x80..0x8F", "bank 3", "banks 6..21", "banks 22, 23".
bool ParseWhere(const QString& where, Row* row)
{
    static const QRegularExpression common(
        QStringLiteral("^common (0x[0-9A-F]+)\\.\\.(0x[0-9A-F]+)$"));
    // Groups 2 and 3 hold the separator and the second bank, 4 and 5 the address range. Either
    // pair may be absent, and an absent group reads as an empty string.
    static const QRegularExpression bank(QStringLiteral(
        "^banks? (\\d+)(?:(\\.\\.|, )(\\d+))?(?: (0x[0-9A-F]+)\\.\\.(0x[0-9A-F]+))?$"));
    QRegularExpressionMatch m = common.match(where);
    if (m.hasMatch()) {
        row->first = m.captured(1).toInt(nullptr, 16);
        row->last = m.captured(2).toInt(nullptr, 16);
        row->banks = {-1};
        return true;
    }
    m = bank.match(where);
    if (!m.hasMatch())
        return false;
    const int a = m.captured(1).toInt();
    const int b = m.captured(3).isEmpty() ? a : m.captured(3).toInt();
    // A comma names two separate banks, dots a run: "22, 23" gives {22, 23}, "6..21" gives 16
    // banks. A single bank has b equal to a and takes the loop once.
    if (m.captured(2) == QLatin1String(", "))
        row->banks = {a, b};
    else
        for (int k = a; k <= b; ++k)
            row->banks.push_back(k);
    // With no addresses the row means the whole range 0x80..0xFF of its banks.
    row->first = m.captured(4).isEmpty() ? 0x80 : m.captured(4).toInt(nullptr, 16);
    row->last = m.captured(5).isEmpty() ? 0xFF : m.captured(5).toInt(nullptr, 16);
    return true;
}

std::vector<Row> ReadMap()
{
    QFile file(QStringLiteral(FW_README));
    // The checks here are EXPECT because gtest's ASSERT macros need a function returning void, so
    // reading goes on after a failure.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const int start = text.indexOf(QLatin1String("\n## Data memory"));
    // Searching from start + 1 steps past the newline of this section's own heading, so the match
    // is the next one.
    const int end = text.indexOf(QLatin1String("\n## "), start + 1);
    EXPECT_GE(start, 0);
    std::vector<Row> rows;
    static const QRegularExpression name(QStringLiteral("`([a-z0-9_]+)`"));
    for (const QString& line : text.mid(start, end - start).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("| ")) || line.startsWith(QLatin1String("| Where")))
            continue;
        const QStringList cells = line.split(QLatin1Char('|'));
        // "| a | b | c |" splits into five cells, the first and last empty, so the columns are
        // cells 1 to 3.
        EXPECT_GE(cells.size(), 4) << line.toStdString();
        if (cells.size() < 4)
            continue;
        Row row;
        row.where = cells[1].trimmed();
        EXPECT_TRUE(ParseWhere(row.where, &row)) << "cannot read the place " << line.toStdString();
        const QString section = cells[2].trimmed();
        if (section != QLatin1String("free")) {
            QRegularExpressionMatch m = name.match(section);
            EXPECT_TRUE(m.hasMatch()) << line.toStdString();
            row.sections << m.captured(1);
        }
        row.use = cells[3];
        rows.push_back(row);
    }
    return rows;
}

const kv9asm::AssemblyResult& Firmware()
{
    // The static local assembles the source once per process, and both tests share the result.
    static const kv9asm::AssemblyResult r =
        kv9asm::AssembleFile(QStringLiteral(FWCALC_DIR "/main.s"));
    return r;
}

// True when the whole of first..last lies in the section, ends included. A section with bank 6 and
// banks 16 takes in banks 6 to 21, not 22.
bool Covers(const kv9asm::DataSectionInfo& s, int bank, int first, int last)
{
    const bool inBanks = s.bank < 0 ? bank < 0 : bank >= s.bank && bank < s.bank + s.banks;
    return inBanks && first >= s.first && last <= s.last;
}

bool Meets(const kv9asm::DataSectionInfo& s, int bank, int first, int last)
{
    const bool inBanks = s.bank < 0 ? bank < 0 : bank >= s.bank && bank < s.bank + s.banks;
    return inBanks && first <= s.last && last >= s.first;
}

} // namespace

TEST(RamMap, TheReadmeListsEveryDataSectionWhereItIsDeclared)
{
    const kv9asm::AssemblyResult& fw = Firmware();
    ASSERT_TRUE(fw.ok) << fw.errors.join(QLatin1Char('\n')).toStdString();
    const std::vector<Row> rows = ReadMap();
    ASSERT_GE(rows.size(), 15u);
    std::set<std::string> listed;
    for (const Row& row : rows) {
        for (int bank : row.banks) {
            if (row.sections.isEmpty()) {
                // A free area belongs to no section.
                for (const kv9asm::DataSectionInfo& s : fw.sections)
                    EXPECT_FALSE(Meets(s, bank, row.first, row.last))
                        << row.where.toStdString() << " is marked free but section "
                        << s.name.toStdString() << " declares it";
                continue;
            }
            const QString& name = row.sections[0];
            auto it =
                std::find_if(fw.sections.begin(), fw.sections.end(),
                             [&](const kv9asm::DataSectionInfo& s) { return s.name == name; });
            // Fatal, since the next check dereferences the iterator.
            ASSERT_NE(it, fw.sections.end()) << "no data section " << name.toStdString();
            EXPECT_TRUE(Covers(*it, bank, row.first, row.last))
                << row.where.toStdString() << " is not in section " << name.toStdString();
            listed.insert(name.toStdString());
        }
    }
    for (const kv9asm::DataSectionInfo& s : fw.sections) {
        EXPECT_TRUE(listed.count(s.name.toStdString()))
            << "section " << s.name.toStdString() << " is missing from the map";
        // Every bank of a section and all its range is somewhere in the table.
        for (int b = 0; b < s.banks; ++b) {
            const int bank = s.bank < 0 ? -1 : s.bank + b;
            // One flag per address, indexed from s.first, so several rows may fill a section
            // together. Rows reaching outside the section are clipped below, which keeps the index
            // in range.
            std::vector<bool> seen(size_t(s.last - s.first + 1), false);
            for (const Row& row : rows)
                if (!row.sections.isEmpty() && row.sections[0] == s.name &&
                    std::find(row.banks.begin(), row.banks.end(), bank) != row.banks.end())
                    for (int a = row.first; a <= row.last; ++a)
                        if (a >= s.first && a <= s.last)
                            seen[size_t(a - s.first)] = true;
            EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool v) { return v; }))
                << "section " << s.name.toStdString() << " bank " << bank
                << " is not all in the map";
        }
    }
}

TEST(RamMap, TheReadmesAddressesAreTheSymbols)
{
    const kv9asm::AssemblyResult& fw = Firmware();
    ASSERT_TRUE(fw.ok);
    static const QRegularExpression pair(QStringLiteral("`([A-Z][A-Z0-9_]*)`, (0x[0-9A-F]+)"));
    int checked = 0;
    for (const Row& row : ReadMap()) {
        auto it = pair.globalMatch(row.use);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString symbol = m.captured(1);
            // The presence check comes first because value() would return 0 for an unknown name.
            ASSERT_TRUE(fw.symbols.contains(symbol)) << symbol.toStdString();
            EXPECT_EQ(fw.symbols.value(symbol), m.captured(2).toLongLong(nullptr, 16))
                << symbol.toStdString() << " in " << row.where.toStdString();
            ++checked;
        }
    }
    // Without this floor the test would pass with nothing compared if the pattern stopped matching
    // the table's wording.
    EXPECT_GE(checked, 40);
}
