// The assembler's working state, shared by the files that make up one assembly:
//
//   Assembler.cpp           entry points, the run of the passes and the diagnostics
//   AssemblyReader.cpp      reading: statement heads, includes and macro expansion
//   AssemblySymbols.cpp     symbols and the expressions that give them values
//   AssemblyDirectives.cpp  pass one: placement, labels and directives
//   AssemblyData.cpp        pass one's data sections (.data, .ds, .union), and .assert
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

// The bounds of one assembly (the README's assembler section lists them). Every input stays
// within them in time and memory linear in its size: past one, the assembler reports an error
// instead of running away.
constexpr int kMaxIncludeDepth = 16;
constexpr int kMaxIncludes = 1024;                 // .include directives followed in all
constexpr qint64 kMaxFileBytes = kMaxSourceBytes;  // one source file
constexpr int kMaxLineChars = 1 << 20;             // one line, as read or after macro substitution
constexpr qint64 kMaxTextChars = qint64(64) << 20; // all lines read and expanded together
constexpr int kMaxLines = 1000000;                 // lines read and expanded together
constexpr int kMaxMacroDepth = 32;
constexpr int kMaxExpansions = 100000;      // bounds the blow-up of macros that call others twice
constexpr int kMaxErrors = 100;             // errors listed; the rest are only counted
constexpr qint64 kMaxRepetitions = 1000000; // .rept bodies repeated in one assembly, in all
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

// Where an expanded line comes from: the macro (or the .rept and the repetition), the line that
// called it, and that line's own call, if it was expanded too. Messages spell the chain out only
// for the errors they list.
struct CallSite
{
    QString macro; // empty for a repetition of .rept
    int line;      // index of the calling line (the .rept line)
    std::shared_ptr<const CallSite> outer;
    qint64 repetition = 0; // 1-based, for .rept
};

struct Line
{
    QString file;
    int number = 0;
    QString text;  // what the passes assemble
    QString shown; // what the listing prints
    int macroDepth = 0;
    std::shared_ptr<const CallSite> call; // for expanded lines
    int stmt = -1;                        // statement that this line placed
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
    QHash<QString, int> paramIndex; // upper-case parameter name -> index in params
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

// A .rept being read: its body is collected up to the matching .endr, then fed COUNT times.
struct Repeat
{
    int line = -1;               // index of the .rept line
    qint64 count = 0;            // 0 also after an error in the count: the body is skipped
    QHash<QString, int> counter; // upper-case name of the repetition counter -> 0, if any
    std::vector<Line> body;
    int nesting = 0; // inner .rept lines seen, not yet closed
    int context = 0; // the file or expansion it stands in
    int macroDepth = 0;
    std::shared_ptr<const CallSite> call;
};

// A data section: data addresses FIRST..LAST of common RAM (bank < 0) or of banks BANK ..
// BANK + BANKS - 1, whose cells .ds declares one after another.
struct DataSection
{
    QString name;
    int line = -1; // index of the declaring .data line
    int bank = -1;
    int banks = 1;
    qint64 first = 0;
    qint64 last = 0;
    qint64 next = 0; // the next cell .ds declares
};

// A .union being read in the open data section.
struct UnionFrame
{
    int line;
    qint64 start; // where every alternative starts
    qint64 end;   // the end of the longest alternative so far
};

// Who declared a data cell: a cell may be declared again only by another alternative of the
// same outermost .union.
struct CellClaim
{
    int line;
    int unionId; // 0 outside a .union
    QString name;
};

struct Assertion
{
    int line;
    QString expr;
    QString message;
    qint64 here;
};

// An error as the passes find it; its text is made only for the errors listed.
struct Diagnostic
{
    int line; // index of the line, INT_MAX for the image as a whole
    QString message;
};

class Assembly
{
public:
    explicit Assembly(const AssemblyOptions& options);

    AssemblyResult Run(const QByteArray& text, const QString& fileName);

private:
    // --- diagnostics ---------------------------------------------------------------------

    QString Where(int li) const;

    // Counts an error of the line with index `li`; the first kMaxErrors in line order are kept
    // for the result.
    void Error(int li, const QString& message);

    void ImageError(const QString& message);

    // The error's text, "file:line: error: message (in macro X called at f:l, ...)".
    QString ErrorText(int li, const QString& message) const;

    // --- reading: includes and macros (AssemblyReader.cpp) ---------------------------------

    // Splits the bytes of a source file into lines and feeds them; a line that is not valid
    // UTF-8 or holds a NUL byte is an error.
    void ReadText(const QByteArray& text, const QString& file, int includeDepth);

    // Counts a line against the bounds on the lines and text of one assembly; false (after an
    // error, once) when it would exceed them: then reading stops.
    bool Charge(int textChars, const Line& line);

    // Keeps a line that the reader has dealt with for the listing; its labels stay defined.
    int Keep(Line line, const QStringList& labels);

    void Feed(Line line, int includeDepth);

    // Hands a statement line on to the passes.
    void Pass(Line line, Head head);

    void StartMacro(Line line, const Head& head, int includeDepth);

    void Include(Line line, const Head& head, int includeDepth);

    void Expand(const Macro& macro, Line line, const Head& head, int includeDepth);

    // Feeds one expansion of a macro's or a .rept's body: the lines with the parameters (or the
    // counter) replaced by the arguments and their local labels made unique, read as a context
    // of their own.
    void FeedBody(const std::vector<Line>& body, const QHash<QString, int>& params,
                  const QStringList& args, int depth, std::shared_ptr<const CallSite> call,
                  const char* what, int includeDepth);

    // .rept: the count, which only numbers and constants defined above may give.
    void StartRepeat(Line line, const Head& head);

    // Collects a line of the .rept being read; feeds the repetitions at its .endr.
    void CollectRepeat(Line line, const Head& head, int includeDepth);

    // The end of a file or expansion: a .rept begun in it without its .endr is an error.
    void CloseContext(int context);

    // Constants the reader has seen (for the counts of .rept).
    void NoteConstant(const Head& head);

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

    // The data directives: .data, .ds, .union, .alt, .endu, .ends. False for other words.
    bool DataDirective(int li, const Head& head, const QStringList& ops);

    void OpenSection(int li, const QStringList& ops);

    void DeclareCells(int li, const Head& head, const QStringList& ops);

    void CloseSection();

    // Everything but the data directives, constants and .assert is an error in a data
    // section.
    bool RefusedInSection(int li, const QString& what);

    void CheckAssertions();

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
    std::vector<Diagnostic> errors_; // at most 2 * kMaxErrors, the lowest lines
    qint64 errorCount_ = 0;

    std::vector<Line> lines_;
    QHash<QString, std::shared_ptr<const Macro>> macros_;
    Macro macro_; // the macro being defined
    bool defining_ = false;
    int expansions_ = 0;
    int suffixes_ = 0; // local labels' suffixes given out, by macro expansions and .rept
    int includes_ = 0;
    qint64 textChars_ = 0;
    bool stopped_ = false;        // a bound on the text was reached: reading and the passes stop
    std::vector<QString> active_; // macros being expanded, outermost first
    Repeat repeat_;               // the .rept being read
    bool repeating_ = false;
    int context_ = 0;  // the file or expansion being read
    int contexts_ = 0; // contexts begun so far
    qint64 repetitions_ = 0;
    QHash<QString, qint64> readConstants_; // by upper-case name

    qint64 loc_ = 0;
    QHash<QString, Symbol> symbols_; // by upper-case name
    std::vector<QString> pending_;
    std::vector<Statement> statements_;
    std::vector<Reserve> reserves_;
    std::vector<DataSection> sections_;
    QHash<QString, int> sectionIndex_; // upper-case name -> index in sections_
    int openSection_ = -1;
    std::vector<UnionFrame> unions_; // open in the open section, outermost first
    int unionId_ = 0;                // of the outermost open .union
    int unionCount_ = 0;
    QHash<qint64, CellClaim> cells_; // bank * 0x100 + address (common RAM: bank -1)
    std::vector<Assertion> assertions_;
    std::vector<uint16_t> image_;
    std::vector<int> owner_; // statement that placed each word, -1 for none
    // The first unplaced word at or after each word, kept with path halving, so that placing
    // words costs the same however often statements overlap.
    std::vector<int32_t> nextFree_;
};

} // namespace kv9asm::detail
