// Work beside the frames, started one way for all of it: the music's decode a step at a time, the
// font search whole in one step that the frames soon wait for.
#include "kit/os/os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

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

} // namespace
