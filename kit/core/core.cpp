// Start-up and shut-down, the message pump, frame timing, device queries, the kit's own keys and the
// pause: the parts of the kit that go through the platform seam.
#include "kit/core/core.h"
#include "kit/core/audio.h"
#include "kit/core/display.h"
#include "kit/core/draw.h"
#include "kit/core/files.h"
#include "kit/core/language.h"
#include "kit/core/log.h"
#include "kit/core/platform.h"
#include "kit/core/settings.h"
#include "kit/kit.h"
#include "kit/os/os.h"

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

bool started = false; // between a KitInit that succeeded and KitEnd
bool windowed = true;
std::string startFailure;
bool presentedOnce = false;
std::uint32_t presentedFrames = 0;
bool framePacing = true;

// The kit's own keys, DirectInput codes.
constexpr int KitKeyPause = 0xC5;
constexpr int KitKeyP = 0x19;
constexpr int KitKeyMute = 0x32; // M
constexpr int KitKeyF11 = 0x57;
constexpr int KitKeyEnter = 0x1C;
constexpr int KitKeyPadEnter = 0x9C;
constexpr int KitKeyLeftAlt = 0x38;
constexpr int KitKeyRightAlt = 0xB8;

// Pause: the game stands still exactly as it does behind an inactive window, while the last frame
// shown stays on screen dimmed, with a word on how to go on. The overlay is the kit's own picture;
// the game's back buffer is left as the game drew it.
bool pauseWanted = false;
bool altDown[2] = {false, false};  // left, right
bool takenDown[KeyCount] = {};     // keys whose press the kit took: their release is the kit's too
SDL_Surface* shownFrame = nullptr; // a copy of the last frame presented
SDL_Surface* overlay = nullptr;
constexpr Uint8 PausedDim = 96; // of 255
constexpr int PausedTextSize = 32;
constexpr int ResumeTextSize = 16;

// A notice from the kit (M: the music off or on), for about two seconds, in a box at the top centre
// of the picture shown. Like the pause overlay it is drawn on a copy of the game's frame, never into
// the back buffer, so no trace, replay or test that reads the game's frame ever sees it. It runs on
// the platform's clock: a menu waiting for a key shows it and takes it away again, between frames.
constexpr std::uint32_t NoticeMilliseconds = 2000;
constexpr int NoticeTextSize = 16;
constexpr int NoticeTop = 36; // below the hit-point bar and the countdown
constexpr int NoticePadX = 8, NoticePadY = 4;
constexpr Uint8 NoticeBackground = 24, NoticeBorder = 200; // greys
// Since the last frame presented, the wait in which a notice is shown at once rather than with the
// next frame: two retraces, so that a game presenting every frame never shows a picture in between.
constexpr std::uint32_t FrameGapMilliseconds = 34;
const char* noticeText = nullptr; // as written; translated when drawn
std::uint32_t noticeSince = 0;
const char* noticeOnScreen = nullptr; // the notice the picture on screen carries, if any
std::uint32_t lastPresentAt = 0;
SDL_Surface* composed = nullptr; // the game's frame with the notice over it

// The copy of the game's frame is brought up to date row by row: most frames leave most rows as
// they were (the sky, the ground), and the rows that changed are what a platform needs to send on.
std::uint64_t shownFrameNumber = 0; // counts on across restarts of the kit, so a number means one frame
bool shownRowsChanged[ScreenHeight];

void KeepShownFrame(const SDL_Surface* frame) {
    const size_t rowBytes = static_cast<size_t>(ScreenWidth) * sizeof(Uint16);
    for (int y = 0; y < ScreenHeight; ++y) {
        const Uint8* from = static_cast<const Uint8*>(frame->pixels) + y * frame->pitch;
        Uint8* to = static_cast<Uint8*>(shownFrame->pixels) + y * shownFrame->pitch;
        shownRowsChanged[y] = std::memcmp(to, from, rowBytes) != 0;
        if (shownRowsChanged[y]) std::memcpy(to, from, rowBytes);
    }
    ++shownFrameNumber;
}

// The kit's own pictures the size and format of the back buffer, black as the back buffer starts.
// The pause overlay and the notice's copy are made when first needed, not at start-up, where the
// first frame would wait for them.
SDL_Surface* BlankPicture() {
    return SDL_CreateRGBSurfaceWithFormat(0, ScreenWidth, ScreenHeight, 16, BackBuffer()->format->format);
}
SDL_Surface* MadeWhenNeeded(SDL_Surface** picture) {
    if (!*picture) *picture = BlankPicture();
    return *picture;
}

// The notice to show now, null when there is none.
const char* NoticeDue() {
    return noticeText && PlatformMillis() - noticeSince < NoticeMilliseconds ? noticeText : nullptr;
}

void DrawNotice(SDL_Surface* on, const char* notice) {
    const char* text = Translate(notice);
    const int width = TextWidth(NoticeTextSize, text);
    const SDL_Rect box{(ScreenWidth - width) / 2 - NoticePadX, NoticeTop, width + 2 * NoticePadX,
                       NoticeTextSize + 2 * NoticePadY};
    const SDL_Rect inside{box.x + 1, box.y + 1, box.w - 2, box.h - 2};
    SDL_FillRect(on, &box, SDL_MapRGB(on->format, NoticeBorder, NoticeBorder, NoticeBorder));
    SDL_FillRect(on, &inside, SDL_MapRGB(on->format, NoticeBackground, NoticeBackground, NoticeBackground));
    DrawTextOn(on, NoticeTextSize, box.x + NoticePadX, box.y + NoticePadY, text,
               SDL_Colour{255, 255, 255, 255});
}

// The picture to hand the platform for the game's frame: the frame itself, or a copy with the notice.
SDL_Surface* WithNotice(SDL_Surface* frame) {
    noticeOnScreen = NoticeDue();
    if (!noticeOnScreen || !MadeWhenNeeded(&composed)) return frame;
    SDL_BlitSurface(frame, nullptr, composed, nullptr);
    DrawNotice(composed, noticeOnScreen);
    return composed;
}

void ShowPauseOverlay() {
    if (!shownFrame || !MadeWhenNeeded(&overlay)) return;
    SDL_SetSurfaceColorMod(shownFrame, PausedDim, PausedDim, PausedDim);
    SDL_BlitSurface(shownFrame, nullptr, overlay, nullptr);
    SDL_SetSurfaceColorMod(shownFrame, 255, 255, 255);
    // TRANSLATORS: over the dimmed picture while the game is paused, in 32-pixel text.
    const char* paused = Translate("ポーズ中");
    // TRANSLATORS: below it in 16-pixel text, at most 640 pixels (about 80 Latin letters).
    const char* resume = Translate("Ｐ・Pauseキー・パッドのStartで再開");
    const SDL_Colour white{255, 255, 255, 255};
    const int pausedY = ScreenHeight / 2 - PausedTextSize;
    DrawTextOn(overlay, PausedTextSize, (ScreenWidth - TextWidth(PausedTextSize, paused)) / 2, pausedY,
               paused, white);
    DrawTextOn(overlay, ResumeTextSize, (ScreenWidth - TextWidth(ResumeTextSize, resume)) / 2,
               pausedY + PausedTextSize + ResumeTextSize, resume, white);
    noticeOnScreen = NoticeDue();
    if (noticeOnScreen) DrawNotice(overlay, noticeOnScreen);
    PlatformShow(overlay);
}

// Puts a notice up or takes it down between frames: while the game waits (a menu's retraces and
// key wait, a pause). A game that presents frames gets it with its next frame instead.
void RefreshNotice() {
    if (!shownFrame || NoticeDue() == noticeOnScreen) return;
    if (pauseWanted && started) {
        ShowPauseOverlay();
    } else if (PlatformMillis() - lastPresentAt >= FrameGapMilliseconds) {
        PlatformShow(WithNotice(shownFrame));
    }
}

// Holds while paused, the window's messages handled all the while; the frame shown before the
// pause comes back when it ends.
void HoldWhilePaused() {
    if (!pauseWanted || !started || PlatformClosing()) return;
    LogLine("paused");
    ShowPauseOverlay();
    while (pauseWanted && !PlatformClosing()) {
        PlatformWaitForMessages(10);
        if (pauseWanted) RefreshNotice();
    }
    if (shownFrame) PlatformShow(WithNotice(shownFrame));
    LogLine("playing on");
}

// Both platforms are running the same loop; while the window is inactive nothing but the message
// pump may run, so every pumping, input, waiting or drawing call starts here. A pause holds there
// too, except just before a frame is presented: that frame is shown first.
void HoldWhileInactive(bool mayPause = true) {
    if (!started) return;
    while (!PlatformClosing() && !PlatformActive())
        PlatformWaitForMessages(10);
    if (mayPause) HoldWhilePaused();
}

} // namespace

namespace {

// The length of the UTF-8 sequence at text[at] and its code point, or 0 when it is not one.
std::size_t Utf8Sequence(std::string_view text, std::size_t at, std::uint32_t* code) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    if (length == 0 || text.size() - at < length) return 0;
    std::uint32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        value = (value << 6) | (next & 0x3F);
    }
    constexpr std::uint32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < Smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *code = value;
    return length;
}

// What a terminal acts on rather than shows: C0 and C1 controls (0x9B starts an escape sequence as
// ESC [ does), DEL, and the marks that reorder the text around them.
bool Harmful(std::uint32_t code) {
    return code < 0x20 || (code >= 0x7F && code < 0xA0) || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069) || code == 0x200E || code == 0x200F;
}

} // namespace

namespace {

// Text with what a terminal would act on escaped, up to maxChars characters; *rest tells whether
// some was left out. A quote character in the text is escaped too.
std::string Escaped(std::string_view text, std::size_t maxChars, char quote, bool* rest) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t shown = 0; at < text.size() && shown < maxChars; ++shown) {
        std::uint32_t code = 0;
        const std::size_t length = Utf8Sequence(text, at, &code);
        char escaped[16];
        if (length == 0) {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(text[at]));
            out += escaped;
            at += 1;
            continue;
        }
        if ((quote != '\0' && code == static_cast<unsigned char>(quote)) || code == '\\') {
            out += '\\';
            out += static_cast<char>(code);
        } else if (Harmful(code)) {
            if (code < 0x80)
                std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(code));
            else
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(code));
            out += escaped;
        } else {
            out.append(text.substr(at, length));
        }
        at += length;
    }
    *rest = at < text.size();
    return out;
}

} // namespace

std::string QuotedText(std::string_view text, bool cut, char quote) {
    bool rest = false;
    std::string out = quote + Escaped(text, QuotedChars, quote, &rest) + quote;
    if (cut || rest) out += " (cut short)";
    return out;
}

std::string EscapedText(std::string_view text) {
    bool rest = false;
    return Escaped(text, text.size(), '\0', &rest);
}

std::FILE* OpenRegularFile(const char* path, std::string* why) {
    return OsOpenRegularFile(path, why);
}

std::FILE* CreateNewFile(const char* path, bool* taken, std::string* why) {
    return OsCreateNewFile(path, taken, why);
}

bool FileHeldOpen(const char* path) {
    return OsFileHeldOpen(path);
}

bool OutputWritten(std::FILE* stream, const char* program, const char* output, std::FILE* err) {
    errno = 0;
    const bool flushed = std::fflush(stream) == 0;
    const int error = errno;
    if (flushed && !std::ferror(stream)) return true;
    if (error != EPIPE)
        std::fprintf(err, "%s: %s could not be written whole (%s)\n", program, output,
                     error != 0 ? std::strerror(error) : "a write failed");
    return false;
}

void RaiseDebugBreak() {
    PlatformNoteDebugBreak();
    if (OsDebuggerAttached()) {
        OsBreakIntoDebugger();
        return;
    }
    LogLine("debug break: a state that cannot occur was reached; carrying on");
}

void KitPrepareProcess() {
    OsHardenProcess();
}

int ChangeWindowMode(int windowedMode) {
    windowed = windowedMode != 0;
    return 0;
}

void SetStartFailure(const char* format, ...) {
    if (!startFailure.empty()) return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    startFailure = text;
}

const char* KitStartFailure() {
    return startFailure.c_str();
}

int KitInit() {
    if (started) return 0;
    startFailure.clear();
    LogOpen();
    LogLine("barnstorm starting on the %s platform", PlatformName);
    for (const auto& [name, dropped] : OsIgnoreRelativeUserFolders()) {
        const bool list = std::string_view(name).ends_with("_DIRS");
        LogLine("%s%s%s %s: ignored, as the XDG base directory rules say", name.c_str(), list ? ": " : "=",
                QuotedText(dropped).c_str(),
                !list                                    ? "is not an absolute path"
                : dropped.find(':') == std::string::npos ? "is not absolute"
                                                         : "are not absolute");
    }
    PathsInit();
    LanguageInit();
    if (!DrawingInit()) {
        LogLine("could not make the back buffer: %s", SDL_GetError());
        SetStartFailure("could not make the picture's back buffer (%s)", SDL_GetError());
        LogClose();
        return -1;
    }
    SettingsLoad();
    SetMusicMuted(GetSettingNumber("mute", 0, 1, 0) == 1);
    DisplayMode mode = StartingDisplay(windowed);
    TextStartFontSearch();
    if (PlatformInit(&mode) != 0) {
        TextShutdown();
        DrawingShutdown();
        SetStartFailure("the window could not be opened");
        LogLine("the kit could not start: %s", startFailure.c_str());
        LogClose();
        return -1;
    }
    started = true;
    DisplayStarted(mode);
    presentedOnce = false;
    pauseWanted = false;
    altDown[0] = altDown[1] = false;
    std::memset(takenDown, 0, sizeof takenDown);
    shownFrame = BlankPicture();
    ++shownFrameNumber; // a new copy: the first frame presented into it follows no frame shown before
    noticeText = noticeOnScreen = nullptr;
    presentedFrames = 0;
    if (!TextInit()) LogLine("no font: texts will not be drawn");
    AudioInit();
    LogLine("started");
    return 0;
}

int KitEnd() {
    if (!started) return -1;
    AudioShutdown();
    TextShutdown();
    DrawingShutdown();
    LanguageShutdown();
    PlatformShutdown();
    SDL_FreeSurface(shownFrame);
    SDL_FreeSurface(overlay);
    SDL_FreeSurface(composed);
    shownFrame = overlay = composed = nullptr;
    noticeText = noticeOnScreen = nullptr;
    pauseWanted = false;
    started = false;
    LogLine("shut down");
    LogClose();
    return 0;
}

namespace {

void TogglePause() {
    pauseWanted = !pauseWanted;
}

void ToggleMute() {
    SetMusicMuted(!MusicMuted());
    LogLine(MusicMuted() ? "music muted" : "music on");
    SetSetting("mute", MusicMuted() ? "1" : "0");
    // TRANSLATORS: a notice at the top of the screen for two seconds after M, in 16-pixel text.
    noticeText = MusicMuted() ? TranslateLater("音楽オフ") : TranslateLater("音楽オン");
    noticeSince = PlatformMillis();
}

// The kit's own keys and what they do; withAlt: only while an Alt key is held. Adding a key of the
// kit's is one line here.
struct KitKey {
    int code;
    bool withAlt;
    void (*act)();
};
const KitKey KitKeys[] = {
    {KitKeyPause, false, TogglePause},     {KitKeyP, false, TogglePause},
    {KitKeyMute, false, ToggleMute},       {KitKeyF11, false, ToggleFullscreen},
    {KitKeyEnter, true, ToggleFullscreen}, {KitKeyPadEnter, true, ToggleFullscreen},
};

} // namespace

bool TakeKitKey(int code, bool down, bool repeat) {
    if (code <= 0 || code >= KeyCount) return false;
    // Alt begins the window chords, so it never reaches the game: a press of Alt alone must not end
    // a wait for any key before the Enter of Alt+Enter comes.
    if (code == KitKeyLeftAlt || code == KitKeyRightAlt) {
        altDown[code == KitKeyRightAlt] = down;
        return true;
    }
    if (!down && takenDown[code]) {
        takenDown[code] = false;
        return true;
    }
    for (const KitKey& key : KitKeys) {
        if (key.code != code || (key.withAlt && !altDown[0] && !altDown[1])) continue;
        if (down) {
            takenDown[code] = true;
            if (!repeat && started) key.act();
        }
        return true;
    }
    return false;
}

void PadStartPressed() {
    TogglePause();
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

FrameChanges ChangesOf(const void* picture) {
    if (!shownFrame || picture != shownFrame) return FrameChanges{};
    return FrameChanges{shownFrameNumber, shownRowsChanged};
}

const char* ShownNotice() {
    return noticeOnScreen ? Translate(noticeOnScreen) : nullptr;
}

void WaitForActiveWindow() {
    HoldWhileInactive();
}

int PumpMessages() {
    if (!started) return -1;
    HoldWhileInactive();
    PlatformPump();
    RefreshNotice();
    return PlatformClosing() ? -1 : 0;
}

void SetLeavingHandler(void (*handler)()) {
    OsSetLeavingHandler(handler);
}

int PresentFrame() {
    if (!started) return -1;
    HoldWhileInactive(false);
    SDL_Surface* frame = BackBuffer();
    if (shownFrame) KeepShownFrame(frame);
    ++presentedFrames; // counted before a headless hook runs inside present
    lastPresentAt = PlatformMillis();
    // The copy, which stays as shown while the game draws its next frame: the platform may need to
    // draw it again before then (the window uncovered or resized).
    PlatformPresent(WithNotice(shownFrame ? shownFrame : frame));
    if (!presentedOnce) {
        // Wall-clock time, so that start-up can be measured from outside, from the moment of exec.
        presentedOnce = true;
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        LogLine("first frame presented at %.6f s after the epoch",
                std::chrono::duration<double>(now).count());
        // What the first frame did not wait for. The title's music, started before it, begins now.
        PlatformStartLateDevices();
        if (PlatformOpensAudioDevice) AudioOpenDevice();
    }
    HoldWhilePaused();
    return 0;
}

int WaitRetrace(int count) {
    if (!started) return -1;
    for (int i = 0; i < count; ++i) {
        // Once the window is closing no frame is left to pace: the scenes that see it on their way
        // out (each waits before it looks) must not hold the window open for their waits.
        if (PlatformClosing()) break;
        HoldWhileInactive();
        if (framePacing)
            PlatformWaitRetrace();
        else
            PlatformPump();
        RefreshNotice();
    }
    return 0;
}

std::uint32_t PresentedFrameCount() {
    return presentedFrames;
}

int SetFramePacing(int paced) {
    framePacing = paced != 0;
    return 0;
}

bool FramePacing() {
    return framePacing;
}

int ReadKeyboard(std::uint8_t keys[KeyCount]) {
    return started ? PlatformReadKeyboard(keys) : -1;
}
std::uint32_t KeyboardEventCount() {
    return started ? PlatformKeyboardEvents() : 0;
}
int GetJoypadCount() {
    // The highest number plugged in: a pad keeps its number when one below it is pulled out.
    for (int n = MaxJoypads; started && n >= 1; --n)
        if (PlatformJoypadAttached(n)) return n;
    return 0;
}
int ReadJoypad(int number, JoypadReading* reading) {
    return started && reading ? PlatformReadJoypad(number, reading) : -1;
}
std::uint32_t JoypadEventCount(int number) {
    return started ? PlatformJoypadEvents(number) : 0;
}
int ReadMouse(MouseReading* reading) {
    return started && reading ? PlatformReadMouse(reading) : -1;
}
int IsWindowActive() {
    return started && PlatformActive() ? 1 : 0;
}
int IsWindowClosing() {
    return started && PlatformClosing() ? 1 : 0;
}
std::uint32_t MilliClock() {
    return started ? PlatformMillis() : SDL_GetTicks();
}

void SleepMilliseconds(int ms) {
    if (started)
        PlatformSleep(ms);
    else
        SDL_Delay(static_cast<Uint32>(ms < 0 ? 0 : ms));
}
