// The window chords (F11, Alt+Enter) on the headless platform: they switch the display, are
// remembered, and never reach the game, not even as the key that ends a wait for any key.
#include "input/input.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int KeyF11 = 0x57;
constexpr int KeyLeftAlt = 0x38;
constexpr int KeyRightAlt = 0xB8;
constexpr int KeyPadEnter = 0x9C;

using KitKeysTest = HeadlessTest;

TEST_F(KitKeysTest, ChordsSwitchTheDisplayAndOtherKeysReachTheGame) {
    struct Step {
        int code;
        bool down;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int switches;          // how often the display changed
        int enterSeenDown;     // the game saw Enter go down this many times
        bool gameSawSomething; // any key change reached the game
    };
    const Case cases[] = {
        {"F11", {{KeyF11, true}, {KeyF11, false}}, 1, 0, false},
        {"F11 held (repeating)",
         {{KeyF11, true}, {KeyF11, true}, {KeyF11, true}, {KeyF11, false}},
         1,
         0,
         false},
        {"Alt+Enter",
         {{KeyLeftAlt, true}, {KeyEnter, true}, {KeyEnter, false}, {KeyLeftAlt, false}},
         1,
         0,
         false},
        {"AltGr+keypad Enter",
         {{KeyRightAlt, true}, {KeyPadEnter, true}, {KeyPadEnter, false}, {KeyRightAlt, false}},
         1,
         0,
         false},
        {"Alt let go before Enter",
         {{KeyLeftAlt, true}, {KeyEnter, true}, {KeyLeftAlt, false}, {KeyEnter, false}},
         1,
         0,
         false},
        {"Alt alone", {{KeyLeftAlt, true}, {KeyLeftAlt, false}}, 0, 0, false},
        {"Enter alone", {{KeyEnter, true}, {KeyEnter, false}}, 0, 1, true},
        {"Enter, then Alt",
         {{KeyEnter, true}, {KeyLeftAlt, true}, {KeyLeftAlt, false}, {KeyEnter, false}},
         0,
         1,
         true},
        {"Z during Alt", {{KeyLeftAlt, true}, {KeyZ, true}, {KeyZ, false}, {KeyLeftAlt, false}}, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool fullscreenBefore = HeadlessFullscreen();
        const std::uint32_t eventsBefore = KeyboardEventCount();
        int enterSeenDown = 0;
        bool enterWasDown = false;
        for (const Step& step : c.steps) {
            HeadlessSetKey(step.code, step.down);
            const bool enterDown = IsKeyDown(KeyEnter) != 0;
            enterSeenDown += enterDown && !enterWasDown;
            enterWasDown = enterDown;
        }
        EXPECT_EQ(HeadlessFullscreen() != fullscreenBefore, c.switches % 2 == 1);
        EXPECT_EQ(enterSeenDown, c.enterSeenDown);
        EXPECT_EQ(KeyboardEventCount() != eventsBefore, c.gameSawSomething);
        EXPECT_FALSE(HeadlessAnyKeyDown());
    }
}

TEST_F(KitKeysTest, TheDisplayChosenByAChordIsRememberedAndTheWindowKeepsItsScale) {
    ChooseDisplay(DisplayWindow, 3);
    KitEnd();
    ASSERT_EQ(KitInit(), 0);
    ChooseDisplay(DisplayAsSaved, 0);
    EXPECT_FALSE(HeadlessFullscreen());
    HeadlessSetKey(KeyF11, true);
    HeadlessSetKey(KeyF11, false);
    EXPECT_TRUE(HeadlessFullscreen());
    KitEnd();
    ASSERT_EQ(KitInit(), 0);
    EXPECT_TRUE(HeadlessFullscreen()) << "fullscreen is not remembered";
    HeadlessSetKey(KeyLeftAlt, true);
    HeadlessSetKey(KeyEnter, true);
    EXPECT_FALSE(HeadlessFullscreen());
    EXPECT_EQ(HeadlessWindowScale(), 3) << "back in the window, the scale it had";
    HeadlessSetKey(KeyEnter, false);
    HeadlessSetKey(KeyLeftAlt, false);
    EXPECT_STREQ(GetSetting("display", ""), "window");
    EXPECT_STREQ(GetSetting("scale", ""), "3");
}

// A player presses the chords while the game waits for any key; only the game's own key ends it.
TEST_F(KitKeysTest, ChordsNeverEndAWaitForAnyKey) {
    static const std::vector<std::vector<std::pair<int, bool>>> presses = {
        {{KeyF11, true}},
        {{KeyF11, false}},
        {{KeyLeftAlt, true}},
        {{KeyEnter, true}},
        {{KeyEnter, false}, {KeyLeftAlt, false}},
        {{KeyZ, true}},
    };
    static size_t next;
    next = 0;
    HeadlessHooks hooks;
    hooks.onSleep = [](void*) {
        if (next < presses.size()) {
            for (const auto& [code, down] : presses[next])
                HeadlessSetKey(code, down);
            ++next;
        } else {
            HeadlessRequestClose(); // the wait should have ended before this
        }
    };
    HeadlessSetHooks(hooks);
    EXPECT_EQ(WaitAnyKey(), KeyZ);
    EXPECT_EQ(next, presses.size());
    EXPECT_FALSE(HeadlessFullscreen()); // switched twice
    HeadlessSetHooks(HeadlessHooks{});
}

} // namespace
