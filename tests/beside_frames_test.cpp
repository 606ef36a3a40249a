// Work beside the frames, started one way for all of it: the music's decode a step at a time, the
// font search whole in one step that the frames soon wait for.
#include "kit/os/os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace {

// TextInit waits for the font search as soon as it wants the answer, maybe before the search's
// thread has begun: the search must have run by then, every time, and again when started again.
TEST(BesideFrames, AWholeWorkWaitedForIsDoneAndCanBeStartedAgain) {
    BesideFrames work;
    work.awaited = true;
    std::atomic<int> runs{0};
    for (int i = 1; i <= 100; ++i) {
        work.step = [&] {
            ++runs;
            return WorkStep::Done;
        };
        std::string why;
        ASSERT_TRUE(OsStartBesideFrames(&work, &why)) << why;
        OsFinishBesideFrames(&work);
        ASSERT_EQ(runs.load(), i);
    }
    OsFinishBesideFrames(&work); // finished already: nothing to wait for
}

TEST(BesideFrames, SteppedWorkStoppedTakesNoStepOnceItHasEnded) {
    BesideFrames work;
    auto steps = std::make_shared<std::atomic<int>>(0);
    work.step = [steps] {
        ++*steps;
        return *steps % 2 ? WorkStep::More : WorkStep::Waiting;
    };
    std::string why;
    ASSERT_TRUE(OsStartBesideFrames(&work, &why)) << why;
    while (steps->load() < 3)
        std::this_thread::yield();
    OsStopBesideFrames(&work);
    OsWaitForStoppedWork();
    const int stopped = steps->load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(steps->load(), stopped);
}

// A change of music never waits for the old decode: the stop returns while the step under way is
// still running, and what the step holds is let go on the work's own thread once it is over.
TEST(BesideFrames, StoppingNeverWaitsForTheStepUnderWay) {
    struct Shared {
        std::atomic<bool> inStep{false}, release{false}, stopReturned{false}, stopReturnedDuringStep{false};
        std::atomic<bool> heldGone{false}, heldGoneOnWorkThread{false};
        std::thread::id mainThread = std::this_thread::get_id();
    };
    auto shared = std::make_shared<Shared>();
    // What the step holds: it records where it is let go.
    struct Held {
        explicit Held(std::shared_ptr<Shared> of) : shared(std::move(of)) {}
        Held(const Held&) = delete;
        std::shared_ptr<Shared> shared;
        ~Held() {
            shared->heldGoneOnWorkThread = std::this_thread::get_id() != shared->mainThread;
            shared->heldGone = true;
        }
    };
    BesideFrames work;
    work.step = [shared, held = std::make_shared<Held>(shared)] {
        shared->inStep = true;
        // Held back until the test lets it go, or for five seconds should the stop wait for it.
        for (int tenths = 0; tenths < 50 && !shared->release; ++tenths)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        shared->stopReturnedDuringStep = shared->stopReturned.load();
        return WorkStep::More;
    };
    std::string why;
    ASSERT_TRUE(OsStartBesideFrames(&work, &why)) << why;
    while (!shared->inStep)
        std::this_thread::yield();
    OsStopBesideFrames(&work);
    shared->stopReturned = true;
    EXPECT_FALSE(shared->heldGone) << "what the step holds went while the step was under way";
    shared->release = true;
    OsWaitForStoppedWork();
    EXPECT_TRUE(shared->stopReturnedDuringStep) << "the stop waited for the step under way";
    EXPECT_TRUE(shared->heldGone);
    EXPECT_TRUE(shared->heldGoneOnWorkThread);
}

} // namespace
