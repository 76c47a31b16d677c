/*
 * Scans and decodes source text without keeping any state: each function works on the string and
 * position it is given. QuotedEnd is the shared rule for where a literal stops, so comment
 * stripping and operand splitting step over quoted text in the same way. Decoding is layered:
 * DecodeChar handles one character or escape, DecodeText repeats it over a literal, and
 * DecodeString narrows the result to bytes.
 */
#include "Syntax.h"

namespace kv9asm {

int IdentEnd(const QString& text, int pos)
{
    if (pos >= text.size() || !IsIdentStart(text[pos]))
        return pos;
    ++pos;
    while (pos < text.size() && IsIdentChar(text[pos]))
        ++pos;
    return pos;
}

// The character at pos is taken as the quote without a check, so pos must lie inside the text and
// on a quote. The other kind of quote is ordinary text within the literal.
int QuotedEnd(const QString& text, int pos)
{
    const QChar quote = text[pos];
    ++pos;
    while (pos < text.size()) {
        const QChar c = text[pos];
        // Stepping over the escaped character as well keeps \' and \" from ending the literal. A
        // backslash at the very end moves pos past the text, which ends the loop, and the return
        // below gives the size instead of pos.
        if (c == QLatin1Char('\\'))
            pos += 2;
        else if (c == quote)
            return pos + 1;
        else
            ++pos;
    }
    return int(text.size());
}

static bool IsQuote(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"');
}

QString StripComment(const QString& line)
{
    int pos = 0;
    while (pos < line.size()) {
        const QChar c = line[pos];
        if (c == QLatin1Char(';'))
            return line.left(pos);
        // A ';' inside quotes is jumped over with its literal. If the literal is not closed, the
        // jump goes to the end and the line comes back whole.
        pos = IsQuote(c) ? QuotedEnd(line, pos) : pos + 1;
    }
    return line;
}

QStringList SplitOperands(const QString& text)
{
    QStringList parts;
    if (text.trimmed().isEmpty())
        return parts;
    // In "A, (1,2), ','" only the two commas at depth 0 outside quotes split, which gives three
    // parts. A stray ')' leaves the depth at 0 instead of making it negative, so later commas
    // still split.
    int depth = 0;
    int start = 0;
    int pos = 0;
    while (pos < text.size()) {
        const QChar c = text[pos];
        if (IsQuote(c)) {
            pos = QuotedEnd(text, pos);
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            depth = depth > 0 ? depth - 1 : 0;
        else if (c == QLatin1Char(',') && depth == 0) {
            parts << text.mid(start, pos - start).trimmed();
            start = pos + 1;
        }
        ++pos;
    }
    // The last part has no comma after it and is added here, even when empty: "A," gives "A" and
    // an empty part, so the caller can see the missing operand.
    parts << text.mid(start).trimmed();
    return parts;
}

static int HexValue(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

int DecodeChar(const QString& text, int& pos, QString* error)
{
    if (pos >= text.size()) {
        *error = QStringLiteral("unterminated literal");
        return -1;
    }
    const QChar c = text[pos++];
    // A plain character gives its UTF-16 code, which is never negative and so cannot be mistaken
    // for the -1 of an error.
    if (c != QLatin1Char('\\'))
        return c.unicode();
    if (pos >= text.size()) {
        *error = QStringLiteral("unterminated literal");
        return -1;
    }
    const QChar e = text[pos++];
    switch (e.unicode()) {
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case '0': return 0;
    case '\\': return '\\';
    case '\'': return '\'';
    case '"': return '"';
    case 'x': {
        // Both digits are checked against the end of the text before they are read, and pos moves
        // past them only when both are valid. For \x41 the result is 4 * 16 + 1 = 65.
        const int hi = pos < text.size() ? HexValue(text[pos]) : -1;
        const int lo = pos + 1 < text.size() ? HexValue(text[pos + 1]) : -1;
        if (hi < 0 || lo < 0) {
            *error = QStringLiteral("\\x needs two hex digits");
            return -1;
        }
        pos += 2;
        return hi * 16 + lo;
    }
    default: *error = QStringLiteral("unknown escape '\\%1'").arg(e); return -1;
    }
}

bool DecodeText(const QString& text, QString* decoded, QString* error)
{
    if (text.size() < 2 || text[0] != QLatin1Char('"') || QuotedEnd(text, 0) != text.size() ||
        text[text.size() - 1] != QLatin1Char('"')) {
        *error = QStringLiteral("expected a string in double quotes, got '%1'").arg(text);
        return false;
    }
    decoded->clear();
    int pos = 1;
    const int end = int(text.size()) - 1;
    while (pos < end) {
        const int c = DecodeChar(text, pos, error);
        // Only negative values are errors; 0 is the valid result of \0.
        if (c < 0)
            return false;
        *decoded += QChar(c);
    }
    return true;
}

bool DecodeString(const QString& text, QByteArray* bytes, QString* error)
{
    QString decoded;
    if (!DecodeText(text, &decoded, error))
        return false;
    bytes->clear();
    // Each UTF-16 unit becomes one byte, with no UTF-8 encoding: U+00E9 gives the single byte
    // 0xE9, while U+20AC is refused. After such a refusal, bytes still holds what came before it.
    for (const QChar c : decoded) {
        if (c.unicode() > 0xFF) {
            *error = QStringLiteral("character U+%1 does not fit in a byte")
                         .arg(QString::number(c.unicode(), 16)
                                  .toUpper()
                                  .rightJustified(4, QLatin1Char('0')));
            return false;
        }
        bytes->append(char(c.unicode()));
    }
    return true;
}

void AppendHexDigits(QString& out, quint64 value, int digits)
{
    static const char kDigits[] = "0123456789ABCDEF";
    // Sixteen places are enough because a 64-bit value has at most 16 hex digits. Digits are
    // produced lowest first and copied out backwards; the do loop gives 0 its one digit. Value
    // 0x2A with digits = 5 stores "A2", adds three zeros and ends as "0002A". A value longer than
    // digits is not cut.
    char buf[16];
    int n = 0;
    do {
        buf[n++] = kDigits[value & 15];
        value >>= 4;
    } while (value);
    for (int i = n; i < digits; ++i)
        out += QLatin1Char('0');
    while (n)
        out += QLatin1Char(buf[--n]);
}

} // namespace kv9asm
