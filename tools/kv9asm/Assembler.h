// The KRT2480 assembler: source text in, program image out.
//
// Two passes over the source (with .include and macros expanded first): the
// first places every statement and gives labels their addresses, the second
// evaluates operands and encodes the words from the instruction table.
#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace kv9asm {

struct AssemblyOptions
{
    qint64 sizeBytes = -1; // -1: the image ends after the highest placed word; else pad (with fill)
                           // or error if too small / odd
    quint16 fill = 0;      // value of unplaced words
};

// A data section as declared (.data): data addresses first..last of common RAM (bank -1) or
// of each of the banks bank .. bank + banks - 1; .ds declared the cells first..next - 1.
struct DataSectionInfo
{
    QString name;
    int bank = -1;
    int banks = 1;
    qint64 first = 0;
    qint64 last = 0;
    qint64 next = 0;
};

struct AssemblyResult
{
    bool ok = false;
    std::vector<uint16_t> words;   // the image, word k at address k
    QStringList errors;            // the first errors, "file:line: error: message", in line order
    qint64 unlisted = 0;           // errors found beyond those listed (at most 100 are)
    QMap<QString, qint64> symbols; // labels and constants (not the predefined ones)
    QString listing;               // address, words, source line
    std::vector<DataSectionInfo> sections; // in the order of their declaration
};

AssemblyResult AssembleSource(const QString& text,
                              const QString& fileName = QStringLiteral("<inline>"),
                              const AssemblyOptions& options = {});
// The same with the bytes of a source file, which must be UTF-8 without NUL bytes.
AssemblyResult AssembleUtf8(const QByteArray& source,
                            const QString& fileName = QStringLiteral("<inline>"),
                            const AssemblyOptions& options = {});
// The same with a source file, which must be a regular file of at most 16 MiB.
AssemblyResult AssembleFile(const QString& path, const AssemblyOptions& options = {});

// A source file, the main one or an included one, holds at most this many bytes.
constexpr qint64 kMaxSourceBytes = qint64(16) << 20;

// Program memory holds this many words; .org and placements stay below it.
constexpr qint64 kImageWords = 0x40000;

// The symbol table as assembler source ("NAME = 0x..." lines, sorted by name),
// so that another program can .include it.
QString SymbolTableText(const QMap<QString, qint64>& symbols);
// The other way: the names of a symbol table's text (NAME = 0xVALUE lines,
// blank lines skipped) by value, the first name of a value kept, values
// above maxValue left out. False with the line that is none in *problem.
bool ParseSymbolTable(const QByteArray& text, qint64 maxValue, QHash<qint64, QString>* names,
                      QString* problem);

// The image as the bytes of a program-image file: little-endian words.
QByteArray ImageBytes(const std::vector<uint16_t>& words);

} // namespace kv9asm
