// Lexical rules of the assembler's source text, shared by the reader (includes
// and macros), the passes and the expression evaluator.
#pragma once

#include <QString>
#include <QStringList>

namespace kv9asm {

inline bool IsIdentStart(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_') ||
           c == QLatin1Char('@');
}

inline bool IsIdentChar(QChar c)
{
    return IsIdentStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

inline bool IsSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\f') || c == QLatin1Char('\v');
}

// Position just past the identifier that starts at `pos` (pos itself when none does).
int IdentEnd(const QString& text, int pos);

// Position just past the quoted literal ('c' or "text") that starts at `pos`, honouring
// backslash escapes; text.size() when the literal is not closed.
int QuotedEnd(const QString& text, int pos);

// The text before the first ';' that lies outside a quoted literal.
QString StripComment(const QString& line);

// Splits an operand list at the commas that lie outside quotes and parentheses. Every part is
// trimmed; an empty text gives an empty list.
QStringList SplitOperands(const QString& text);

// Decodes one character of a quoted literal at `pos` (after the opening quote), handling the
// escapes \n \r \t \0 \\ \' \" and \xHH. Advances `pos`; returns -1 and sets `error` on a bad
// escape.
int DecodeChar(const QString& text, int& pos, QString* error);

// Decodes a "..." string literal that makes up all of `text` into byte values. Returns false and
// sets `error` when `text` is not one well-formed string or holds a character above 0xFF.
bool DecodeString(const QString& text, QByteArray* bytes, QString* error);

// Decodes a "..." string literal that makes up all of `text` into text, any character allowed
// (the message of .assert).
bool DecodeText(const QString& text, QString* decoded, QString* error);

// The names a program may not use for its own symbols: "A" is the accumulator keyword.
inline bool IsAccumulatorKeyword(const QString& name)
{
    return name.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0;
}

// Appends `value` in upper-case hex with at least `digits` digits (listings and
// disassembly print many of these, so this avoids temporary strings).
void AppendHexDigits(QString& out, quint64 value, int digits);

} // namespace kv9asm
