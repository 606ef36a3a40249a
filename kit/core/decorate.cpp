// Drawing beside the game: the shell registers one function that the kit calls at each frame
// presented, and everything it draws lands on a picture of the kit's own, the kit's copy of the
// frame with the extras over it, never in the game's back buffer. So no trace, replay or test that
// reads the game's frame ever sees an extra, and a frame with nothing drawn is shown as it is.
//
// The decorated picture is kept up to date row by row as the copy is: only the rows the game changed
// and the rows the extras took last time are copied back before the extras are drawn again, and
// those rows, with the rows the extras take now, are what a platform sends on.
#include "kit/core/decorate.h"
#include "kit/core/draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

FrameDecorator decorator = nullptr;
bool decorating = false;           // inside the decorator: the Decorate calls draw
SDL_Surface* decorated = nullptr;  // the kit's copy of the frame with the extras drawn over it
SDL_Surface* keptFrame = nullptr;  // the copy the frame being decorated was kept in
const bool* keptChanges = nullptr; // its rows that changed
bool drawnNow = false, drawnLast = false;
bool rowsNow[ScreenHeight], rowsLast[ScreenHeight];

void TakeRows(int top, int height) {
    const int from = std::max(top, 0), to = std::min(top + height, ScreenHeight);
    for (int y = from; y < to; ++y)
        rowsNow[y] = true;
}

// Brings the decorated picture level with the copy at the first extra of a frame: the rows that
// differ are the game's changes and last frame's extras; anything else (nothing drawn last time,
// the picture new) is copied whole.
SDL_Surface* Canvas() {
    if (!decorating || !keptFrame) return nullptr;
    if (drawnNow) return decorated;
    if (!decorated) {
        decorated =
            SDL_CreateRGBSurfaceWithFormat(0, ScreenWidth, ScreenHeight, 16, keptFrame->format->format);
        if (!decorated) return nullptr;
        drawnLast = false;
    }
    const size_t rowBytes = static_cast<size_t>(ScreenWidth) * sizeof(Uint16);
    for (int y = 0; y < ScreenHeight; ++y) {
        if (drawnLast && !keptChanges[y] && !rowsLast[y]) continue;
        std::memcpy(static_cast<Uint8*>(decorated->pixels) + y * decorated->pitch,
                    static_cast<const Uint8*>(keptFrame->pixels) + y * keptFrame->pitch, rowBytes);
    }
    drawnNow = true;
    return decorated;
}

SDL_Colour ColourOf(Colour colour) {
    return SDL_Colour{static_cast<Uint8>((colour >> 16) & 0xFF), static_cast<Uint8>((colour >> 8) & 0xFF),
                      static_cast<Uint8>(colour & 0xFF), 255};
}

int Clamp(int value, int low, int high) {
    return value < low ? low : (value > high ? high : value);
}

} // namespace

void SetFrameDecorator(FrameDecorator function) {
    decorator = function;
}

SDL_Surface* DecorateFrame(SDL_Surface* kept, const bool keptRows[ScreenHeight], bool rows[ScreenHeight]) {
    drawnNow = false;
    std::fill(rowsNow, rowsNow + ScreenHeight, false);
    if (decorator && kept) {
        keptFrame = kept;
        keptChanges = keptRows;
        decorating = true;
        decorator();
        decorating = false;
        keptFrame = nullptr;
        keptChanges = nullptr;
    }
    for (int y = 0; y < ScreenHeight; ++y)
        rows[y] = keptRows[y] || (drawnNow && rowsNow[y]) || (drawnLast && rowsLast[y]);
    std::copy(rowsNow, rowsNow + ScreenHeight, rowsLast);
    drawnLast = drawnNow;
    return drawnNow ? decorated : kept;
}

void DecorationsEnd() {
    SDL_FreeSurface(decorated);
    decorated = nullptr;
    drawnNow = drawnLast = false;
}

int DecorateText(int x, int y, int size, const char* text, Colour colour) {
    if (!text || size <= 0) return -1;
    SDL_Surface* on = Canvas();
    if (!on) return -1;
    TakeRows(y, TextHeight(size));
    return DrawTextOn(on, size, x, y, text, ColourOf(colour));
}

int DecorationTextWidth(int size, const char* text) {
    return size > 0 ? TextWidth(size, text) : 0;
}

int DecorateBox(int x, int y, int width, int height, Colour colour, int alpha) {
    SDL_Surface* on = Canvas();
    if (!on) return -1;
    const int left = std::max(x, 0), right = std::min(x + std::max(width, 0), ScreenWidth);
    const int top = std::max(y, 0), bottom = std::min(y + std::max(height, 0), ScreenHeight);
    if (left >= right || top >= bottom) return 0;
    TakeRows(top, bottom - top);
    const SDL_Colour c = ColourOf(colour);
    const int a = Clamp(alpha, 0, 255);
    if (a == 255) {
        const SDL_Rect box{left, top, right - left, bottom - top};
        return SDL_FillRect(on, &box, SDL_MapRGB(on->format, c.r, c.g, c.b)) == 0 ? 0 : -1;
    }
    for (int row = top; row < bottom; ++row) {
        auto* pixel = reinterpret_cast<Uint16*>(static_cast<Uint8*>(on->pixels) + row * on->pitch) + left;
        for (int column = left; column < right; ++column, ++pixel) {
            Uint8 r, g, b;
            SDL_GetRGB(*pixel, on->format, &r, &g, &b);
            *pixel = static_cast<Uint16>(SDL_MapRGB(on->format,
                                                    static_cast<Uint8>((r * (255 - a) + c.r * a) / 255),
                                                    static_cast<Uint8>((g * (255 - a) + c.g * a) / 255),
                                                    static_cast<Uint8>((b * (255 - a) + c.b * a) / 255)));
        }
    }
    return 0;
}

int DecorateImage(float x, float y, double scale, double angle, ImageHandle image, int mirror, int alpha) {
    SDL_Surface* on = Canvas();
    if (!on) return -1;
    SDL_Rect drawn{0, 0, 0, 0};
    const int result = DrawImageOn(on, x, y, scale, angle, image, mirror, Clamp(alpha, 0, 255), &drawn);
    if (drawn.h > 0) TakeRows(drawn.y, drawn.h);
    return result;
}
