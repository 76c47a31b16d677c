// Text typed as key clicks: an expression written as on paper or in a
// program turned into the key codes that type it on the calculator. One
// converter serves the window's Paste, kv9run --type and the window's PC key
// map, which feeds it one typed character at a time.
//
// The text is read as names (kNames): every name types its keys.
//
//   0..9 . + - * / ^ ( ) =       the digit, point, operation, parenthesis keys
//   × ÷ − ²  ³  ⁻¹ ! % ° '       the same as printed, x³, x!, % and °'"
//   ,                            the separator of log(a,b), Pol(, ∫( ...
//   sin( cos( tan( asin( ...     the function keys (SHIFT ones included)
//   ln( log( exp( e^( sqrt( √( cbrt( ∛( abs( sinh( ... ∫( d/dx( Σ(
//   pi π Ans x A..F X Y M        the constants and variables
//   E                            the exponent key (x10^x)
//   spaces, tabs, newlines ignored
//
// Names of two characters or more are matched in any case ("SIN(", "ans");
// the one-letter names only as written, since x is the variable and X the
// memory. Right after a number's digits `e` and `E` are its exponent
// ("1e-5"); elsewhere `e` is the constant e and `E` the variable E. A '-'
// right after an exponent is the sign key (-) and a '+' there types
// nothing, so "1e-5" and "1E+5" type the numbers they read as; elsewhere
// '-' is the minus key, which the firmware reads as a sign where an operand
// belongs ("-2", "3*-2"). A function is a name only with its parenthesis:
// "sin30" is refused rather than read as sin(30 and whatever follows.
#pragma once

#include <QString>
#include <QVector>

#include <functional>

namespace keytext {

// A name and the keys that type it, at most three, unused ones 0.
struct tName
{
    const char* text; // UTF-8
    int keys[3];
};

struct tNames
{
    const tName* names;
    int count;
    const tName* begin() const { return names; }
    const tName* end() const { return names + count; }
};

// Every name the converter knows, for the documentation and the help.
tNames Names();

struct Keys
{
    QVector<int> codes; // keys::Code values, in order
    int failedAt = -1;  // index of the first character that cannot be typed, or -1
    bool ok() const { return failedAt < 0; }
};

// The whole text, or no key and the first character that cannot be typed.
Keys Parse(const QString& text);

// The converter fed one character at a time. Characters that may still grow
// into a longer name wait (Pending) until the next one decides; Finish
// decides at the end of the text.
class Typist
{
public:
    // What a character that starts no name types: the keys, or none. Without
    // one such a character is refused.
    using Fallback = std::function<QVector<int>(QChar)>;

    explicit Typist(Fallback fallback = {});

    // The keys to press now for character `c` at `position` of the text.
    // On a refusal `failedAt` is the position of the first character that
    // cannot be typed; without a fallback the pending ones are dropped.
    Keys Feed(QChar c, int position = -1);
    Keys Finish();

    QString Pending() const;
    // Drops the last pending character; false when none was pending.
    bool DropLast();
    // Drops every pending character.
    void Cancel();
    // Forgets the pending characters and what was typed before them.
    void Reset();

private:
    struct tChar
    {
        QChar c;
        int position;
    };
    Keys Settle(bool atEnd);
    void Type(const tName& name, Keys* out);

    Fallback m_fallback;
    QVector<tChar> m_pending;
    bool m_afterDigits = false;   // the last key typed a digit or the point
    bool m_afterExponent = false; // the last key typed was x10^x
};

} // namespace keytext
