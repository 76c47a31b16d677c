// Display RAM of the LCD controller: 8 pages of 192 columns, one byte per
// cell holding the column's 8 vertical dots of that page (bit 0 on top).
//
// The worker thread writes cells while the GUI thread reads them for the
// picture, so each cell is a relaxed atomic: every read sees a whole value.
#pragma once

#include <atomic>
#include <cstdint>

class CLCDRam
{
public:
    static constexpr int kPages = 8;
    static constexpr int kColumns = 192;

    CLCDRam() { Clear(); }
    virtual ~CLCDRam() = default;

    CLCDRam(const CLCDRam&) = delete;
    CLCDRam& operator=(const CLCDRam&) = delete;

    // Out-of-range pages and columns are ignored.
    void Write(int32_t page, int32_t column, int32_t value)
    {
        if (uint32_t(page) >= uint32_t(kPages) || uint32_t(column) >= uint32_t(kColumns))
            return;
        cells[page][column].store(value, std::memory_order_relaxed);
    }
    // Out-of-range pages and columns read as 0.
    int32_t Read(int32_t page, int32_t column) const
    {
        if (uint32_t(page) >= uint32_t(kPages) || uint32_t(column) >= uint32_t(kColumns))
            return 0;
        return cells[page][column].load(std::memory_order_relaxed);
    }
    // Copies the 192 cells of a page into out[0..191]; nothing for a bad page.
    void ReadPage(int32_t page, int32_t* out) const;
    void Clear();

private:
    std::atomic<int32_t> cells[kPages][kColumns];
};
