// Text in the default font: a fixed-pitch face with Japanese glyphs (else the best face there is),
// found through the OS (kit/os: fontconfig on Linux) and drawn by SDL_ttf without anti-aliasing.
// Each glyph is rendered once per size and kept, so drawing text every frame is a row of blits with
// no allocation.
//
// The game asks for weight 600. A face lighter than that is emboldened in two ways, by the width of
// the glyph. Full-width glyphs (kana, kanji, the bar's square) have their outline thickened, which
// reads well at 16 and 24 pixels. Half-width ones (Latin letters, digits, punctuation) would fill up
// that way, their counters being a pixel wide (m, w and W became solid blocks, the full stop a
// dash), so they are drawn unbolded and every stroke thinner than a bold stem gets one more pixel on
// its right, as Windows emboldened its bitmap faces, except where that pixel would close a
// one-pixel gap. Every glyph advances the pen by its unbolded advance: the pitch stays fixed.
#include "kit/core/backdrop.h"
#include "kit/core/draw.h"
#include "kit/core/files.h"
#include "kit/core/log.h"
#include "kit/core/platform.h"
#include "kit/core/utf8.h"
#include "kit/kit.h"
#include "kit/os/os.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr int DefaultTextSize = 16;
constexpr int BoldFromWeight = 600; // the face is meant to be drawn semi-bold
// The face the game was made with ("ＭＳ ゴシック") first, then its like on a free system.
constexpr const char* Families[] = {"ＭＳ ゴシック", "IPAGothic", "monospace"};
// Glyphs a face must have to show the game's texts: kana, kanji, the full-width square of the bar.
constexpr char32_t RequiredGlyphs[] = {0x3042, 0x755C, 0x25A0, 0xFF01, 'A', '0'};
// What must stay readable in any face: the countdown's digits and the hit-point bar's square.
constexpr char32_t ReadableGlyphs[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0x25A0};
// Far more than any real face needs (IPAGothic is 6 MB, MS Gothic's collection 9 MB, Noto's CJK
// collections 20 MB, Source Han's collection of every weight and region 120 MB): a larger file is
// no font. SDL_ttf reads a face from its file as it needs it, so the cap costs no memory.
constexpr long MaxFontBytes = 256L << 20;

std::string fontPath;
int fontIndex = 0;
bool synthesiseBold = false;
bool ttfStarted = false;
int textSize = DefaultTextSize;
// A glyph in a colour other than white is drawn by SDL's colour modulation, which for a 16-bit picture
// goes through SDL's slowest blitter, a pixel at a time: the hit-point bar's 64 squares took it every
// frame. So the glyph is drawn that way once per colour into a copy of its own, kept for the two
// colours it was last drawn in, and the copy is then drawn as the white glyph is, a colour-keyed copy
// of 16-bit pixels. The copy holds exactly what SDL's modulated blit writes, which depends on nothing
// but the glyph's pixel and the colour.
constexpr int TintsKept = 2;
struct Tint {
    SDL_Surface* picture = nullptr; // the glyph's size and format, made once and drawn into again
    SDL_Colour colour{0, 0, 0, 0};  // what it holds; alpha 0 while it holds nothing
};
struct Glyph {
    SDL_Surface* picture = nullptr; // white RGB565 with a colour key; null when the face cannot draw it
    int advance = 0;                // how far the pen moves: the cell's width, whatever the ink's
    Tint tints[TintsKept];
    int lastTint = 0;
};
std::unordered_map<int, TTF_Font*> fonts;        // by pixel size
std::unordered_map<std::uint64_t, Glyph> glyphs; // by size << 32 | code point
// The search TextStartFontSearch began and, once it is finished (waited for), its answer.
bool searchBegun = false;
BesideFrames search;
bool searchFound = false;
FontFound searchAnswer;

// A face through the file guards, its file read as SDL_ttf needs it. The search calls it too, on the
// thread it runs on: SDL keeps its error texts for each thread.
TTF_Font* OpenFontFace(const std::string& path, int index, int size, std::string* why) {
    std::FILE* file = OpenGuardedFile(path.c_str(), MaxFontBytes, why);
    if (!file) return nullptr;
    SDL_RWops* stream = SDL_RWFromFP(file, SDL_TRUE);
    if (!stream) {
        std::fclose(file);
        *why = SDL_GetError();
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFontIndexRW(stream, 1, size, index); // the stream is closed with the font
    if (!font) *why = TTF_GetError();
    return font;
}

FontWanted WantedFace() {
    return FontWanted{.open = OpenFontFace,
                      .close = TTF_CloseFont,
                      .families = Families,
                      .familyCount = static_cast<int>(std::size(Families)),
                      .language = "ja",
                      .weight = BoldFromWeight,
                      .required = RequiredGlyphs,
                      .requiredCount = static_cast<int>(std::size(RequiredGlyphs)),
                      .readable = ReadableGlyphs,
                      .readableCount = static_cast<int>(std::size(ReadableGlyphs))};
}

// Waits for the search begun beside the frames; its answer is then in searchFound and searchAnswer.
// False when none was begun.
bool JoinSearch() {
    if (!searchBegun) return false;
    OsFinishBesideFrames(&search);
    searchBegun = false;
    return true;
}

// The first fixed-pitch face, in the system's order of preference for a Japanese monospace, that has
// every glyph the game draws. Without one, the best face there is (the first of them in that order),
// so that the countdown and the hit-point bar can still be read.
bool FindFont() {
    if (!JoinSearch()) searchFound = OsFindFont(WantedFace(), &searchAnswer);
    for (const std::string& passed : searchAnswer.passedOver)
        LogLine("font search: %s", passed.c_str());
    if (!searchFound) return false;
    const FontFound& found = searchAnswer;
    fontPath = found.path;
    fontIndex = found.index;
    synthesiseBold = found.weight < BoldFromWeight;
    if (found.fit != FontFit::Face)
        LogLine("no fixed-pitch font with Japanese glyphs was found (%s): "
                "falling back to %s, in which texts it has no glyphs for show as boxes%s",
                OsFontAdvice(), found.family.c_str(),
                found.fit >= FontFit::Readable ? "" : ", and even the countdown and the hit-point bar may");
    LogLine("font: %s (%s)%s", found.family.c_str(), fontPath.c_str(), synthesiseBold ? ", emboldened" : "");
    return true;
}

TTF_Font* FontOfSize(int size) {
    auto it = fonts.find(size);
    if (it != fonts.end()) return it->second;
    std::string why;
    TTF_Font* font = OpenFontFace(fontPath, fontIndex, size, &why);
    if (!font) {
        LogLine("font \"%s\" could not be opened at size %d: %s", fontPath.c_str(), size, why.c_str());
    } else {
        TTF_SetFontHinting(font, TTF_HINTING_MONO);
    }
    fonts.emplace(size, font);
    return font;
}

// A bold stem at this pixel size: 2 pixels at 14 and 16, 3 at 24, 4 at 32.
int BoldStem(int size) {
    return (size + 4) / 8;
}

// For each pixel just right of a run of ink narrower than a bold stem: whether the run ends an
// upright stroke that is already bold along much of it. That is a right edge the runs of several
// rows share (each ending in the same column, none wider than a stem), about half as tall as the
// glyph's cell or taller (its two margin rows above and below not counted), with at least as many
// of its rows a stem wide as thinner. Read before any pixel grows.
std::vector<bool> UprightBoldEdges(const SDL_Surface* glyph, int stem) {
    auto ink = [glyph](int x, int y) {
        return x >= 0 && y >= 0 && x < glyph->w && y < glyph->h &&
               static_cast<const Uint8*>(glyph->pixels)[y * glyph->pitch + x] != 0;
    };
    // The width of the run of row y whose last pixel is end - 1, or 0 when none ends there.
    auto runEndingAt = [&](int end, int y) {
        if (!ink(end - 1, y) || ink(end, y)) return 0;
        int x = end - 1;
        while (ink(x - 1, y))
            --x;
        return end - x;
    };
    std::vector<bool> upright(static_cast<size_t>(glyph->w * glyph->h), false);
    for (int y = 0; y < glyph->h; ++y)
        for (int end = 1; end < glyph->w; ++end) {
            const int width = runEndingAt(end, y);
            if (width == 0 || width >= stem) continue;
            int bold = 0, thin = 1;
            for (int step : {-1, 1})
                for (int row = y + step, w; (w = runEndingAt(end, row)) > 0 && w <= stem; row += step)
                    ++(w == stem ? bold : thin);
            upright[y * glyph->w + end] = 2 * (bold + thin) >= glyph->h - 4 && bold >= thin;
        }
    return upright;
}

// Emboldens an unbolded half-width glyph (SDL_ttf's 8-bit solid rendering: 0 is the background)
// row by row: a run of ink narrower than a bold stem grows by one pixel to its right, unless that
// pixel is the only one between it and the next run. Wider runs (the bars of E, the full stop) are
// left as they are, so the glyph gains weight only where it was thin; but a bar whose end a stem
// has just grown into (the cross of t at 14 pixels) grows too, so that it still crosses the stem.
// An upright stroke is grown along its length or not at all where it is already bold for much of
// it: M's right stem at 14 pixels is a bold stem wide where the V runs beside it and one pixel
// above and below, and grown only there it would bend out and in again, the arms of a K.
void ThickenThinStrokes(SDL_Surface* glyph, int stem) {
    std::vector<bool> grown(static_cast<size_t>(glyph->w * glyph->h), false);
    auto at = [glyph](int x, int y) { return static_cast<Uint8*>(glyph->pixels) + y * glyph->pitch + x; };
    const std::vector<bool> upright = UprightBoldEdges(glyph, stem);
    auto grownAt = [&](int x, int y) { return y >= 0 && y < glyph->h && grown[y * glyph->w + x]; };
    // Calls grow(start, end) for each run of ink in row y that may take the pixel at end.
    auto eachRun = [glyph, at](int y, auto grow) {
        int x = 0;
        while (x < glyph->w) {
            if (*at(x, y) == 0) {
                ++x;
                continue;
            }
            int end = x;
            while (end < glyph->w && *at(end, y) != 0)
                ++end;
            const bool closesGap = end + 1 < glyph->w && *at(end + 1, y) != 0;
            if (end < glyph->w && !closesGap) grow(x, end);
            x = end + 1; // past the pixel it may have set, which belongs to this run
        }
    };
    for (int y = 0; y < glyph->h; ++y)
        eachRun(y, [&](int x, int end) {
            if (end - x >= stem || upright[y * glyph->w + end]) return;
            *at(end, y) = *at(x, y);
            grown[y * glyph->w + end] = true;
        });
    for (int y = 0; y < glyph->h; ++y)
        eachRun(y, [&](int x, int end) {
            if (grownAt(end - 1, y) || !(grownAt(end - 1, y - 1) || grownAt(end - 1, y + 1))) return;
            *at(end, y) = *at(x, y);
        });
}

// Whether the pixels from x0 to x1 (exclusive) of row y are all background, or the row is outside.
bool RowClear(const SDL_Surface* glyph, int y, int x0, int x1) {
    if (y < 0 || y >= glyph->h) return true;
    const Uint8* row = static_cast<const Uint8*>(glyph->pixels) + y * glyph->pitch;
    for (int x = std::max(x0, 0); x < std::min(x1, glyph->w); ++x)
        if (row[x] != 0) return false;
    return true;
}

// The face's dots (the full stop, the dots of : ; ! i j) come out wider than tall at small sizes,
// and beside bold strokes such a dot reads as a dash. A dot, a solid block no wider than a bold stem
// and a pixel, with a free row around it, grows upward until it is square.
void SquareFlatDots(SDL_Surface* glyph, int stem) {
    for (int y = 0; y < glyph->h; ++y) {
        Uint8* row = static_cast<Uint8*>(glyph->pixels) + y * glyph->pitch;
        for (int x = 0; x < glyph->w; ++x) {
            // The top-left pixel of a block: no ink above it or to its left.
            if (row[x] == 0 || (x > 0 && row[x - 1] != 0) || !RowClear(glyph, y - 1, x - 1, x + 2)) continue;
            int x1 = x, y1 = y;
            while (x1 < glyph->w && row[x1] != 0)
                ++x1;
            while (y1 < glyph->h && !RowClear(glyph, y1, x, x1))
                ++y1;
            const int w = x1 - x, h = y1 - y, grow = w - h;
            if (w > stem + 1 || grow <= 0 || y - grow - 1 < 0) continue;
            // Solid, and nothing touches it or the rows it grows into.
            bool isolated = RowClear(glyph, y1, x - 1, x1 + 1);
            for (int yy = y - grow - 1; yy < y && isolated; ++yy)
                isolated = RowClear(glyph, yy, x - 1, x1 + 1);
            for (int yy = y; yy < y1 && isolated; ++yy) {
                const Uint8* r = static_cast<const Uint8*>(glyph->pixels) + yy * glyph->pitch;
                isolated = (x == 0 || r[x - 1] == 0) && (x1 >= glyph->w || r[x1] == 0) &&
                           std::count(r + x, r + x1, 0) == 0;
            }
            if (!isolated) continue;
            for (int yy = y - grow; yy < y; ++yy)
                std::memset(static_cast<Uint8*>(glyph->pixels) + yy * glyph->pitch + x, row[x],
                            static_cast<size_t>(w));
        }
    }
}

// Full-width glyphs advance by the size, half-width ones by half of it.
bool HalfWidth(int size, int advance) {
    return advance * 4 < size * 3;
}

// A glyph as a white RGB565 picture with a colour key; colour and brightness are applied when it is
// drawn, by colour modulation (through the copies above).
Glyph& GlyphOf(int size, Uint32 codePoint) {
    const std::uint64_t key = (static_cast<std::uint64_t>(size) << 32) | codePoint;
    auto it = glyphs.find(key);
    if (it != glyphs.end()) return it->second;
    Glyph glyph;
    if (TTF_Font* font = FontOfSize(size)) {
        TTF_SetFontStyle(font, TTF_STYLE_NORMAL);
        TTF_GlyphMetrics32(font, codePoint, nullptr, nullptr, nullptr, nullptr, &glyph.advance);
        const bool half = HalfWidth(size, glyph.advance);
        if (synthesiseBold && !half) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
        SDL_Surface* rendered = TTF_RenderGlyph32_Solid(font, codePoint, SDL_Colour{255, 255, 255, 255});
        if (rendered) {
            if (synthesiseBold && half && rendered->format->BytesPerPixel == 1) {
                ThickenThinStrokes(rendered, BoldStem(size));
                SquareFlatDots(rendered, BoldStem(size));
            }
            glyph.picture = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGB565, 0);
            if (glyph.advance <= 0 && glyph.picture) glyph.advance = glyph.picture->w;
            SDL_FreeSurface(rendered);
        }
    }
    return glyphs.emplace(key, glyph).first->second;
}

// SDL_ttf starts before the font search, which on some systems opens the candidate faces with it.
bool StartTtf() {
    if (ttfStarted) return true;
    if (TTF_Init() != 0) {
        LogLine("SDL_ttf could not start: %s", TTF_GetError());
        return false;
    }
    ttfStarted = true;
    return true;
}

} // namespace

void TextStartFontSearch() {
    if (!fontPath.empty() || searchBegun || !StartTtf()) return; // found by an earlier start, or looked for
    searchFound = false;
    searchAnswer = FontFound{};
    std::string why;
    // Until TextInit takes its answer, only the search uses SDL_ttf.
    search.step = [] {
        searchFound = OsFindFont(WantedFace(), &searchAnswer);
        return WorkStep::Done;
    };
    search.awaited = true;
    searchBegun = OsStartBesideFrames(&search, &why);
    // When it could not start, TextInit looks for it itself.
}

bool TextInit() {
    textSize = DefaultTextSize;
    if (!StartTtf()) return false;
    if (fontPath.empty() && !FindFont()) {
        LogLine("no fixed-pitch font with Japanese glyphs was found (%s)", OsFontAdvice());
        return false;
    }
    return FontOfSize(textSize) != nullptr;
}

void TextShutdown() {
    JoinSearch();
    for (auto& [key, glyph] : glyphs) {
        SDL_FreeSurface(glyph.picture);
        for (Tint& tint : glyph.tints)
            SDL_FreeSurface(tint.picture);
    }
    glyphs.clear();
    for (auto& [size, font] : fonts)
        if (font) TTF_CloseFont(font);
    fonts.clear();
    if (ttfStarted) TTF_Quit();
    ttfStarted = false;
}

int SetTextSize(int size) {
    if (size <= 0) return -1;
    textSize = size;
    return 0;
}

Colour MakeColour(int r, int g, int b) {
    auto clamp = [](int v) { return static_cast<Colour>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    return (clamp(r) << 16) | (clamp(g) << 8) | clamp(b);
}

namespace {

Uint16 PixelAt(const SDL_Surface* picture, int x, int y) {
    return reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(picture->pixels) +
                                           y * picture->pitch)[x];
}

// Draws the white glyph in `colour` into tint by SDL's modulated blit, over a colour key that no pixel
// of its ink took (the ink in black would otherwise vanish into a black key). False when SDL failed.
bool MakeTint(SDL_Surface* glyph, SDL_Colour colour, Tint& tint) {
    Uint32 inkless = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    if (SDL_GetColorKey(glyph, &inkless) != 0 || SDL_MUSTLOCK(glyph) ||
        SDL_GetSurfaceBlendMode(glyph, &blend) != 0 || blend != SDL_BLENDMODE_NONE)
        return false;
    if (!tint.picture) {
        tint.picture = SDL_CreateRGBSurfaceWithFormat(0, glyph->w, glyph->h, 16, glyph->format->format);
        if (!tint.picture || SDL_MUSTLOCK(tint.picture)) return false;
    }
    tint.colour.a = 0;
    SDL_SetSurfaceColorMod(glyph, colour.r, colour.g, colour.b);
    bool made = false;
    for (Uint32 key = inkless; !made && key <= inkless + 8; ++key) {
        const Uint32 candidate = key & 0xFFFF;
        if (SDL_FillRect(tint.picture, nullptr, candidate) != 0 ||
            SDL_BlitSurface(glyph, nullptr, tint.picture, nullptr) != 0)
            break;
        made = true;
        for (int y = 0; made && y < glyph->h; ++y)
            for (int x = 0; made && x < glyph->w; ++x)
                made = PixelAt(glyph, x, y) == inkless || PixelAt(tint.picture, x, y) != candidate;
        if (made) made = SDL_SetColorKey(tint.picture, SDL_TRUE, candidate) == 0;
    }
    SDL_SetSurfaceColorMod(glyph, 255, 255, 255);
    if (made) tint.colour = SDL_Colour{colour.r, colour.g, colour.b, 255};
    return made;
}

// The glyph's picture in colour: the white glyph itself, or its copy in that colour.
SDL_Surface* PictureIn(Glyph& cell, SDL_Colour colour) {
    if (colour.r == 255 && colour.g == 255 && colour.b == 255) return cell.picture;
    for (int i = 0; i < TintsKept; ++i) {
        const SDL_Colour held = cell.tints[i].colour;
        if (held.a && held.r == colour.r && held.g == colour.g && held.b == colour.b) {
            cell.lastTint = i;
            return cell.tints[i].picture;
        }
    }
    const int slot = (cell.lastTint + 1) % TintsKept; // the one drawn longer ago
    if (!MakeTint(cell.picture, colour, cell.tints[slot])) return nullptr;
    cell.lastTint = slot;
    return cell.tints[slot].picture;
}

} // namespace

int DrawTextOn(SDL_Surface* target, int size, int x, int y, const char* text, SDL_Colour colour,
               SDL_Rect* drawn) {
    if (drawn) *drawn = SDL_Rect{x, y, 0, 0};
    if (!text || !target || !ttfStarted || fontPath.empty()) return -1;
    int penX = x;
    const std::string_view characters(text);
    for (std::size_t at = 0; at < characters.size();) {
        const Utf8Char character = DecodeUtf8(characters, at, Utf8Errors::Replace);
        at += character.length;
        Glyph& cell = GlyphOf(size, character.code);
        SDL_Surface* glyph = cell.picture;
        if (!glyph) continue;
        // A copy in colour draws as the modulated glyph only onto a picture of the glyph's format.
        SDL_Surface* inColour =
            target->format->format == glyph->format->format ? PictureIn(cell, colour) : nullptr;
        if (!inColour) SDL_SetSurfaceColorMod(glyph, colour.r, colour.g, colour.b);
        SDL_Rect destination{penX, y, glyph->w, glyph->h};
        SDL_BlitSurface(inColour ? inColour : glyph, nullptr, target, &destination);
        if (drawn) SDL_UnionRect(drawn, &destination, drawn);
        if (!inColour) SDL_SetSurfaceColorMod(glyph, 255, 255, 255);
        penX += cell.advance;
    }
    return 0;
}

int TextWidth(int size, const char* text) {
    if (!text || !ttfStarted || fontPath.empty()) return 0;
    int width = 0;
    const std::string_view characters(text);
    for (std::size_t at = 0; at < characters.size();) {
        const Utf8Char character = DecodeUtf8(characters, at, Utf8Errors::Replace);
        at += character.length;
        if (const Glyph& cell = GlyphOf(size, character.code); cell.picture) width += cell.advance;
    }
    return width;
}

int TextHeight(int size) {
    if (size <= 0 || !ttfStarted || fontPath.empty()) return 0;
    TTF_Font* font = FontOfSize(size);
    return font ? TTF_FontHeight(font) : 0;
}

int GetTextWidth(const char* text) {
    return TextWidth(textSize, text);
}

int DrawText(int x, int y, const char* text, Colour colour, Colour /*edgeColour*/) {
    WaitForActiveWindow();
    if (text) PlatformNoteText(x, y, text);
    int br, bg, bb;
    BrightnessOf(&br, &bg, &bb);
    const SDL_Colour scaled{static_cast<Uint8>(((colour >> 16) & 0xFF) * br / 255),
                            static_cast<Uint8>(((colour >> 8) & 0xFF) * bg / 255),
                            static_cast<Uint8>((colour & 0xFF) * bb / 255), 255};
    SDL_Rect drawn;
    const int result = DrawTextOn(BackBuffer(), textSize, x, y, text, scaled, &drawn);
    BackdropDrawnOver(drawn);
    return result;
}

int DrawTextFormat(int x, int y, Colour colour, const char* format, ...) {
    if (!format) return -1;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return DrawText(x, y, text, colour, 0);
}
