/*
 * Copies one page of display cells out, or zeroes them all under a single notice.
 */
#include "CLCDRam.h"

void CLCDRam::ReadPage(int32_t page, int32_t* out) const
{
    // As unsigned, page -1 becomes 4294967295, so one compare rejects both ends.
    if (uint32_t(page) >= uint32_t(kPages) || !out)
        return;
    for (int column = 0; column < kColumns; ++column)
        out[column] = cells[page][column].load(std::memory_order_relaxed);
}

void CLCDRam::Clear()
{
    for (auto& page : cells)
        for (auto& cell : page)
            cell.store(0, std::memory_order_relaxed);
    // Comes after the stores, so a reader taking this notice sees the zeros.
    NoteChange();
}
