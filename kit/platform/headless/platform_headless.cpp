// The headless platform: everything a window would give, scripted by tests and tools. No real time
// passes: the millisecond clock moves with the sleeps and retraces the game asks for.
#include "kit/core/audio.h"
#include "kit/core/core.h"
#include "kit/core/draw.h"
#include "kit/core/pause_menu.h"
#include "kit/core/platform.h"
#include "kit/core/scaling.h"
#include "kit/platform/headless/headless.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Test calls write into one shared state, and the functions the kit calls read it back, so a
// scripted key, joypad or closing request takes effect at the kit's next read. Pictures arrive as
// borrowed surfaces, which serve the pixel reads and screenshots and, on request, are also drawn
// onto a kept screen. Counters, clock and texts are updated before a call runs its hook, so the
// hook sees the finished step. A reset puts the scripted state back but carries the clock and the
// event counters forward.
struct Joypad {
    bool attached = false;
    JoypadReading reading{};
    std::uint32_t events = 0;
};

struct FrameText {
    int x, y;
    char text[256];
};
struct FrameTexts {
    int count = 0;
    FrameText texts[HeadlessFrameTextCapacity];
};

struct State {
    HeadlessHooks hooks;
    bool active = true;
    bool closing = false;
    std::uint8_t keys[KeyCount]{};
    std::uint32_t keyboardEvents = 0;
    bool kitKeysHeld[KeyCount]{};
    int failKeyboardReads = 0;
    Joypad joypads[MaxJoypads + 1];
    MouseReading mouse{};
    std::uint32_t mouseClicks = 0;
    double millis = 0.0;
    int presented = 0;
    int retraces = 0;
    int debugBreaks = 0;
    DisplayMode display;
    bool page = false, pageFillsScreen = false;
    int desktopWidth = 0, desktopHeight = 0, usableWidth = 0, usableHeight = 0; // 0: no limit
    SDL_Surface* shown = nullptr; // the picture on screen: the last frame presented, or the pause overlay
    std::string audioPath;
    int audioMode = 0;
    std::vector<HeadlessEffect> effects;
    FrameTexts drawing, presentedTexts;
};

State state;
// True between PlatformInit and PlatformShutdown. It stands outside State so that HeadlessReset
// leaves it alone.
bool running = false;

// A screen kept as the SDL platform keeps its window's surface, for tests of what that shows: each
// picture is drawn over what the last one left, only the rows that changed. Off unless asked for.
struct KeptScreen {
    bool on = false;
    SDL_Surface* surface = nullptr;
    bool stale = true; // new, or the display changed: cleared to black and drawn whole
    int rowsDrawn = 0;
};
KeptScreen kept;

constexpr double RetraceMilliseconds = 1000.0 / 60.0;

} // namespace

const char* const PlatformName = "headless";
const bool PlatformOpensAudioDevice = false;

namespace {
// As the SDL platform does: a window scale lowered to the usable area, the wish kept by the caller.
void OpenDisplay(DisplayMode* mode) {
    if (!mode->fullscreen) mode->scale = ScaleThatFits(mode->scale, state.usableWidth, state.usableHeight);
    state.display = *mode;
    // A new scale or mode can move the picture, so drawing just its changed rows would leave
    // remains of the old placement.
    kept.stale = true;
}

void OutputSize(int* width, int* height);

void KeepScreen(SDL_Surface* picture) {
    if (!kept.on || !picture) return;
    int width, height;
    OutputSize(&width, &height);
    // A surface of the old size cannot take the new output: going from scale 2 to 1 replaces
    // 1280x960 with 640x480.
    if (kept.surface && (kept.surface->w != width || kept.surface->h != height)) {
        SDL_FreeSurface(kept.surface);
        kept.surface = nullptr;
    }
    if (!kept.surface)
        kept.surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888);
    // Leaving here keeps the stale mark, so the next picture still gets the clearing and the full
    // drawing.
    if (!kept.surface || !PictureConverterInit(kept.surface->format->format)) return;
    if (kept.stale) SDL_FillRect(kept.surface, nullptr, SDL_MapRGB(kept.surface->format, 0, 0, 0));
    SDL_Rect rects[ChangedRectsPerFrame];
    const int count = DrawPictureChanges(picture, ChangesOf(picture), kept.surface, HeadlessPicturePlace(),
                                         kept.stale, rects, ChangedRectsPerFrame);
    kept.stale = false;
    kept.rowsDrawn = 0;
    // Adds up the heights of the drawn rectangles: two of 8 and 16 rows give 24, and none gives 0.
    for (int i = 0; i < count; ++i)
        kept.rowsDrawn += rects[i].h;
}
} // namespace

void PlatformSetEnvironment() {}

void PlatformAbandonStart() {}

int PlatformInit(DisplayMode* mode) {
    running = true;
    if (state.page) mode->scale = 1; // the page scales the picture (and fills the screen only when asked)
    OpenDisplay(mode);
    LogLine("headless platform: no window, no sound device");
    return 0;
}

// Scripted joypads are there from the start.
void PlatformStartLateDevices() {}

void PlatformShutdown() {
    running = false;
    // Just lets go of the borrowed picture. The counters, the last audio path and the kept screen
    // stay readable until HeadlessReset.
    state.shown = nullptr;
}

void PlatformPump() {
    if (state.hooks.onPump) state.hooks.onPump(state.hooks.context);
}

void PlatformWaitForMessages(int ms) {
    // The whole wait passes at once. The pump hook runs, but not the sleep hook.
    state.millis += ms;
    PlatformPump();
}

void PlatformShow(SDL_Surface* picture) {
    // Changes the picture without counting a frame, moving the clock or calling onPresent.
    state.shown = picture;
    KeepScreen(picture);
}

void PlatformSetDisplay(DisplayMode* mode) {
    if (state.page) {
        // As the SDL platform in a page: the page is asked, and here the browser does as it is asked.
        mode->scale = 1;
        state.pageFillsScreen = mode->fullscreen;
        return;
    }
    OpenDisplay(mode);
    KeepScreen(state.shown); // as a window drawn again at its new size
}

bool PlatformInPage() {
    return state.page;
}

bool PlatformPageFillsScreen() {
    return state.page && state.pageFillsScreen;
}

void PlatformSetIcon(SDL_Surface*) {}

void PlatformPresent(SDL_Surface* backBuffer) {
    state.shown = backBuffer;
    KeepScreen(backBuffer);
    ++state.presented;
    // The texts gathered since the last present now belong to this frame; gathering starts again
    // from zero, overwriting the old entries.
    state.presentedTexts = state.drawing;
    state.drawing.count = 0;
    // A present costs one retrace of time but is not added to the retrace count, which
    // PlatformWaitRetrace keeps.
    state.millis += RetraceMilliseconds;
    if (state.hooks.onPresent) state.hooks.onPresent(state.hooks.context);
}

void PlatformWaitRetrace() {
    ++state.retraces;
    state.millis += RetraceMilliseconds;
    // The pump hook runs before the retrace hook, and both see the new count and time.
    PlatformPump();
    if (state.hooks.onRetrace) state.hooks.onRetrace(state.hooks.context);
}

bool PlatformActive() {
    return state.active;
}
bool PlatformClosing() {
    return state.closing;
}
void PlatformRequestClose() {
    state.closing = true;
}

int PlatformReadKeyboard(std::uint8_t keys[KeyCount]) {
    // With a count of 2, the next two reads return -1 and leave keys untouched, and the third
    // succeeds.
    if (state.failKeyboardReads > 0) {
        --state.failKeyboardReads;
        return -1;
    }
    std::memcpy(keys, state.keys, KeyCount);
    return 0;
}

std::uint32_t PlatformKeyboardEvents() {
    return state.keyboardEvents;
}

bool PlatformJoypadAttached(int number) {
    return number >= 1 && number <= MaxJoypads && state.joypads[number].attached;
}

int PlatformReadJoypad(int number, JoypadReading* reading) {
    if (number < 1 || number > MaxJoypads || !state.joypads[number].attached) return -1;
    *reading = state.joypads[number].reading;
    return 0;
}

std::uint32_t PlatformJoypadEvents(int number) {
    return number >= 1 && number <= MaxJoypads ? state.joypads[number].events : 0;
}

int PlatformReadMouse(MouseReading* reading) {
    *reading = state.mouse;
    return 0;
}

std::uint32_t PlatformMouseClicks() {
    return state.mouseClicks;
}

std::uint32_t PlatformMillis() {
    // Drops the fraction, so from zero successive retraces read 16, 33 and 50: steps of 16 or 17.
    return static_cast<std::uint32_t>(state.millis);
}

double PlatformSeconds() {
    return state.millis / 1000.0;
}

void PlatformSleep(int ms) {
    // A negative sleep counts as zero, so the clock cannot run backwards; the hook is still
    // called.
    state.millis += ms < 0 ? 0 : ms;
    if (state.hooks.onSleep) state.hooks.onSleep(state.hooks.context);
}

// Nothing comes while the game waits but what the hook does: each wait lasts to the next retrace.
void PlatformWaitForInput() {
    state.millis += RetraceMilliseconds;
    if (state.hooks.onSleep) state.hooks.onSleep(state.hooks.context);
}

void PlatformNoteMusic(const char* path, int mode) {
    // Requests outside a run are ignored, so the last path noted survives the shutdown.
    if (!running) return;
    state.audioPath = path ? path : "";
    state.audioMode = mode;
}

void PlatformNoteEffect(int effect) {
    if (!running) return;
    state.effects.push_back(HeadlessEffect{effect, state.presented});
}

namespace {
std::mutex guardedLock;
std::vector<std::string> guardedFiles; // in the order first guarded
} // namespace

void PlatformNoteFileGuarded(const char* path) {
    const std::lock_guard<std::mutex> lock(guardedLock);
    if (path && std::find(guardedFiles.begin(), guardedFiles.end(), path) == guardedFiles.end())
        guardedFiles.emplace_back(path);
}

std::vector<std::string> HeadlessGuardedFiles() {
    const std::lock_guard<std::mutex> lock(guardedLock);
    return guardedFiles;
}

void HeadlessForgetGuardedFiles() {
    const std::lock_guard<std::mutex> lock(guardedLock);
    guardedFiles.clear();
}

void PlatformNoteDebugBreak() {
    ++state.debugBreaks;
}

// The clock and the event counters carry on across resets: the input layer remembers when it last
// read each device, and a clock that went back would make it trust a stale reading.
void HeadlessReset() {
    PauseMenuForgetAdded();
    SDL_FreeSurface(kept.surface);
    kept = KeptScreen{};
    const double millis = state.millis + 1000.0;
    const std::uint32_t keyboardEvents = state.keyboardEvents + 1;
    const std::uint32_t mouseClicks = state.mouseClicks;
    std::uint32_t padEvents[MaxJoypads + 1];
    for (int n = 0; n <= MaxJoypads; ++n)
        padEvents[n] = state.joypads[n].events + 1;
    state = State{};
    state.millis = millis;
    state.keyboardEvents = keyboardEvents;
    state.mouseClicks = mouseClicks; // no click from one test's game reaches the next
    for (int n = 0; n <= MaxJoypads; ++n)
        state.joypads[n].events = padEvents[n];
}
void HeadlessSetHooks(const HeadlessHooks& hooks) {
    state.hooks = hooks;
}

void HeadlessSetKey(int code, bool down) {
    if (code < 0 || code >= KeyCount) return;
    // A real keyboard repeats a held key; the first press is all the kit's own keys act on.
    if (TakeKitKey(code, down, down && state.kitKeysHeld[code])) {
        state.kitKeysHeld[code] = down; // never the game's: only to tell a press from a repeat
        return;
    }
    const std::uint8_t value = down ? KeyDownBit : 0x00;
    // Setting a key to the state it already has is no event; joypads differ, counting every
    // update.
    if (state.keys[code] != value) ++state.keyboardEvents;
    state.keys[code] = value;
}

void HeadlessReleaseAllKeys() {
    for (int code = 0; code < KeyCount; ++code)
        HeadlessSetKey(code, false);
}

bool HeadlessAnyKeyDown() {
    for (std::uint8_t key : state.keys)
        if (key & KeyDownBit) return true;
    return false;
}

void HeadlessAnswerAnyKeyWait(int key) {
    if (HeadlessAnyKeyDown())
        HeadlessReleaseAllKeys();
    else
        HeadlessSetKey(key, true);
}

void HeadlessSetJoypad(int number, const JoypadReading& reading) {
    if (number < 1 || number > MaxJoypads) return;
    Joypad& pad = state.joypads[number];
    pad.attached = true;
    pad.reading = reading;
    ++pad.events;
}

void HeadlessUnplugJoypad(int number) {
    if (number < 1 || number > MaxJoypads) return;
    state.joypads[number].attached = false;
    ++state.joypads[number].events;
}

int HeadlessAttachJoypad(const JoypadReading& reading) {
    // Takes the lowest free number: with 1 and 3 attached, the new one becomes 2. Returns 0 when
    // all are taken.
    for (int n = 1; n <= MaxJoypads; ++n) {
        if (!state.joypads[n].attached) {
            HeadlessSetJoypad(n, reading);
            return n;
        }
    }
    return 0;
}

void HeadlessSetMouse(int buttons, bool insideClientArea) {
    if ((buttons & 1) && !(state.mouse.buttons & 1)) ++state.mouseClicks;
    state.mouse.buttons = buttons;
    state.mouse.insideClientArea = insideClientArea ? 1 : 0;
}

void HeadlessSetMousePosition(int x, int y) {
    state.mouse.x = x;
    state.mouse.y = y;
    state.mouse.insideClientArea = x >= 0 && y >= 0 && x < ScreenWidth && y < ScreenHeight ? 1 : 0;
}

void HeadlessSetActive(bool active) {
    state.active = active;
}
void HeadlessRequestClose() {
    state.closing = true;
}
void HeadlessFailKeyboardReads(int count) {
    state.failKeyboardReads = count;
}
int HeadlessPresentedFrames() {
    return state.presented;
}
int HeadlessRetraces() {
    return state.retraces;
}
const char* HeadlessLastAudioPath() {
    return state.audioPath.c_str();
}
int HeadlessLastAudioMode() {
    return state.audioMode;
}
const std::vector<HeadlessEffect>& HeadlessEffectsPlayed() {
    return state.effects;
}
std::uint16_t HeadlessShownPixel565(int x, int y) {
    const SDL_Surface* shown = state.shown;
    if (!shown || x < 0 || y < 0 || x >= shown->w || y >= shown->h) return 0;
    return reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(shown->pixels) + y * shown->pitch)[x];
}

const SDL_Surface* HeadlessShownPicture() {
    return state.shown;
}

bool HeadlessFullscreen() {
    return state.display.fullscreen;
}
void HeadlessSetPage(bool page) {
    state.page = page;
    state.pageFillsScreen = false;
}
void HeadlessSetPageFillsScreen(bool fills) {
    state.pageFillsScreen = fills;
}
bool HeadlessPageFillsScreen() {
    return state.pageFillsScreen;
}
int HeadlessWindowScale() {
    return state.display.scale;
}

void HeadlessSetDesktop(int width, int height, int usableWidth, int usableHeight) {
    state.desktopWidth = width;
    state.desktopHeight = height;
    // The usable area is consulted when a display is opened or switched; a window already open
    // keeps its scale.
    state.usableWidth = usableWidth;
    state.usableHeight = usableHeight;
}

namespace {
// The window, or the whole screen (as large as the window where no desktop was set).
void OutputSize(int* width, int* height) {
    *width = ScreenWidth * state.display.scale;
    *height = ScreenHeight * state.display.scale;
    // Both sizes are needed: fullscreen on a 1920x1080 desktop gives just that, while a window at
    // scale 2 gives 1280x960.
    if (state.display.fullscreen && state.desktopWidth > 0 && state.desktopHeight > 0) {
        *width = state.desktopWidth;
        *height = state.desktopHeight;
    }
}
} // namespace

SDL_Rect HeadlessPicturePlace() {
    int width, height;
    OutputSize(&width, &height);
    return PicturePlace(width, height, ScalingOf(state.display));
}

SDL_Surface* HeadlessScreenshot() {
    if (!state.shown) return nullptr;
    int width, height;
    OutputSize(&width, &height);
    const SDL_Rect place = HeadlessPicturePlace();
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888);
    if (!shot) return nullptr;
    // Black first, so that whatever the picture does not cover has a defined colour.
    SDL_FillRect(shot, nullptr, SDL_MapRGB(shot->format, 0, 0, 0));
    if (PictureConverterInit(shot->format->format)) DrawPictureScaled(state.shown, shot, place);
    return shot;
}

void HeadlessKeepScreen(bool keep) {
    kept.on = keep;
    // Nothing is drawn yet: the next picture shown fills the screen whole. Switching off leaves
    // the last surface readable.
    kept.stale = true;
}

const SDL_Surface* HeadlessKeptScreen(int* rowsDrawn) {
    if (rowsDrawn) *rowsDrawn = kept.rowsDrawn;
    // The surface is freed when the output size changes or at HeadlessReset, so fetch the pointer
    // again after either.
    return kept.surface;
}

int HeadlessDebugBreaks() {
    return state.debugBreaks;
}

void HeadlessPullAudio(std::int16_t* stereo, int frames) {
    // The check also keeps a negative count from turning into a huge size_t.
    if (stereo && frames > 0) MixAudio(stereo, static_cast<size_t>(frames));
}

void HeadlessWaitForMusic() {
    WaitForMusicDecode();
}

std::uint16_t BackBufferPixel565(int x, int y) {
    // Reads the buffer being drawn, which may be ahead of the picture on screen that
    // HeadlessShownPixel565 reads.
    const SDL_Surface* backBuffer = BackBuffer();
    if (!backBuffer || x < 0 || y < 0 || x >= backBuffer->w || y >= backBuffer->h) return 0;
    return reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(backBuffer->pixels) +
                                           y * backBuffer->pitch)[x];
}

void BackBufferPixelRGB(int x, int y, int* r, int* g, int* b) {
    Uint8 r8 = 0, g8 = 0, b8 = 0;
    if (const SDL_Surface* backBuffer = BackBuffer())
        SDL_GetRGB(BackBufferPixel565(x, y), backBuffer->format, &r8, &g8, &b8);
    *r = r8;
    *g = g8;
    *b = b8;
}

void PlatformNoteText(int x, int y, const char* text) {
    // Once 32 texts are noted, further ones in the same frame are dropped.
    if (state.drawing.count == HeadlessFrameTextCapacity) return;
    FrameText& noted = state.drawing.texts[state.drawing.count++];
    noted.x = x;
    noted.y = y;
    // Passed through "%s" so that percent signs in the text are copied as they are; longer texts
    // are cut to fit.
    std::snprintf(noted.text, sizeof noted.text, "%s", text);
}

int HeadlessFrameTextCount() {
    return state.presentedTexts.count;
}

const char* HeadlessFrameText(int index, int* x, int* y) {
    if (index < 0 || index >= state.presentedTexts.count) return nullptr;
    const FrameText& noted = state.presentedTexts.texts[index];
    if (x) *x = noted.x;
    if (y) *y = noted.y;
    // Points into the stored frame, so the next present or a reset changes what it holds; copy it
    // to keep it.
    return noted.text;
}
