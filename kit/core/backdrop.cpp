// The frame's backdrop: ClearScreen's fill and the opaque pictures drawn right after it, put off until
// something else is drawn (or the back buffer is read), then drawn as little as gives the same pixels.
// A stage frame's background covers the whole screen: its fill was a copy of 600 KB for nothing, and
// in the chase, where the camera stands still, the background itself is the same frame after frame,
// so only what the pieces, the animals and the texts covered is drawn again.
//
// It holds because the back buffer is, at every moment, the backdrop last drawn with only the areas
// drawn over since (kept row by row as a span of columns) changed: drawing that backdrop again within
// those areas gives the very pixels drawing it whole would. A picture's own pixels never change
// while it is loaded; a picture freed forgets the backdrop, as a surface made later could take its
// address.
#include "kit/core/backdrop.h"
#include "kit/kit.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr int MostPictures = 8; // the stage's background takes two or three tiles

struct Picture {
    SDL_Surface* source = nullptr;
    SDL_Rect from{}; // the part of the picture drawn, at to (on the screen, clipped to it)
    SDL_Rect to{};
    SDL_Colour mod{255, 255, 255, 255};
};

struct Backdrop {
    Uint32 colour = 0;
    int count = 0;
    Picture pictures[MostPictures];
};

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool Same(const Backdrop& a, const Backdrop& b) {
    if (a.colour != b.colour || a.count != b.count) return false;
    for (int i = 0; i < a.count; ++i) {
        const Picture &p = a.pictures[i], &q = b.pictures[i];
        if (p.source != q.source || !SameRect(p.from, q.from) || !SameRect(p.to, q.to) ||
            p.mod.r != q.mod.r || p.mod.g != q.mod.g || p.mod.b != q.mod.b)
            return false;
    }
    return true;
}

constexpr SDL_Rect Screen{0, 0, ScreenWidth, ScreenHeight};

SDL_Surface* target = nullptr;
bool keeping = true;
Backdrop drawn;          // the backdrop the back buffer holds, but where drawn over since
bool drawnKnown = false; // false: the back buffer's pixels are not known to be any backdrop's
Backdrop next;           // begun by ClearScreen, not drawn yet
bool begun = false;
// Drawn over the backdrop, row by row: the columns from overLeft to overRight (none when equal).
int overLeft[ScreenHeight];
int overRight[ScreenHeight];
bool written[ScreenHeight]; // since the last frame presented

// The few edges and spans of a backdrop, in order (std::sort's unrolled start trips GCC's bounds
// warning on arrays this short).
template <typename T> void SortFew(T* items, int count) {
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && items[j] < items[j - 1]; --j)
            std::swap(items[j], items[j - 1]);
}

void NothingDrawnOver() {
    std::fill(overLeft, overLeft + ScreenHeight, ScreenWidth);
    std::fill(overRight, overRight + ScreenHeight, 0);
}

// The picture as an opaque draw draws it: no colour key, its colour modulation. Unmodulated, in the
// back buffer's own format, that is a copy row by row, which the C library does at about twice the
// speed of SDL's own copy loop (a stage frame that scrolls copies its whole background).
void DrawPicture(const Picture& picture, const SDL_Rect& within) {
    SDL_Rect to;
    if (!SDL_IntersectRect(&picture.to, &within, &to)) return;
    SDL_Rect from{picture.from.x + to.x - picture.to.x, picture.from.y + to.y - picture.to.y, to.w, to.h};
    SDL_Surface* source = picture.source;
    const bool plain = picture.mod.r == 255 && picture.mod.g == 255 && picture.mod.b == 255;
    if (plain && source->format->format == target->format->format && !SDL_MUSTLOCK(source) &&
        !SDL_MUSTLOCK(target)) {
        const int bytes = source->format->BytesPerPixel;
        for (int y = 0; y < to.h; ++y)
            std::memcpy(static_cast<Uint8*>(target->pixels) + (to.y + y) * target->pitch + to.x * bytes,
                        static_cast<const Uint8*>(source->pixels) + (from.y + y) * source->pitch +
                            from.x * bytes,
                        static_cast<size_t>(to.w) * static_cast<size_t>(bytes));
        return;
    }
    if (SDL_HasColorKey(source)) {
        Uint32 key = 0;
        SDL_GetColorKey(source, &key);
        SDL_SetColorKey(source, SDL_FALSE, key);
    }
    Uint8 r, g, b;
    SDL_GetSurfaceColorMod(source, &r, &g, &b);
    if (r != picture.mod.r || g != picture.mod.g || b != picture.mod.b)
        SDL_SetSurfaceColorMod(source, picture.mod.r, picture.mod.g, picture.mod.b);
    SDL_BlitSurface(source, &from, target, &to);
}

// The fill within an area, except where a picture of the backdrop covers it: band by band between the
// pictures' top and bottom edges, the columns no picture takes.
void FillUncovered(const Backdrop& backdrop, const SDL_Rect& within) {
    SDL_Rect on[MostPictures];
    int edges[2 * MostPictures + 2];
    int count = 0, edgeCount = 0;
    edges[edgeCount++] = within.y;
    edges[edgeCount++] = within.y + within.h;
    for (int i = 0; i < backdrop.count; ++i) {
        if (!SDL_IntersectRect(&backdrop.pictures[i].to, &within, &on[count])) continue;
        edges[edgeCount++] = on[count].y;
        edges[edgeCount++] = on[count].y + on[count].h;
        ++count;
    }
    SortFew(edges, edgeCount);
    for (int e = 0; e + 1 < edgeCount; ++e) {
        const int top = edges[e], bottom = edges[e + 1];
        if (top == bottom) continue;
        std::pair<int, int> spans[MostPictures];
        int spanCount = 0;
        for (int i = 0; i < count; ++i)
            if (on[i].y <= top && on[i].y + on[i].h >= bottom)
                spans[spanCount++] = {on[i].x, on[i].x + on[i].w};
        SortFew(spans, spanCount);
        int x = within.x;
        for (int i = 0; i <= spanCount; ++i) {
            const int until = i < spanCount ? spans[i].first : within.x + within.w;
            if (until > x) {
                SDL_Rect gap{x, top, until - x, bottom - top};
                SDL_FillRect(target, &gap, backdrop.colour);
            }
            if (i < spanCount) x = std::max(x, spans[i].second);
        }
    }
}

void DrawBackdrop(const Backdrop& backdrop, const SDL_Rect& within) {
    FillUncovered(backdrop, within);
    for (int i = 0; i < backdrop.count; ++i)
        DrawPicture(backdrop.pictures[i], within);
}

} // namespace

void BackdropStart(SDL_Surface* backBuffer) {
    target = backBuffer;
    drawnKnown = false;
    begun = false;
    NothingDrawnOver();
    std::fill(written, written + ScreenHeight, false);
}

void BackdropClear(Uint32 colour) {
    if (!target) return;
    if (!keeping) {
        SDL_FillRect(target, nullptr, colour);
        BackdropDrawnOver(Screen);
        return;
    }
    // One begun and not drawn yet is wholly covered by this one's fill.
    next.colour = colour;
    next.count = 0;
    begun = true;
}

bool BackdropPicture(SDL_Surface* picture, int x, int y, SDL_Colour mod) {
    if (!keeping || !begun || next.count == MostPictures) return false;
    const SDL_Rect whole{x, y, picture->w, picture->h};
    SDL_Rect to;
    if (!SDL_IntersectRect(&whole, &Screen, &to)) return true; // off the screen: nothing to draw
    Picture& added = next.pictures[next.count++];
    added.source = picture;
    added.from = SDL_Rect{to.x - x, to.y - y, to.w, to.h};
    added.to = to;
    added.mod = mod;
    return true;
}

void BackdropSettle() {
    if (!begun || !target) return;
    begun = false;
    if (drawnKnown && Same(next, drawn)) {
        // As the last frame's: drawn again only where drawn over, in runs of rows alike.
        for (int y = 0; y < ScreenHeight;) {
            int end = y + 1;
            while (end < ScreenHeight && overLeft[end] == overLeft[y] && overRight[end] == overRight[y])
                ++end;
            if (overLeft[y] < overRight[y]) {
                DrawBackdrop(drawn, SDL_Rect{overLeft[y], y, overRight[y] - overLeft[y], end - y});
                std::fill(written + y, written + end, true);
            }
            y = end;
        }
    } else {
        DrawBackdrop(next, Screen);
        drawn = next;
        drawnKnown = true;
        std::fill(written, written + ScreenHeight, true);
    }
    NothingDrawnOver();
}

void BackdropDrawnOver(SDL_Rect area) {
    SDL_Rect on;
    if (!SDL_IntersectRect(&area, &Screen, &on)) return;
    for (int y = on.y; y < on.y + on.h; ++y) {
        overLeft[y] = std::min(overLeft[y], on.x);
        overRight[y] = std::max(overRight[y], on.x + on.w);
        written[y] = true;
    }
}

void BackdropForget() {
    drawnKnown = false;
}

bool BackdropRowWritten(int y) {
    return !keeping || written[y];
}

void BackdropPresented() {
    std::fill(written, written + ScreenHeight, false);
}

void KeepBackdrop(bool keep) {
    BackdropSettle();
    keeping = keep;
    drawnKnown = false;
}
