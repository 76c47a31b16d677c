/*
 * Evaluates the text of an assembler expression to a signed 64-bit value while parsing it, without
 * building a tree. Evaluate runs one Parser over the text; control descends from the loosest
 * operator, ||, to single values, and each level folds its operands from left to right. The levels
 * share the read position and three separate records of trouble: a syntax failure, the first
 * undefined name and the first arithmetic error. Names are looked up through the caller's
 * resolver, so the same parser serves constants, placement and pass two.
 */
#include "Expression.h"

#include "Syntax.h"

#include <QVarLengthArray>

#include <limits>

namespace kv9asm {

namespace {

// Recursive descent over the text, one precedence level per function. Values wrap in 64 bits;
// the first syntax error stops the parse, an undefined symbol only marks the result.
class Parser
{
public:
    // Text and resolver are held by reference, so both must outlive the parser.
    Parser(const QString& text, qint64 here, const Resolver& resolve)
        : text_(text), here_(here), resolve_(resolve)
    {
    }

    EvalResult Run()
    {
        EvalResult result;
        SkipSpaces();
        if (pos_ >= text_.size()) {
            result.status = EvalResult::Error;
            result.message = QStringLiteral("expected a value");
            return result;
        }
        const qint64 value = LogicalOr();
        SkipSpaces();
        if (!failed_ && pos_ < text_.size())
            Fail(QStringLiteral("unexpected '%1' in expression '%2'").arg(text_[pos_]).arg(text_));
        // The order matters. An undefined name counts as 0 while parsing, so 10 / X with X still
        // unknown also records a division by zero; reporting Undefined first lets the caller try
        // again once X has a value.
        if (failed_) {
            result.status = EvalResult::Error;
            result.message = message_;
        } else if (!undefined_.isEmpty()) {
            result.status = EvalResult::Undefined;
            result.undefined = undefined_;
        } else if (!arithmetic_.isEmpty()) {
            result.status = EvalResult::Error;
            result.message = arithmetic_;
        } else {
            result.value = value;
        }
        return result;
    }

private:
    // Arithmetic is done unsigned, where overflow is defined to wrap, then converted back: the
    // largest qint64 plus 1 becomes the smallest. The same sum on signed values would be undefined
    // behaviour.
    static qint64 Wrap(quint64 v) { return qint64(v); }

    void SkipSpaces()
    {
        while (pos_ < text_.size() && IsSpace(text_[pos_]))
            ++pos_;
    }

    // Skips spaces even when the operator does not match, so later reads start at a visible
    // character. Near the end of the text the slice is merely shorter and compares unequal.
    bool Peek(const char* op)
    {
        SkipSpaces();
        const int n = int(qstrlen(op));
        return text_.midRef(pos_, n) == QLatin1String(op);
    }

    bool Take(const char* op)
    {
        if (!Peek(op))
            return false;
        pos_ += int(qstrlen(op));
        return true;
    }

    // Keeps the first message, since later ones would only follow from it. An empty message still
    // marks the failure.
    void Fail(const QString& message)
    {
        if (!failed_) {
            failed_ = true;
            message_ = message;
        }
    }

    // Takes `op` unless it begins the longer operator `longer` ("|" of "||").
    bool TakeAlone(const char* op, const char* longer) { return !Peek(longer) && Take(op); }

    // Comparisons and the logical operators give 1 or 0, as in C; both sides are evaluated.
    qint64 LogicalOr()
    {
        qint64 v = LogicalAnd();
        while (!failed_ && Take("||")) {
            // The right side is parsed before the values are combined; folding the call into the
            // || test could skip it and leave its text unread.
            const qint64 b = LogicalAnd();
            v = (v != 0 || b != 0) ? 1 : 0;
        }
        return v;
    }

    qint64 LogicalAnd()
    {
        qint64 v = Or();
        while (!failed_ && Take("&&")) {
            const qint64 b = Or();
            v = (v != 0 && b != 0) ? 1 : 0;
        }
        return v;
    }

    qint64 Or()
    {
        qint64 v = Xor();
        // Without the look at the longer operator, 1 || 2 would lose its first bar here and fail
        // on the second.
        while (!failed_ && TakeAlone("|", "||"))
            v |= Xor();
        return v;
    }

    qint64 Xor()
    {
        qint64 v = And();
        while (!failed_ && Take("^"))
            v ^= And();
        return v;
    }

    qint64 And()
    {
        qint64 v = Equality();
        while (!failed_ && TakeAlone("&", "&&"))
            v &= Equality();
        return v;
    }

    qint64 Equality()
    {
        qint64 v = Relation();
        for (;;) {
            if (failed_)
                return v;
            if (Take("=="))
                v = v == Relation() ? 1 : 0;
            else if (Take("!="))
                v = v != Relation() ? 1 : 0;
            else
                return v;
        }
    }

    qint64 Relation()
    {
        qint64 v = Shift();
        for (;;) {
            if (failed_)
                return v;
            // Two-character operators are tried first, or < would take the start of <= and leave a
            // stray =. A << cannot be mistaken for <, because Shift has already consumed it.
            if (Take("<="))
                v = v <= Shift() ? 1 : 0;
            else if (Take(">="))
                v = v >= Shift() ? 1 : 0;
            else if (Take("<"))
                v = v < Shift() ? 1 : 0;
            else if (Take(">"))
                v = v > Shift() ? 1 : 0;
            else
                return v;
        }
    }

    qint64 Shift()
    {
        qint64 v = Sum();
        for (;;) {
            if (failed_)
                return v;
            bool left;
            if (Take("<<"))
                left = true;
            else if (Take(">>"))
                left = false;
            else
                return v;
            const qint64 n = Sum();
            // Shifting a 64-bit value by 64 or more, or by a negative count, is undefined in C++.
            // The left operand is kept so that parsing can go on, but the recorded error prevents
            // it from being returned as a result.
            if (n < 0 || n > 63) {
                Arithmetic(QStringLiteral("shift count %1 is outside 0..63").arg(n));
                continue;
            }
            v = left ? Wrap(quint64(v) << n) : v >> n; // right shifts keep the sign
        }
    }

    qint64 Sum()
    {
        qint64 v = Product();
        for (;;) {
            if (failed_)
                return v;
            // Folding in a loop makes the operators group to the left: 10 - 3 - 2 is 5, not 9.
            if (Take("+"))
                v = Wrap(quint64(v) + quint64(Product()));
            else if (Take("-"))
                v = Wrap(quint64(v) - quint64(Product()));
            else
                return v;
        }
    }

    qint64 Product()
    {
        qint64 v = Unary();
        for (;;) {
            if (failed_)
                return v;
            char op;
            if (Take("*"))
                op = '*';
            else if (Take("/"))
                op = '/';
            else if (Take("%"))
                op = '%';
            else
                return v;
            const qint64 b = Unary();
            if (op == '*') {
                v = Wrap(quint64(v) * quint64(b));
            } else if (b == 0) {
                // Recorded rather than failed, so the rest of the text is still parsed and an
                // undefined name in it can take precedence.
                Arithmetic(QStringLiteral("division by zero"));
            } else if (v == std::numeric_limits<qint64>::min() && b == -1) {
                // The one quotient that does not fit: dividing the smallest value by -1 overflows
                // and can trap. The quotient wraps to the same value and the remainder is 0.
                v = op == '/' ? v : 0;
            } else {
                v = op == '/' ? v / b : v % b;
            }
        }
    }

    // A run of unary operators is taken in a loop and applied innermost first, so that
    // no length of run deepens the recursion.
    qint64 Unary()
    {
        QVarLengthArray<char, 16> ops;
        for (;;) {
            if (Take("-"))
                ops.push_back('-');
            else if (Take("+"))
                ops.push_back('+');
            else if (Take("~"))
                ops.push_back('~');
            else if (TakeAlone("!", "!="))
                ops.push_back('!');
            else
                break;
        }
        qint64 v = Primary();
        // The operator nearest the value was pushed last and goes first: -~1 computes ~1 = -2,
        // then negates it to 2. A plus needs no step.
        for (int i = int(ops.size()) - 1; i >= 0; --i) {
            if (ops[i] == '-')
                v = Wrap(0 - quint64(v));
            else if (ops[i] == '~')
                v = ~v;
            else if (ops[i] == '!')
                v = v == 0 ? 1 : 0;
        }
        return v;
    }

    qint64 Primary()
    {
        SkipSpaces();
        if (pos_ >= text_.size()) {
            Fail(QStringLiteral("expression '%1' ends where a value is expected").arg(text_));
            return 0;
        }
        const QChar c = text_[pos_];
        if (c == QLatin1Char('(')) {
            // Each parenthesis re-enters the whole chain of levels from LogicalOr, so this limit
            // is what bounds the recursion on hostile or generated text.
            if (depth_ >= kMaxExpressionDepth) {
                Fail(QStringLiteral("expression nests deeper than %1 parentheses")
                         .arg(kMaxExpressionDepth));
                return 0;
            }
            ++pos_;
            ++depth_;
            const qint64 v = LogicalOr();
            --depth_;
            if (!failed_ && !Take(")"))
                Fail(QStringLiteral("missing ')' in expression '%1'").arg(text_));
            return v;
        }
        if (c == QLatin1Char('$')) {
            ++pos_;
            // A name character directly after $ is rejected here, rather than being reported later
            // as unexpected text.
            if (pos_ < text_.size() && IsIdentChar(text_[pos_]))
                Fail(QStringLiteral("unexpected '%1' after '$'").arg(text_[pos_]));
            return here_;
        }
        if (c == QLatin1Char('\''))
            return Character();
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return Number();
        if (IsIdentStart(c))
            return Symbol();
        Fail(QStringLiteral("unexpected '%1' in expression '%2'").arg(c).arg(text_));
        return 0;
    }

    qint64 Character()
    {
        // Remembers the opening quote so that the message can show the whole literal. DecodeChar
        // moves the position past the character, and a negative result means it could not be
        // decoded.
        const int start = pos_;
        ++pos_;
        QString error;
        const int value = DecodeChar(text_, pos_, &error);
        if (value < 0) {
            Fail(error);
            return 0;
        }
        if (pos_ >= text_.size() || text_[pos_] != QLatin1Char('\'')) {
            Fail(QStringLiteral("character literal %1 is not closed or holds more than one "
                                "character")
                     .arg(text_.mid(start, QuotedEnd(text_, start) - start)));
            return 0;
        }
        ++pos_;
        return value;
    }

    qint64 Number()
    {
        const int start = pos_;
        int end = pos_;
        // The whole run of name characters is taken as one number, so 12ab is reported as
        // malformed instead of as 12 followed by something unexpected.
        while (end < text_.size() && IsIdentChar(text_[end]))
            ++end;
        const QString digits = text_.mid(start, end - start);
        pos_ = end;
        // Only the prefix selects the base: 0x1F is 31 and 0b101 is 5, while 010 is decimal 10. A
        // bare 0x leaves an empty body and is malformed.
        int base = 10;
        QString body = digits;
        if (digits.size() > 1 && digits[0] == QLatin1Char('0') &&
            (digits[1] == QLatin1Char('x') || digits[1] == QLatin1Char('X'))) {
            base = 16;
            body = digits.mid(2);
        } else if (digits.size() > 1 && digits[0] == QLatin1Char('0') &&
                   (digits[1] == QLatin1Char('b') || digits[1] == QLatin1Char('B'))) {
            base = 2;
            body = digits.mid(2);
        }
        bool ok = !body.isEmpty();
        quint64 value = 0;
        if (ok)
            value = body.toULongLong(&ok, base);
        if (!ok || body.startsWith(QLatin1Char('+')) || body.startsWith(QLatin1Char('-'))) {
            Fail(QStringLiteral("malformed number '%1'").arg(digits));
            return 0;
        }
        // The sign is applied later by Unary, so the smallest qint64 cannot be written as a
        // decimal literal, nor -1 as sixteen hex F digits; ~0 gives the latter.
        if (value > quint64(std::numeric_limits<qint64>::max())) {
            Fail(QStringLiteral("number '%1' is too large").arg(digits));
            return 0;
        }
        return qint64(value);
    }

    qint64 Symbol()
    {
        const int end = IdentEnd(text_, pos_);
        const QString name = text_.mid(pos_, end - pos_);
        pos_ = end;
        qint64 value = 0;
        QString message;
        switch (resolve_(name, &value, &message)) {
        case Lookup::Found: return value;
        case Lookup::Undefined:
            // Parsing continues with 0, so a later syntax error is still found and the resolver
            // sees the remaining names too. ResolveConstants depends on this: one evaluation of C1
            // + C2 tells it about both.
            if (undefined_.isEmpty())
                undefined_ = name;
            return 0;
        case Lookup::Failed: // an empty message was reported before: the result fails quietly
            Fail(message);
            return 0;
        }
        return 0;
    }

    void Arithmetic(const QString& message)
    {
        if (arithmetic_.isEmpty())
            arithmetic_ = message;
    }

    const QString& text_;
    int pos_ = 0;
    int depth_ = 0; // parentheses open around the current position
    qint64 here_;
    const Resolver& resolve_;
    // Once set, the operator loops stop and the levels unwind; the values they return then have no
    // meaning, and Run discards them.
    bool failed_ = false;
    QString message_;
    QString undefined_;
    QString arithmetic_; // division by zero etc.: only an error when every symbol has a value
};

} // namespace

EvalResult Evaluate(const QString& text, qint64 here, const Resolver& resolve)
{
    return Parser(text, here, resolve).Run();
}

} // namespace kv9asm
