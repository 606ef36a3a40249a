// The kit's OS services in the browser (emscripten, without threads): emscripten's in-memory files,
// the font packed with the page, music decoded on the one thread there is in each frame's spare time,
// and a retrace wait that hands the thread back to the browser until its next animation frame. The game's
// blocking loops stay as they are: Asyncify unwinds them at each wait and winds them up again when the frame
// comes. The player's folders are kept in IndexedDB, Log.txt is copied to the console and the browser's
// language is set as LANG by kit/os/web.js.
#include "kit/os/os.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* GameFolder = "/barnstorm";
// emscripten's HOME, which kit/os/web.js keeps in IndexedDB.
constexpr const char* WebHome = "/home/web_user";
// IPAGothic, cut at build time to the glyphs the game draws (scripts/web.sh), in the page's data.
constexpr const char* BundledFont = "/fonts/ipag-game.ttf";
constexpr const char* BundledFontName = "IPAGothic (the game's glyphs)";
// IPAGothic is of regular weight: the text module emboldens it, as on the desktop.
constexpr int BundledFontWeight = 400;

// The browser draws at its animation frames only, which come a millisecond or two either side of the
// display's own period: a frame that comes this little before the retrace is due is taken for it, as
// waiting for the next would halve the frame rate. Never more than a whole retrace early, as the
// retrace times stay absolute.
constexpr auto EarlyEnough = std::chrono::milliseconds(4);

// The work beside the frames takes its steps in the retrace wait, before the thread goes back to the
// browser: in the time the frame has to spare before the browser shows it, up to LongestSteps, and
// FewestSteps however late the frame. A step is a packet of music (about 1024 frames of sound, a
// tenth of a millisecond or less), so even FewestSteps decode far faster than the music plays at
// the slowest frame rate a page still plays at. A work's first steps are taken as it starts, so
// that the music starts at once, not a frame late.
constexpr auto LongestSteps = std::chrono::milliseconds(4);
constexpr auto FewestSteps = std::chrono::milliseconds(1);
constexpr auto LeftToTheBrowser = std::chrono::milliseconds(6);

// What the shell keeps when the page may be dropped (SetLeavingHandler).
void (*leavingHandler)() = nullptr;

// The picture the page shows (OsPagePicture), made once.
SDL_Surface* pagePicture = nullptr;

// The work started and not done, in the order started.
std::vector<BesideFrames*> beside;

// Takes steps of each work in turn until the time is up or none has more to do just now.
void TakeSteps(std::chrono::steady_clock::time_point until) {
    for (bool stepped = true; stepped && !beside.empty() && std::chrono::steady_clock::now() < until;) {
        stepped = false;
        for (size_t i = 0; i < beside.size();) {
            const WorkStep step = beside[i]->step();
            if (step == WorkStep::Done) {
                BesideFrames* done = beside[i];
                beside.erase(beside.begin() + static_cast<std::ptrdiff_t>(i));
                done->step = nullptr; // what it holds: its owner holds the work itself still
                continue;
            }
            stepped = stepped || step == WorkStep::More;
            ++i;
        }
    }
}

} // namespace

// clang-format off
EM_ASYNC_JS(void, WaitForAnimationFrame, (), {
    await new Promise(resolve => requestAnimationFrame(resolve));
});
// kit/os/web.js fetches the files the page did not wait for (Module.barnstormLateFiles); a program
// without it (stage-sim under node) has every file there is from the start.
EM_JS(int, GameFileOnItsWay, (const char* path), {
    return Module['barnstormLateFiles'] && Module['barnstormLateFiles'].onItsWay(UTF8ToString(path)) ? 1 : 0;
});
EM_ASYNC_JS(void, AwaitLateGameFile, (const char* path), {
    await Module['barnstormLateFiles'].arrival(UTF8ToString(path));
});
EM_JS(void, StartLateGameFiles, (), {
    if (Module['barnstormLateFiles']) Module['barnstormLateFiles'].start();
});
// The picture's rows go on the game's canvas straight from the game's memory: an ImageData over it
// (made again when the memory grows, which moves it), each run of rows that changed put on its own,
// and nothing copied or converted on the way. web/page.js learns a frame is shown (onFrameShown).
EM_JS(void, PutPictureRows, (const void* pixels, int width, int height, const SDL_Rect* rects, int count), {
    var canvas = Module['canvas'];
    var shown = Module['barnstormPicture'];
    if (!shown || shown.canvas !== canvas || shown.buffer !== HEAPU8.buffer || shown.pixels !== pixels) {
        shown = Module['barnstormPicture'] = {
            canvas: canvas, buffer: HEAPU8.buffer, pixels: pixels, context: canvas.getContext('2d'),
            image: new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height),
        };
    }
    for (var i = 0; i < count; i++) {
        var rect = (rects >> 2) + 4 * i; // x, y, w, h
        shown.context.putImageData(shown.image, 0, 0, HEAP32[rect], HEAP32[rect + 1], HEAP32[rect + 2], HEAP32[rect + 3]);
    }
    if (Module['onFrameShown']) Module['onFrameShown']();
});
// web/page.js fills the screen at once, the picture fitted, within the key press that asked.
EM_JS(void, AskPageToFillScreen, (int fill), {
    if (Module['onFillScreen']) Module['onFillScreen'](!!fill);
});
// As web/page.js tells it; no page (stage-sim under node) fills no screen.
EM_JS(int, PageFillingScreen, (), {
    return Module['barnstormFillsScreen'] && Module['barnstormFillsScreen']() ? 1 : 0;
});
// clang-format on

// The page is the process: it has no standard streams to lose and no pipe to break.
void OsHardenProcess() {}

void OsSetLeavingHandler(void (*handler)()) {
    leavingHandler = handler;
}

// Called by kit/os/web.js when the page is hidden or unloaded, between two of the game's frames (the
// game itself waits for the next one): a closed tab gives the game no frame to end in.
extern "C" EMSCRIPTEN_KEEPALIVE void BarnstormLeaving() {
    if (leavingHandler) leavingHandler();
}

void OsAwaitGameFile(const char* path) {
    if (GameFileOnItsWay(path)) AwaitLateGameFile(path);
}

void OsFirstFrameShown() {
    StartLateGameFiles();
}

// The page shows the game's 640x480 canvas at the size of the page or the screen.
bool OsPageHoldsWindow() {
    return true;
}

void OsPageFillsScreen(bool fill) {
    AskPageToFillScreen(fill ? 1 : 0);
}

bool OsPageFillingScreen() {
    return PageFillingScreen() != 0;
}

// Bytes in the order an ImageData holds them (red first), every pixel opaque: the page puts the rows
// that changed on its canvas as they are. SDL's window surface would have them copied whole at each
// frame, each pixel's alpha set on the way.
SDL_Surface* OsPagePicture(int width, int height) {
    if (!pagePicture)
        pagePicture = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    return pagePicture;
}

void OsShowPictureRows(const SDL_Rect* rects, int count) {
    if (pagePicture && count > 0)
        PutPictureRows(pagePicture->pixels, pagePicture->w, pagePicture->h, rects, count);
}

// A moment's sleep hands the thread to the browser and takes it back at once (Asyncify).
void OsLetPageRun() {
    emscripten_sleep(0);
}

const char* OsProgramName() {
    return "barnstorm";
}

// The browser's developer tools stop at a debugger statement only when open; there is no asking.
bool OsDebuggerAttached() {
    return false;
}

void OsBreakIntoDebugger() {
    emscripten_debugger();
}

std::string OsUserFolder(UserFolderKind kind) {
    const char* home = std::getenv("HOME");
    const std::string base = home && home[0] == '/' ? home : WebHome;
    return base + (kind == UserFolderKind::Settings ? "/.config" : "/.local/state") + GameFolder;
}

// A tab is one thread with files of its own in memory: no other copy changes them between a read
// and the replace. Other tabs' changes meet this one's in the page's store (kit/os/web.js), where the
// replaced file goes once the game hands the thread back: there is nothing here to lock, and no lock
// file to keep.
struct OsLock {};

OsLock* OsOpenLock(const std::string&, std::string*) {
    static OsLock nothingToLock;
    return &nothingToLock;
}

LockTry OsTryLock(OsLock*, std::string*) {
    return LockTry::Held;
}

void OsCloseLock(OsLock*) {}

// The page's data is packed at the root of its file system.
std::string OsInstalledFolder(InstalledFolder) {
    return "/";
}

// The one face there is, packed with the page: it has every glyph the game draws.
bool OsFindFont(const FontWanted&, FontFound* found) {
    struct stat status;
    if (stat(BundledFont, &status) != 0) return false;
    found->path = BundledFont;
    found->index = 0;
    found->family = BundledFontName;
    found->weight = BundledFontWeight;
    found->fit = FontFit::Face;
    return true;
}

// There is no thread: the retrace wait takes the steps.
bool OsStartBesideFrames(BesideFrames* work, std::string*) {
    beside.push_back(work);
    TakeSteps(std::chrono::steady_clock::now() + FewestSteps);
    return true;
}

// No step is under way: the step and what it holds go at once.
void OsStopBesideFrames(BesideFrames* work) {
    beside.erase(std::remove(beside.begin(), beside.end(), work), beside.end());
    work->step = nullptr;
}

void OsWaitForStoppedWork() {}

// Steps the start had no time for (other work took it) are taken now.
void OsFinishBesideFrames(BesideFrames* work) {
    while (std::find(beside.begin(), beside.end(), work) != beside.end())
        if (work->step() == WorkStep::Done)
            beside.erase(std::remove(beside.begin(), beside.end(), work), beside.end());
}

void OsWaitUntil(std::chrono::steady_clock::time_point due, void (*pump)()) {
    const auto now = std::chrono::steady_clock::now();
    TakeSteps(now + std::clamp<std::chrono::steady_clock::duration>(due - LeftToTheBrowser - now, FewestSteps,
                                                                    LongestSteps));
    do {
        WaitForAnimationFrame();
        pump();
    } while (std::chrono::steady_clock::now() + EarlyEnough < due);
}

// The page's environment is the one kit/os/web.js makes: no XDG variable in it to ignore.
std::vector<std::pair<std::string, std::string>> OsIgnoreRelativeUserFolders() {
    return {};
}

// The browser's audio says nothing on a standard stream: nothing to catch.
void OsCatchLibraryMessages() {}

std::vector<std::string> OsReleaseLibraryMessages() {
    return {};
}

// A page is ended by closing its tab, which the page itself handles (kit/os/web.js); no signal and no
// display connection comes to the game.
void OsCatchEndRequests() {}

const char* OsEndRequested() {
    return nullptr;
}

void OsSetVideoEnvironment() {}

void OsWatchDisplay(SDL_Window*) {}

bool OsDisplayLost() {
    return false;
}

void OsEndServed() {}

// The page keeps its folders in the browser's storage for the site, and explains itself.
const char* OsUserFolderAsShown(UserFolderKind kind) {
    return kind == UserFolderKind::Settings ? "the browser's storage for this site: .config/barnstorm/"
                                            : "the browser's storage for this site: .local/state/barnstorm/";
}

const char* OsManualAsShown() {
    return "the page's own help";
}

// The page brings its font; none missing is the page's fault, not the player's.
const char* OsFontAdvice() {
    return "the page's font did not load: reload the page";
}

void OsSayOnTerminal(const std::string& line) {
    std::fputs(line.c_str(), stderr);
}

// The page has one thread, paced by the browser's animation frames.
bool OsFrameThreadRealTime(bool) {
    return false;
}
