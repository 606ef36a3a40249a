// The headless platform (library kit-headless): the kit with no window, no sleeping and no sound
// device, for tests and developer tools that run the real game code; a program that links it instead
// of kit-sdl gets it from KitInit. Devices, focus and closing are scripted through the
// calls below; retraces are counted, not waited for. Game code never includes this header.
#pragma once

#include "kit/kit.h"

// Not <SDL.h>: a tool that includes this must keep its own main(), which SDL.h renames on Windows.
#include <SDL_rect.h>
#include <SDL_surface.h>

#include <cstdint>
#include <string>
#include <vector>

// Hooks that let a test or tool act while the game runs. Each is optional.
struct HeadlessHooks {
    void* context = nullptr;
    void (*onPresent)(void* context) = nullptr; // after every PresentFrame (frame already counted)
    void (*onRetrace)(void* context) = nullptr; // after each retrace waited by WaitRetrace
    void (*onSleep)(void* context) = nullptr;   // on every SleepMilliseconds and SleepUntilInput
    void (*onPump)(void* context) = nullptr;    // on every pass of the message pump
};

// Puts every scripted device, flag, counter and hook back to its initial state. Call between tests.
void HeadlessReset();
void HeadlessSetHooks(const HeadlessHooks& hooks);

// Keys go through the kit first, as on a real keyboard: the kit's own (P, Pause, M) act on the kit
// and never reach the game.
void HeadlessSetKey(int code, bool down);
void HeadlessReleaseAllKeys();
// Whether the game sees any key down (KeyDownBit in ReadKeyboard's state).
bool HeadlessAnyKeyDown();
// One step of answering the input layer's any-key wait, for the sleep hook of a test or tool (that
// wait is what sleeps, a retrace each time): lets go of every key while any is down, since the wait
// first waits for that, else presses key (Enter, in every caller: it sets no InputState bit, so it
// steers nothing).
void HeadlessAnswerAnyKeyWait(int key);
// Plugs in (or updates) joypad number 1-16; Unplug removes it.
void HeadlessSetJoypad(int number, const JoypadReading& reading);
void HeadlessUnplugJoypad(int number);
// Attaches a joypad at the next free number, as a hot-plug would; returns the number.
int HeadlessAttachJoypad(const JoypadReading& reading);
void HeadlessSetMouse(int buttons, bool insideClientArea);
// Moves the pointer to (x, y) of the 640x480 picture; inside the client area exactly when within it.
void HeadlessSetMousePosition(int x, int y);
void HeadlessSetActive(bool active);
void HeadlessRequestClose();
// Makes keyboard reads fail (count times) to exercise the retry path.
void HeadlessFailKeyboardReads(int count);

int HeadlessPresentedFrames();
int HeadlessRetraces();
// What PlayAudioFile was last asked for ("" before any call and after StopMusic).
const char* HeadlessLastAudioPath();
int HeadlessLastAudioMode();
// Every effect PlayEffect started since HeadlessReset, with the frames presented before it (an effect
// of a stage frame is heard with frame + 1, the frame it belongs to).
struct HeadlessEffect {
    int effect;
    int frame;
};
const std::vector<HeadlessEffect>& HeadlessEffectsPlayed();
int HeadlessDebugBreaks();
// Every file the kit's file guards were asked to open since the process started (or the last
// Forget), as the kit named it, whether they let it through or not; HeadlessReset keeps the list.
std::vector<std::string> HeadlessGuardedFiles();
void HeadlessForgetGuardedFiles();

// The headless platform opens no sound device; a test pulls what one would play instead.
constexpr int HeadlessAudioRate = 44100; // frames per second, two interleaved channels
// Mixes the next frames of music (stereo, 2 * frames samples) as the device's callback would.
void HeadlessPullAudio(std::int16_t* stereo, int frames);
// Waits until the playing track is decoded whole (a piece that plays once: as far ahead as its ring
// holds), so that what a pull returns does not depend on how far the decoding thread has got; a pull
// waits for the frames it mixes likewise.
void HeadlessWaitForMusic();

// The display the kit opened or last switched to: fullscreen or not, and the window's scale.
bool HeadlessFullscreen();
int HeadlessWindowScale();
// The platform as a page's (the browser's): the page sizes the picture itself and fills the screen
// when the game asks (HeadlessPageFillsScreen) or by itself (the page's button, the browser's Escape:
// HeadlessSetPageFillsScreen). Off again at HeadlessReset.
void HeadlessSetPage(bool page);
void HeadlessSetPageFillsScreen(bool fills);
bool HeadlessPageFillsScreen();
// The desktop the display opens on, for KitInit and later switches: the whole screen is width x height
// pixels and a window may take up to usableWidth x usableHeight (0: no limit, the default, where the
// whole screen is the largest window). HeadlessReset puts it back.
void HeadlessSetDesktop(int width, int height, int usableWidth, int usableHeight);
// Where the 640x480 picture lands on the output now (the window, or the whole screen).
SDL_Rect HeadlessPicturePlace();
// The picture on screen as the display shows it, scaled to the output: a w x h surface of the SDL
// platform's usual window format (XRGB8888) that the caller frees; null when nothing has been shown.
SDL_Surface* HeadlessScreenshot();

// Keeps a screen as the SDL platform keeps its window's surface: each picture shown from now on is
// drawn over what the one before left, only the rows that changed (off again at HeadlessReset).
void HeadlessKeepScreen(bool keep);
// That screen (owned by the platform; null before a picture is shown), and how many of its rows the
// last picture shown drew (0: it showed the same picture already).
const SDL_Surface* HeadlessKeptScreen(int* rowsDrawn);

// What the screen shows at (x, y): the frame last presented, or the pause overlay over it.
std::uint16_t HeadlessShownPixel565(int x, int y);
// The same picture whole (the platform's; null before anything was shown).
const SDL_Surface* HeadlessShownPicture();

// The back buffer, read back for drawing tests: RGB565 pixel at (x, y), and as 8-bit channels.
std::uint16_t BackBufferPixel565(int x, int y);
void BackBufferPixelRGB(int x, int y, int* r, int* g, int* b);
// The texts DrawText drew for the last presented frame, in drawing order; each at most 255 bytes,
// at most HeadlessFrameTextCapacity of them.
constexpr int HeadlessFrameTextCapacity = 32;
int HeadlessFrameTextCount();
const char* HeadlessFrameText(int index, int* x, int* y);

// Where KitInit looks for the English catalogue (<directory>/en/LC_MESSAGES/barnstorm.mo) instead of
// beside the executable; null or "" goes back to looking beside it.
void SetLocaleDirectory(const char* directory);
