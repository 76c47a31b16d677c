// The 50 key caps of the KV-9 Ultra faceplate: where each cap sits on the
// full-size 929 x 2039 picture and what is printed on and above it.
//
// Entry k - 1 describes key code k (keys::Code). The legends, on the cap and
// above it for SHIFT and ALPHA, are the keys' functions' (emulator/KeyFunctions.h).
// The rectangles are the ones the front
// panel lays its picture buttons over, so every cap, with its shadow, must
// stay inside its rectangle: the button shows exactly that part of the
// picture, and shows it moved by one pixel while the key is held.
//
// Legends use a little markup that the generator typesets:
//   ^{...}  superscript      _{...}  subscript
//   a box character (U+25A1 "□", U+25AB "▫") is drawn as an empty template box.
#pragma once

#include "KeyFunctions.h"
#include "KeyTable.h"

namespace kv9art {

enum class CapStyle {
    Function, // dark grey cap, white legend (the scientific keys)
    Number,   // light grey cap, dark legend (digits and arithmetic)
    Accent,   // orange cap, white legend (DEL and AC)
    Blank,    // legend printed above a small blank cap (SHIFT, ALPHA, MENU, ON)
    PadUp,    // the four parts of the round cursor pad
    PadDown,
    PadLeft,
    PadRight,
};

enum class LegendColour {
    White,
    Shift, // the colour of the SHIFT key and of every shifted function
    Alpha, // the colour of the ALPHA key and of every variable letter
};

struct FaceplateKey
{
    keys::Code code;
    int left;
    int top;
    int width;
    int height;
    CapStyle style;
    LegendColour legendColour;

    // Printed on the cap (above it for Blank caps).
    constexpr const char* Legend() const { return keyfn::Legend(code, keyfn::Layer::Plain); }
    // Printed above the cap at the left, or "" for none.
    constexpr const char* ShiftLegend() const { return keyfn::Legend(code, keyfn::Layer::Shift); }
    // Printed above the cap at the right, or "" for none.
    constexpr const char* AlphaLegend() const { return keyfn::Legend(code, keyfn::Layer::Alpha); }
};

constexpr int kFaceplateWidth = 929;
constexpr int kFaceplateHeight = 2039;
constexpr int kKeyCount = 50;

// The display window of the faceplate; the LCD picture is laid over it.
constexpr int kLcdLeft = 80;
constexpr int kLcdTop = 375;
constexpr int kLcdWidth = 770;
constexpr int kLcdHeight = 312;

using S = CapStyle;
using C = LegendColour;

// clang-format off
inline constexpr FaceplateKey kFaceplateKeys[kKeyCount] = {
    {keys::kDigit0,    82, 1882, 123,  97, S::Number,   C::White},
    {keys::kDigit1,    77, 1738, 128,  97, S::Number,   C::White},
    {keys::kDigit2,   242, 1739, 126, 100, S::Number,   C::White},
    {keys::kDigit3,   403, 1737, 125,  98, S::Number,   C::White},
    {keys::kDigit4,    80, 1594, 127, 100, S::Number,   C::White},
    {keys::kDigit5,   241, 1591, 125, 102, S::Number,   C::White},
    {keys::kDigit6,   401, 1595, 127,  97, S::Number,   C::White},
    {keys::kDigit7,    82, 1451, 124,  98, S::Number,   C::White},
    {keys::kDigit8,   240, 1452, 126,  98, S::Number,   C::White},
    {keys::kDigit9,   401, 1450, 125, 100, S::Number,   C::White},
    {keys::kAC,       723, 1449, 126, 100, S::Accent,   C::White},
    {keys::kAdd,      563, 1738, 125,  96, S::Number,   C::White},
    {keys::kAlpha,    213,  915, 106,  62, S::Blank,    C::Alpha},
    {keys::kAns,      562, 1881, 126,  98, S::Number,   C::White},
    {keys::kSum,      609, 1021, 109,  68, S::Function, C::White},
    {keys::kCos,      609, 1240, 110,  67, S::Function, C::White},
    {keys::kDel,      562, 1450, 124,  99, S::Accent,   C::White},
    {keys::kDiv,      723, 1594, 127,  99, S::Number,   C::White},
    {keys::kDMS,      212, 1238, 110,  69, S::Function, C::White},
    {keys::kDot,      241, 1881, 125,  97, S::Number,   C::White},
    {keys::kDown,     392,  999, 146,  37, S::PadDown,  C::White},
    {keys::kEng,      210, 1347, 112,  68, S::Function, C::White},
    {keys::kEqu,      725, 1880, 124,  98, S::Number,   C::White},
    {keys::kFrac,      78, 1132, 112,  66, S::Function, C::White},
    {keys::kCalc,     211, 1021, 111,  67, S::Function, C::White},
    {keys::kLeft,     345,  932, 106,  32, S::PadLeft,  C::White},
    {keys::kLn,       742, 1129, 110,  68, S::Function, C::White},
    {keys::kVarX,     741, 1021, 111,  66, S::Function, C::White},
    {keys::kLogXY,    609, 1130, 111,  67, S::Function, C::White},
    {keys::kLPar,     343, 1348, 111,  64, S::Function, C::White},
    {keys::kMenu,     609,  915, 107,  64, S::Blank,    C::White},
    {keys::kMPlus,    741, 1348, 110,  66, S::Function, C::White},
    {keys::kMul,      563, 1594, 125,  97, S::Number,   C::White},
    {keys::kNeg,       78, 1234, 110,  70, S::Function, C::White},
    {keys::kOn,       742,  916, 108,  61, S::Blank,    C::White},
    {keys::kOptn,      78, 1022, 111,  66, S::Function, C::White},
    {keys::kPowX2,    344, 1130, 110,  66, S::Function, C::White},
    {keys::kPowXY,    476, 1130, 111,  66, S::Function, C::White},
    {keys::kRCL,       79, 1347, 111,  67, S::Function, C::White},
    {keys::kRight,    477,  932, 107,  29, S::PadRight, C::White},
    {keys::kRPar,     476, 1346, 111,  66, S::Function, C::White},
    {keys::kSD,       609, 1347, 111,  67, S::Function, C::White},
    {keys::kShift,     79,  916, 107,  62, S::Blank,    C::Shift},
    {keys::kSin,      477, 1239, 109,  65, S::Function, C::White},
    {keys::kSqrt,     210, 1130, 112,  68, S::Function, C::White},
    {keys::kSub,      724, 1735, 123,  99, S::Number,   C::White},
    {keys::kTan,      742, 1238, 107,  68, S::Function, C::White},
    {keys::kUp,       392,  854, 154,  38, S::PadUp,    C::White},
    {keys::kInv,      344, 1238, 110,  67, S::Function, C::White},
    {keys::kX10,      402, 1880, 125,  97, S::Number,   C::White},
};
// clang-format on

} // namespace kv9art
