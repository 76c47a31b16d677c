// What every key does, written once: for the key itself, with SHIFT and
// with ALPHA, what the faceplate prints, the token the firmware's key table
// gives it and what the key's tooltip says. The faceplate's legends
// (tools/artwork) and the tooltips (app/KeyLegends.cpp) are made from this
// table; the key table of the firmware (firmware/calc/keytab.s) is checked
// against it by the firmware tests (KeyFunctions.*), which print the line
// keytab.s needs where they differ.
//
// A key function is one of three kinds:
//   - it types a token: `token` is the firmware's expression for it, as
//     keytab.s writes it ("TOK_SIN", "TOK_VAR + 3", "'7'");
//   - the firmware does something else (main.s, modes.s): no token, a tip;
//   - nothing yet: no token, no tip; the legend may still be printed.
// The tooltip is the plain tip, then "SHIFT: " and "ALPHA: " lines for the
// layers that have one. A layer with a tip has a printed legend (the key's
// cap for the plain layer), so the faceplate shows every function.
#pragma once

#include "KeyTable.h"

namespace keyfn {

// One layer of a key. Null pointers read as "" (see Legend, Token, Tip).
struct tFunction
{
    // Printed on the cap (the plain layer) or above it: UTF-8 with the
    // faceplate's markup, ^{...} superscript, _{...} subscript, U+25A1 and
    // U+25AB as template boxes.
    const char* legend = nullptr;
    // The token the key types in the firmware's terms; empty for none.
    const char* token = nullptr;
    // What the firmware does, for the tooltip (UTF-8); empty for nothing.
    const char* tip = nullptr;
};

struct tKeyFunctions
{
    keys::Code code;
    tFunction plain, shift, alpha;
};

enum class Layer { Plain, Shift, Alpha };
constexpr Layer kLayers[] = {Layer::Plain, Layer::Shift, Layer::Alpha};

// Entry k - 1 is key code k.
// clang-format off
inline constexpr tKeyFunctions kKeyFunctions[keys::kLastKey] = {
    {keys::kDigit0,
     {"0", "'0'", "0"},
     {"Rnd", "TOK_RND", "Rnd( rounds to the digits shown"},
     {}},
    {keys::kDigit1, {"1", "'1'", "1"}, {}, {}},
    {keys::kDigit2, {"2", "'2'", "2"}, {}, {}},
    {keys::kDigit3, {"3", "'3'", "3"}, {}, {}},
    {keys::kDigit4, {"4", "'4'", "4"}, {}, {}},
    {keys::kDigit5, {"5", "'5'", "5"}, {}, {}},
    {keys::kDigit6, {"6", "'6'", "6"}, {}, {}},
    {keys::kDigit7,
     {"7", "'7'", "7"},
     {"CONST", "", "CONST: a list of 40 physical constants, two digits type one"},
     {}},
    {keys::kDigit8,
     {"8", "'8'", "8"},
     {"CONV", "", "CONV: a list of 40 conversions, two digits apply one to the operand before"},
     {}},
    {keys::kDigit9,
     {"9", "'9'", "9"},
     {"CLR", "", "CLR clears the setup, the memory or all"},
     {}},
    {keys::kAC,
     {"AC", "", "AC: clears the entry and the result, or leaves an error or a list"},
     {"OFF", "", "OFF"},
     {}},
    {keys::kAdd,
     {"+", "TOK_ADD", "+: addition"},
     {"Pol", "TOK_POL", "Pol(x,y)"},
     {}},
    {keys::kAlpha, {"ALPHA", "", "ALPHA: the letter of the next key"}, {}, {}},
    {keys::kAns,
     {"Ans", "TOK_ANS", "Ans: the last result"},
     {"DRG\u25B8", "", "DRG\u25b8 marks an angle as degrees, radians or grads"},
     {}},
    {keys::kSum,
     {"\u03A3", "TOK_SUM", "\u03a3(f(x), a, b): the sum over x = a..b"},
     {"d/dx", "TOK_DIFF", "d/dx(f(x), a): the derivative at a"},
     {":", "", ""}},
    {keys::kCos,
     {"cos", "TOK_COS", "cos("},
     {"cos^{\u22121}", "TOK_ACOS", "cos\u207b\u00b9("},
     {"E", "TOK_VAR + 4", "E"}},
    {keys::kDel,
     {"DEL", "", "DEL: deletes the token before the cursor; after a result, back to the entry"},
     {"INS", "", "INS, insert or overwrite"},
     {}},
    {keys::kDiv,
     {"\u00F7", "TOK_DIV", "\u00f7: division"},
     {"nCr", "TOK_NCR", "nCr"},
     {}},
    {keys::kDMS,
     {"\u00B0'\"", "", "\u00b0'\": degrees, minutes, seconds; after a result, the result in them"},
     {"e", "TOK_E", "e"},
     {"B", "TOK_VAR + 1", "B"}},
    {keys::kDot,
     {",", "TOK_DOT", "Decimal point"},
     {"Ran#", "TOK_RAN", "Ran#, a random 0.000..0.999"},
     {}},
    {keys::kDown, {"", "", "\u25bc: recalls the entry after"}, {}, {}},
    {keys::kEng,
     {"ENG", "", "ENG: the exponent 3 lower"},
     {"\u2190", "", "3 higher"},
     {"i", "TOK_I", "i, the imaginary unit (Complex mode)"}},
    {keys::kEqu,
     {"=", "", "=: computes the entry; again: computes it anew with the new Ans"},
     {"\u2248", "", "\u2248, the result as a decimal"},
     {}},
    {keys::kFrac,
     {"\u25A1/\u25A1", "TOK_FRAC", "Fraction bar: numerator, then denominator"},
     {"\u25A1\u25A1/\u25A1", "TOK_FRAC", "a mixed number"},
     {}},
    {keys::kCalc,
     {"CALC", "", "CALC: prompts for each variable of the entry, then computes it"},
     {"SOLVE", "", "SOLVE: solves the entry (L=R, or L=0) for X from a start value"},
     {"=", "'='", "= of an equation"}},
    {keys::kLeft, {"", "", "\u25c0: moves the cursor left; after a result, back to the entry's end"}, {}, {}},
    {keys::kLn,
     {"ln", "TOK_LN", "ln("},
     {"e^{\u25AB}", "TOK_EXPE", "e^("},
     {}},
    {keys::kVarX,
     {"x", "TOK_VAR + 6", "x, the variable X"},
     {"\u222B", "TOK_INTEG", "\u222b(f(x), a, b): the integral from a to b"},
     {}},
    {keys::kLogXY,
     {"log_{\u25AB}\u25A1", "TOK_LOG", "log(: log(b) base 10, log(a,b) base a"},
     {"10^{\u25AB}", "TOK_EXP10", "10^("},
     {}},
    {keys::kLPar,
     {"(", "TOK_LPAR", "(: opens a parenthesis"},
     {"%", "TOK_PCT", "%"},
     {}},
    {keys::kMenu,
     {"MENU", "", "MENU: the modes: Calculate, Complex, Statistics, Table, Equation"},
     {"SETUP", "", "SETUP, the angle unit and the number format"},
     {}},
    {keys::kMPlus,
     {"M+", "", "M+: adds the result, or the entry's value, to the memory M"},
     {"M\u2212", "", "M\u2212 subtracts it"},
     {"M", "TOK_VAR_M", "M"}},
    {keys::kMul,
     {"\u00D7", "TOK_MUL", "\u00d7: multiplication"},
     {"nPr", "TOK_NPR", "nPr"},
     {}},
    {keys::kNeg,
     {"(\u2212)", "TOK_NEG", "(\u2212): the sign of the operand after it"},
     {"\u2220", "TOK_ANGLE", "\u2220: r\u2220\u03b8, a polar number (Complex mode)"},
     {"A", "TOK_VAR + 0", "A"}},
    {keys::kOn,
     {"ON", "", "ON: starts the calculator again, keeping Ans, M, the variables and the setup; "
                 "the way out of off"},
     {},
     {}},
    {keys::kOptn,
     {"OPTN", "", "OPTN: sinh, cosh, tanh, their inverses, Abs"},
     {"QR", "", ""},
     {}},
    {keys::kPowX2,
     {"x\u00B2", "TOK_SQR", "x\u00b2: squares the operand before it"},
     {"x\u00B3", "TOK_CUBE", "x\u00b3"},
     {}},
    {keys::kPowXY,
     {"x^{\u25AB}", "TOK_POW", "x^y: the power, grouping from the right"},
     {"^{\u25AB}\u221A\u25A1", "TOK_XROOT", "the x-th root (the index first)"},
     {}},
    {keys::kRCL,
     {"RCL", "", "RCL: then a variable key shows the variable"},
     {"STO", "", "STO, then a variable key stores the result"},
     {}},
    {keys::kRight, {"", "", "\u25b6: moves the cursor right; after a result, back to the entry's start"}, {}, {}},
    {keys::kRPar,
     {")", "TOK_RPAR", "): closes a parenthesis (= closes those left open)"},
     {",", "TOK_COMMA", ", between two arguments"},
     {"X", "TOK_VAR + 6", "X"}},
    {keys::kSD,
     {"S\u21D4D", "", "S\u21d4D: the result as a fraction or a decimal"},
     {"a\u21D4b", "", "mixed or improper"},
     {"Y", "TOK_VAR + 7", "Y"}},
    {keys::kShift, {"SHIFT", "", "SHIFT: the second function of the next key"}, {}, {}},
    {keys::kSin,
     {"sin", "TOK_SIN", "sin("},
     {"sin^{\u22121}", "TOK_ASIN", "sin\u207b\u00b9("},
     {"D", "TOK_VAR + 3", "D"}},
    {keys::kSqrt,
     {"\u221A\u25A1", "TOK_SQRT", "\u221a(: the square root"},
     {"\u221B\u25A1", "TOK_CBRT", "\u221b(, the cube root"},
     {}},
    {keys::kSub,
     {"\u2212", "TOK_SUB", "\u2212: subtraction"},
     {"Rec", "TOK_REC", "Rec(r,\u03b8)"},
     {}},
    {keys::kTan,
     {"tan", "TOK_TAN", "tan("},
     {"tan^{\u22121}", "TOK_ATAN", "tan\u207b\u00b9("},
     {"F", "TOK_VAR + 5", "F"}},
    {keys::kUp, {"", "", "\u25b2: recalls the entry before"}, {}, {}},
    {keys::kInv,
     {"x^{\u22121}", "TOK_INV", "x\u207b\u00b9: the reciprocal of the operand before it"},
     {"x!", "TOK_FACT", "x!"},
     {"C", "TOK_VAR + 2", "C"}},
    {keys::kX10,
     {"\u00D710^{x}", "TOK_EXP", "\u00d710^x: the exponent of the number being typed"},
     {"\u03C0", "TOK_PI", "\u03c0"},
     {}},
};
// clang-format on

constexpr const char* Text(const char* text)
{
    return text ? text : "";
}

// The functions of key code 1..50.
constexpr const tKeyFunctions& Of(int code)
{
    return kKeyFunctions[code - 1];
}

constexpr const tFunction& Function(const tKeyFunctions& key, Layer layer)
{
    return layer == Layer::Shift ? key.shift : layer == Layer::Alpha ? key.alpha : key.plain;
}

constexpr const char* Legend(int code, Layer layer)
{
    return Text(Function(Of(code), layer).legend);
}
constexpr const char* Token(int code, Layer layer)
{
    return Text(Function(Of(code), layer).token);
}
constexpr const char* Tip(int code, Layer layer)
{
    return Text(Function(Of(code), layer).tip);
}

namespace detail {
constexpr bool IsEmpty(const char* text)
{
    return !text || !*text;
}
constexpr bool RowsInCodeOrder()
{
    for (int code = keys::kFirstKey; code <= keys::kLastKey; ++code)
        if (Of(code).code != code)
            return false;
    return true;
}
// A token is described, and a described function is printed.
constexpr bool EveryFunctionIsDescribedAndPrinted()
{
    for (const tKeyFunctions& key : kKeyFunctions)
        for (Layer layer : kLayers) {
            const tFunction& f = Function(key, layer);
            if (!IsEmpty(f.token) && IsEmpty(f.tip))
                return false;
            if (layer != Layer::Plain && !IsEmpty(f.tip) && IsEmpty(f.legend))
                return false;
        }
    return true;
}
} // namespace detail

static_assert(detail::RowsInCodeOrder(), "entry k - 1 of kKeyFunctions is key code k");
static_assert(detail::EveryFunctionIsDescribedAndPrinted(),
              "every token has a tip, and every SHIFT or ALPHA function a printed legend");

} // namespace keyfn
