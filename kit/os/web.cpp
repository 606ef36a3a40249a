// The browser's side of the kit (emscripten, without threads): the font packed with the page, music
// decoded on the one thread there is, and a retrace wait that hands the thread back to the browser
// until its next animation frame. The game's blocking loops stay as they are: Asyncify unwinds them
// at each wait and winds them up again when the frame comes. The player's folders and Log.txt are
// kit/os/web.js's.
#include "kit/core/kit_internal.h"

#include <emscripten.h>

#include <sys/stat.h>

namespace {

// IPAGothic, cut at build time to the glyphs the game draws (scripts/web.sh), in the page's data.
constexpr const char* BundledFont = "/fonts/ipag-game.ttf";
constexpr const char* BundledFontName = "IPAGothic (the game's glyphs)";
// IPAGothic is of regular weight; the texts are meant to be drawn at 600, as on the desktop.
constexpr bool BundledFontIsLight = true;

// The browser draws at its animation frames only, which come a millisecond or two either side of the
// display's own period: a frame that comes this little before the retrace is due is taken for it, as
// waiting for the next would halve the frame rate. Never more than a whole retrace early, as the
// retrace times stay absolute.
constexpr auto EarlyEnough = std::chrono::milliseconds(4);

} // namespace

// clang-format off
EM_ASYNC_JS(void, WaitForAnimationFrame, (), {
    await new Promise(resolve => requestAnimationFrame(resolve));
});
// clang-format on

bool FindDefaultFont(FontFace* face) {
    struct stat status;
    if (stat(BundledFont, &status) != 0) {
        LogLine("no font: %s is missing from the page's data", BundledFont);
        return false;
    }
    face->path = BundledFont;
    face->index = 0;
    face->embolden = BundledFontIsLight;
    LogLine("font: %s (%s)%s", BundledFontName, BundledFont, face->embolden ? ", emboldened" : "");
    return true;
}

// A track is decoded whole, at once: a few hundred milliseconds that fall between two scenes.
bool StartBesideFrames(std::thread*, std::function<void()> work, std::string*) {
    work();
    return true;
}

void WaitUntil(std::chrono::steady_clock::time_point due, void (*pump)()) {
    do {
        WaitForAnimationFrame();
        pump();
    } while (std::chrono::steady_clock::now() + EarlyEnough < due);
}
