// The display's connection on Linux and the other Unix systems: an X server that goes away would
// have the X library end the process where it stands (exit(1), inside whatever call found the
// connection gone), the stage's recording left half written. Apart from kit/os/posix.cpp, since the X
// headers define words (None, Bool, Status) that the rest of the OS code uses as names.
#include "kit/os/os.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace {

// Set on the frame loop's thread, inside the X library's call that found the connection gone.
bool displayLost = false;

// The X library's own handler prints the error and lets the exit handler end the process: this one
// says nothing (Log.txt will), and the exit handler, by returning, keeps the process. The library then
// fails every call on the connection, and the game ends as if its window were closed.
int QuietIOError(Display*) {
    return 0;
}
void KeepTheProcess(Display*, void*) {
    displayLost = true;
}

// The X library reads the compose table XCOMPOSEFILE names instead of the locale's; an empty one
// gives an input method with no compose sequences. A dead key then also reaches the game as a key,
// where the table would have held it back for the character it starts.
constexpr const char* ComposeFileVariable = "XCOMPOSEFILE";
constexpr const char* NoComposeTable = "/dev/null";

} // namespace

void OsSetVideoEnvironment() {
    setenv(ComposeFileVariable, NoComposeTable, 1);
}

void OsWatchDisplay(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // SDL loads the X library itself, privately: its calls are looked up in it as loaded. An X library
    // older than 1.7 has no exit handler, and ends the process as it always did.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return;
    using IOErrorHandler = int (*)(Display*);
    using ExitHandler = void (*)(Display*, void*);
    auto setHandler = reinterpret_cast<IOErrorHandler (*)(IOErrorHandler)>(dlsym(x11, "XSetIOErrorHandler"));
    auto setExit =
        reinterpret_cast<void (*)(Display*, ExitHandler, void*)>(dlsym(x11, "XSetIOErrorExitHandler"));
    if (setHandler && setExit) {
        setHandler(QuietIOError);
        setExit(info.info.x11.display, KeepTheProcess, nullptr);
    }
    dlclose(x11); // SDL's own reference keeps it loaded
}

bool OsDisplayLost() {
    return displayLost;
}
