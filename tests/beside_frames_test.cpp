// Work beside the frames, one way for all of it: the music's decode a step at a time, the font
// search whole in one step.
#include "kit/os/os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

// TextInit stops the font search as soon as it wants the answer, maybe before the search's thread
// has begun: the search must have run all the same, every time, and again when started again.
TEST(BesideFrames, AWholeWorkStoppedAtOnceIsDoneAndCanBeStartedAgain) {
    BesideFrames work;
    work.awaited = true;
    std::atomic<int> runs{0};
    work.step = [&] {
        ++runs;
        return WorkStep::Done;
    };
    for (int i = 1; i <= 100; ++i) {
        std::string why;
        ASSERT_TRUE(OsStartBesideFrames(&work, &why)) << why;
        OsStopBesideFrames(&work);
        ASSERT_EQ(runs.load(), i);
    }
}

TEST(BesideFrames, SteppedWorkTakesNoStepOnceStopped) {
    BesideFrames work;
    std::atomic<int> steps{0};
    work.step = [&] {
        ++steps;
        return steps % 2 ? WorkStep::More : WorkStep::Waiting;
    };
    std::string why;
    ASSERT_TRUE(OsStartBesideFrames(&work, &why)) << why;
    while (steps.load() < 3)
        std::this_thread::yield();
    OsStopBesideFrames(&work);
    const int stopped = steps.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(steps.load(), stopped);
    OsStopBesideFrames(&work); // stopping again, or work never started, is nothing
    BesideFrames never;
    OsStopBesideFrames(&never);
}

} // namespace
