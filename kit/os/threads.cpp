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
#include <vector>

// The word to stop, shared by the work's thread and whoever started it.
struct BesideFramesStop {
    std::mutex lock;
    std::condition_variable told;
    bool stop = false;
    bool ended = false; // the thread has let go of everything and only returns now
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

// The threads of work told to stop, not waited for then, joined once they have ended: the last of
// them by OsWaitForStoppedWork, so that none is still returning (through the mutex and condition
// above, and the thread library's own exit) while the process ends and tears those down.
struct StoppedThread {
    std::thread thread;
    std::shared_ptr<BesideFramesStop> stop;
};
std::vector<StoppedThread> stoppedThreads; // under runningLock

void WorkEnded(BesideFramesStop* stop) {
    {
        const std::lock_guard<std::mutex> hold(runningLock);
        --running;
        if (stop) stop->ended = true; // read under runningLock too
        // Notified with the lock held: a waiter that sees no work running may go on to end the
        // process, and this thread must not touch the condition after that.
        runningEnded.notify_all();
    }
}

// Joins the stopped threads that have ended: each only returns by now, so this waits no more than
// that takes.
void JoinEndedThreads() {
    std::vector<StoppedThread> ended;
    {
        const std::lock_guard<std::mutex> hold(runningLock);
        for (auto it = stoppedThreads.begin(); it != stoppedThreads.end();) {
            if (it->stop->ended) {
                ended.push_back(std::move(*it));
                it = stoppedThreads.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (StoppedThread& stopped : ended)
        if (stopped.thread.get_id() != std::this_thread::get_id())
            stopped.thread.join();
        else
            stopped.thread.detach(); // a work let go of on its own thread, which is returning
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
            WorkEnded(stop.get());
        });
    } catch (const std::system_error& error) {
        *why = error.what();
        WorkEnded(nullptr);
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
    if (work->thread.joinable()) {
        const std::lock_guard<std::mutex> hold(runningLock);
        stoppedThreads.push_back(StoppedThread{std::move(work->thread), work->stop});
    }
    JoinEndedThreads();
}

void OsWaitForStoppedWork() {
    {
        std::unique_lock<std::mutex> hold(runningLock);
        runningEnded.wait(hold, [] { return running == 0; });
    }
    JoinEndedThreads();
}

void OsFinishBesideFrames(BesideFrames* work) {
    if (work->thread.joinable()) work->thread.join();
}
