/*
 * Turns the dots of the display back into text by comparing them with the glyphs in the assembled
 * firmware image. ReadScreen gets its cells through a CellReader and takes the icon line and the
 * entry rows first, then the lower half, where the order matters: the exponent is read from the
 * right edge, and the column where it starts bounds both the second value and the big characters.
 * Dots that fit nothing are collected in the screen's faults, and reading goes on, so one call can
 * report several.
 */
#include "LcdText.h"

#include <FirmwareSymbols.h>

#include "CalcMachine.h"

#include <array>
#include <cctype>
#include <map>

namespace fwcalc {

namespace {

struct Fonts
{
    // font_small: 5 column bytes per character code 0..127.
    std::array<std::array<int, 5>, 128> small{};
    // font_big: 8 columns of page 6, 8 of page 7, per character code 0..63.
    std::array<std::array<int, 16>, 64> big{};
    int bigDotWidth = 3;
};

int ProgramByte(const std::vector<uint16_t>& words, int64_t byteAddress)
{
    // Words hold their low byte at the even address: byte 5 is the high byte of word 2. Past the
    // end of the image the result is 0.
    const size_t w = size_t(byteAddress >> 1);
    if (w >= words.size())
        return 0;
    return (byteAddress & 1) ? words[w] >> 8 : words[w] & 0xFF;
}

const Fonts& TheFonts()
{
    static const Fonts fonts = [] {
        Fonts f;
        const auto& words = CalcMachine::Image();
        // Symbols are word addresses, so they are doubled to bytes. Small glyphs lie 8 bytes apart
        // with 5 used; big ones take 16, so '5' (code 53) starts at byte 848 of its table.
        const int64_t small = CalcMachine::Symbol("font_small") * 2;
        const int64_t big = CalcMachine::Symbol("font_big") * 2;
        for (int c = 0; c < 128; ++c)
            for (int i = 0; i < 5; ++i)
                f.small[c][i] = ProgramByte(words, small + c * 8 + i);
        for (int c = 0; c < 64; ++c)
            for (int i = 0; i < 16; ++i)
                f.big[c][i] = ProgramByte(words, big + c * 16 + i);
        f.bigDotWidth = firmware::BIG_DOT_WIDTH;
        return f;
    }();
    return fonts;
}

bool Blank(const std::array<int, 5>& g)
{
    for (int v : g)
        if (v)
            return false;
    return true;
}

// The character whose small glyph is the five bytes, or -1.
int MatchSmall(const std::array<int, 5>& cols)
{
    const Fonts& f = TheFonts();
    if (Blank(cols))
        return ' ';
    // Callers clear bit 0 of the columns, so a font glyph that used it could not match. When two
    // codes share a glyph, the lower one wins.
    for (int c = 1; c < 128; ++c)
        if (c != ' ' && !Blank(f.small[c]) && f.small[c] == cols)
            return c;
    return -1;
}

std::string Trim(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The big glyph standing at column x of pages 6/7: its character and width.
bool MatchBig(const CellReader& cell, int x, int wantWidth, int* code, int* width)
{
    const Fonts& f = TheFonts();
    for (int c = 0; c < 64; ++c) {
        const auto& g = f.big[c];
        bool any = false;
        for (int v : g)
            any = any || v;
        // An empty glyph would match blank columns; skipping it lets a blank area end the big
        // text.
        if (!any)
            continue;
        // The period has a width of its own. The caller names the width it wants because that
        // fixes the column where the glyph starts.
        const int w = c == '.' ? f.bigDotWidth : 8;
        if (w != wantWidth || x + w > 192)
            continue;
        bool same = true;
        for (int i = 0; i < w && same; ++i)
            same = cell(6, x + i) == g[i] && cell(7, x + i) == g[8 + i];
        if (same) {
            *code = c;
            *width = w;
            return true;
        }
    }
    return false;
}

} // namespace

std::string CharText(int code)
{
    // Looked up ahead of the ASCII range, so a listed code wins. The texts can be several bytes
    // long, so a string's length is not its count of cells.
    static const std::map<int, std::string> special = {
        {firmware::CH_MUL, "×"},      {firmware::CH_DIV, "÷"},      {firmware::CH_SQRT, "√"},
        {firmware::CH_SQR, "²"},      {firmware::CH_INV, "⁻¹"},     {firmware::CH_EXP, "ᴇ"},
        {firmware::CH_NEG, "⁻"},      {firmware::CH_CUBE, "³"},     {firmware::CH_SUPX, "ˣ"},
        {firmware::CH_PI, "π"},       {firmware::CH_THETA, "θ"},    {firmware::CH_DEG, "°"},
        {firmware::CH_SUPR, "ʳ"},     {firmware::CH_SUPG, "ᵍ"},     {firmware::CH_FRAC, "⌟"},
        {firmware::CH_TO, "▸"},       {firmware::CH_MU, "μ"},       {firmware::CH_HBAR, "ħ"},
        {firmware::CH_EPSILON, "ε"},  {firmware::CH_PHI, "Φ"},      {firmware::CH_ALPHA, "α"},
        {firmware::CH_LAMBDA, "λ"},   {firmware::CH_GAMMA, "γ"},    {firmware::CH_SIGMA, "σ"},
        {firmware::CH_INFINITY, "∞"}, {firmware::CH_INTEGRAL, "∫"}, {firmware::CH_SUM, "Σ"},
        {firmware::CH_MIDDOT, "·"},   {firmware::CH_BUSY, "⌛"},     {firmware::CH_ANGLE, "∠"},
        {firmware::CH_XBAR, "x̄"},     {firmware::CH_YBAR, "ȳ"},     {firmware::CH_XHAT, "x̂"},
        {firmware::CH_YHAT, "ŷ"},
    };
    const auto it = special.find(code);
    if (it != special.end())
        return it->second;
    if (code >= 0x20 && code < 0x7F)
        return std::string(1, char(code));
    return "?";
}

std::string ScriptName(const std::string& keys, size_t index)
{
    std::string name;
    // The keys "1 + 2 =" with index 3 give "1_Plus_2__3". The index keeps names apart when dropped
    // characters or the cut at 60 make them equal.
    for (char c : keys) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (c == ' ')
            name += '_';
        else if (c == '+')
            name += "Plus";
    }
    return name.substr(0, 60) + "_" + std::to_string(index);
}

Screen ReadScreen(const CellReader& cell)
{
    Screen s;
    struct Icon
    {
        int column;
        bool Screen::*lit;
    };
    static const Icon icons[] = {
        {7, &Screen::shift}, {15, &Screen::alpha}, {23, &Screen::memory}, {31, &Screen::sto},
        {55, &Screen::deg},  {63, &Screen::rad},   {71, &Screen::gra},    {79, &Screen::fix},
        {87, &Screen::sci},  {95, &Screen::eng},   {103, &Screen::cmplx}, {143, &Screen::down},
        {151, &Screen::up},
    };
    for (int c = 0; c < 192; ++c) {
        // Icons use bit 0 of page 0, which is why the entry rows below mask with 0xFE.
        if (!(cell(0, c) & 1))
            continue;
        bool known = false;
        for (const Icon& icon : icons)
            if (icon.column == c) {
                s.*icon.lit = true;
                known = true;
            }
        if (!known)
            s.faults.push_back("icon line dot at column " + std::to_string(c));
    }
    // The entry rows.
    std::string all;
    for (int row = 0; row < 4; ++row) {
        std::string text;
        for (int k = 0; k < 32; ++k) {
            // A cell is one gap column and five glyph columns, 32 * 6 = 192 across. A gap with
            // bits 1 to 7 all set is the cursor, numbered over the rows: row 1, cell 3 gives 35.
            const int gap = cell(row, 6 * k) & 0xFE;
            if (gap == 0xFE)
                s.cursor = row * 32 + k;
            else if (gap != 0)
                s.faults.push_back("dots in the gap of row " + std::to_string(row) + " cell " +
                                   std::to_string(k));
            std::array<int, 5> cols;
            for (int i = 0; i < 5; ++i)
                cols[i] = cell(row, 6 * k + 1 + i) & 0xFE;
            const int c = MatchSmall(cols);
            if (c < 0)
                s.faults.push_back("unknown glyph in row " + std::to_string(row) + " cell " +
                                   std::to_string(k));
            text += c < 0 ? std::string("?") : CharText(c);
        }
        // Added untrimmed, so that spaces at the end of a row survive inside an entry that runs on
        // into the next.
        all += text;
        s.rows[row] = Trim(text);
    }
    s.entry = Trim(all);
    // The lower half: page 4 blank but for the mode's mark at its left, big
    // characters on pages 6/7 from their first dot to the right edge, the
    // exponent on page 5 at the right edge.
    // Small glyphs (a gap column and five) from the left edge of a page up
    // to column `limit`, until the first blank or unknown one.
    auto leftText = [&cell](int page, int limit, std::string* text) {
        int end = 0;
        for (int start = 0; start + 6 <= limit; start += 6) {
            std::array<int, 5> cols;
            for (int i = 0; i < 5; ++i)
                cols[i] = cell(page, start + 1 + i) & 0xFE;
            // The gap is tested without a mask. A dot in it, or an unknown glyph, just ends the
            // text here; the callers check for dots from the returned column on.
            const int c = MatchSmall(cols);
            if (c == ' ' || c < 0 || cell(page, start))
                break;
            *text += CharText(c);
            end = start + 6;
        }
        return end;
    };
    const int markEnd = leftText(4, 192, &s.mark);
    for (int c = markEnd; c < 192; ++c)
        if (cell(4, c)) {
            s.faults.push_back("dots on page 4 at column " + std::to_string(c));
            break;
        }
    // The exponent: small glyphs (a gap column and five) from the right edge.
    std::string exponent;
    int expStart = 192;
    // The last cell starts at 186, as 186 + 6 = 192. A blank cell ends the exponent, so a second
    // value has to leave one between them. Without an exponent expStart stays 192.
    for (int start = 186; start >= 0; start -= 6) {
        std::array<int, 5> cols;
        for (int i = 0; i < 5; ++i)
            cols[i] = cell(5, start + 1 + i) & 0xFE;
        const int c = MatchSmall(cols);
        if (c == ' ')
            break;
        if (c < 0 || cell(5, start)) {
            s.faults.push_back("unknown exponent glyph at column " + std::to_string(start));
            break;
        }
        // Read from right to left, so each character goes in front: 2, then 1, gives 12.
        exponent.insert(0, 1, char(c));
        expStart = start;
    }
    // A second value (Pol, Rec): small glyphs from the left edge.
    const int secondEnd = leftText(5, expStart, &s.second);
    for (int c = secondEnd; c < expStart; ++c)
        if (cell(5, c)) {
            s.faults.push_back("dots on page 5 at column " + std::to_string(c));
            break;
        }
    // The big characters, each followed by its gap, ending where the
    // exponent starts.
    std::string big;
    // The column just left of the exponent, or 191 without one, has to be the gap after the last
    // big character.
    int gap = expStart - 1;
    for (int c = expStart; c < 192; ++c)
        if (cell(6, c) || cell(7, c))
            s.faults.push_back("big digits below the exponent at column " + std::to_string(c));
    while (gap >= 0) {
        if (cell(6, gap) || cell(7, gap)) {
            s.faults.push_back("dots in a big gap at column " + std::to_string(gap));
            break;
        }
        int code = 0, width = 0;
        const int dot = TheFonts().bigDotWidth;
        // Each try places its glyph to end just before the gap, and the bounds keep the column
        // from going negative. No match ends the big text, and the check after the loop reports
        // dots left over.
        if (!(gap >= 8 && MatchBig(cell, gap - 8, 8, &code, &width)) &&
            !(gap >= dot && MatchBig(cell, gap - dot, dot, &code, &width)))
            break;
        // The big font's own signs: i of a complex result in a code of its own.
        big.insert(0, code == firmware::CH_IMAG ? std::string("i")
                      : code < 0x20             ? CharText(code)
                                                : std::string(1, char(code)));
        // From gap 191, a glyph 8 wide covers 183 to 190 and the next gap is 182.
        gap -= width + 1;
    }
    for (int c = 0; c <= gap; ++c)
        if (cell(6, c) || cell(7, c)) {
            s.faults.push_back("stray dots on the lower half at column " + std::to_string(c));
            break;
        }
    if (!exponent.empty()) {
        const std::string x10 = "×10";
        // The size test comes first because the subtraction would wrap. "1.5×10" with exponent
        // "12" becomes "1.5 x10 12"; without the suffix, result is not set.
        if (big.size() < x10.size() || big.compare(big.size() - x10.size(), x10.size(), x10) != 0)
            s.faults.push_back("an exponent without x10");
        else
            s.result = big.substr(0, big.size() - x10.size()) + " x10 " + exponent;
    } else {
        s.result = big;
    }
    return s;
}

Screen ReadScreen(const CalcMachine& machine)
{
    // Cell gives 0 for a blanked display, so a machine asleep with MS1 = 0 reads as an empty
    // screen without faults.
    return ReadScreen([&machine](int page, int column) { return machine.Cell(page, column); });
}

} // namespace fwcalc
