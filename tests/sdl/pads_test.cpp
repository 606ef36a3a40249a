// Pads read by layout where SDL knows one, by the driver's numbering where it does not, on the real
// SDL platform (dummy video driver) with SDL's virtual joysticks.
#include "input/input.h"
#include "kit/core/core.h"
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
    // Start pauses and is no input: the next pump holds the game until P, pressed a moment later
    // from outside, plays on again.
    SDL_JoystickSetVirtualButton(pad, 6, 1);
    SDL_JoystickUpdate();
    PumpMessages();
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
    const std::string log = ReadWholeFile("Log.txt");
    ASSERT_NE(log.find("paused"), std::string::npos) << log;
    ASSERT_NE(log.find("playing on"), std::string::npos) << log;
    EXPECT_EQ(ReadInputState(InputPad1WithKeyboard), 0);
    EXPECT_EQ(CheckAnyInput(), 0);
}

// A pad SDL knows no layout for keeps its driver's numbering, and its hat moves like a d-pad.
TEST_F(Pads, AnUnmappedPadKeepsItsNumbersAndMovesWithItsHat) {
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
        {"button 10", button(9), InputButton10},
        {"hat left", hat(SDL_HAT_LEFT), InputLeft},
        {"hat right", hat(SDL_HAT_RIGHT), InputRight},
        {"hat up", hat(SDL_HAT_UP), InputUp},
        {"hat down and left", hat(SDL_HAT_LEFTDOWN), InputDown | InputLeft},
    };
    for (const Case& c : cases)
        EXPECT_EQ(With(c.set), c.expected) << c.what;
}

} // namespace
