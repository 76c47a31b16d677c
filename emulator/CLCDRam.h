// Display RAM of the LCD controller: 8 pages of 192 columns, one byte per
// cell holding the column's 8 vertical dots of that page (bit 0 on top).
//
// The worker thread writes cells while the GUI thread reads them for the
// picture, so each cell is a relaxed atomic: every read sees a whole value.
//
// What the LCD shows is drawn when it changes: a write that changes a cell,
// a clear, or any other change of what the picture shows (NoteChange: the
// display controller, the sleep that blanks the picture) raises one pending
// notice. The first change after the reader took the notice (TakeChange)
// calls the listener once, on the writing thread; further changes call
// nothing until the reader takes it again, so a display rewritten without
// pause costs one call per frame drawn. The writer pays a compare per
// write and one atomic exchange per changing write, no lock.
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

    // Who hears of a change: `notify(context)`, called on the thread that
    // made it. The listener outlives every write after it is set.
    struct Listener
    {
        void (*notify)(void* context);
        void* context;
    };

    // Out-of-range pages and columns are ignored.
    void Write(int32_t page, int32_t column, int32_t value)
    {
        if (uint32_t(page) >= uint32_t(kPages) || uint32_t(column) >= uint32_t(kColumns))
            return;
        std::atomic<int32_t>& cell = cells[page][column];
        if (cell.load(std::memory_order_relaxed) == value)
            return;
        cell.store(value, std::memory_order_relaxed);
        NoteChange();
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

    // What the picture shows may have changed: raises the notice, and calls
    // the listener if the notice was not pending.
    void NoteChange()
    {
        // An exchange, not a load first: it orders the cell written before
        // it with the reader's TakeChange, so no change goes unnoticed.
        if (!changePending.exchange(true, std::memory_order_acq_rel))
            if (const Listener* heard = listener.load(std::memory_order_acquire))
                heard->notify(heard->context);
    }
    // The reader, before it reads the cells for a picture: takes the notice,
    // so that the next change calls the listener again. True if a change was
    // pending.
    bool TakeChange() { return changePending.exchange(false, std::memory_order_acq_rel); }
    bool IsChangePending() const { return changePending.load(std::memory_order_acquire); }
    // Null: nobody hears (the notice is still raised). Any thread.
    void SetListener(const Listener* heard) { listener.store(heard, std::memory_order_release); }

private:
    std::atomic<int32_t> cells[kPages][kColumns];
    std::atomic<bool> changePending{false};
    std::atomic<const Listener*> listener{nullptr};
};
