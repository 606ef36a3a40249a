// The real platform: an SDL2 window, its events, the keyboard, joypads and mouse, and frame pacing.
#include "kit/core/audio.h"
#include "kit/core/core.h"
#include "kit/core/platform.h"
#include "kit/core/scaling.h"
#include "kit/os/os.h"
#include "kit/platform/sdl/keycodes.h"
#include "kit/platform/sdl/pacing_clock.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int64_t NanosPerSecond = 1'000'000'000;
constexpr int RetracesPerSecond = 60;
// A vsync that returns sooner than this is not pacing the game (a 120/144 Hz monitor, a compositor
// that ignores it): the timer takes over.
constexpr std::int64_t TooShortFrameNanos = 15'000'000;
constexpr int ShortFramesBeforeTimer = 20;

// A pad SDL knows (its mapping database, or SDL_GAMECONTROLLERCONFIG) is read by layout: the south
// face button is button 1, the d-pad moves as the left stick does, and Start belongs to the kit
// (pause). Any other pad is read by its driver's numbering, its first hat moving like a d-pad.
struct Joypad {
    SDL_Joystick* joystick = nullptr;
    SDL_GameController* controller = nullptr; // null for a pad SDL has no mapping for
    SDL_JoystickID instance = -1;
    std::uint32_t events = 0;
};

// The X11 window class and the Wayland app id the desktop entry groups the window by.
constexpr const char* WindowClass = "barnstorm";
constexpr const char* WaylandAppId = "io.github.barnstorm.Barnstorm";

SDL_Window* window = nullptr;
// Two ways to the screen. Where the display runs at 60 Hz, an accelerated renderer for its vsync: the
// frame goes up as a 16-bit texture and the GPU scales it. Everywhere else, the window's own surface
// (X11 shared memory): the frame is converted and scaled straight into it in one pass, and only the
// rows that changed since the last frame are sent to the screen. A renderer presents in software only
// where the surface cannot be drawn on (a 30-bit screen).
SDL_Renderer* renderer = nullptr;
SDL_Texture* screen = nullptr;
// For fit scaling on a renderer: the picture at the next whole multiple up, smoothed down from there.
SDL_Texture* sharp = nullptr;
bool throughSurface = false;
SDL_Surface* surface = nullptr; // the window's surface as last drawn on
// In the browser, the picture the page puts on its canvas itself in place of the window's surface
// (OsPagePicture): drawn on as the surface is, its changed rows sent to the page.
SDL_Surface* pagePicture = nullptr;
bool surfaceStale = true;        // resized or new: cleared to black and sent whole at the next show
SDL_Surface* onScreen = nullptr; // the picture shown last, drawn again when the window asks
Scaling scaling = Scaling::Whole;
// Where the 640x480 picture lands in the output, in pixels (not the window's points, which a scaled
// desktop makes larger).
SDL_Rect picture{0, 0, ScreenWidth, ScreenHeight};
bool closing = false;
bool focused = true;
bool minimised = false;
std::uint8_t keys[KeyCount];
std::uint32_t keyboardEvents = 0;
std::uint32_t mouseClicks = 0;
Joypad joypads[MaxJoypads + 1];

// Frame pacing: retrace n falls at start + n/60 s, counted in whole nanoseconds from one anchor so
// that rounding never accumulates into drift.
bool vsync = false;
bool realTime = false; // the frame thread's scheduling, while frames are paced
Clock::time_point anchor;
std::int64_t retraceIndex = 0;
Clock::time_point lastPresent;
int shortFrames = 0;

Clock::time_point RetraceTime(std::int64_t index) {
    return anchor + std::chrono::nanoseconds(index * NanosPerSecond / RetracesPerSecond);
}

// The first retrace of the timer after now (retrace times are rounded down to the nanosecond, so the
// count worked out from now can fall one short).
Clock::time_point NextRetraceAfter(Clock::time_point now) {
    const std::int64_t since = std::chrono::duration_cast<std::chrono::nanoseconds>(now - anchor).count();
    std::int64_t index = since < 0 ? 0 : since * RetracesPerSecond / NanosPerSecond;
    while (RetraceTime(index) <= now)
        ++index;
    return RetraceTime(index);
}

const PacingClock OsClock{Clock::now, OsWaitUntil};
const PacingClock* pacing = &OsClock;

void HandleEvent(const SDL_Event& event);

void OutputSize(int* width, int* height) {
    *width = ScreenWidth;
    *height = ScreenHeight;
    if (renderer)
        SDL_GetRendererOutputSize(renderer, width, height);
    else if (surface)
        *width = surface->w, *height = surface->h;
}

void DropSharpTexture() {
    if (sharp) SDL_DestroyTexture(sharp);
    sharp = nullptr;
}

// A renderer scales to fit through a texture at the next whole multiple up (pixels repeated), smoothed
// down from there; without render targets, whole multiples only.
void MakeSharpTexture() {
    DropSharpTexture();
    SDL_RendererInfo info;
    if (picture.w % ScreenWidth == 0 && picture.w / ScreenWidth == picture.h / ScreenHeight) return;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE)) return;
    const int up = picture.h / ScreenHeight + 1;
    sharp = SDL_CreateTexture(renderer, info.texture_formats[0], SDL_TEXTUREACCESS_TARGET, ScreenWidth * up,
                              ScreenHeight * up);
    if (sharp) SDL_SetTextureScaleMode(sharp, SDL_ScaleModeLinear);
}

void PlacePicture() {
    int width = ScreenWidth, height = ScreenHeight;
    OutputSize(&width, &height);
    picture = PicturePlace(width, height, scaling);
    if (renderer && scaling == Scaling::Fit) MakeSharpTexture();
    if (renderer && scaling == Scaling::Fit && !sharp) {
        picture = PicturePlace(width, height, Scaling::Whole);
        DropSharpTexture();
    }
}

// Draws the picture into the window's surface and sends it to the screen: the rows that changed since
// the last frame, or the whole window when the surface is new (after a resize), cleared to black
// around the picture.
void ShowThroughSurface(SDL_Surface* frame, bool wholeWindow) {
    SDL_Surface* now = pagePicture ? pagePicture : SDL_GetWindowSurface(window);
    if (!now) return;
    if (now != surface || surfaceStale) {
        surface = now;
        surfaceStale = false;
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        PlacePicture();
        wholeWindow = true;
    }
    SDL_Rect changed[ChangedRectsPerFrame];
    const int count = DrawPictureChanges(frame, ChangesOf(frame), surface, picture, wholeWindow, changed,
                                         ChangedRectsPerFrame);
    if (pagePicture) {
        const SDL_Rect all{0, 0, pagePicture->w, pagePicture->h};
        OsShowPictureRows(wholeWindow ? &all : changed, wholeWindow ? 1 : count);
    } else if (wholeWindow) {
        SDL_UpdateWindowSurface(window);
    } else if (count > 0) {
        SDL_UpdateWindowSurfaceRects(window, changed, count);
    }
}

void ShowThroughRenderer() {
    if (!renderer || !screen) return;
    if (sharp && SDL_SetRenderTarget(renderer, sharp) == 0) {
        SDL_RenderCopy(renderer, screen, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, nullptr);
    }
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, sharp ? sharp : screen, nullptr, &picture);
    SDL_RenderPresent(renderer);
}

// Shows what is on screen again: after the window changed size or was uncovered, even while the game
// waits for a key and draws nothing.
void Redraw() {
    if (throughSurface) {
        if (onScreen) ShowThroughSurface(onScreen, true);
    } else {
        ShowThroughRenderer();
    }
}

// The largest window scale, up to the one asked for, whose window fits the desktop's usable area.
int FittingScale(int scale) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(window ? std::max(SDL_GetWindowDisplayIndex(window), 0) : 0, &usable) != 0)
        return scale;
    const int fits = ScaleThatFits(scale, usable.w, usable.h);
    if (fits < scale)
        LogLine("a window of scale %d does not fit the usable %dx%d of the desktop: scale %d", scale,
                usable.w, usable.h, fits);
    return fits;
}

// What asks the game to end besides its window's close: a signal or a console event, or the display
// gone. It ends the same way, its stage recording finished as a quit, and Log.txt says what it was.
void SeeEndRequests() {
    if (closing) return;
    if (const char* request = OsEndRequested()) {
        closing = true;
        LogLine("%s asked the game to end: ending as when its window is closed", request);
    } else if (OsDisplayLost()) {
        closing = true;
        const char* display = SDL_getenv("DISPLAY");
        LogLine("the display went away (the X server of DISPLAY %s closed the connection): ending as when "
                "the window is closed",
                QuotedText(display ? display : "").c_str());
    }
}

// SDL's own pump asks the display server and the devices each time (a read of the X connection, a
// poll of udev's for joypads plugged in): a frame pumps three or four times within a millisecond or
// two, and those asks were a tenth of a paced frame's time. So SDL is asked at most once in that
// long; what it has queued (an event pushed, a joypad added) is handled every time.
constexpr auto SdlPumpInterval = std::chrono::milliseconds(2);
Clock::time_point lastSdlPump;

void PumpEvents() {
    const Clock::time_point now = Clock::now();
    if (now - lastSdlPump >= SdlPumpInterval) {
        SDL_PumpEvents();
        lastSdlPump = now;
    }
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        HandleEvent(event);
    SeeEndRequests();
}

// Sleeps until due, then handles the messages that came meanwhile. Not SDL's wait for an event: on
// X11 (SDL 2.26) a key that ends that wait sends the window a wake-up through a second connection,
// and a window closed at once after that key (Escape on the title) can be gone before the X server
// takes the wake-up; the error that comes back ends the program with status 1. Its wait also looks
// every millisecond while a joypad is plugged in. A wait lasts at most a retrace, so a key is seen
// within one, as a frame of the game would see it.
void SleepAndPump(Clock::time_point due) {
    pacing->waitUntil(due, PumpEvents);
    PumpEvents();
}

void NoPump() {}

// Waits for the next retrace of the timer, handling messages meanwhile. A game that fell more than a
// frame behind (a stall, a dragged window, or vsync presents, which leave the timer behind) starts
// counting afresh instead of racing to catch up. A late frame then returns at once, but a retrace
// the game asked to wait for (wholeRetrace) is still waited whole from that moment: WaitRetrace(n)
// after a pause waits n retraces, not n - 1.
void WaitNextRetrace(bool wholeRetrace) {
    ++retraceIndex;
    Clock::time_point due = RetraceTime(retraceIndex);
    const Clock::time_point now = pacing->now();
    if (now > due + std::chrono::nanoseconds(NanosPerSecond / RetracesPerSecond)) {
        anchor = now;
        retraceIndex = 0;
        if (!wholeRetrace) {
            PumpEvents();
            return;
        }
        retraceIndex = 1;
        due = RetraceTime(retraceIndex);
    }
    pacing->waitUntil(due, PumpEvents);
}

void AttachJoypad(int deviceIndex) {
    if (SDL_JoystickGetDeviceInstanceID(deviceIndex) < 0) return;
    for (int n = 1; n <= MaxJoypads; ++n)
        if (joypads[n].joystick && joypads[n].instance == SDL_JoystickGetDeviceInstanceID(deviceIndex))
            return;
    for (int n = 1; n <= MaxJoypads; ++n) {
        if (joypads[n].joystick) continue;
        SDL_GameController* controller =
            SDL_IsGameController(deviceIndex) ? SDL_GameControllerOpen(deviceIndex) : nullptr;
        SDL_Joystick* joystick =
            controller ? SDL_GameControllerGetJoystick(controller) : SDL_JoystickOpen(deviceIndex);
        if (!joystick) {
            LogLine("joypad %d could not be opened: %s", deviceIndex, SDL_GetError());
            if (controller) SDL_GameControllerClose(controller);
            return; // a joypad that cannot be set up takes no number
        }
        joypads[n].joystick = joystick;
        joypads[n].controller = controller;
        joypads[n].instance = SDL_JoystickInstanceID(joystick);
        ++joypads[n].events;
        LogLine("joypad %d: %s, %s", n, SDL_JoystickName(joystick) ? SDL_JoystickName(joystick) : "(unnamed)",
                controller ? "read by its layout" : "no layout known: read by its driver's numbering");
        return;
    }
    LogLine("joypad ignored: all %d numbers are taken", MaxJoypads);
}

void CloseJoypad(Joypad& pad) {
    if (pad.controller)
        SDL_GameControllerClose(pad.controller); // closes its joystick too
    else if (pad.joystick)
        SDL_JoystickClose(pad.joystick);
    pad.controller = nullptr;
    pad.joystick = nullptr;
}

Joypad* JoypadOf(SDL_JoystickID instance) {
    for (int n = 1; n <= MaxJoypads; ++n)
        if (joypads[n].joystick && joypads[n].instance == instance) return &joypads[n];
    return nullptr;
}

void DetachJoypad(SDL_JoystickID instance) {
    for (int n = 1; n <= MaxJoypads; ++n) {
        if (joypads[n].joystick && joypads[n].instance == instance) {
            CloseJoypad(joypads[n]);
            joypads[n].instance = -1;
            ++joypads[n].events;
            LogLine("joypad %d removed", n);
        }
    }
}

void HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        closing = true;
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            closing = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused = false;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            minimised = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            minimised = false;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            surfaceStale = true; // the window's surface is made anew at its new size
            if (renderer) PlacePicture();
            Redraw();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            Redraw();
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const int code = DirectInputCodeOf(event.key.keysym);
        if (TakeKitKey(code, event.type == SDL_KEYDOWN, event.key.repeat != 0)) break;
        if (code > 0 && !event.key.repeat) {
            keys[code] = event.type == SDL_KEYDOWN ? KeyDownBit : 0x00;
            ++keyboardEvents;
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) ++mouseClicks;
        break;
    case SDL_JOYDEVICEADDED:
        AttachJoypad(event.jdevice.which);
        break;
    case SDL_JOYDEVICEREMOVED:
        DetachJoypad(event.jdevice.which);
        break;
    case SDL_JOYAXISMOTION:
        if (Joypad* pad = JoypadOf(event.jaxis.which)) ++pad->events;
        break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        if (Joypad* pad = JoypadOf(event.jbutton.which)) {
            ++pad->events;
            // A mapped pad's Start comes as a controller event below.
            if (event.type == SDL_JOYBUTTONDOWN && !pad->controller &&
                event.jbutton.button == UnmappedPadStart(SDL_JoystickNumButtons(pad->joystick)))
                PadStartPressed();
        }
        break;
    case SDL_JOYHATMOTION:
        if (Joypad* pad = JoypadOf(event.jhat.which)) ++pad->events;
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START && JoypadOf(event.cbutton.which))
            PadStartPressed();
        break;
    default:
        break;
    }
}

bool DisplayRunsAt60Hz() {
    SDL_DisplayMode mode;
    const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0) return false;
    return mode.refresh_rate >= 59 && mode.refresh_rate <= 61;
}

// An accelerated renderer earns its cost (a GPU driver can take tens of megabytes) only where it
// brings vsync at 60 Hz; everywhere else the window's own surface presents with less work. A page
// takes the picture's changed rows from memory itself, with less work again.
bool OpenPresenting() {
    if (SDL_Surface* page = OsPagePicture(ScreenWidth, ScreenHeight)) {
        if (PictureConverterInit(page->format->format)) {
            pagePicture = page;
            throughSurface = true;
            surfaceStale = true;
            LogLine("presenting through the page's canvas (%s); pacing by its animation frames",
                    SDL_GetPixelFormatName(page->format->format));
            return true;
        }
    }
    vsync = DisplayRunsAt60Hz();
    if (vsync)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) {
        vsync = false;
        // The window's own surface (X11 shared memory), without SDL putting a GL texture behind it. A
        // screen whose pixels SDL cannot write itself (30-bit colour) takes a texture: the same
        // software drawing, shown through it. SDL settles this once, at the first try, so it is chosen
        // here and not tried in turn.
        const bool direct = SDL_GetWindowPixelFormat(window) != SDL_PIXELFORMAT_UNKNOWN;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, direct ? "0" : "1");
        if (direct) {
            SDL_Surface* own = SDL_GetWindowSurface(window);
            if (own && PictureConverterInit(own->format->format)) {
                throughSurface = true;
                surfaceStale = true;
                LogLine("presenting through the window's surface (%s); pacing by a 60 Hz timer",
                        SDL_GetPixelFormatName(own->format->format));
                return true;
            }
        }
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (renderer && !direct)
            LogLine("the screen's pixel format takes no direct drawing; presenting through a texture");
    }
    if (!renderer) return false;
    SDL_RendererInfo info;
    vsync = vsync && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    if (SDL_GetRendererInfo(renderer, &info) == 0)
        LogLine("renderer: %s; pacing by %s", info.name, vsync ? "vsync (60 Hz display)" : "a 60 Hz timer");
    screen = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, ScreenWidth,
                               ScreenHeight);
    if (!screen) return false;
    SDL_SetTextureScaleMode(screen, SDL_ScaleModeNearest);       // pixels stay square blocks at any scale
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE); // the border around the picture
    PlacePicture();
    return true;
}

bool IsSet(const char* value) {
    return value && *value;
}

// Why one video driver the player asked for by name found no display.
std::string WhyDriverFailed(const std::string& driver) {
    const char* display = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if (SDL_strcasecmp(driver.c_str(), "x11") == 0)
        return IsSet(display) ? "cannot connect to DISPLAY " + QuotedText(display) : "DISPLAY is not set";
    if (SDL_strcasecmp(driver.c_str(), "wayland") == 0) {
        if (IsSet(wayland)) return "cannot connect to WAYLAND_DISPLAY " + QuotedText(wayland);
        return IsSet(SDL_getenv("XDG_RUNTIME_DIR"))
                   ? "WAYLAND_DISPLAY is not set, and there is no wayland-0 in XDG_RUNTIME_DIR"
                   : "WAYLAND_DISPLAY and XDG_RUNTIME_DIR are not set";
    }
    std::string known;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        if (SDL_strcasecmp(driver.c_str(), SDL_GetVideoDriver(i)) == 0) return "it could not start";
        known += (known.empty() ? "" : ", ") + std::string(SDL_GetVideoDriver(i));
    }
    return "SDL has no video driver of that name (it has " + known + ")";
}

// The reason a player needs when no display could be reached: usually none is set (a console, a
// service) or the one set is gone; or the driver the player asked for, whatever else is set.
void NoDisplayFailure() {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const char* display = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if (IsSet(asked)) {
        std::string why;
        const std::string list = asked;
        for (size_t at = 0; at <= list.size();) { // SDL takes a list: each was tried, and failed
            const size_t end = std::min(list.find(',', at), list.size());
            const std::string driver = list.substr(at, end - at);
            const bool several = list.find(',') != std::string::npos;
            if (!driver.empty())
                why += (why.empty() ? "" : "; ") + (several ? EscapedText(driver) + ": " : "") +
                       WhyDriverFailed(driver);
            at = end + 1;
        }
        SetStartFailure("no display (SDL_VIDEODRIVER asks for %s: %s)", QuotedText(asked).c_str(),
                        why.c_str());
    } else if (!IsSet(display) && !IsSet(wayland)) {
        SetStartFailure("no display (DISPLAY is not set)");
    } else if (IsSet(display)) {
        SetStartFailure("no display (cannot connect to DISPLAY %s)", QuotedText(display).c_str());
    } else {
        SetStartFailure("no display (cannot connect to WAYLAND_DISPLAY %s)", QuotedText(wayland).c_str());
    }
}

} // namespace

void PlatformSetIcon(SDL_Surface* icon) {
    if (window) SDL_SetWindowIcon(window, icon);
}

bool PlatformInPage() {
    return OsPageHoldsWindow();
}

bool PlatformPageFillsScreen() {
    return OsPageFillingScreen();
}

const char* const PlatformName = "SDL2";
const bool PlatformOpensAudioDevice = true;

// What a failed start and the shutdown both let go of, in the order SDL needs.
static void DestroyWindowAndRenderer() {
    if (screen) SDL_DestroyTexture(screen);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    screen = nullptr;
    renderer = nullptr;
    window = nullptr;
    throughSurface = false;
    surface = nullptr;
    pagePicture = nullptr;
}

void PlatformSetEnvironment() {
    // Read when the video subsystem starts; a value the player set in the environment stays.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", WindowClass, 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", WaylandAppId, 0);
    OsSetVideoEnvironment();
}

int PlatformInit(DisplayMode* mode) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest"); // crisp pixels when scaled on HiDPI screens
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The kit catches every request to end, SIGTERM and SIGINT among them, itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    OsCatchEndRequests();
    // The joypads start after the first frame (PlatformStartLateDevices): finding them walks the
    // system's input devices, which the first frame need not wait for.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        LogLine("SDL could not start: %s", SDL_GetError());
        NoDisplayFailure();
        return -1;
    }
    const char* driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    LogLine("video driver: %s", driver);
    // With no display SDL falls back to drivers that show nothing; a game nobody can see has not
    // started, unless someone asked for exactly that driver.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        !(asked && SDL_strcasecmp(asked, driver) == 0)) {
        LogLine("no display to open a window on");
        NoDisplayFailure();
        return -1;
    }
    // A page scales the window itself (and fills the screen only on a click or key of the player's).
    const bool page = OsPageHoldsWindow();
    mode->scale = page ? 1 : FittingScale(mode->scale);
    scaling = ScalingOf(*mode);
    const Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI |
                         (mode->fullscreen && !page ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window = SDL_CreateWindow("DxLib", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              ScreenWidth * mode->scale, ScreenHeight * mode->scale, flags);
    if (!window || !OpenPresenting()) {
        LogLine("the window could not be opened: %s", SDL_GetError());
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.format == SDL_PIXELFORMAT_UNKNOWN)
            SetStartFailure("the display's colour depth is not supported (SDL cannot draw on this screen)");
        else
            SetStartFailure("the window could not be opened (%s)", SDL_GetError());
        return -1;
    }
    // The frame loop runs on this thread; on a busy machine real-time scheduling, else a raised
    // priority, is what keeps its wake-ups on time. Where the system refuses, the game runs as it is.
    realTime = OsFrameThreadRealTime(true);
    if (realTime)
        LogLine("frame thread: real-time scheduling while its frames are paced");
    else if (SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH) != 0)
        LogLine("frame thread keeps its normal priority (%s)", SDL_GetError());
    OsWatchDisplay(window);
    closing = false;
    focused = true;
    minimised = false;
    std::memset(keys, 0, sizeof keys);
    anchor = pacing->now();
    retraceIndex = 0;
    lastPresent = anchor;
    shortFrames = 0;
    PumpEvents();
    return 0;
}

void PlatformAbandonStart() {
    DestroyWindowAndRenderer();
    SDL_Quit();
}

void PlatformStartLateDevices() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        LogLine("no joypads: SDL could not start them: %s", SDL_GetError());
        return;
    }
    PumpEvents(); // joypads present at start-up arrive as "added" events, like later ones
}

void PlatformShutdown() {
    if (realTime) OsFrameThreadRealTime(false);
    realTime = false;
    for (int n = 1; n <= MaxJoypads; ++n) {
        CloseJoypad(joypads[n]);
        joypads[n] = Joypad{};
    }
    onScreen = nullptr;
    // With the display gone, SDL's closing of the window would wait for ever for the display to say
    // it is unmapped; the window goes with the process instead.
    if (OsDisplayLost()) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
        OsEndServed();
        return;
    }
    DropSharpTexture();
    DestroyWindowAndRenderer();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    SDL_Quit();
    OsEndServed();
}

void PlatformPump() {
    PumpEvents();
}

void PlatformWaitForMessages(int ms) {
    SleepAndPump(pacing->now() + std::chrono::milliseconds(ms));
    // The pacing timer must not count the time spent standing still.
    anchor = pacing->now();
    retraceIndex = 0;
}

// The timer's retraces go on meanwhile: a frame presented after the wait is paced from them.
// The any-key wait looks at the devices, and handles the messages, right before and after each sleep:
// the sleep alone is this.
void PlatformWaitForInput() {
    pacing->waitUntil(NextRetraceAfter(pacing->now()), NoPump);
}

void PlatformShow(SDL_Surface* frame) {
    onScreen = frame;
    if (throughSurface) {
        ShowThroughSurface(frame, false);
        return;
    }
    SDL_UpdateTexture(screen, nullptr, frame->pixels, frame->pitch);
    ShowThroughRenderer();
}

// Fullscreen is the desktop's own resolution, no mode switch; leaving it, SDL gives the window back
// the size and place it had.
void PlatformSetDisplay(DisplayMode* mode) {
    if (OsPageHoldsWindow()) {
        mode->scale = 1;
        OsPageFillsScreen(mode->fullscreen);
        return;
    }
    if (!mode->fullscreen) mode->scale = FittingScale(mode->scale);
    scaling = ScalingOf(*mode);
    if (SDL_SetWindowFullscreen(window, mode->fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        LogLine("the display could not be switched: %s", SDL_GetError());
    int width = 0, height = 0;
    if (!mode->fullscreen) SDL_GetWindowSize(window, &width, &height);
    if (!mode->fullscreen && (width != ScreenWidth * mode->scale || height != ScreenHeight * mode->scale))
        SDL_SetWindowSize(window, ScreenWidth * mode->scale, ScreenHeight * mode->scale);
    surfaceStale = true;
    if (renderer) PlacePicture();
    Redraw();
}

void PlatformPresent(SDL_Surface* frame) {
    if (!FramePacing()) {
        // Timing a replay: no vsync either, or the display's rate would be all it measures; and a
        // thread that never sleeps must not keep a core from the rest of the machine.
        if (vsync) SDL_RenderSetVSync(renderer, 0);
        vsync = false;
        if (realTime) OsFrameThreadRealTime(false);
        realTime = false;
        PlatformShow(frame);
        FrameOnScreen();
        OsLetPageRun();
        PumpEvents();
        return;
    }
    PlatformShow(frame);
    FrameOnScreen();
    if (vsync) {
        const Clock::time_point now = pacing->now();
        const auto frame = std::chrono::duration_cast<std::chrono::nanoseconds>(now - lastPresent).count();
        lastPresent = now;
        shortFrames = frame < TooShortFrameNanos ? shortFrames + 1 : 0;
        if (shortFrames >= ShortFramesBeforeTimer) {
            vsync = false;
            anchor = now;
            retraceIndex = 0;
            LogLine("vsync does not hold 60 frames a second here; pacing by a 60 Hz timer");
        }
        PumpEvents();
        return;
    }
    WaitNextRetrace(false);
}

void PlatformWaitRetrace() {
    WaitNextRetrace(true);
}

bool PlatformActive() {
    return focused && !minimised;
}
bool PlatformClosing() {
    return closing;
}
void PlatformRequestClose() {
    closing = true;
}

int PlatformReadKeyboard(std::uint8_t out[KeyCount]) {
    std::memcpy(out, keys, KeyCount);
    return 0;
}

std::uint32_t PlatformKeyboardEvents() {
    return keyboardEvents;
}

bool PlatformJoypadAttached(int number) {
    return number >= 1 && number <= MaxJoypads && joypads[number].joystick;
}

namespace {

constexpr int FullTilt = 32767;

// A direction pad held one way reads as the stick pushed all the way; let go, the stick reads.
void DirectionOver(int* axis, bool negative, bool positive) {
    if (negative != positive) *axis = negative ? -FullTilt : FullTilt;
}

// The raw button a layout button is wired to, or -1 (wired to an axis or a hat, or not at all).
int RawButtonOf(SDL_GameController* controller, SDL_GameControllerButton button) {
    const SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForButton(controller, button);
    return bind.bindType == SDL_CONTROLLER_BINDTYPE_BUTTON && bind.value.button < 32 ? bind.value.button : -1;
}

void ReadByLayout(SDL_GameController* controller, std::uint32_t raw, JoypadReading* reading) {
    reading->axisX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    reading->axisY = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY);
    auto held = [&](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(controller, b) != 0; };
    DirectionOver(&reading->axisX, held(SDL_CONTROLLER_BUTTON_DPAD_LEFT),
                  held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
    DirectionOver(&reading->axisY, held(SDL_CONTROLLER_BUTTON_DPAD_UP),
                  held(SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    std::uint32_t notButtons = 0;
    for (SDL_GameControllerButton b :
         {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
          SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_START})
        if (const int r = RawButtonOf(controller, b); r >= 0) notButtons |= 1u << r;
    reading->buttons = ButtonsByLayout(raw, RawButtonOf(controller, SDL_CONTROLLER_BUTTON_A), notButtons,
                                       held(SDL_CONTROLLER_BUTTON_A));
}

} // namespace

int PlatformReadJoypad(int number, JoypadReading* reading) {
    if (number < 1 || number > MaxJoypads || !joypads[number].joystick) return -1;
    SDL_Joystick* joystick = joypads[number].joystick;
    if (!SDL_JoystickGetAttached(joystick)) return -1;
    std::uint32_t raw = 0;
    const int buttons = SDL_JoystickNumButtons(joystick);
    for (int b = 0; b < buttons && b < 32; ++b)
        if (SDL_JoystickGetButton(joystick, b)) raw |= 1u << b;
    if (joypads[number].controller) {
        ReadByLayout(joypads[number].controller, raw, reading);
        return 0;
    }
    reading->axisX = SDL_JoystickNumAxes(joystick) > 0 ? SDL_JoystickGetAxis(joystick, 0) : 0;
    reading->axisY = SDL_JoystickNumAxes(joystick) > 1 ? SDL_JoystickGetAxis(joystick, 1) : 0;
    if (SDL_JoystickNumHats(joystick) > 0) {
        const Uint8 hat = SDL_JoystickGetHat(joystick, 0);
        DirectionOver(&reading->axisX, hat & SDL_HAT_LEFT, hat & SDL_HAT_RIGHT);
        DirectionOver(&reading->axisY, hat & SDL_HAT_UP, hat & SDL_HAT_DOWN);
    }
    if (const int start = UnmappedPadStart(buttons); start >= 0) raw &= ~(1u << start); // the kit's, as P is
    reading->buttons = raw;
    return 0;
}

std::uint32_t PlatformJoypadEvents(int number) {
    return number >= 1 && number <= MaxJoypads ? joypads[number].events : 0;
}

int PlatformReadMouse(MouseReading* reading) {
    int x = 0, y = 0;
    const Uint32 buttons = SDL_GetMouseState(&x, &y);
    reading->buttons = static_cast<int>(buttons);
    // The pointer is in the window's points, the picture in the output's pixels.
    int pointsW = 1, pointsH = 1, pixelsW = 1, pixelsH = 1;
    if (window) SDL_GetWindowSize(window, &pointsW, &pointsH);
    OutputSize(&pixelsW, &pixelsH);
    const long px = pointsW > 0 ? static_cast<long>(x) * pixelsW / pointsW : x;
    const long py = pointsH > 0 ? static_cast<long>(y) * pixelsH / pointsH : y;
    reading->insideClientArea = SDL_GetMouseFocus() == window && px >= picture.x && py >= picture.y &&
                                        px < picture.x + picture.w && py < picture.y + picture.h
                                    ? 1
                                    : 0;
    reading->x = picture.w > 0 ? static_cast<int>((px - picture.x) * ScreenWidth / picture.w) : -1;
    reading->y = picture.h > 0 ? static_cast<int>((py - picture.y) * ScreenHeight / picture.h) : -1;
    return 0;
}

std::uint32_t PlatformMouseClicks() {
    return mouseClicks;
}

std::uint32_t PlatformMillis() {
    return SDL_GetTicks();
}

double PlatformSeconds() {
    return std::chrono::duration<double>(pacing->now().time_since_epoch()).count();
}

void PlatformSleep(int ms) {
    SDL_Delay(static_cast<Uint32>(ms < 0 ? 0 : ms));
    PumpEvents();
}

// A real window keeps no account of what the game asked for.
void PlatformNoteMusic(const char*, int) {}
void PlatformNoteEffect(int) {}
void PlatformNoteDebugBreak() {}
void PlatformNoteFileGuarded(const char*) {}
void PlatformNoteText(int, int, const char*) {}

void SetPacingClock(const PacingClock* clock) {
    pacing = clock ? clock : &OsClock;
}
