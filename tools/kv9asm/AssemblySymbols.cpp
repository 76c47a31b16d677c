// Symbols: labels and constants, their definition, and the expressions that give
// them values in pass one, after it, and in pass two.
#include "Assembly.h"

#include "Predefined.h"
#include "Syntax.h"

namespace kv9asm::detail {

Lookup Assembly::Resolve(const QString& name, qint64* value, QString* message) const
{
    if (IsAccumulatorKeyword(name)) {
        *message = QStringLiteral("A is the accumulator keyword, not a value");
        return Lookup::Failed;
    }
    const auto it = symbols_.constFind(name.toUpper());
    if (it != symbols_.constEnd()) {
        if (it->failed) {
            message->clear();
            return Lookup::Failed;
        }
        if (!it->known)
            return Lookup::Undefined;
        *value = it->value;
        return Lookup::Found;
    }
    if (LookupPredefined(name, value))
        return Lookup::Found;
    if (IsLocalOutsideMacro(name)) {
        *message = QStringLiteral("local label %1 is used outside a macro").arg(name);
        return Lookup::Failed;
    }
    return Lookup::Undefined;
}

// A new symbol, or nullptr (and an error) when the name cannot be defined.
Symbol* Assembly::Define(int li, const QString& name)
{
    if (IsAccumulatorKeyword(name)) {
        Error(li, QStringLiteral("A is the accumulator keyword and cannot name a symbol"));
        return nullptr;
    }
    if (LookupPredefined(name, nullptr)) {
        Error(li, QStringLiteral("'%1' is a predefined register or bit name").arg(name));
        return nullptr;
    }
    if (IsLocalOutsideMacro(name)) {
        Error(li, QStringLiteral("local label %1 is defined outside a macro").arg(name));
        return nullptr;
    }
    const QString key = name.toUpper();
    const auto it = symbols_.constFind(key);
    if (it != symbols_.constEnd()) {
        Error(li, QStringLiteral("symbol '%1' is already defined at %2")
                      .arg(Shown(name), Where(it->line)));
        return nullptr;
    }
    Symbol& s = symbols_[key];
    s.name = name;
    s.line = li;
    return &s;
}

void Assembly::DefineConstant(int li, const QString& name, const QString& expr)
{
    if (expr.isEmpty()) {
        Error(li, QStringLiteral("'%1' needs a value").arg(Shown(name)));
        return;
    }
    Symbol* s = Define(li, name);
    if (!s)
        return;
    s->expr = expr;
    s->here = loc_;
    const EvalResult r = Evaluate(expr, loc_, resolve_);
    if (r.status == EvalResult::Ok) {
        s->value = r.value;
        s->known = true;
    } else if (r.status == EvalResult::Error) {
        if (!r.message.isEmpty())
            Error(li, r.message);
        s->failed = true;
    } else {
        pending_.push_back(name.toUpper()); // a forward reference: settled after pass one
    }
}

// Gives constants that refer to later labels or constants their values.
void Assembly::ResolveConstants()
{
    bool progress = true;
    while (progress && !pending_.empty()) {
        progress = false;
        std::vector<QString> still;
        for (const QString& key : pending_) {
            Symbol& s = symbols_[key];
            const EvalResult r = Evaluate(s.expr, s.here, resolve_);
            if (r.status == EvalResult::Ok) {
                s.value = r.value;
                s.known = true;
                progress = true;
            } else if (r.status == EvalResult::Error) {
                if (!r.message.isEmpty())
                    Error(s.line, r.message);
                s.failed = true;
                progress = true;
            } else {
                still.push_back(key);
            }
        }
        pending_ = std::move(still);
    }
    // What is left cannot be settled: each waits on an undefined name or on another.
    for (const QString& key : pending_) {
        const EvalResult r = Evaluate(symbols_[key].expr, symbols_[key].here, resolve_);
        Symbol& s = symbols_[key];
        if (symbols_.contains(r.undefined.toUpper()))
            Error(s.line, QStringLiteral("the value of '%1' depends on '%2', which depends "
                                         "on it (circular definition)")
                              .arg(Shown(s.name), Shown(r.undefined)));
        else
            Error(s.line, QStringLiteral("undefined symbol '%1'").arg(Shown(r.undefined)));
    }
    for (const QString& key : pending_)
        symbols_[key].failed = true;
    pending_.clear();
}

// The value of an expression in pass two, when every symbol has its value.
bool Assembly::Value(int li, const QString& expr, qint64 here, qint64* value)
{
    const EvalResult r = Evaluate(expr, here, resolve_);
    if (r.status == EvalResult::Ok) {
        *value = r.value;
        return true;
    }
    if (r.status == EvalResult::Undefined)
        Error(li, QStringLiteral("undefined symbol '%1'").arg(Shown(r.undefined)));
    else if (!r.message.isEmpty())
        Error(li, r.message);
    return false;
}

// The value of an expression that decides placement in pass one: it may only use what is
// defined above it.
bool Assembly::ValueNow(int li, const QString& expr, const QString& what, qint64* value)
{
    const EvalResult r = Evaluate(expr, loc_, resolve_);
    if (r.status == EvalResult::Ok) {
        *value = r.value;
        return true;
    }
    if (r.status == EvalResult::Undefined)
        Error(li, QStringLiteral("%1 needs a value known at this point, but '%2' is not "
                                 "defined above it")
                      .arg(what, Shown(r.undefined)));
    else if (!r.message.isEmpty())
        Error(li, r.message);
    return false;
}

} // namespace kv9asm::detail
