// The message pump and what goes with it: presenting a frame, the retrace wait and frame pacing, the
// device queries, the kit's own keys and the pads' button layouts. The game calls the public calls
// here (PumpMessages, PresentFrame, WaitRetrace, ReadKeyboard, ...) every frame; the platforms call
// TakeKitKey, PadStartPressed and ButtonsByLayout from their event handling; KitInit calls PumpStart.
#include "kit/core/audio.h"
#include "kit/core/controls.h"
#include "kit/core/core.h"
#include "kit/core/display.h"
#include "kit/core/draw.h"
#include "kit/core/log.h"
#include "kit/core/pause_menu.h"
#include "kit/core/platform.h"
#include "kit/core/settings.h"
#include "kit/kit.h"
#include "kit/os/os.h"

#include <chrono>
#include <cstring>

namespace {

bool presentedOnce = false;
// When the first frame went on screen, where the platform says (FrameOnScreen).
bool firstOnScreenKnown = false;
std::chrono::system_clock::time_point firstOnScreen;
bool lateDevicesStarted = false;
std::uint32_t presentedFrames = 0;
std::uint32_t waitedRetraces = 0;
bool framePacing = true;

// The time the game has stood still so far, on the platform's clock, and the holds under way.
double stoodStill = 0.0;
int standingStill = 0;

bool altDown[2] = {false, false}; // left, right
bool takenDown[KeyCount] = {};    // keys whose press the kit took: their release is the kit's too

// Both platforms are running the same loop; while the window is inactive nothing but the message
// pump may run, so every pumping, input, waiting or drawing call starts here. A pause holds there
// too, except just before a frame is presented: that frame is shown first.
// Log.txt tells of each hold, so that a game that stood still (for the player, or for a test that
// took the focus away) says why.
void HoldWhileInactive(bool mayPause = true) {
    if (!KitStarted()) return;
    if (!PlatformClosing() && !PlatformActive()) {
        LogLine("the window is inactive: the game stands still until it is active again");
        const StandingStill still;
        while (!PlatformClosing() && !PlatformActive())
            PlatformWaitForMessages(10);
        LogLine(PlatformClosing() ? "the window closed while inactive" : "the window is active again");
    }
    if (mayPause) HoldWhilePaused();
}

void ToggleMute() {
    SetMusicMuted(!MusicMuted());
    LogLine(MusicMuted() ? "music muted" : "music on");
    SetSetting("mute", MusicMuted() ? "1" : "0");
    // TRANSLATORS: a notice at the top of the screen for two seconds after M, in 16-pixel text.
    ShowNotice(MusicMuted() ? TranslateLater("音楽オフ") : TranslateLater("音楽オン"));
}

// The kit's own keys and what they do; withAlt: only while an Alt key is held. Adding a key of the
// kit's is one line here.
struct KitKey {
    int code;
    bool withAlt;
    void (*act)();
};
const KitKey KitKeys[] = {
    {KeyPause, false, TogglePause},     {KeyP, false, TogglePause},
    {KeyM, false, ToggleMute},          {KeyF11, false, ToggleFullscreen},
    {KeyEnter, true, ToggleFullscreen}, {KeyPadEnter, true, ToggleFullscreen},
};

// What the first frame did not wait for (the joypads, the sound device, which can take tens of
// milliseconds to open): started right after the first frame, or at the first retrace waited before
// it, where a game that starts in a stage (a replay) waits before its first frame; then no frame of
// its waits for them. The music started before them begins as the device opens.
void StartLateDevices() {
    if (lateDevicesStarted) return;
    lateDevicesStarted = true;
    PlatformStartLateDevices();
    if (PlatformOpensAudioDevice) AudioOpenDevice();
}

} // namespace

void FrameOnScreen() {
    if (presentedOnce || firstOnScreenKnown) return;
    firstOnScreen = std::chrono::system_clock::now();
    firstOnScreenKnown = true;
}

void PumpStart() {
    presentedOnce = false;
    firstOnScreenKnown = false;
    lateDevicesStarted = false;
    altDown[0] = altDown[1] = false;
    std::memset(takenDown, 0, sizeof takenDown);
    presentedFrames = 0;
    waitedRetraces = 0;
}

bool TakeKitKey(int code, bool down, bool repeat) {
    if (code <= 0 || code >= KeyCount) return false;
    // Alt begins the window chords, so it never reaches the game: a press of Alt alone must not end
    // a wait for any key before the Enter of Alt+Enter comes.
    if (code == KeyLeftAlt || code == KeyRightAlt) {
        altDown[code == KeyRightAlt] = down;
        return true;
    }
    if (!down && takenDown[code]) {
        takenDown[code] = false;
        return true;
    }
    // While the menu waits for a key to bind, every key is its to take or refuse, the kit's own too.
    if (down && KitStarted() && CapturingKey()) {
        takenDown[code] = true;
        PauseMenuKey(code, repeat);
        return true;
    }
    for (const KitKey& key : KitKeys) {
        if (key.code != code || (key.withAlt && !altDown[0] && !altDown[1])) continue;
        if (down) {
            takenDown[code] = true;
            if (!repeat && KitStarted()) key.act();
        }
        return true;
    }
    // While the menu or the question is open, no key pressed reaches the game; a key let go that
    // was held from before does, so that the game finds it up when it goes on.
    if (KitStarted() && KitHolding()) {
        if (!down) return false;
        takenDown[code] = true;
        PauseMenuKey(code, repeat);
        return true;
    }
    if (down && !repeat && code == KeyEscape && KitStarted() && AskBeforeQuitting()) {
        takenDown[code] = true;
        return true;
    }
    return false;
}

void PadStartPressed() {
    TogglePause();
}

int UnmappedPadStart(int buttonCount) {
    constexpr int StartButton = 9; // the tenth, after four face buttons, four shoulders and Select
    return buttonCount > StartButton ? StartButton : -1;
}

std::uint32_t ButtonsByLayout(std::uint32_t raw, int southRaw, std::uint32_t notButtons, bool southHeld) {
    raw &= ~notButtons;
    std::uint32_t buttons = raw & ~1u;
    if (southRaw > 0) {
        buttons &= ~(1u << southRaw);
        if (raw & 1u) buttons |= 1u << southRaw;
    }
    return southHeld ? buttons | 1u : buttons;
}

void WaitForActiveWindow() {
    HoldWhileInactive();
}

int PumpMessages() {
    if (!KitStarted()) return -1;
    HoldWhileInactive();
    PlatformPump();
    RefreshNotice();
    return PlatformClosing() ? -1 : 0;
}

void SetLeavingHandler(void (*handler)()) {
    OsSetLeavingHandler(handler);
}

int PresentFrame() {
    if (!KitStarted()) return -1;
    HoldWhileInactive(false);
    ++presentedFrames; // counted before a headless hook runs inside present
    PlatformPresent(KeepPresentedFrame(BackBuffer()));
    if (!presentedOnce) {
        // Wall-clock time, so that start-up can be measured from outside, from the moment of exec: the
        // moment the frame went on screen, not the end of the retrace waited after it.
        presentedOnce = true;
        const auto shown =
            (firstOnScreenKnown ? firstOnScreen : std::chrono::system_clock::now()).time_since_epoch();
        LogLine("first frame presented at %.6f s after the epoch",
                std::chrono::duration<double>(shown).count());
        StartLateDevices();
        OsFirstFrameShown();
    }
    HoldWhilePaused();
    return 0;
}

int WaitRetrace(int count) {
    if (!KitStarted()) return -1;
    if (count > 0) StartLateDevices();
    for (int i = 0; i < count; ++i) {
        // Once the window is closing no frame is left to pace: the scenes that see it on their way
        // out (each waits before it looks) must not hold the window open for their waits.
        if (PlatformClosing()) break;
        HoldWhileInactive();
        if (framePacing) {
            PlatformWaitRetrace();
            ++waitedRetraces;
        } else
            PlatformPump();
        RefreshNotice();
    }
    return 0;
}

std::uint32_t PresentedFrameCount() {
    return presentedFrames;
}

StandingStill::StandingStill() : since(PlatformSeconds()) {
    ++standingStill;
}

StandingStill::~StandingStill() {
    if (--standingStill == 0) stoodStill += PlatformSeconds() - since;
}

double PlayingSeconds() {
    return PlatformSeconds() - stoodStill;
}

std::uint32_t WaitedRetraceCount() {
    return waitedRetraces;
}

int SetFramePacing(int paced) {
    framePacing = paced != 0;
    return 0;
}

bool FramePacing() {
    return framePacing;
}

// The devices as the game sees them: through the player's controls (controls.cpp), and without
// what is still held from the pause menu.
int ReadKeyboard(std::uint8_t keys[KeyCount]) {
    if (!KitStarted() || PlatformReadKeyboard(keys) != 0) return -1;
    TranslateKeyboard(keys);
    return 0;
}
std::uint32_t KeyboardEventCount() {
    return KitStarted() ? PlatformKeyboardEvents() : 0;
}
int GetJoypadCount() {
    // The highest number plugged in: a pad keeps its number when one below it is pulled out.
    for (int n = MaxJoypads; KitStarted() && n >= 1; --n)
        if (PlatformJoypadAttached(n)) return n;
    return 0;
}
int ReadJoypad(int number, JoypadReading* reading) {
    if (!KitStarted() || !reading || PlatformReadJoypad(number, reading) != 0) return -1;
    MaskHeldFromMenu(number, reading);
    TranslateJoypad(reading);
    return 0;
}
std::uint32_t JoypadEventCount(int number) {
    return KitStarted() ? PlatformJoypadEvents(number) : 0;
}
int ReadMouse(MouseReading* reading) {
    if (!KitStarted() || !reading || PlatformReadMouse(reading) != 0) return -1;
    MaskHeldFromMenu(reading);
    return 0;
}
int IsWindowActive() {
    return KitStarted() && PlatformActive() ? 1 : 0;
}
int IsWindowClosing() {
    return KitStarted() && PlatformClosing() ? 1 : 0;
}
std::uint32_t MilliClock() {
    return KitStarted() ? PlatformMillis() : SDL_GetTicks();
}

void SleepMilliseconds(int ms) {
    if (KitStarted())
        PlatformSleep(ms);
    else
        SDL_Delay(static_cast<Uint32>(ms < 0 ? 0 : ms));
}

void SleepUntilInput() {
    if (KitStarted())
        PlatformWaitForInput();
    else
        SDL_Delay(1);
}
