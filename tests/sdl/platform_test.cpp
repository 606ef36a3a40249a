// The real SDL platform, on SDL's dummy video driver: what only a real device can show. These link
// kit-sdl, as the game does; every other test runs on the headless platform.
#include "assets/assets.h"
#include "input/input.h"
#include "kit/kit.h"
#include "main/game.h"
#include "tests/scratch.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

using Joypad = GameInScratchDirectory;

// SDL's dummy video driver with one of SDL's virtual joypads: plugged
// in, it takes number 1; pulled out, the number is free, the pad reads as gone, and the input layer
// carries on with the keyboard alone.
TEST_F(Joypad, SdlPadPulledOutFreesItsNumber) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(KitInit(), 0);
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    PumpMessages();
    EXPECT_EQ(GetJoypadCount(), 1);
    JoypadReading reading{};
    EXPECT_EQ(ReadJoypad(1, &reading), 0);
    const std::uint32_t events = JoypadEventCount(1);
    EXPECT_EQ(ReadInputState(InputPad1WithKeyboard), 0);
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
    PumpMessages();
    EXPECT_EQ(GetJoypadCount(), 0);
    EXPECT_EQ(ReadJoypad(1, &reading), -1);
    EXPECT_NE(JoypadEventCount(1), events);
    EXPECT_EQ(ReadInputState(InputPad1WithKeyboard), 0);
    EXPECT_EQ(KitEnd(), 0);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
}

// The real SDL platform on the dummy video driver, with SDL's dummy sound driver and with no sound
// driver at all: the kit starts, the scenes play their music (or stay silent), and Escape ends them.
// A thread taps Escape into SDL's event queue as a keyboard would; it stops before the kit ends SDL.
TEST(Sound, DummyDeviceOrNoneAtAllPlaysOnAndQuits) {
    struct Case {
        const char* driver;
        const char* logged;
    };
    const Case cases[] = {
        {"dummy", "audio: dummy driver"},
        {"no-such-driver", "no sound: audio could not start"},
    };
    const fs::path home = fs::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        const fs::path dir = fs::path(ScratchDirectory()) / c.driver;
        fs::create_directories(dir);
        fs::create_directory_symlink(SourcePath("data"), dir / "data");
        fs::current_path(dir);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        std::atomic<bool> done{false}, started{false};
        std::thread keyboard([&] {
            while (!done) {
                for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
                    SDL_Event event{};
                    event.type = type;
                    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
                    event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
                    if (started) SDL_PushEvent(&event);
                    SDL_Delay(50);
                }
            }
        });
        ASSERT_EQ(KitInit(), 0);
        started = true;
        LoadAssets();
        RunSceneSequence(Title);
        const bool closing = IsWindowClosing();
        done = true;
        keyboard.join();
        EXPECT_EQ(KitEnd(), 0);
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_AUDIODRIVER");
        fs::current_path(home);
        EXPECT_FALSE(closing) << "Escape ended the game, not a closing window";
        const std::string log = ReadWholeFile((dir / "Log.txt").string());
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_NE(log.find("shut down"), std::string::npos) << log;
        EXPECT_EQ(log.find("could not be"), std::string::npos) << "every file loaded:\n" << log;
    }
}

// The keys as SDL reports them on X11, pushed into SDL's queue as the X11 driver does. A Japanese
// keyboard's Zenkaku/Hankaku key comes at the backquote's place (GRAVE) with a key code of no
// character (what SDL 2.26 gives for it under Xvfb with the jp layout): it is the kanji key, a lock
// key the any-key wait skips like Caps Lock. The backquote of a US layout and the character a French
// one has there are keys like any other.
using Keyboard = GameInScratchDirectory;

TEST_F(Keyboard, TheKanjiKeyAtTheBackquotesPlaceIsALockKey) {
    constexpr int KeyBackquote = 0x29;
    struct Case {
        const char* key;
        SDL_Scancode scancode;
        SDL_Keycode sym;
        int code;
        bool endsTheWait;
    };
    const Case cases[] = {
        {"jp: Zenkaku/Hankaku", SDL_SCANCODE_GRAVE, SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_UNKNOWN), KeyKanji,
         false},
        {"us: backquote", SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, KeyBackquote, true},
        {"fr: superscript two", SDL_SCANCODE_GRAVE, 0xB2, KeyBackquote, true},
        {"the kanji key SDL knows by name", SDL_SCANCODE_LANG5, SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_LANG5),
         KeyKanji, false},
        {"Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KeyCapsLock, false},
        {"Z", SDL_SCANCODE_Z, SDLK_z, KeyZ, true},
    };
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(KitInit(), 0);
    auto push = [](const Case& c, Uint32 type) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = c.scancode;
        event.key.keysym.sym = c.sym;
        SDL_PushEvent(&event);
        PumpMessages();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        push(c, SDL_KEYDOWN);
        EXPECT_EQ(IsKeyDown(c.code), 1);
        EXPECT_EQ(CheckAnyInput(), c.endsTheWait ? c.code : 0);
        push(c, SDL_KEYUP);
        EXPECT_EQ(IsKeyDown(c.code), 0);
        EXPECT_EQ(CheckAnyInput(), 0);
    }
    EXPECT_EQ(KitEnd(), 0);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
}

// The same keys as a real X server sends them, through SDL's X11 driver: run by test_kanji_key.sh
// on an Xvfb of its own, whose keyboard layout the test switches with setxkbmap and whose keys it
// presses with xdotool (XTEST), as a Japanese and a US keyboard would.
TEST(KeyboardOnX11, DISABLED_ZenkakuHankakuIsALockKeyWhileTheBackquoteEndsTheWait) {
    constexpr int KeyBackquote = 0x29;
    struct Case {
        const char* layout;
        const char* keysym;       // what the layout has at X keycode 49
        SDL_Keycode graveKeyCode; // what SDL makes of it
        int code;
        bool endsTheWait;
    };
    const Case cases[] = {
        {"jp", "Zenkaku_Hankaku", SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_UNKNOWN), KeyKanji, false},
        {"us", "grave", SDLK_BACKQUOTE, KeyBackquote, true},
    };
    ASSERT_EQ(KitInit(), 0);
    ASSERT_EQ(std::system("xdotool search --name '^DxLib$' windowfocus --sync"), 0);
    // Bounded generously: a loaded machine is slow, not wrong.
    auto pumpUntil = [](const std::function<bool()>& done) {
        for (int i = 0; i < 3000 && !done(); ++i) {
            PumpMessages();
            SDL_Delay(10);
        }
        return done();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        ASSERT_EQ(std::system((std::string("setxkbmap -layout ") + c.layout).c_str()), 0);
        ASSERT_TRUE(pumpUntil([&] { return SDL_GetKeyFromScancode(SDL_SCANCODE_GRAVE) == c.graveKeyCode; }))
            << "SDL reads the new layout: " << SDL_GetKeyFromScancode(SDL_SCANCODE_GRAVE);
        ASSERT_EQ(std::system((std::string("xdotool keydown ") + c.keysym).c_str()), 0);
        EXPECT_TRUE(pumpUntil([&] { return IsKeyDown(c.code) == 1; }));
        EXPECT_EQ(CheckAnyInput(), c.endsTheWait ? c.code : 0);
        ASSERT_EQ(std::system((std::string("xdotool keyup ") + c.keysym).c_str()), 0);
        EXPECT_TRUE(pumpUntil([&] { return IsKeyDown(c.code) == 0; }));
    }
    EXPECT_EQ(KitEnd(), 0);
}

} // namespace
