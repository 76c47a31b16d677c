/*
 * Turns characters into key codes by taking the longest known name from the front of the pending
 * text. Feed adds a character and Settle types names for as long as the pending text cannot become
 * a longer one; Finish settles what is left without waiting. Type writes the keys of one name and
 * keeps two flags about what came before, which decide how an exponent letter and the sign after
 * it are read. Parse runs a whole text through a Typist that has no fallback.
 */
#include "KeyText.h"

#include "KeyTable.h"

namespace keytext {

namespace {

using namespace keys;

// The names and their keys. A new function of the firmware is one line
// here: its name as written, with its parenthesis, and the keys that type
// it. The two exponent letters are read by context (IsExponentLetter).
const tName kNames[] = {
    {"0", {kDigit0}},
    {"1", {kDigit1}},
    {"2", {kDigit2}},
    {"3", {kDigit3}},
    {"4", {kDigit4}},
    {"5", {kDigit5}},
    {"6", {kDigit6}},
    {"7", {kDigit7}},
    {"8", {kDigit8}},
    {"9", {kDigit9}},
    {".", {kDot}},
    {"+", {kAdd}},
    {"-", {kSub}},
    {"\u2212", {kSub}},
    {"*", {kMul}},
    {"\u00d7", {kMul}},
    {"/", {kDiv}},
    {"\u00f7", {kDiv}},
    {"^", {kPowXY}},
    {"(", {kLPar}},
    {")", {kRPar}},
    {"=", {kEqu}},
    {",", {kShift, kRPar}},
    {"\u00b2", {kPowX2}},
    {"\u00b3", {kShift, kPowX2}},
    {"\u207b\u00b9", {kInv}},
    {"!", {kShift, kInv}},
    {"%", {kShift, kLPar}},
    {"\u00b0", {kDMS}},
    {"'", {kDMS}},
    // Functions, as their keys type them and as programs write them.
    {"sin(", {kSin}},
    {"cos(", {kCos}},
    {"tan(", {kTan}},
    {"asin(", {kShift, kSin}},
    {"acos(", {kShift, kCos}},
    {"atan(", {kShift, kTan}},
    {"arcsin(", {kShift, kSin}},
    {"arccos(", {kShift, kCos}},
    {"arctan(", {kShift, kTan}},
    {"sin\u207b\u00b9(", {kShift, kSin}},
    {"cos\u207b\u00b9(", {kShift, kCos}},
    {"tan\u207b\u00b9(", {kShift, kTan}},
    {"ln(", {kLn}},
    {"log(", {kLogXY}},
    {"exp(", {kShift, kLn}},
    {"e^(", {kShift, kLn}},
    {"sqrt(", {kSqrt}},
    {"\u221a(", {kSqrt}},
    {"cbrt(", {kShift, kSqrt}},
    {"\u221b(", {kShift, kSqrt}},
    {"Pol(", {kShift, kAdd}},
    {"Rec(", {kShift, kSub}},
    {"Rnd(", {kShift, kDigit0}},
    {"Ran#", {kShift, kDot}},
    // The OPTN list's functions: OPTN, then the entry's number.
    {"sinh(", {kOptn, kDigit1}},
    {"cosh(", {kOptn, kDigit2}},
    {"tanh(", {kOptn, kDigit3}},
    {"asinh(", {kOptn, kDigit4}},
    {"acosh(", {kOptn, kDigit5}},
    {"atanh(", {kOptn, kDigit6}},
    {"sinh\u207b\u00b9(", {kOptn, kDigit4}},
    {"cosh\u207b\u00b9(", {kOptn, kDigit5}},
    {"tanh\u207b\u00b9(", {kOptn, kDigit6}},
    {"abs(", {kOptn, kDigit7}},
    // Integral, derivative, sum: f(x), then the bounds after commas.
    {"\u222b(", {kShift, kVarX}},
    {"d/dx(", {kShift, kSum}},
    {"\u03a3(", {kSum}},
    // Constants and variables.
    {"pi", {kShift, kX10}},
    {"\u03c0", {kShift, kX10}},
    {"e", {kShift, kDMS}},
    {"Ans", {kAns}},
    {"x", {kVarX}},
    {"A", {kAlpha, kNeg}},
    {"B", {kAlpha, kDMS}},
    {"C", {kAlpha, kInv}},
    {"D", {kAlpha, kSin}},
    {"E", {kAlpha, kCos}},
    {"F", {kAlpha, kTan}},
    {"X", {kAlpha, kRPar}},
    {"Y", {kAlpha, kSD}},
    {"M", {kAlpha, kMPlus}},
};

// Type uses these keys in place of the table's for either exponent letter right after digits; only
// the keys are read, not the name.
const tName kExponent = {"E", {kX10}};

QString TextOf(const tName& name)
{
    return QString::fromUtf8(name.text);
}

Qt::CaseSensitivity CaseOf(const QString& name)
{
    return name.size() > 1 ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

bool IsExponentLetter(const QString& text)
{
    return text == QLatin1String("e") || text == QLatin1String("E");
}

// True when a name longer than `text` begins with it.
bool MayGrow(const QString& text)
{
    // "A" alone has to wait, since "Ans" and, in any case, "asin(" begin with it; "2" begins no
    // longer name and is typed at once.
    for (const tName& name : kNames) {
        const QString n = TextOf(name);
        if (n.size() > text.size() && n.startsWith(text, CaseOf(n)))
            return true;
    }
    return false;
}

// The longest name that `text` begins with, or null.
const tName* LongestAtStart(const QString& text, int* length)
{
    const tName* best = nullptr;
    *length = 0;
    for (const tName& name : kNames) {
        const QString n = TextOf(name);
        if (n.size() > *length && text.startsWith(n, CaseOf(n))) {
            best = &name;
            *length = n.size();
        }
    }
    return best;
}

bool IsDigitKey(int code)
{
    return (code >= kDigit0 && code <= kDigit9) || code == kDot;
}

} // namespace

tNames Names()
{
    return tNames{kNames, int(sizeof kNames / sizeof kNames[0])};
}

Typist::Typist(Fallback fallback) : m_fallback(std::move(fallback)) {}

Keys Typist::Feed(QChar c, int position)
{
    // A space neither settles the pending characters nor clears the flags, so "si n(" reads as
    // "sin(" and "1 e5" still has an exponent.
    if (c.isSpace())
        return Keys();
    m_pending.append(tChar{c, position});
    return Settle(false);
}

Keys Typist::Finish()
{
    return Settle(true);
}

QString Typist::Pending() const
{
    QString text;
    for (const tChar& c : m_pending)
        text += c.c;
    return text;
}

bool Typist::DropLast()
{
    if (m_pending.isEmpty())
        return false;
    m_pending.removeLast();
    return true;
}

void Typist::Cancel()
{
    m_pending.clear();
}

// Cancel leaves the two flags alone, so an "e" typed after it can still be the exponent of digits
// typed before; Reset makes the next character the start of a new text.
void Typist::Reset()
{
    Cancel();
    m_afterDigits = false;
    m_afterExponent = false;
}

void Typist::Type(const tName& name, Keys* out)
{
    const bool exponent = IsExponentLetter(TextOf(name)) && m_afterDigits;
    const int* keys = exponent ? kExponent.keys : name.keys;
    // A name with three keys has no kNull behind them, so the bound of 3 ends the loop there.
    for (int k = 0; k < 3 && keys[k] != kNull; ++k) {
        const int code = keys[k];
        if (m_afterExponent && code == kSub)
            out->codes.append(kNeg);
        else if (!(m_afterExponent && code == kAdd))
            out->codes.append(code);
        // Cleared after the first key, so only a sign directly behind the exponent is changed:
        // "1e-5" gives kDigit1, kX10, kNeg, kDigit5.
        m_afterExponent = false;
    }
    m_afterExponent = exponent;
    // Judged by a name that is one key alone: "Rnd(" and "sinh(" also press a digit key, but as
    // the second of two, and an "e" after them stays the constant.
    m_afterDigits = IsDigitKey(keys[0]) && keys[1] == kNull;
}

Keys Typist::Settle(bool atEnd)
{
    Keys out;
    while (!m_pending.isEmpty()) {
        const QString text = Pending();
        // With "ex2", "e" and "ex" wait because "exp(" may follow; the "2" rules that out, and the
        // loop then types "e", "x" and "2" in turn.
        if (!atEnd && MayGrow(text))
            break;
        int length = 0;
        if (const tName* name = LongestAtStart(text, &length)) {
            Type(*name, &out);
            m_pending.remove(0, length);
            continue;
        }
        const tChar first = m_pending.first();
        m_pending.removeFirst();
        const QVector<int> keys = m_fallback ? m_fallback(first.c) : QVector<int>();
        if (!keys.isEmpty()) {
            out.codes += keys;
            m_afterDigits = false;
            m_afterExponent = false;
            continue;
        }
        // With a fallback the loop goes on after a refusal, so only the first position is kept.
        if (out.failedAt < 0)
            out.failedAt = first.position;
        if (!m_fallback) {
            m_pending.clear();
            break;
        }
    }
    return out;
}

Keys Parse(const QString& text)
{
    Typist typist;
    Keys result;
    // One step more than there are characters: the last one calls Finish, which types a name still
    // waiting at the end.
    for (int k = 0; k <= text.size() && result.ok(); ++k) {
        const Keys step = k < text.size() ? typist.Feed(text.at(k), k) : typist.Finish();
        result.codes += step.codes;
        result.failedAt = step.failedAt;
    }
    if (!result.ok())
        result.codes.clear();
    return result;
}

} // namespace keytext
