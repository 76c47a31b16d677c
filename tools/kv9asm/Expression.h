// Constant expressions of the assembler: numbers, characters, symbols, $ and
// the C operators + - * / % << >> & | ^ ~, the comparisons == != < <= > >= and
// ! && || (which give 1 or 0) with C precedence, on 64-bit values.
#pragma once

#include <QString>

#include <functional>

namespace kv9asm {

enum class Lookup {
    Found,     // *value holds the symbol's value
    Undefined, // no value (yet)
    Failed,    // not usable: *message says why, or is empty when that was reported before
};

// Gives the value of a symbol named in an expression.
using Resolver = std::function<Lookup(const QString& name, qint64* value, QString* message)>;

struct EvalResult
{
    enum Status { Ok, Undefined, Error } status = Ok;
    qint64 value = 0;
    QString message;   // for Error (empty when the fault was reported elsewhere)
    QString undefined; // for Undefined: the first symbol without a value
};

// Parentheses nest at most this deep in one expression; deeper is an error.
constexpr int kMaxExpressionDepth = 256;

// Evaluates all of `text`; `here` is the value of $.
EvalResult Evaluate(const QString& text, qint64 here, const Resolver& resolve);

} // namespace kv9asm
