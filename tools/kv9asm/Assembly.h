// The assembler's working state, shared by the files that make up one assembly:
//
//   Assembler.cpp           entry points, the run of the passes and the diagnostics
//   AssemblyReader.cpp      reading: statement heads, includes and macro expansion
//   AssemblySymbols.cpp     symbols and the expressions that give them values
//   AssemblyDirectives.cpp  pass one: placement, labels and directives
//   AssemblyEncoding.cpp    operand forms, and pass two: encoding and placing words
//   AssemblyOutput.cpp      the finished image, the listing, symbol and image files
#pragma once

#include "Assembler.h"
#include "Expression.h"
#include "Krt2480Isa.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace kv9asm::detail {

using krt2480::Form;
using krt2480::InsnInfo;
using krt2480::Op;

constexpr int kMaxIncludeDepth = 16;
constexpr int kMaxMacroDepth = 32;
constexpr int kMaxExpansions = 100000; // bounds the blow-up of macros that call others twice
constexpr qint64 kImageBytes = kImageWords * 2;

QString Hex(qint64 value, int digits = 2);
QString Address(qint64 value);

// A symbol name as the programmer wrote it: macro-local labels carry the number of their
// expansion after a second '@', which messages leave out.
QString Shown(const QString& name);

bool IsLocalOutsideMacro(const QString& name);

// ---------------------------------------------------------------------------------------------
// Operand patterns of the instruction table.

enum class Slot { Acc, Imm, Plus, Minus, R, B, T, Target, Keyword };

struct Pattern
{
    Slot slot;
    QString keyword; // for Slot::Keyword
};

struct FormEntry
{
    Op op;
    QVector<Pattern> patterns;
    QString text; // "MOV A,#k", for messages
};

// Every form of every mnemonic, from the one instruction table.
struct FormTable
{
    QVector<FormEntry> byOp;                 // indexed by Op
    QHash<QString, QVector<int>> byMnemonic; // upper-case mnemonic -> Ops

    FormTable();
};

const FormTable& Forms();

bool Matches(const Pattern& pattern, const QString& operand);

// ---------------------------------------------------------------------------------------------
// The head of a statement: labels, then a directive, mnemonic, macro name or assigned symbol.

struct Head
{
    QStringList labels;
    QString word; // ".org" (lower case) for a directive, otherwise as written
    QString rest; // operand text, trimmed
    bool assign = false;
    QString error;
};

Head ParseHead(const QString& raw);

// ---------------------------------------------------------------------------------------------

struct Line
{
    QString file;
    int number = 0;
    QString text;  // what the passes assemble
    QString shown; // what the listing prints
    int macroDepth = 0;
    QString context; // "in macro X called at f:l" for expanded lines
    int stmt = -1;   // statement that this line placed
    qint64 address = -1;
    Head head; // the reader's parse of `text`, handed on to pass one
    bool parsed = false;
};

enum class Kind { Instruction, Dw, Db, Ascii, Asciz, Fill, Reserve };

struct Statement
{
    Kind kind;
    int line;
    qint64 address;
    qint64 size;
    QString mnemonic; // as written, for instructions
    QStringList operands;
    QVector<int> candidates;     // Ops whose operand shapes fit
    std::vector<uint16_t> words; // encoded (for .fill: the one fill word)
};

struct Symbol
{
    QString name;
    qint64 value = 0;
    bool known = false;
    bool failed = false; // its definition had an error, already reported
    int line = -1;
    QString expr; // constants: the defining expression
    qint64 here = 0;
};

struct Macro
{
    QString name;
    QStringList params;
    std::vector<Line> body;
    int line = -1; // index of the .macro line
    int includeDepth = 0;
};

struct Reserve
{
    qint64 start;
    qint64 count;
    int line;
};

class Assembly
{
public:
    explicit Assembly(const AssemblyOptions& options);

    AssemblyResult Run(const QString& text, const QString& fileName);

private:
    // --- diagnostics ---------------------------------------------------------------------

    QString Where(int li) const;

    void Error(int li, const QString& message);

    void ImageError(const QString& message);

    // --- reading: includes and macros (AssemblyReader.cpp) ---------------------------------

    void ReadText(const QString& text, const QString& file, int includeDepth);

    // Keeps a line that the reader has dealt with for the listing; its labels stay defined.
    int Keep(Line line, const QStringList& labels);

    void Feed(Line line, int includeDepth);

    // Hands a statement line on to the passes.
    void Pass(Line line, Head head);

    void StartMacro(Line line, const Head& head, int includeDepth);

    void Include(Line line, const Head& head, int includeDepth);

    void Expand(const Macro& macro, Line line, const Head& head, int includeDepth);

    // --- symbols (AssemblySymbols.cpp) -----------------------------------------------------

    Lookup Resolve(const QString& name, qint64* value, QString* message) const;

    // A new symbol, or nullptr (and an error) when the name cannot be defined.
    Symbol* Define(int li, const QString& name);

    void DefineConstant(int li, const QString& name, const QString& expr);

    // Gives constants that refer to later labels or constants their values.
    void ResolveConstants();

    // The value of an expression in pass two, when every symbol has its value.
    bool Value(int li, const QString& expr, qint64 here, qint64* value);

    // The value of an expression that decides placement in pass one: it may only use what is
    // defined above it.
    bool ValueNow(int li, const QString& expr, const QString& what, qint64* value);

    // --- pass one: placement and labels (AssemblyDirectives.cpp) ---------------------------

    void PassOne();

    void Add(int li, Kind kind, qint64 size, QStringList operands, QString mnemonic = {},
             QVector<int> candidates = {});

    // Bytes that a .db, .ascii or .asciz operand list packs, or -1 after an error.
    qint64 ByteCount(int li, const QStringList& operands, Kind kind);

    void Directive(int li, const Head& head);

    // --- encoding (AssemblyEncoding.cpp) ---------------------------------------------------

    // Pass one's part: the forms of the mnemonic that the operands fit, and the statement's
    // size.
    void Instruction(int li, const Head& head);

    // Pass two: operands, encoding and placement.

    void PassTwo();

    void Place(int si, const uint16_t* words, qint64 count, bool repeat);

    void Encode(int si);

    void Fault(int li, bool& ok, const QString& message);

    void Words(int si);

    void Bytes(int si);

    void Fill(int si);

    void ReserveRange(int si);

    void CheckReserves();

    // --- output (AssemblyOutput.cpp) -------------------------------------------------------

    void FinishImage();

    QString Listing() const;

    // --- state -----------------------------------------------------------------------------

    const AssemblyOptions options_;
    Resolver resolve_;
    QString mainFile_;
    std::vector<std::pair<int, QString>> errors_; // (line index, text)

    std::vector<Line> lines_;
    QHash<QString, std::shared_ptr<const Macro>> macros_;
    Macro macro_; // the macro being defined
    bool defining_ = false;
    int expansions_ = 0;
    std::vector<QString> active_; // macros being expanded, outermost first

    qint64 loc_ = 0;
    QHash<QString, Symbol> symbols_; // by upper-case name
    std::vector<QString> pending_;
    std::vector<Statement> statements_;
    std::vector<Reserve> reserves_;
    std::vector<uint16_t> image_;
    std::vector<int> owner_; // statement that placed each word, -1 for none
};

} // namespace kv9asm::detail
