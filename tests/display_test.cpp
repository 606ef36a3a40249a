// The window chords (F11, Alt+Enter) on the headless platform: they switch the display, are
// remembered, and never reach the game, not even as the key that ends a wait for any key.
#include "assets/assets.h"
#include "input/input.h"
#include "kit/core/scaling.h"
#include "kit/platform/headless/headless.h"
#include "menus/title.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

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

// Where the picture lands, by the display, the scaling chosen on the command line or saved, and the
// screen: fullscreen fills the height unless whole multiples are chosen, a window keeps them; a
// choice on the command line is saved, a saved one comes back.
TEST_F(KitKeysTest, FullscreenFitsTheHeightAndTheScalingChosenIsRemembered) {
    struct Case {
        const char* name;
        int width, height;    // the screen
        int display, scaling; // the command line's
        const char* saved;    // scaling= in the settings before the start ("": none)
        SDL_Rect place;       // where the picture lands
        const char* savedAfter;
    };
    const Case cases[] = {
        {"a laptop's screen", 1366, 768, DisplayFullscreen, ScalingAsSaved, "", {171, 0, 1024, 768}, ""},
        {"whole multiples asked for",
         1366,
         768,
         DisplayFullscreen,
         ScalingWhole,
         "",
         {363, 144, 640, 480},
         "whole"},
        {"whole multiples saved",
         1366,
         768,
         DisplayFullscreen,
         ScalingAsSaved,
         "whole",
         {363, 144, 640, 480},
         "whole"},
        {"fit asked for over a saved whole",
         1920,
         1080,
         DisplayFullscreen,
         ScalingFit,
         "whole",
         {240, 0, 1440, 1080},
         "fit"},
        {"a full HD screen", 1920, 1080, DisplayFullscreen, ScalingAsSaved, "", {240, 0, 1440, 1080}, ""},
        {"a window", 1920, 1080, DisplayWindow, ScalingAsSaved, "", {0, 0, 640, 480}, ""},
        {"a window, fit saved", 1920, 1080, DisplayWindow, ScalingAsSaved, "fit", {0, 0, 640, 480}, "fit"},
        {"a saved scaling that is neither",
         1366,
         768,
         DisplayFullscreen,
         ScalingAsSaved,
         "stretched",
         {171, 0, 1024, 768},
         "stretched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitEnd();
        SetSetting("scaling", c.saved); // read back by the next KitInit
        HeadlessSetDesktop(c.width, c.height, 0, 0);
        ChooseDisplay(c.display, 1);
        ChooseScaling(c.scaling);
        ASSERT_EQ(KitInit(), 0);
        ChooseDisplay(DisplayAsSaved, 0);
        ChooseScaling(ScalingAsSaved);
        const SDL_Rect place = HeadlessPicturePlace();
        EXPECT_EQ(place.x, c.place.x);
        EXPECT_EQ(place.y, c.place.y);
        EXPECT_EQ(place.w, c.place.w);
        EXPECT_EQ(place.h, c.place.h);
        EXPECT_STREQ(GetSetting("scaling", ""), c.savedAfter);
    }
}

// The title on a 1366x768 screen, fullscreen: it fills 1024x768 in the middle, black either side, its
// pixels the picture's (each screen pixel wholly inside a picture pixel is that pixel).
TEST_F(KitKeysTest, TheTitleFillsALaptopScreensHeight) {
    KitEnd();
    HeadlessSetDesktop(1366, 768, 1366, 728);
    ChooseDisplay(DisplayFullscreen, 0);
    ASSERT_EQ(KitInit(), 0);
    ChooseDisplay(DisplayAsSaved, 0);
    LoadAssets();
    KeyScript script; // no presses: the window closes while the title waits
    InstallKeyScript(&script);
    RunTitle();
    ASSERT_GT(HeadlessPresentedFrames(), 0);
    SDL_Surface* shot = HeadlessScreenshot();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 1366);
    EXPECT_EQ(shot->h, 768);
    const auto at = [&](int x, int y) {
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(shot->pixels) + y * shot->pitch)[x] &
               0xffffffu;
    };
    int lit = 0, wrongPixels = 0;
    for (int y = 0; y < 768; ++y) {
        for (const int x : {0, 170, 1195, 1365})
            EXPECT_EQ(at(x, y), 0u) << "beside the picture at " << x << "," << y;
        // Picture pixel (px, py) covers screen [171 + 1.6 px, ...): the screen pixel at 171 + 8k, 8j (and
        // others) lies wholly inside picture pixel (5k, 5j).
        if (y % 8 != 0) continue;
        for (int x = 0; x < 1024; x += 8) {
            const Uint16 pixel = HeadlessShownPixel565(x * 5 / 8, y * 5 / 8);
            Uint32 expected = 0; // as SDL converts the pixel for the screen
            SDL_ConvertPixels(1, 1, SDL_PIXELFORMAT_RGB565, &pixel, 2, SDL_PIXELFORMAT_XRGB8888, &expected,
                              4);
            expected &= 0xffffffu;
            wrongPixels += at(171 + x, y) != expected;
            lit += expected != 0;
        }
    }
    SDL_FreeSurface(shot);
    EXPECT_EQ(wrongPixels, 0);
    EXPECT_GT(lit, 128 * 96 / 2) << "the title is not on screen";
}

// The scale a player asks for is kept: a desktop too small for it lowers the window's, but the
// settings keep the wish, and a switch back to the window on a larger desktop gets it back.
TEST_F(KitKeysTest, AScaleLoweredToFitTheDesktopIsUsedButNotSaved) {
    KitEnd();
    SetSetting("scale", "3");
    HeadlessSetDesktop(1366, 768, 1366, 728); // a panel takes 40 pixels
    ChooseDisplay(DisplayWindow, 0);
    ASSERT_EQ(KitInit(), 0);
    EXPECT_EQ(HeadlessWindowScale(), 1);
    EXPECT_STREQ(GetSetting("scale", ""), "3") << "the saved scale was lowered";
    KitEnd();
    ChooseDisplay(DisplayWindow, 2); // --scale 2 on the same desktop
    ASSERT_EQ(KitInit(), 0);
    ChooseDisplay(DisplayAsSaved, 0);
    EXPECT_EQ(HeadlessWindowScale(), 1);
    EXPECT_STREQ(GetSetting("scale", ""), "2") << "the scale asked for is the player's choice";
    HeadlessSetDesktop(2560, 1440, 2560, 1400); // moved to a larger screen
    HeadlessSetKey(KeyF11, true);
    HeadlessSetKey(KeyF11, false);
    HeadlessSetKey(KeyF11, true);
    HeadlessSetKey(KeyF11, false);
    EXPECT_FALSE(HeadlessFullscreen());
    EXPECT_EQ(HeadlessWindowScale(), 2) << "back in a window, the scale asked for";
    EXPECT_STREQ(GetSetting("scale", ""), "2");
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
