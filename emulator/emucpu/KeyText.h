// Text typed as key clicks: the characters of an arithmetic expression
// turned into the key codes that type it on the calculator.
//
//   0..9 . + - * / ^ ( )   the digit, point, operation and parenthesis keys
//   e E                    the exponent key (x10^x)
//   =                      the = key
//   spaces, tabs, newlines ignored
//
// '-' is the minus key, which the firmware reads as the operand's sign where
// an operand belongs ("-2", "3*-2"). Right after an exponent a '-' is the
// sign key (-) and a '+' types nothing, so "1e-5" and "1E+5" type the
// numbers they read as. Anything else cannot be typed.
#pragma once

#include <QString>
#include <QVector>

namespace keytext {

struct Keys
{
    QVector<int> codes; // keys::Code values, in order
    int failedAt = -1;  // index of the first character that cannot be typed, or -1
    bool ok() const { return failedAt < 0; }
};

Keys Parse(const QString& text);

} // namespace keytext
