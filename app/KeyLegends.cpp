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
    {kDigit0, "0\nSHIFT: Rnd( rounds to the digits shown"},
    {kDigit1, "1"},
    {kDigit2, "2"},
    {kDigit3, "3"},
    {kDigit4, "4"},
    {kDigit5, "5"},
    {kDigit6, "6"},
    {kDigit7, "7"},
    {kDigit8, "8"},
    {kDigit9, "9\nSHIFT: CLR clears the setup, the memory or all"},
    {kDot, "Decimal point\nSHIFT: Ran#, a random 0.000..0.999"},
    {kAC, "AC: clears the entry and the result, or leaves an error or a list\n"
          "SHIFT: OFF"},
    {kAdd, "+: addition\nSHIFT: Pol(x,y)"},
    {kSub, "\u2212: subtraction\nSHIFT: Rec(r,\u03b8)"},
    {kMul, "\u00d7: multiplication\nSHIFT: nPr"},
    {kDiv, "\u00f7: division\nSHIFT: nCr"},
    {kEqu, "=: computes the entry; again: computes it anew with the new Ans\n"
           "SHIFT: \u2248, the result as a decimal"},
    {kAns, "Ans: the last result\nSHIFT: DRG\u25b8 marks an angle as degrees, radians or grads"},
    {kDel, "DEL: deletes the token before the cursor; after a result, back to the entry\n"
           "SHIFT: INS, insert or overwrite"},
    {kLPar, "(: opens a parenthesis\nSHIFT: %"},
    {kRPar, "): closes a parenthesis (= closes those left open)\nSHIFT: , between two arguments\n"
            "ALPHA: X"},
    {kPowX2, "x\u00b2: squares the operand before it\nSHIFT: x\u00b3"},
    {kInv, "x\u207b\u00b9: the reciprocal of the operand before it\nSHIFT: x!\nALPHA: C"},
    {kSqrt, "\u221a(: the square root\nSHIFT: \u221b(, the cube root"},
    {kPowXY, "x^y: the power, grouping from the right\nSHIFT: the x-th root (the index first)"},
    {kX10, "\u00d710^x: the exponent of the number being typed\nSHIFT: \u03c0"},
    {kNeg, "(\u2212): the sign of the operand after it\nALPHA: A"},
    {kMPlus, "M+: adds the result, or the entry's value, to the memory M\n"
             "SHIFT: M\u2212 subtracts it\nALPHA: M"},
    {kRCL, "RCL: then a variable key shows the variable\n"
           "SHIFT: STO, then a variable key stores the result"},
    {kShift, "SHIFT: the second function of the next key"},
    {kAlpha, "ALPHA: the letter of the next key"},
    {kOn, "ON: starts the calculator again, keeping Ans, M, the variables and the setup; "
          "the way out of off"},
    {kLeft, "\u25c0: moves the cursor left; after a result, back to the entry's end"},
    {kRight, "\u25b6: moves the cursor right; after a result, back to the entry's start"},
    {kUp, "\u25b2: recalls the entry before"},
    {kDown, "\u25bc: recalls the entry after"},
    {kSin, "sin(\nSHIFT: sin\u207b\u00b9(\nALPHA: D"},
    {kCos, "cos(\nSHIFT: cos\u207b\u00b9(\nALPHA: E"},
    {kTan, "tan(\nSHIFT: tan\u207b\u00b9(\nALPHA: F"},
    {kLn, "ln(\nSHIFT: e^("},
    {kLogXY, "log(: log(b) base 10, log(a,b) base a\nSHIFT: 10^("},
    {kSD, "S\u21d4D: the result as a fraction or a decimal\nSHIFT: mixed or improper\nALPHA: Y"},
    {kEng, "ENG: the exponent 3 lower\nSHIFT: 3 higher"},
    {kFrac, "Fraction bar: numerator, then denominator\nSHIFT: a mixed number"},
    {kDMS, "\u00b0'\": degrees, minutes, seconds; after a result, the result in them\n"
           "SHIFT: e\nALPHA: B"},
    {kSum, "\u03a3 (no function yet)"},
    {kVarX, "x, the variable (no function yet)"},
    {kCalc, "CALC (no function yet)"},
    {kOptn, "OPTN (no function yet)"},
    {kMenu, "MENU (no function yet)\nSHIFT: SETUP, the angle unit and the number format"},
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
