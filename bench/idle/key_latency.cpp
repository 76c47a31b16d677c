// How long a key press takes to show in display RAM when the calculator is
// waiting on its entry screen: the real threaded machine on the host's
// clock, the built-in firmware. Each round waits until the firmware has
// long been idle, presses a digit as the window does (held 50 ms, then
// released) and measures from the press to the first change of display
// RAM as the picture reads it (CIce::GetLCDPage), polled about every 60
// microseconds. Prints the median and the largest of the rounds, in
// microseconds.
//
//   bench_key_latency [ROUNDS]
#include <CEmuCpu.h>
#include <CIce.h>
#include <HostClock.h>
#include <KeyTable.h>

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Pages = std::array<std::array<int32_t, 192>, 8>;

Pages Read(CIce& machine)
{
    Pages pages{};
    for (int p = 0; p < 8; ++p)
        machine.GetLCDPage(p, pages[size_t(p)].data());
    return pages;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    HostClock::UseHostClock();
    CEmuCpu emu;
    CIce& machine = *emu.Machine();
    // The digits 1..9 in turn: each changes the entry.
    const int digits[] = {keys::kDigit1, keys::kDigit2, keys::kDigit3, keys::kDigit4, keys::kDigit5,
                          keys::kDigit6, keys::kDigit7, keys::kDigit8, keys::kDigit9};
    std::vector<double> latencies;
    for (int round = 0; round < rounds; ++round) {
        // Well past the firmware's work on the previous key (and a blink
        // of the cursor or two, which also changes display RAM: the press
        // is made right after one).
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Pages before = Read(machine);
        while (Read(machine) == before)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        before = Read(machine);
        const int key = digits[round % 9];
        const auto start = std::chrono::steady_clock::now();
        emu.PressKey(key);
        // Polled with short sleeps: like the window's GUI thread, which
        // sleeps through the press, this thread leaves the core to the
        // machine's.
        while (Read(machine) == before)
            std::this_thread::sleep_for(std::chrono::microseconds(10));
        const auto shown = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        emu.ReleaseKey(key);
        latencies.push_back(std::chrono::duration<double, std::micro>(shown - start).count());
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("key to display RAM over %d presses: median %.0f us, largest %.0f us\n", rounds,
                latencies[latencies.size() / 2], latencies.back());
    return 0;
}
