// Writes the assembler's libFuzzer dictionary: every mnemonic of the
// instruction table, every predefined register and bit name, the directives,
// and the tokens of operands and expressions.
#include "Krt2480Isa.h"
#include "Predefined.h"

#include <QFile>
#include <QSet>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_assembler_dictionary FILE\n");
        return 2;
    }
    QStringList tokens;
    QSet<QString> seen;
    // The set turns away repeats and the list keeps first-seen order, so the numbering of the
    // entries does not depend on hash order.
    auto add = [&](const QString& token) {
        if (!token.isEmpty() && !seen.contains(token)) {
            seen.insert(token);
            tokens << token;
        }
    };
    for (int i = 1; i < int(krt2480::Op::Count); ++i) {
        const krt2480::InsnInfo& info = krt2480::Info(krt2480::Op(i));
        // The trailing space lets the fuzzer insert a mnemonic already separated from the operand
        // after it.
        add(QString::fromLatin1(info.mnemonic) + QLatin1Char(' '));
        // Operands are split at commas: a pattern "A,r" would add A and drop the placeholder r. An
        // instruction without operands yields one empty part, which add ignores.
        for (const QString& part : QString::fromLatin1(info.operands).split(QLatin1Char(',')))
            if (part != QLatin1String("r") && part != QLatin1String("b") &&
                part != QLatin1String("t") && part != QLatin1String("target"))
                add(part);
    }
    add(QStringLiteral("MOV.TR "));
    add(QStringLiteral("MOV.RT "));
    for (const kv9asm::PredefinedName& name : kv9asm::PredefinedNames())
        add(QString::fromLatin1(name.name));
    for (const char* directive :
         {".org ",    ".equ ",     ".dw ",      ".db ",    ".ascii ", ".asciz ", ".fill ",
          ".align ",  ".reserve ", ".include ", ".macro ", ".endm",   ".rept ",  ".endr",
          ".assert ", ".data ",    ".ds ",      ".union",  ".alt",    ".endu",   ".ends"})
        add(QString::fromLatin1(directive));
    for (const char* token :
         {"#",     "$",         "@",  ":",  ",",       "=",       ";",    "(",    ")",   "<<", ">>",
          "~",     "+",         "-",  "*",  "/",       "%",       "&",    "|",    "^",   "0x", "0b",
          "'\\n'", "\"\\x41\"", "\n", "A,", "0x3FFFF", "0x40000", "0x1F", "==",   "!=",  "<=", ">=",
          "<",     ">",         "!",  "&&", "||",      "0x80",    "0xFF", "0x40", "0x7F"})
        add(QString::fromLatin1(token));

    QByteArray out;
    int n = 0;
    for (const QString& token : tokens) {
        QByteArray escaped;
        // libFuzzer's dictionary syntax needs quotes and backslashes escaped and other unprintable
        // bytes written as \x and two hex digits. A newline is 10, "a" in hex, padded to \x0a.
        // Where char is signed, bytes from 0x80 up are negative and take the c < 0x20 branch; the
        // uchar cast keeps their hex value positive.
        for (const char c : token.toLatin1()) {
            if (c == '"' || c == '\\')
                escaped += '\\' + QByteArray(1, c);
            else if (c < 0x20 || c > 0x7E)
                escaped +=
                    QByteArray("\\x") + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
            else
                escaped += c;
        }
        // Each entry is a line name="value"; the running number keeps the names distinct, from t0
        // on.
        out += "t" + QByteArray::number(n++) + "=\"" + escaped + "\"\n";
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    // A short write counts as a failure like a failed open, and both exit with 2, as wrong usage
    // does.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        std::fprintf(stderr, "fuzz_assembler_dictionary: cannot write %s\n", argv[1]);
        return 2;
    }
    return 0;
}
