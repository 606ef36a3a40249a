// The kit's OS services that the desktop systems (the Unix systems and Windows) share: the game
// owns its window there, where the browser's page holds it (kit/os/web.cpp).
#include "kit/os/os.h"

#include <SDL.h>

// The window is closed to leave, which PumpMessages tells the game: nothing leaves without a word.
void OsSetLeavingHandler(void (*)()) {}

// The game's files are all there from the start.
void OsAwaitGameFile(const char*) {}
void OsFirstFrameShown() {}

// The window is the platform's to size and to put on the whole screen.
bool OsPageHoldsWindow() {
    return false;
}
void OsPageFillsScreen(bool) {}
bool OsPageFillingScreen() {
    return false;
}
// The window's own surface shows the picture; nothing waits for a page.
SDL_Surface* OsPagePicture(int, int) {
    return nullptr;
}
void OsShowPictureRows(const SDL_Rect*, int) {}
void OsLetPageRun() {}
