// Frame pacing on the real SDL platform (dummy video driver: no vsync, so the platform's 60 Hz timer
// paces), with a counted clock in place of the OS's: time moves only when the platform waits, and
// every wait is seen. A presented frame waits for one retrace, WaitRetrace(n) for n, a frame after a
// stall starts the count afresh, and a menu waiting for a key wakes once a retrace.
#include "input/input.h"
#include "kit/kit.h"
#include "kit/platform/sdl/pacing_clock.h"
#include "tests/scratch.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::nanoseconds;

constexpr std::int64_t NanosPerSecond = 1'000'000'000;
constexpr int KeyEnter = 0x1C;

// One wait the platform asked for: until when.
struct Wait {
    Clock::time_point due;
};

// A clock that stands still but for the platform's waits, which it records and carries out at once.
struct CountedClock {
    static inline Clock::time_point time;
    static inline std::vector<Wait> waits;
    // Called in each wait with the waits so far, as what happens while the platform sleeps.
    static inline void (*meanwhile)(size_t waits) = nullptr;

    static Clock::time_point Now() { return time; }
    static void WaitUntil(Clock::time_point due, void (*pump)()) {
        pump();
        waits.push_back({due});
        if (meanwhile) meanwhile(waits.size());
        if (due > time) time = due;
    }
    static constexpr PacingClock Counted{Now, WaitUntil};
};

// The time of retrace n of a timer started at start: whole nanoseconds, as the platform counts them.
Clock::time_point Retrace(Clock::time_point start, std::int64_t n) {
    return start + nanoseconds(n * NanosPerSecond / 60);
}

class Pacing : public GameInScratchDirectory {
  protected:
    void SetUp() override {
        GameInScratchDirectory::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        CountedClock::time = Clock::time_point(std::chrono::seconds(1000));
        CountedClock::waits.clear();
        CountedClock::meanwhile = nullptr;
        start = CountedClock::time;
        SetPacingClock(&CountedClock::Counted);
        ASSERT_EQ(KitInit(), 0);
    }
    void TearDown() override {
        KitEnd();
        SetPacingClock(nullptr);
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_AUDIODRIVER");
        GameInScratchDirectory::TearDown();
    }
    // The waits made by one call, from the last call's on.
    static std::vector<Wait> WaitsOf(int (*call)(int), int argument) {
        const size_t before = CountedClock::waits.size();
        call(argument);
        return std::vector<Wait>(CountedClock::waits.begin() + static_cast<std::ptrdiff_t>(before),
                                 CountedClock::waits.end());
    }
    static std::vector<Wait> PresentWaits() {
        return WaitsOf([](int) { return PresentFrame(); }, 0);
    }
    Clock::time_point start;
};

TEST_F(Pacing, EachPresentedFrameWaitsForOneRetrace) {
    for (int frame = 1; frame <= 120; ++frame) {
        const std::vector<Wait> waits = PresentWaits();
        ASSERT_EQ(waits.size(), 1u) << "frame " << frame;
        ASSERT_EQ(waits[0].due, Retrace(start, frame)) << "frame " << frame;
    }
    // Two seconds in whole nanoseconds: no rounding adds up over the frames.
    EXPECT_EQ(CountedClock::time - start, std::chrono::seconds(2));
}

TEST_F(Pacing, WaitRetraceWaitsForEachRetraceItIsAskedFor) {
    PresentWaits();
    std::int64_t retrace = 1;
    for (int count : {1, 10, 30}) {
        SCOPED_TRACE(count);
        const std::vector<Wait> waits = WaitsOf(WaitRetrace, count);
        ASSERT_EQ(waits.size(), static_cast<size_t>(count));
        for (const Wait& wait : waits)
            EXPECT_EQ(wait.due, Retrace(start, ++retrace));
        EXPECT_EQ(CountedClock::time, Retrace(start, retrace));
    }
}

// A frame that took more than a retrace (a picture loaded, the window dragged) is shown at once and
// the count starts afresh from it: no frames rushed to catch up. A retrace the game asks to wait for
// after a stall is still waited whole: WaitRetrace(n) takes n retraces from then, not n - 1.
TEST_F(Pacing, AfterAStallFramesArePacedFromItsEnd) {
    PresentWaits();
    for (const auto stall : {std::chrono::milliseconds(40), std::chrono::milliseconds(300)}) {
        SCOPED_TRACE(stall.count());
        CountedClock::time += stall;
        const Clock::time_point late = CountedClock::time;
        EXPECT_TRUE(PresentWaits().empty()) << "the late frame is shown at once";
        for (int frame = 1; frame <= 5; ++frame) {
            const std::vector<Wait> waits = PresentWaits();
            ASSERT_EQ(waits.size(), 1u);
            EXPECT_EQ(waits[0].due, Retrace(late, frame));
        }
    }
    for (const auto stall : {std::chrono::milliseconds(40), std::chrono::milliseconds(300)}) {
        SCOPED_TRACE(stall.count());
        CountedClock::time += stall;
        const Clock::time_point late = CountedClock::time;
        const std::vector<Wait> waits = WaitsOf(WaitRetrace, 10);
        ASSERT_EQ(waits.size(), 10u);
        EXPECT_EQ(waits.back().due, Retrace(late, 10));
        EXPECT_EQ(CountedClock::time - late, nanoseconds(10 * NanosPerSecond / 60));
    }
}

// The any-key wait sleeps until the next retrace of the timer, never in millisecond steps, and a key
// pressed meanwhile ends it there.
TEST_F(Pacing, AMenuWaitingForAKeyWakesOnceARetrace) {
    PresentWaits();
    constexpr size_t KeyInWait = 60;
    CountedClock::meanwhile = [](size_t waits) {
        if (waits != KeyInWait + 1) return; // the present's wait came first
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.scancode = SDL_SCANCODE_RETURN;
        event.key.keysym.sym = SDLK_RETURN;
        SDL_PushEvent(&event);
    };
    // Should the wait sleep some other way, the counted clock never sees it: a key from outside then
    // ends it after a while, and the counts below fail instead of the test hanging.
    std::atomic<bool> done{false};
    std::thread rescue([&] {
        for (int tenths = 0; tenths < 50 && !done; ++tenths)
            SDL_Delay(100);
        if (done) return;
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        SDL_PushEvent(&event);
    });
    const size_t before = CountedClock::waits.size();
    const int pressed = WaitAnyKey();
    done = true;
    rescue.join();
    EXPECT_EQ(pressed, KeyEnter);
    const std::vector<Wait> waits(CountedClock::waits.begin() + static_cast<std::ptrdiff_t>(before),
                                  CountedClock::waits.end());
    ASSERT_EQ(waits.size(), KeyInWait);
    for (size_t i = 0; i < waits.size(); ++i)
        EXPECT_EQ(waits[i].due, Retrace(start, static_cast<std::int64_t>(i) + 2)) << "wait " << i + 1;
    EXPECT_EQ(CountedClock::time, Retrace(start, KeyInWait + 1));
}

} // namespace
