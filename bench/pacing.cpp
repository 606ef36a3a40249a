// Frame pacing in a real window: presents frames through the kit and reports how evenly they came.
// Run under a display (Xvfb has no vsync, so the kit's timer paces):
//   bench/run_pacing.sh build/bench/pacing [frames]
#include "kit/kit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    // Text that is not a number becomes 0 in atoi and so ends in the usage message.
    const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
    if (frames < 2) {
        std::fprintf(stderr, "usage: pacing [frames >= 2]\n");
        return 2;
    }
    ChangeWindowMode(1);
    if (KitInit() != 0) {
        std::fprintf(stderr, "pacing: the kit could not start (no display?)\n");
        return 1;
    }
    SetClearColour(0, 51, 153);
    using Clock = std::chrono::steady_clock;
    std::vector<double> at; // milliseconds after the first frame
    // Room for every timestamp is taken up front, so the vector does not reallocate between timed
    // frames.
    at.reserve(static_cast<size_t>(frames) + 1);
    Clock::time_point start;
    // Runs frames + 1 times, since 600 intervals need 601 timestamps; a nonzero PumpMessages ends
    // the run early, and the statistics then cover the frames presented so far.
    for (int i = 0; i <= frames && PumpMessages() == 0; ++i) {
        ClearScreen();
        DrawTextFormat(10, 10, MakeColour(255, 255, 255), "frame %d", i);
        PresentFrame();
        const Clock::time_point now = Clock::now();
        // The first present is the origin, so at[0] is 0 and start-up cost stays out of the
        // figures.
        if (i == 0) start = now;
        at.push_back(std::chrono::duration<double, std::milli>(now - start).count());
    }
    KitEnd();
    // One timestamp makes no interval, and the code below indexes into a non-empty list.
    if (at.size() < 2) return 1;
    constexpr double Period = 1000.0 / 60.0;
    std::vector<double> intervals, deviations;
    for (size_t i = 1; i < at.size(); ++i) {
        intervals.push_back(at[i] - at[i - 1]);
        deviations.push_back(std::fabs(at[i] - at[i - 1] - Period));
    }
    std::sort(intervals.begin(), intervals.end());
    std::sort(deviations.begin(), deviations.end());
    const size_t n = intervals.size();
    // Signed total error against an ideal 60 Hz: 600 intervals should take 10000 ms, so a last
    // timestamp of 10012 gives +12.
    const double drift = at.back() - static_cast<double>(n) * Period;
    std::printf("frames %zu\n", n);
    std::printf("interval ms: min %.3f median %.3f max %.3f\n", intervals.front(), intervals[n / 2],
                intervals.back());
    std::printf("deviation from %.3f ms: median %.3f p99 %.3f max %.3f\n", Period, deviations[n / 2],
                deviations[std::min(n - 1, n * 99 / 100)], deviations.back());
    std::printf("drift over %zu frames: %+.3f ms (%.3f s in all)\n", n, drift, at.back() / 1000.0);
    return 0;
}
