// The KRT2480 disassembler: words back to the text the assembler accepts.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace kv9asm {

// Text of the instruction at `addr` whose first word is w and next word w2, in the syntax the
// assembler accepts (targets as absolute addresses); ".dw 0x...." for an unknown word.
// *length receives 1 or 2 (the words the instruction takes; 1 for .dw).
QString DisassembleInstruction(uint32_t addr, uint16_t w, uint16_t w2, int* length = nullptr);

// One line of an image's disassembly.
struct DisassembledLine
{
    uint32_t address = 0;
    int length = 1; // words taken
    uint16_t words[2] = {0, 0};
    QString text;
};

// Disassembles `words` (word k at address k) from address `from`, at most `count` lines
// (-1: to the end). A two-word instruction whose second word lies beyond the image prints as
// .dw, so that the text reassembles to exactly these words.
std::vector<DisassembledLine> DisassembleImage(const std::vector<uint16_t>& words,
                                               uint32_t from = 0, qint64 count = -1);

// "AAAAA: WWWW [WWWW]  TEXT": the text always starts at column kTextColumn.
QString FormatLine(const DisassembledLine& line);
constexpr int kTextColumn = 18;

} // namespace kv9asm
