// Reads the calculator's screen back as text, with the firmware's own
// fonts (taken from its program image): the four entry rows of the upper
// half, the cursor, the status icons, and the result of the lower half.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace fwcalc {

class CalcMachine;

// Display RAM as the picture shows it: cell(page, column), 0..255.
using CellReader = std::function<int(int page, int column)>;

struct Screen
{
    std::string entry;   // the four rows joined, trailing blanks dropped
    std::string rows[4]; // each row, trailing blanks dropped
    int cursor = -1;     // the cursor's character place, -1 when not drawn
    std::string result;  // "46", "1.219326311 x10 17"; empty when blank
    std::string second;  // a second value on page 5 ("θ=53.13010235"), or empty
    std::string mark;    // the mode's mark at the left of page 4 ("EQN"), or empty
    bool shift = false, alpha = false, memory = false, sto = false;
    bool deg = false, rad = false, gra = false, fix = false, sci = false, eng = false;
    bool up = false, down = false, cmplx = false;
    // Dots on the lower half that are not part of a right-aligned result,
    // dots on page 4 beyond the mode's mark, or glyphs the fonts do not know.
    std::vector<std::string> faults;
};

Screen ReadScreen(const CellReader& cell);
Screen ReadScreen(const CalcMachine& machine);

// The text of a character code of the entry rows ("×" for the times sign).
std::string CharText(int code);

// A test name from a key script: "1 2 Add" gives "1_2_Add"; index keeps it
// unique.
std::string ScriptName(const std::string& keys, size_t index);

} // namespace fwcalc
