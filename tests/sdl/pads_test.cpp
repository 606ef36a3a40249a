// Pads read by layout where SDL knows one, by the driver's numbering where it does not, on the real
// SDL platform (dummy video driver) with SDL's virtual joysticks.
#include "input/input.h"
#include "kit/core/core.h"
#include "kit/core/pause_menu.h"
#include "kit/kit.h"
#include "tests/scratch.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

// Pads on the real SDL platform (dummy video driver), through SDL's virtual joysticks.
class Pads : public GameInScratchDirectory {
  protected:
    void SetUp() override {
        GameInScratchDirectory::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The dummy driver's window never has the focus, and a game reads no pad in the background.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        ASSERT_EQ(KitInit(), 0);
        ASSERT_EQ(PresentFrame(), 0); // the joypads start once the first frame is shown, as in the game
    }
    void TearDown() override {
        if (device >= 0) SDL_JoystickDetachVirtual(device);
        KitEnd();
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS");
        GameInScratchDirectory::TearDown();
    }
    // Plugs in a virtual pad.
    SDL_Joystick* Plug(SDL_JoystickType type, int axes, int buttons, int hats) {
        device = SDL_JoystickAttachVirtual(type, axes, buttons, hats);
        if (device < 0) return nullptr;
        PumpMessages(); // the "added" event: the kit opens it as joypad 1
        return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    }
    // The InputState with one raw control of the pad set, then let go again.
    int With(const std::function<void(int)>& set) {
        set(1);
        SDL_JoystickUpdate();
        PumpMessages();
        const int state = ReadInputState(InputPad1WithKeyboard);
        set(0);
        SDL_JoystickUpdate();
        PumpMessages();
        return state;
    }
    // Presses and lets go the pad's raw button start, then expects the game held, paused, until P,
    // pressed a moment later from outside, plays on again; the button itself is no input.
    void ExpectStartPausesUntilP(SDL_Joystick* pad, int start) {
        const std::string before = ReadWholeFile("Log.txt");
        SDL_JoystickSetVirtualButton(pad, start, 1);
        SDL_JoystickUpdate();
        PumpMessages();
        // Else P would pause, and the pump below wait for ever.
        ASSERT_TRUE(KitHolding()) << "not paused";
        std::thread pressP([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
                SDL_Event event{};
                event.type = type;
                event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
                event.key.keysym.scancode = SDL_SCANCODE_P;
                event.key.keysym.sym = SDLK_p;
                SDL_PushEvent(&event);
            }
        });
        PumpMessages();
        pressP.join();
        const std::string log = ReadWholeFile("Log.txt").substr(before.size());
        EXPECT_NE(log.find("paused"), std::string::npos) << log;
        EXPECT_NE(log.find("playing on"), std::string::npos) << log;
        EXPECT_EQ(ReadInputState(InputPad1WithKeyboard), 0);
        EXPECT_EQ(CheckAnyInput(), 0);
        SDL_JoystickSetVirtualButton(pad, start, 0);
        SDL_JoystickUpdate();
        PumpMessages();
    }
    int device = -1;
};

// A virtual pad of the game-controller kind: SDL gives it the standard layout (south a:b0, b:b1,
// x:b2, y:b3, back:b4, guide:b5, start:b6, sticks b7-b8, shoulders b9-b10, d-pad b11-b14). SDL takes
// no database mapping for a virtual pad, so a south button the driver numbers otherwise is the table
// test that follows.
TEST_F(Pads, AMappedPadJumpsWithItsSouthButtonAndMovesWithItsDpadAndStick) {
    SDL_Joystick* pad = Plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 16, 0);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(device));
    ASSERT_EQ(GetJoypadCount(), 1);
    auto button = [&](int raw) { return [=](int v) { SDL_JoystickSetVirtualButton(pad, raw, v); }; };
    auto axis = [&](int raw, int value) {
        return [=](int v) { SDL_JoystickSetVirtualAxis(pad, raw, static_cast<Sint16>(v * value)); };
    };
    struct Case {
        const char* what;
        std::function<void(int)> set;
        int expected;
    };
    const Case cases[] = {
        {"south button", button(0), InputButton1},
        {"east button", button(1), InputButton2},
        {"west button", button(2), InputButtonBit(3)},
        {"left shoulder keeps its number", button(9), InputButtonBit(10)},
        {"d-pad up", button(11), InputUp},
        {"d-pad down", button(12), InputDown},
        {"d-pad left", button(13), InputLeft},
        {"d-pad right", button(14), InputRight},
        {"stick right past the dead zone", axis(0, 32767 * 40 / 100), InputRight},
        {"stick up past the dead zone", axis(1, -32767 * 40 / 100), InputUp},
        {"stick within the dead zone", axis(0, 32767 * 30 / 100), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(With(c.set), c.expected) << c.what;
    ExpectStartPausesUntilP(pad, 6);
}

// A pad SDL knows no layout for keeps its driver's numbering, and its hat moves like a d-pad; its
// tenth button is its Start, as on generic pads: it pauses, and is no input.
TEST_F(Pads, AnUnmappedPadKeepsItsNumbersMovesWithItsHatAndPausesWithItsTenthButton) {
    SDL_Joystick* pad = Plug(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 12, 1);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    ASSERT_FALSE(SDL_IsGameController(device)) << "SDL guessed a layout for the virtual pad";
    ASSERT_EQ(GetJoypadCount(), 1);
    auto button = [&](int raw) { return [=](int v) { SDL_JoystickSetVirtualButton(pad, raw, v); }; };
    auto hat = [&](Uint8 value) { return [=](int v) { SDL_JoystickSetVirtualHat(pad, 0, v ? value : 0); }; };
    struct Case {
        const char* what;
        std::function<void(int)> set;
        int expected;
    };
    const Case cases[] = {
        {"button 1", button(0), InputButton1},
        {"button 3", button(2), InputButtonBit(3)},
        {"button 9", button(8), InputButtonBit(9)},
        {"button 11", button(10), InputButtonBit(11)},
        {"hat left", hat(SDL_HAT_LEFT), InputLeft},
        {"hat right", hat(SDL_HAT_RIGHT), InputRight},
        {"hat up", hat(SDL_HAT_UP), InputUp},
        {"hat down and left", hat(SDL_HAT_LEFTDOWN), InputDown | InputLeft},
    };
    for (const Case& c : cases)
        EXPECT_EQ(With(c.set), c.expected) << c.what;
    ExpectStartPausesUntilP(pad, 9);
    EXPECT_EQ(With(button(0)), InputButton1) << "button 1 jumps after the pause as before it";
}

// A pad of fewer than ten buttons says nothing of which is its Start: every button is a button.
TEST_F(Pads, AnUnmappedPadOfNineButtonsHasNoStart) {
    SDL_Joystick* pad = Plug(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 9, 0);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    ASSERT_FALSE(SDL_IsGameController(device)) << "SDL guessed a layout for the virtual pad";
    for (int raw = 0; raw < 9; ++raw)
        EXPECT_EQ(With([&](int v) { SDL_JoystickSetVirtualButton(pad, raw, v); }), InputButtonBit(raw + 1))
            << "button " << raw + 1;
    EXPECT_EQ(ReadWholeFile("Log.txt").find("paused"), std::string::npos);
}

} // namespace
