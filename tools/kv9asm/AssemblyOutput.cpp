// Output: the finished image, the listing, the symbol table as source and the
// image as file bytes.
#include "Assembly.h"

#include "Syntax.h"

#include <QRegularExpression>

#include <algorithm>

namespace kv9asm::detail {

// Applies the requested image size in bytes; a negative size leaves the image as long as the
// program. It must follow pass two, since it compares the size with the highest word placed.
void Assembly::FinishImage()
{
    const qint64 bytes = options_.sizeBytes;
    if (bytes < 0)
        return;
    if (bytes % 2) {
        ImageError(
            QStringLiteral("the image size %1 is odd: program words take two bytes").arg(bytes));
    } else if (bytes > kImageBytes) {
        ImageError(QStringLiteral("the image size %1 exceeds program memory (%2 bytes)")
                       .arg(bytes)
                       .arg(kImageBytes));
    } else if (bytes / 2 < qint64(image_.size())) {
        ImageError(QStringLiteral("the program reaches word %1 and needs %2 bytes, more than "
                                  "the image size %3")
                       .arg(Address(qint64(image_.size()) - 1))
                       .arg(qint64(image_.size()) * 2)
                       .arg(bytes));
    } else {
        // Just the image grows, not owner_, so the padding counts as unowned. A size of 1000 bytes
        // gives 500 words.
        image_.resize(size_t(bytes / 2), options_.fill);
    }
}

namespace {

// The column is an offset into the whole output, so Row adds the start of its row. Text already
// past the column is left alone.
void PadTo(QString& out, int column)
{
    while (out.size() < column)
        out += QLatin1Char(' ');
}

// One listing row: address, up to three words, line number with the macro mark, source text.
void Row(QString& out, qint64 address, const uint16_t* words, size_t count, const Line* line,
         const QString& suffix = {})
{
    const int start = out.size();
    if (address >= 0)
        AppendHexDigits(out, quint64(address), 5);
    // Five address digits and two spaces make 7 columns. Three words with their gaps take 14 more,
    // which leaves room for the line number that ends at column 28.
    PadTo(out, start + 7);
    for (size_t i = 0; i < count; ++i) {
        if (i)
            out += QLatin1Char(' ');
        AppendHexDigits(out, words[i], 4);
    }
    out += suffix;
    if (line) {
        const QString number = QString::number(line->number);
        PadTo(out, start + 28 - number.size());
        out += number;
        out += line->macroDepth ? QLatin1Char('+') : QLatin1Char(' ');
        out += QLatin1Char(' ');
        out += line->shown;
    }
    // The bound on start keeps the trimming inside this row.
    while (out.size() > start && out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    out += QLatin1Char('\n');
}
} // namespace

// Prints one row per line, plus continuation rows for statements of more than three words: seven
// words give rows of 3, 3 and 1.
QString Assembly::Listing() const
{
    QString out;
    out.reserve(int(lines_.size()) * 64);
    const QString* file = nullptr;
    for (const Line& l : lines_) {
        // The file name is printed again whenever it changes, so the including file is named anew
        // after an include ends.
        if (!file || l.file != *file) {
            file = &l.file;
            out += QStringLiteral("; ") + l.file + QLatin1Char('\n');
        }
        const Statement* s = l.stmt >= 0 ? &statements_[size_t(l.stmt)] : nullptr;
        if (!s || s->words.empty()) {
            Row(out, l.address, nullptr, 0, &l);
        } else if (s->kind == Kind::Fill) {
            Row(out, l.address, s->words.data(), 1, &l, QStringLiteral(" x%1").arg(s->size));
        } else {
            const size_t n = s->words.size();
            Row(out, l.address, s->words.data(), std::min<size_t>(n, 3), &l);
            for (size_t i = 3; i < n; i += 3)
                Row(out, s->address + qint64(i), s->words.data() + i, std::min<size_t>(n - i, 3),
                    nullptr);
        }
    }
    return out;
}

} // namespace kv9asm::detail

namespace kv9asm {

// QMap iterates in key order, so the text is sorted by name and does not depend on the order of
// definition.
QString SymbolTableText(const QMap<QString, qint64>& symbols)
{
    QString out;
    for (auto it = symbols.constBegin(); it != symbols.constEnd(); ++it)
        out += it.key() + QStringLiteral(" = ") + detail::Hex(it.value(), 1) + QLatin1Char('\n');
    return out;
}

// Reads lines of the form NAME = 0xVALUE into a map from value to name. On failure *problem names
// the line and *names is left untouched.
bool ParseSymbolTable(const QByteArray& text, qint64 maxValue, QHash<qint64, QString>* names,
                      QString* problem)
{
    static const QRegularExpression line(
        QStringLiteral("^\\s*([A-Za-z_.@][A-Za-z0-9_.@]*)\\s*=\\s*0x([0-9A-Fa-f]+)\\s*$"));
    QHash<qint64, QString> read;
    int number = 0;
    for (const QByteArray& raw : text.split('\n')) {
        ++number;
        const QString t = QString::fromUtf8(raw).trimmed();
        if (t.isEmpty())
            continue;
        const QRegularExpressionMatch m = line.match(t);
        bool ok = false;
        // A hexadecimal number too large for 63 bits also leaves ok false and is reported like a
        // malformed line.
        const qlonglong value = m.hasMatch() ? m.captured(2).toLongLong(&ok, 16) : -1;
        if (!ok) {
            *problem = QStringLiteral("line %1 is not NAME = 0xVALUE").arg(number);
            return false;
        }
        // Values above maxValue are skipped without an error. When names share a value, the first
        // one in the text wins.
        if (value <= maxValue && !read.contains(value))
            read.insert(value, m.captured(1));
    }
    *names = read;
    return true;
}

// Shifts and masks put the low byte first on any host: 0x1234 becomes 34 12.
QByteArray ImageBytes(const std::vector<uint16_t>& words)
{
    QByteArray bytes;
    bytes.reserve(int(words.size() * 2));
    for (uint16_t w : words) {
        bytes.append(char(w & 0xFF));
        bytes.append(char(w >> 8));
    }
    return bytes;
}

} // namespace kv9asm
