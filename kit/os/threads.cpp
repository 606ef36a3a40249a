// The kit's OS services for the systems that have threads (the Unix systems and Windows): work
// beside the frames on a thread of its own. The browser has one thread and its own way of taking
// the work's steps (kit/os/web.cpp). Each family waits for a retrace its own way (posix.cpp,
// windows.cpp).
#include "kit/os/os.h"

#include <SDL.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <utility>

// The word to stop, shared by the work's thread and whoever started it.
struct BesideFramesStop {
    std::mutex lock;
    std::condition_variable told;
    bool stop = false;
};

namespace {

// How long a work that waits for the frames to move on (a decode whose ring is full) sleeps before it
// looks again: far shorter than anything it waits for (seconds of music played), and cut short by
// the stop.
constexpr auto WaitingNap = std::chrono::milliseconds(250);

// The threads of stepped work that have not ended yet, for OsWaitForStoppedWork.
std::mutex runningLock;
std::condition_variable runningEnded;
int running = 0;

void WorkEnded() {
    {
        const std::lock_guard<std::mutex> hold(runningLock);
        --running;
    }
    runningEnded.notify_all();
}

} // namespace

bool OsStartBesideFrames(BesideFrames* work, std::string* why) {
    auto stop = std::make_shared<BesideFramesStop>();
    work->stop = stop;
    {
        const std::lock_guard<std::mutex> hold(runningLock);
        ++running;
    }
    try {
        work->thread = std::thread([step = std::move(work->step), stop, awaited = work->awaited]() mutable {
            // Other work runs ahead of its use many times over: it must not take time from the frames.
            if (!awaited) SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);
            for (;;) {
                {
                    const std::lock_guard<std::mutex> hold(stop->lock);
                    if (stop->stop) break;
                }
                const WorkStep taken = step();
                if (taken == WorkStep::Done) break;
                if (taken == WorkStep::Waiting) {
                    std::unique_lock<std::mutex> hold(stop->lock);
                    stop->told.wait_for(hold, WaitingNap, [&] { return stop->stop; });
                }
            }
            // What the step holds (a decode's buffers) goes here, not on the thread that stopped it.
            step = nullptr;
            WorkEnded();
        });
    } catch (const std::system_error& error) {
        *why = error.what();
        WorkEnded();
        return false;
    }
    return true;
}

void OsStopBesideFrames(BesideFrames* work) {
    if (work->stop) {
        {
            const std::lock_guard<std::mutex> hold(work->stop->lock);
            work->stop->stop = true;
        }
        work->stop->told.notify_all();
    }
    if (work->thread.joinable()) work->thread.detach();
}

void OsWaitForStoppedWork() {
    std::unique_lock<std::mutex> hold(runningLock);
    runningEnded.wait(hold, [] { return running == 0; });
}

void OsFinishBesideFrames(BesideFrames* work) {
    if (work->thread.joinable()) work->thread.join();
}
