// How long WaitRetrace(n) takes right after a pause (a menu loading its picture, a stalled frame):
// it must wait n whole retraces, never one fewer. Run under a display:
//   cd "$(mktemp -d)" && /path/to/bench/with_xvfb.sh /path/to/build/bench/wait-retrace [gap-ms] [n]
#include "kit/kit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    const int gapMs = argc > 1 ? std::atoi(argv[1]) : 300;
    const int count = argc > 2 ? std::atoi(argv[2]) : 10;
    constexpr int Runs = 9;
    ChangeWindowMode(1);
    if (KitInit() != 0) {
        std::fprintf(stderr, "wait-retrace: the kit could not start (no display?)\n");
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> took;
    for (int run = 0; run < Runs && PumpMessages() == 0; ++run) {
        ClearScreen();
        PresentFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        const Clock::time_point start = Clock::now();
        WaitRetrace(count);
        took.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    KitEnd();
    if (took.empty()) return 1;
    std::sort(took.begin(), took.end());
    std::printf("WaitRetrace(%d) after a %d ms gap: median %.1f ms, min %.1f ms, max %.1f ms over %zu runs "
                "(%d whole retraces: %.1f ms)\n",
                count, gapMs, took[took.size() / 2], took.front(), took.back(), took.size(), count,
                count * 1000.0 / 60.0);
    return 0;
}
