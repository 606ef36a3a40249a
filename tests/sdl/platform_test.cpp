// The real SDL platform, on SDL's dummy video driver: what only a real device can show. These link
// kit-sdl, as the game does; every other test runs on the headless platform.
#include "assets/assets.h"
#include "input/input.h"
#include "kit/core/audio.h"
#include "kit/kit.h"
#include "main/game.h"
#include "tests/scratch.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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
    ASSERT_EQ(PresentFrame(), 0); // the joypads start once the first frame is shown, as in the game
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

// A whole Ogg Vorbis file as interleaved 16-bit stereo, as the kit's decoder gives it.
std::vector<std::int16_t> Decoded(const std::string& path) {
    std::vector<std::int16_t> samples;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return samples;
    char buffer[65536];
    int section = 0;
    for (long got; (got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) > 0;) {
        const auto* read = reinterpret_cast<const std::int16_t*>(buffer);
        samples.insert(samples.end(), read, read + got / 2);
    }
    ov_clear(&file);
    return samples;
}

// Quitting while the music plays: SDL's disk driver writes what the device is given to a file. The
// track plays as decoded (with silence wherever the callback ran ahead of the decode), then the
// kit's 256-frame fade down to zero, then only silence until the device closes. Without the fade
// the file would end with the music cut mid-wave.
void QuitAfter(Uint32 playMs, const std::string& written) {
    constexpr int FadeFrames = 256;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", written.c_str(), 1);
    ASSERT_EQ(KitInit(), 0);
    ASSERT_EQ(PresentFrame(), 0); // the device opens once the first frame is shown, as in the game
    ASSERT_EQ(PlayAudioFile("data/boss.ogg", PlayLoop), 0);
    // On a busy machine the device would otherwise play silence for as long as the decode lags.
    WaitForMusicDecode();
    SDL_Delay(playMs); // into the loop's opening, which is loud from its first bar
    EXPECT_EQ(KitEnd(), 0);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    const std::string bytes = ReadWholeFile(written);
    std::vector<std::int16_t> heard(bytes.size() / 2);
    std::memcpy(heard.data(), bytes.data(), heard.size() * 2);
    const std::vector<std::int16_t> music = Decoded(SourcePath("data/boss.ogg"));
    ASSERT_GT(music.size(), 44100u * 2);
    const size_t frames = heard.size() / 2;
    auto same = [&](size_t h, size_t m) {
        return m * 2 + 1 < music.size() && heard[h * 2] == music[m * 2] &&
               heard[h * 2 + 1] == music[m * 2 + 1];
    };
    auto silent = [&](size_t h) { return heard[h * 2] == 0 && heard[h * 2 + 1] == 0; };
    // The track as decoded, skipping the silent frames of a decode the callback ran ahead of.
    size_t h = 0, m = 0;
    for (; h < frames; ++h) {
        if (same(h, m))
            ++m;
        else if (!silent(h))
            break;
    }
    ASSERT_GT(m, 8192u) << "the track played, as decoded, for a while";
    // The fade's first frame is the music's own, and on a quiet spot a few more round to it: the
    // fade began where its ramp matches, then silence to the end.
    auto fadesFrom = [&](size_t f, size_t p) {
        if (f + FadeFrames > frames) return false;
        for (int i = 0; i < FadeFrames; ++i)
            for (int c = 0; c < 2; ++c)
                if (heard[(f + i) * 2 + c] != music[(p + i) * 2 + c] * (FadeFrames - i) / FadeFrames)
                    return false;
        for (size_t rest = f + FadeFrames; rest < frames; ++rest)
            if (!silent(rest)) return false;
        return true;
    };
    bool faded = false;
    size_t start = 0;
    for (size_t back = 0; back <= FadeFrames && back <= h && !faded; ++back)
        if (fadesFrom(h - back, m - back)) {
            faded = true;
            start = m - back;
        }
    ASSERT_TRUE(faded) << "the output stops " << (frames - h) << " frames after the music's last frame";
    int loudest = 0;
    for (int i = 0; i < 64 * 2; ++i)
        loudest = std::max(loudest, std::abs(static_cast<int>(music[start * 2 + i])));
    EXPECT_GT(loudest, 1000) << "the fade began on the music, not on a quiet spot";
}

using Quit = GameInScratchDirectory;

// Twice, quitting at other points of the device's cycle: a device thread that happens to run once
// more between the fade and the close would hide the fault.
TEST_F(Quit, TheFadeReachesTheDeviceBeforeItCloses) {
    for (Uint32 playMs : {700u, 430u}) {
        SCOPED_TRACE(playMs);
        QuitAfter(playMs, (directory / ("device-" + std::to_string(playMs) + ".raw")).string());
    }
}

// The keys as SDL reports them on X11, pushed into SDL's queue as the X11 driver does. A Japanese
// keyboard's Zenkaku/Hankaku key comes at the backquote's place (GRAVE) with a key code of no
// character (what SDL 2.26 gives for it under Xvfb with the jp layout): it is the kanji key, a lock
// key the any-key wait skips like Caps Lock. The backquote of a US layout and the character a French
// one has there are keys like any other.
using Keyboard = GameInScratchDirectory;

TEST_F(Keyboard, TheKanjiKeyAtTheBackquotesPlaceIsALockKey) {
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

// Every key the game binds, keypad included, as SDL reports it, arrives as its own DirectInput code
// and as its own bit of the game's InputState, and no other key with it; every key the kit takes
// for itself reaches the game not at all. The codes are DirectInput's, written out here rather than
// taken from the kit's list of keys, so that a key the list maps wrongly shows.
TEST_F(Keyboard, EveryKeyTheGameBindsArrivesAsItsOwnCode) {
    struct Bound {
        const char* key;
        SDL_Scancode scancode;
        int code;  // DirectInput's DIK_ value
        int input; // the InputState bit it drives, 0 for none
    };
    const Bound bound[] = {
        {"Up", SDL_SCANCODE_UP, 0xC8, InputUp},
        {"Down", SDL_SCANCODE_DOWN, 0xD0, InputDown},
        {"Left", SDL_SCANCODE_LEFT, 0xCB, InputLeft},
        {"Right", SDL_SCANCODE_RIGHT, 0xCD, InputRight},
        {"keypad 8", SDL_SCANCODE_KP_8, 0x48, InputUp},
        {"keypad 2", SDL_SCANCODE_KP_2, 0x50, InputDown},
        {"keypad 4", SDL_SCANCODE_KP_4, 0x4B, InputLeft},
        {"keypad 6", SDL_SCANCODE_KP_6, 0x4D, InputRight},
        {"Z", SDL_SCANCODE_Z, 0x2C, InputButton1},
        {"X", SDL_SCANCODE_X, 0x2D, InputButton2},
        {"C", SDL_SCANCODE_C, 0x2E, InputButton3},
        {"A", SDL_SCANCODE_A, 0x1E, InputButton4},
        {"S", SDL_SCANCODE_S, 0x1F, InputButton5},
        {"D", SDL_SCANCODE_D, 0x20, InputButton6},
        {"Q", SDL_SCANCODE_Q, 0x10, InputButton7},
        {"W", SDL_SCANCODE_W, 0x11, InputButton8},
        {"Escape", SDL_SCANCODE_ESCAPE, 0x01, InputButton9},
        {"Space", SDL_SCANCODE_SPACE, 0x39, InputButton10},
        {"Enter", SDL_SCANCODE_RETURN, 0x1C, 0},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, 0x9C, 0},
    };
    // The kit's own: pause, mute, the whole screen, and Alt, which begins the window chords.
    const Bound kits[] = {
        {"P", SDL_SCANCODE_P, 0x19, 0},           {"Pause", SDL_SCANCODE_PAUSE, 0xC5, 0},
        {"M", SDL_SCANCODE_M, 0x32, 0},           {"F11", SDL_SCANCODE_F11, 0x57, 0},
        {"left Alt", SDL_SCANCODE_LALT, 0x38, 0}, {"right Alt", SDL_SCANCODE_RALT, 0xB8, 0},
    };
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(KitInit(), 0);
    auto push = [](SDL_Scancode scancode, Uint32 type) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        SDL_PushEvent(&event);
    };
    auto keysDown = [] {
        std::uint8_t keys[KeyCount] = {};
        ReadKeyboard(keys);
        std::vector<int> down;
        for (int code = 0; code < KeyCount; ++code)
            if (keys[code]) down.push_back(code);
        return down;
    };
    for (const Bound& b : bound) {
        SCOPED_TRACE(b.key);
        push(b.scancode, SDL_KEYDOWN);
        PumpMessages();
        EXPECT_EQ(keysDown(), std::vector<int>{b.code});
        EXPECT_EQ(IsKeyDown(b.code), 1);
        EXPECT_EQ(ReadInputState(InputKeyboardSource), b.input);
        push(b.scancode, SDL_KEYUP);
        PumpMessages();
        EXPECT_TRUE(keysDown().empty());
    }
    for (const Bound& k : kits) {
        SCOPED_TRACE(k.key);
        const std::uint32_t events = KeyboardEventCount();
        // Twice, so that what the key toggles is as it was before the pump sees it.
        for (int press = 0; press < 2; ++press) {
            push(k.scancode, SDL_KEYDOWN);
            push(k.scancode, SDL_KEYUP);
        }
        PumpMessages();
        EXPECT_TRUE(keysDown().empty());
        EXPECT_EQ(KeyboardEventCount(), events) << "the game saw the kit's key";
    }
    EXPECT_EQ(KitEnd(), 0);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
}

// The same keys as a real X server sends them, through SDL's X11 driver: run by test_kanji_key.sh
// on an Xvfb of its own, whose keyboard layout the test switches with setxkbmap and whose keys it
// presses with xdotool (XTEST), as a Japanese and a US keyboard would.
TEST(KeyboardOnX11, DISABLED_ZenkakuHankakuIsALockKeyWhileTheBackquoteEndsTheWait) {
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
