// Start-up and shut-down: KitInit and KitEnd, which the shell (main/) calls once a run and the tests
// and tools call around each game they play, with the calls that come before them
// (KitPrepareProcess, ChangeWindowMode) and why a start failed (KitStartFailure).
#include "kit/core/audio.h"
#include "kit/core/core.h"
#include "kit/core/display.h"
#include "kit/core/draw.h"
#include "kit/core/files.h"
#include "kit/core/language.h"
#include "kit/core/log.h"
#include "kit/core/pause_menu.h"
#include "kit/core/platform.h"
#include "kit/core/settings.h"
#include "kit/kit.h"
#include "kit/os/os.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

bool started = false; // between a KitInit that succeeded and KitEnd
bool windowed = true;
std::string startFailure;

} // namespace

bool KitStarted() {
    return started;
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
    startFailure = EscapedLine(text); // SDL's texts among it: what they name comes from outside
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
    PlatformSetEnvironment();
    PathsInit();
    // The settings first: the language the player chose in the options is among them.
    SettingsLoad();
    LanguageInit();
    if (!DrawingInit()) {
        LogLine("could not make the back buffer: %s", SDL_GetError());
        SetStartFailure("could not make the picture's back buffer (%s)", SDL_GetError());
        LogClose();
        return -1;
    }
    PicturesStartPrefetch();
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's allocator is not safe across a fork, where the C library's is: SDL's video
    // start may fork (D-Bus's autolaunch of its session bus), and a child forked while the pictures'
    // thread held the allocator's lock waits for it for ever, its parent with it. Under the sanitizer
    // the pictures are read before the video starts.
    PicturesAwaitPrefetch();
#endif
    SetMusicMuted(GetSettingNumber("mute", 0, 1, 0) == 1);
    DisplayMode mode = StartingDisplay(windowed);
    // What the font and video libraries write on stderr while they start (fontconfig's warning about a
    // locale, libwayland's about its folder) goes to Log.txt, escaped, not to the player's terminal.
    OsCatchLibraryMessages();
    TextStartFontSearch();
    if (PlatformInit(&mode) != 0) {
        TextShutdown();
        LogLibraryMessages("font and video");
        DrawingShutdown();
        PlatformAbandonStart();
        SetStartFailure("the window could not be opened");
        LogLine("the kit could not start: %s", startFailure.c_str());
        LogClose();
        return -1;
    }
    started = true;
    DisplayStarted(mode);
    PumpStart();
    OverlaysStart();
    PauseMenuStart();
    if (!TextInit()) LogLine("no font: texts will not be drawn");
    LogLibraryMessages("font and video");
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
    OverlaysEnd();
    started = false;
    LogLine("shut down");
    LogClose();
    return 0;
}
