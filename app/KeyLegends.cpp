#include "KeyLegends.h"

#include "KeyTable.h"

namespace keylegend {

namespace {

using namespace keys;

struct tLegend
{
    int code;
    const char* text;
};

// One line a key: the key as printed, then what the built-in firmware does
// with it.
const tLegend kLegends[] = {
    {kDigit0, "0"},
    {kDigit1, "1"},
    {kDigit2, "2"},
    {kDigit3, "3"},
    {kDigit4, "4"},
    {kDigit5, "5"},
    {kDigit6, "6"},
    {kDigit7, "7"},
    {kDigit8, "8"},
    {kDigit9, "9"},
    {kDot, "Decimal point"},
    {kAC, "AC: clears the entry and the result, or leaves an error\n"
          "SHIFT AC: turns the calculator off"},
    {kAdd, "+: addition"},
    {kSub, "\u2212: subtraction"},
    {kMul, "\u00d7: multiplication"},
    {kDiv, "\u00f7: division"},
    {kEqu, "=: computes the entry; again: computes it anew with the new Ans"},
    {kAns, "Ans: the last result"},
    {kDel, "DEL: deletes the character before the cursor; after a result, back to the entry"},
    {kLPar, "(: opens a parenthesis"},
    {kRPar, "): closes a parenthesis (= closes those left open)"},
    {kPowX2, "x\u00b2: squares the operand before it"},
    {kInv, "x\u207b\u00b9: the reciprocal of the operand before it"},
    {kSqrt, "\u221a: the square root of the operand after it"},
    {kPowXY, "x^y: the power, grouping from the right; y must be an integer"},
    {kX10, "\u00d710^x: the exponent of the number being typed"},
    {kNeg, "(\u2212): the sign of the operand after it"},
    {kMPlus, "M+: adds the result, or the entry's value, to the memory M\n"
             "SHIFT M+: subtracts it"},
    {kRCL, "RCL (printed STO): puts M into the entry"},
    {kShift, "SHIFT: the second function of the next key"},
    {kAlpha, "ALPHA: the letter of the next key"},
    {kOn, "ON: starts the calculator again, keeping Ans and M; the way out of off"},
    {kLeft, "\u25c0: moves the cursor left; after a result, back to the entry's end"},
    {kRight, "\u25b6: moves the cursor right; after a result, back to the entry's start"},
    {kUp, "Cursor up (no function yet)"},
    {kDown, "Cursor down (no function yet)"},
    {kSin, "sin (no function yet)"},
    {kCos, "cos (no function yet)"},
    {kTan, "tan (no function yet)"},
    {kLn, "ln (no function yet)"},
    {kLogXY, "log with a base (no function yet)"},
    {kSD, "S\u21d4D (no function yet)"},
    {kEng, "ENG (no function yet)"},
    {kFrac, "Fraction (no function yet)"},
    {kDMS, "\u03c0 (no function yet)"},
    {kSum, "\u03a3 (no function yet)"},
    {kVarX, "x, the variable (no function yet)"},
    {kCalc, "CALC (no function yet)"},
    {kOptn, "OPTN (no function yet)"},
    {kMenu, "MENU SETUP (no function yet)"},
};

} // namespace

QString Functions(int code)
{
    for (const tLegend& legend : kLegends)
        if (legend.code == code)
            return QString::fromUtf8(legend.text);
    return QString();
}

} // namespace keylegend
