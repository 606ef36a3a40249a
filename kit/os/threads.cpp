// The kit's OS services for the systems that have threads (the Unix systems and Windows): work
// beside the frames on a thread of its own. The browser has one thread and its own way of taking
// the work's steps (kit/os/web.cpp). Each family waits for a retrace its own way (posix.cpp,
// windows.cpp).
#include "kit/os/os.h"

#include <SDL.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace {

constexpr auto WaitingNap = std::chrono::milliseconds(20);

} // namespace

bool OsStartBesideFrames(BesideFrames* work, std::string* why) {
    return OsStartBesideFrames(
        &work->thread,
        [work] {
            // The work runs ahead of its use many times over; it must not take time from the frames.
            SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);
            while (!work->stop.load(std::memory_order_acquire)) {
                const WorkStep step = work->step();
                if (step == WorkStep::Done) return;
                // Far shorter than anything the work waits for (seconds of music played).
                if (step == WorkStep::Waiting) std::this_thread::sleep_for(WaitingNap);
            }
        },
        why);
}

void OsStopBesideFrames(BesideFrames* work) {
    work->stop.store(true, std::memory_order_release);
    if (work->thread.joinable()) work->thread.join();
}

bool OsStartBesideFrames(std::thread* worker, std::function<void()> work, std::string* why) {
    try {
        *worker = std::thread(std::move(work));
    } catch (const std::system_error& error) {
        *why = error.what();
        return false;
    }
    return true;
}
