/*
 * Pairs Qt keys with calculator key codes in two constant tables and searches them in both
 * directions. Table picks one by layout; CodeOf goes from a PC key to a code and PcKeysOf from a
 * code to its labels, each by a plain scan. MnemonicOf reads the PC table whatever layout is in
 * use, and NamesOf searches the typed names instead of the tables. A search without a match gives
 * kNull or something empty, never an error.
 */
#include "KeyMap.h"

#include "KeyTable.h"
#include "KeyText.h"

namespace keymap {

namespace {

using namespace keys;

// The window's first mapping, unchanged.
const tPcKey kClassic[] = {
    {Qt::Key_0, kDigit0, "0"},
    {Qt::Key_1, kDigit1, "1"},
    {Qt::Key_2, kDigit2, "2"},
    {Qt::Key_3, kDigit3, "3"},
    {Qt::Key_4, kDigit4, "4"},
    {Qt::Key_5, kDigit5, "5"},
    {Qt::Key_6, kDigit6, "6"},
    {Qt::Key_7, kDigit7, "7"},
    {Qt::Key_8, kDigit8, "8"},
    {Qt::Key_9, kDigit9, "9"},
    {Qt::Key_Space, kAC, "Space"},
    {Qt::Key_Plus, kAdd, "+"},
    {Qt::Key_Equal, kAdd, "="},
    {Qt::Key_Minus, kTan, "-"},
    {Qt::Key_Asterisk, kOn, "*"},
    {Qt::Key_multiply, kOn, "\u00d7"},
    {Qt::Key_Period, kDot, "."},
    {Qt::Key_Slash, kDiv, "/"},
    {Qt::Key_division, kDiv, "\u00f7"},
    {Qt::Key_A, kOptn, "A"},
    {Qt::Key_B, kDMS, "B"},
    {Qt::Key_C, kCalc, "C"},
    {Qt::Key_D, kSin, "D"},
    {Qt::Key_E, kCos, "E"},
    {Qt::Key_F, kUp, "F"},
    {Qt::Key_M, kNeg, "M"},
    {Qt::Key_X, kRPar, "X"},
    {Qt::Key_Y, kSD, "Y"},
    {Qt::Key_Escape, kOn, "Esc"},
    {Qt::Key_Return, kEqu, "Return"},
    {Qt::Key_Enter, kEqu, "Enter"},
    {Qt::Key_Delete, kDel, "Delete"},
    {Qt::Key_Left, kVarX, "Left arrow"},
    {Qt::Key_Up, kInv, "Up arrow"},
    {Qt::Key_Right, kRight, "Right arrow"},
    {Qt::Key_Down, kDown, "Down arrow"},
    {Qt::Key_Shift, kShift, "Shift"},
    {Qt::Key_Alt, kAlpha, "Alt"},
    {Qt::Key_F8, kMul, "F8"},
    {Qt::Key_F9, kCalc, "F9"},
};

// Typing as on a PC. The letters are mnemonics: A Ans, C cos, D S<->D,
// E the exponent (as in 1e5), F fraction, G log, H sHift, I inverse, J ENG,
// K CALC (C is cos), L ln, M M+, N negative, O OPTN, Q sQuare, R RCL,
// S sin, T tan, U sUm, V the root sign, X the variable; ' and the degree sign
// are the degrees-minutes-seconds key.
const tPcKey kPc[] = {
    {Qt::Key_0, kDigit0, "0"},
    {Qt::Key_1, kDigit1, "1"},
    {Qt::Key_2, kDigit2, "2"},
    {Qt::Key_3, kDigit3, "3"},
    {Qt::Key_4, kDigit4, "4"},
    {Qt::Key_5, kDigit5, "5"},
    {Qt::Key_6, kDigit6, "6"},
    {Qt::Key_7, kDigit7, "7"},
    {Qt::Key_8, kDigit8, "8"},
    {Qt::Key_9, kDigit9, "9"},
    {Qt::Key_Period, kDot, "."},
    {Qt::Key_Plus, kAdd, "+"},
    {Qt::Key_Minus, kSub, "-"},
    {Qt::Key_Asterisk, kMul, "*"},
    {Qt::Key_multiply, kMul, "\u00d7"},
    {Qt::Key_Slash, kDiv, "/"},
    {Qt::Key_division, kDiv, "\u00f7"},
    {Qt::Key_AsciiCircum, kPowXY, "^"},
    {Qt::Key_twosuperior, kPowX2, "\u00b2"},
    {Qt::Key_ParenLeft, kLPar, "("},
    {Qt::Key_ParenRight, kRPar, ")"},
    {Qt::Key_Return, kEqu, "Return"},
    {Qt::Key_Enter, kEqu, "Enter"},
    {Qt::Key_Equal, kEqu, "="},
    {Qt::Key_Backspace, kDel, "Backspace"},
    {Qt::Key_Delete, kDel, "Delete"},
    {Qt::Key_Escape, kAC, "Esc"},
    {Qt::Key_Home, kOn, "Home"},
    {Qt::Key_Left, kLeft, "Left arrow"},
    {Qt::Key_Right, kRight, "Right arrow"},
    {Qt::Key_Up, kUp, "Up arrow"},
    {Qt::Key_Down, kDown, "Down arrow"},
    {Qt::Key_Alt, kAlpha, "Alt"},
    {Qt::Key_F10, kMenu, "F10"},
    {Qt::Key_Apostrophe, kDMS, "'"},
    {Qt::Key_degree, kDMS, "\u00b0"},
    {Qt::Key_A, kAns, "A"},
    {Qt::Key_C, kCos, "C"},
    {Qt::Key_D, kSD, "D"},
    {Qt::Key_E, kX10, "E"},
    {Qt::Key_F, kFrac, "F"},
    {Qt::Key_G, kLogXY, "G"},
    {Qt::Key_H, kShift, "H"},
    {Qt::Key_I, kInv, "I"},
    {Qt::Key_J, kEng, "J"},
    {Qt::Key_K, kCalc, "K"},
    {Qt::Key_L, kLn, "L"},
    {Qt::Key_M, kMPlus, "M"},
    {Qt::Key_N, kNeg, "N"},
    {Qt::Key_O, kOptn, "O"},
    {Qt::Key_Q, kPowX2, "Q"},
    {Qt::Key_R, kRCL, "R"},
    {Qt::Key_S, kSin, "S"},
    {Qt::Key_T, kTan, "T"},
    {Qt::Key_U, kSum, "U"},
    {Qt::Key_V, kSqrt, "V"},
    {Qt::Key_X, kVarX, "X"},
};

// The row count comes from the array's type, so rows can be added freely. The result only points
// into the constant table, which lives as long as the program.
template <int N> tTable Of(const tPcKey (&keys)[N])
{
    return tTable{keys, N};
}

} // namespace

tTable Table(Layout layout)
{
    return layout == Layout::PC ? Of(kPc) : Of(kClassic);
}

int CodeOf(Layout layout, int qtKey, Qt::KeyboardModifiers modifiers)
{
    // With Ctrl held, C gives kNull in the PC map instead of kCos. The Classic map ignores the
    // modifiers, so there Ctrl+C still presses kCalc.
    if (layout == Layout::PC && (modifiers & (Qt::ControlModifier | Qt::MetaModifier)))
        return kNull;
    // The first match decides; a second row for the same Qt key would never be reached.
    for (const tPcKey& key : Table(layout))
        if (key.qtKey == qtKey)
            return key.code;
    return kNull;
}

QString PcKeysOf(Layout layout, int code)
{
    QStringList names;
    // Collects every row with this code, in table order: kEqu in the PC map gives "Return, Enter,
    // =".
    for (const tPcKey& key : Table(layout))
        if (key.code == code)
            names << QString::fromUtf8(key.label);
    return names.join(QStringLiteral(", "));
}

bool IsTextKey(int qtKey)
{
    // Both ends are excluded. Qt numbers its character keys by their character and starts the
    // others at Key_Escape, so the space is the one printable key just below the range.
    return qtKey > Qt::Key_Space && qtKey < Qt::Key_Escape;
}

QVector<int> MnemonicOf(QChar c)
{
    // Qt's letter keys carry the code of the capital letter, hence toUpper: "s" becomes "S",
    // equals Qt::Key_S and gives kSin.
    const int qtKey = int(c.toUpper().unicode());
    for (const tPcKey& key : kPc)
        if (key.qtKey == qtKey && IsTextKey(qtKey))
            return {key.code};
    return {};
}

QStringList NamesOf(int code)
{
    QStringList names;
    for (const keytext::tName& name : keytext::Names()) {
        // A leading SHIFT or ALPHA is only a prefix, so the key after it is compared. A name made
        // of kShift and kSin is listed under kSin and not under kShift; a name that starts with
        // any other key is listed under that first key.
        const bool prefixed = name.keys[0] == kShift || name.keys[0] == kAlpha;
        if (name.keys[prefixed ? 1 : 0] == code)
            names << QString::fromUtf8(name.text);
    }
    return names;
}

QString Name(Layout layout)
{
    // FromName has to recognise what this returns, so change the two together; the names are left
    // untranslated for the same reason.
    return layout == Layout::PC ? QStringLiteral("PC") : QStringLiteral("Classic");
}

Layout FromName(const QString& name)
{
    // The match is exact: "classic" in small letters gives PC, as an empty name does.
    return name == QLatin1String("Classic") ? Layout::Classic : Layout::PC;
}

// Judges the calculator's key, not the PC key. In the Classic map the PC's Left arrow presses
// kVarX and does not repeat, while F presses kUp and does.
bool RepeatsWhenHeld(int code)
{
    return code == kLeft || code == kRight || code == kUp || code == kDown;
}

} // namespace keymap
