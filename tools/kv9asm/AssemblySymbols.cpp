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

// Gives constants that refer to later labels or constants their values. A depth-first walk
// with its own stack: each constant is evaluated once to learn the names it waits on, and once
// more when those have settled, so that long chains (C0 = C1 + 1, C1 = C2 + 1, ...) take time
// in proportion to their length and no depth of chain deepens the recursion.
void Assembly::ResolveConstants()
{
    std::vector<QString> waitsOn;
    const Resolver collect = [&](const QString& name, qint64* value, QString* message) {
        const Lookup found = Resolve(name, value, message);
        if (found == Lookup::Undefined)
            waitsOn.push_back(name.toUpper());
        return found;
    };
    struct Frame
    {
        QString key;
        std::vector<QString> waitsOn;
        size_t next = 0;
    };
    QHash<QString, int> onStack; // key -> index in the stack
    std::vector<Frame> stack;

    // Every constant from stack[from] to the top waits on the next, and the top on the first.
    auto circular = [&](size_t from) {
        for (size_t i = from; i < stack.size(); ++i) {
            Symbol& s = symbols_[stack[i].key];
            const QString& next = i + 1 < stack.size() ? stack[i + 1].key : stack[from].key;
            Error(s.line, QStringLiteral("the value of '%1' depends on '%2', which depends on it "
                                         "(circular definition)")
                              .arg(Shown(s.name), Shown(symbols_[next].name)));
            s.failed = true;
        }
    };
    auto settle = [&](Symbol& s, const EvalResult& r) {
        if (r.status == EvalResult::Ok) {
            s.value = r.value;
            s.known = true;
            return true;
        }
        if (r.status == EvalResult::Error) {
            if (!r.message.isEmpty())
                Error(s.line, r.message);
            s.failed = true;
            return true;
        }
        return false;
    };

    for (const QString& root : pending_) {
        const Symbol& first = symbols_[root];
        if (first.known || first.failed)
            continue;
        stack.push_back({root, {}, 0});
        bool fresh = true; // the top has not been evaluated yet
        while (!stack.empty()) {
            Frame& top = stack.back();
            Symbol& s = symbols_[top.key];
            if (fresh) {
                fresh = false;
                onStack.insert(top.key, int(stack.size()) - 1);
                waitsOn.clear();
                if (settle(s, Evaluate(s.expr, s.here, collect))) {
                    onStack.remove(top.key);
                    stack.pop_back();
                    continue;
                }
                top.waitsOn = std::move(waitsOn);
                waitsOn = {};
            }
            if (s.failed) { // part of a cycle found above it
                onStack.remove(top.key);
                stack.pop_back();
                continue;
            }
            if (top.next < top.waitsOn.size()) {
                const QString key = top.waitsOn[top.next++];
                const auto it = symbols_.constFind(key);
                if (it == symbols_.constEnd() || it->known || it->failed)
                    continue; // undefined (reported below) or settled
                const auto at = onStack.constFind(key);
                if (at != onStack.constEnd()) {
                    circular(size_t(*at));
                    continue;
                }
                stack.push_back({key, {}, 0});
                fresh = true;
                continue;
            }
            // Everything it waits on has settled: its value, or the name nobody defines.
            const EvalResult r = Evaluate(s.expr, s.here, resolve_);
            if (!settle(s, r)) {
                Error(s.line, QStringLiteral("undefined symbol '%1'").arg(Shown(r.undefined)));
                s.failed = true;
            }
            onStack.remove(top.key);
            stack.pop_back();
        }
    }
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
