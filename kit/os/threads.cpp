// The kit's OS services for the systems that have threads (the Unix systems and Windows): work
// beside the frames on a thread of its own, and the wait for a retrace. The browser has one thread
// and its own of both (kit/os/web.cpp).
#include "kit/os/os.h"

#include <SDL.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace {

// The last stretch before a retrace is spent yielding, not sleeping: a sleeping thread wakes late on
// a busy machine, a runnable one is on time.
constexpr auto SpinTime = std::chrono::microseconds(1500);
constexpr auto LongestNap = std::chrono::milliseconds(4);
constexpr auto WaitingNap = std::chrono::milliseconds(20);

} // namespace

bool OsStartBesideFrames(BesideFrames* work, std::string* why) {
    work->stop.store(false, std::memory_order_release);
    try {
        work->thread = std::thread([work] {
            if (!work->awaited) SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);
            // The first step is taken even when the work is stopped at once: a whole work (the font
            // search) is then done when the stop returns.
            do {
                const WorkStep step = work->step();
                if (step == WorkStep::Done) return;
                // Far shorter than anything the work waits for (seconds of music played).
                if (step == WorkStep::Waiting) std::this_thread::sleep_for(WaitingNap);
            } while (!work->stop.load(std::memory_order_acquire));
        });
    } catch (const std::system_error& error) {
        *why = error.what();
        return false;
    }
    return true;
}

void OsStopBesideFrames(BesideFrames* work) {
    work->stop.store(true, std::memory_order_release);
    if (work->thread.joinable()) work->thread.join();
}

// Short naps while handling messages, then yields through the last stretch.
void OsWaitUntil(std::chrono::steady_clock::time_point due, void (*pump)()) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point napUntil = due - SpinTime;
    Clock::time_point now = Clock::now();
    while (now < napUntil) {
        pump();
        std::this_thread::sleep_until(std::min(napUntil, now + LongestNap));
        now = Clock::now();
    }
    while (now < due) {
        std::this_thread::yield();
        now = Clock::now();
    }
}
