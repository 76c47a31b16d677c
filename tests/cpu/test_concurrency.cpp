// The display and the run state are read by the GUI thread while the worker
// thread runs the machine: those reads must be whole values without a data
// race (run under the thread sanitizer to check the latter).
#include "CpuTestSupport.h"
#include "SanitizerAnnotations.h"

#include <QThread>

#include <atomic>

namespace {

using namespace cputest;

class Concurrency : public CpuTest
{
};

TEST_F(Concurrency, DisplayRunStateAndRegistersReadWhileRunning)
{
    // Fills display page 1 with a running counter through the LCD data
    // port, over and over.
    ASSERT_TRUE(Load("    MOV A,#0x44\n" // LCDPE, upwards
                     "    MOV PTRCON,A\n"
                     "    MOV A,#1\n"
                     "    MOV LCDPAGE,A\n"
                     "fill: CLR LCDCOL\n"
                     "    MOV A,#192\n"
                     "    MOV 0x40,A\n"
                     "loop: INC 0x41\n"
                     "    MOV A,0x41\n"
                     "    MOV LCDDATA,A\n"
                     "    DJNZ 0x40,loop\n"
                     "    JMP fill\n"));
    // The worker runs until the reader has read while it ran, however the
    // two threads are scheduled: at least kDrives steps, and on until
    // kReads reads overlapped them.
    constexpr int kDrives = 200000;
    constexpr int kReads = 100;
    std::atomic<bool> done{false};
    std::atomic<int> readsWhileRunning{0};
    std::atomic<bool> readerGone{false};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        for (int i = 0; (i < kDrives || readsWhileRunning.load() < kReads) && !readerGone.load();
             ++i)
            cpu->Drive();
        done = true;
    }));
    worker->start();
    // A failed check leaves the reading early: the worker then stops too.
    struct StopWorker
    {
        std::atomic<bool>& gone;
        std::unique_ptr<QThread>& thread;
        ~StopWorker()
        {
            gone = true;
            if (thread)
                thread->wait();
        }
    } stopWorker{readerGone, worker};
    int32_t page[192];
    while (!done.load()) {
        cpu->LCDRam().ReadPage(1, page);
        for (int32_t cell : page)
            ASSERT_EQ(cell & ~0xFF, 0);
        ASSERT_GE(cpu->GetRunState(), 1);
        ASSERT_LE(cpu->GetRunState(), 2);
        ASSERT_EQ(cpu->Registers().GetMS1(), 0);
        readsWhileRunning.fetch_add(1);
    }
    worker->wait();
    {
        // The finished thread last touched the thread object's bookkeeping
        // under Qt's own lock, which the thread sanitizer cannot see.
        sanitizer::UncheckedScope unchecked;
        worker.reset();
    }
    EXPECT_GE(readsWhileRunning.load(), kReads);
    // The program has run: page 1 holds the counter.
    cpu->LCDRam().ReadPage(1, page);
    EXPECT_EQ((page[1] - page[0]) & 0xFF, 1);
}

} // namespace
