// How long the game waits when it changes music soon after a track started (a player who skips a
// screen at once): the old track's decoding must end without holding up the frame. Run from the
// repository root (it plays data/way.ogg, then data/boss.ogg) under a display:
//   bench/with_xvfb.sh build/bench/music-switch [ms-after-start]
#include "kit/kit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    const int afterMs = argc > 1 ? std::atoi(argv[1]) : 50;
    constexpr int Runs = 9;
    ChangeWindowMode(1);
    if (KitInit() != 0) {
        std::fprintf(stderr, "music-switch: the kit could not start (no display?)\n");
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> took;
    for (int run = 0; run < Runs; ++run) {
        if (PlayAudioFile("data/way.ogg", PlayOnce) != 0) {
            std::fprintf(stderr,
                         "music-switch: data/way.ogg does not play (run it from the repository root)\n");
            KitEnd();
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        const Clock::time_point start = Clock::now();
        PlayAudioFile("data/boss.ogg", PlayLoop);
        took.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        std::printf("run %d: the change of music took %.2f ms\n", run + 1, took.back());
    }
    StopMusic();
    KitEnd();
    std::sort(took.begin(), took.end());
    std::printf("median %.2f ms over %d runs (min %.2f, max %.2f), %d ms after the first track started\n",
                took[took.size() / 2], Runs, took.front(), took.back(), afterMs);
    return 0;
}
