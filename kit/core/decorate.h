// Drawing beside the game (decorate.cpp): the shell's extras drawn over the kit's copy of each frame
// presented. The calls the shell makes are public (kit/kit.h); this is what the overlays call.
#pragma once

#include "kit/kit.h"

#include <SDL.h>

// Called by the overlays at each PresentFrame, once the game's frame is kept in the kit's copy
// (kept, with keptRows[y] true where row y changed since the last frame presented): runs the
// shell's decorator. Returns the picture to show, the copy itself when nothing was drawn, or the
// kit's copy with the extras over it; rows[y] says which rows of it differ from the picture this
// returned for the frame before (the copy's changes, and the rows the extras took now and then).
SDL_Surface* DecorateFrame(SDL_Surface* kept, const bool keptRows[ScreenHeight], bool rows[ScreenHeight]);
// Called by KitEnd: the decorated copy let go (the decorator itself stays set).
void DecorationsEnd();
