// How the 640x480 picture fills a larger output (scaling.cpp): where it lands, and the one pass that
// converts an RGB565 frame into the window's own 32-bit format and scales it there.
#pragma once

#include "kit/core/platform.h"

#include <SDL.h>

#include <cstdint>

// How the picture fills an output larger than 640x480: the largest whole multiple of it, or the
// whole height (or width) with sharp scaling.
enum class Scaling { Whole, Fit };
// Called by the platforms and the display: the scaling a DisplayMode uses, its own or, when the
// player chose none, fit on the whole screen and whole multiples in a window.
Scaling ScalingOf(const DisplayMode& mode);
// The largest window scale, up to the one asked for, whose window fits a usable area of width x
// height (at least 1); a width or height of 0 or less is no limit.
int ScaleThatFits(int scale, int width, int height);

// Where the 640x480 picture lands, centred, on an output of width x height pixels: its largest whole
// multiple, or (fit, or an output too small for any) the largest size of its shape.
SDL_Rect PicturePlace(int width, int height, Scaling scaling);
// Readies the conversion of RGB565 pictures into a 32-bit pixel format, colours exactly as SDL
// converts them. False for a format of another size: the caller presents some other way.
bool PictureConverterInit(Uint32 format);
// Draws a 640x480 RGB565 picture into target (of the format readied above) over place, a rectangle
// PicturePlace gave: a whole multiple by repeating pixels, any other size by sharp scaling (pixels stay
// blocks; only output pixels across the border of two are mixed, by how much of each they cover).
void DrawPictureScaled(const SDL_Surface* picture, SDL_Surface* target, const SDL_Rect& place);
// What changed in the game's frame from one presented frame to the next, for a platform whose screen
// keeps what it was sent, so that it sends only the rows that differ. `frame` numbers the frames
// presented (from 1, never reused while the program runs); rows[y] is true where row y differs from
// the frame numbered one less.
struct FrameChanges {
    std::uint64_t frame = 0;
    const bool* rows = nullptr;
};
// The rectangles a platform sends a frame's changes in: each is a request of its own to the display
// server, and a few cover a frame's changes without sending much that did not change.
constexpr int ChangedRectsPerFrame = 8;
// DrawPictureScaled for a target that keeps what was drawn into it (a window's surface). When the
// last picture this drew there, at the same place, was the game's frame just before this one
// (`changes`, from the core), only the rows that changed are drawn; the same frame again draws
// nothing; anything else draws it all, as does `whole` (something else drew on the target). Gives
// the output rows drawn as at most maxRects rectangles (runs of rows, joined over the shortest gaps)
// and returns how many: 0 when the target already shows the picture.
int DrawPictureChanges(const SDL_Surface* picture, const FrameChanges& changes, SDL_Surface* target,
                       const SDL_Rect& place, bool whole, SDL_Rect* rects, int maxRects);
