// Text in the default font: a fixed-pitch face with Japanese glyphs (else the best face there is),
// found through the OS (kit/os: fontconfig on Linux) and drawn by SDL_ttf without anti-aliasing.
// Each glyph is rendered once per size and kept, so drawing text every frame is a row of blits with
// no allocation.
#include "kit/core/draw.h"
#include "kit/core/files.h"
#include "kit/core/log.h"
#include "kit/core/platform.h"
#include "kit/kit.h"
#include "kit/os/os.h"

#include <SDL_ttf.h>

#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <string>
#include <unordered_map>

namespace {

constexpr int DefaultTextSize = 16;
constexpr int BoldFromWeight = 600; // the face is meant to be drawn semi-bold
// The face the game was made with ("ＭＳ ゴシック") first, then its like on a free system.
constexpr const char* Families[] = {"ＭＳ ゴシック", "IPAGothic", "monospace"};
// Glyphs a face must have to show the game's texts: kana, kanji, the full-width square of the bar.
constexpr char32_t RequiredGlyphs[] = {0x3042, 0x755C, 0x25A0, 0xFF01, 'A', '0'};
// What must stay readable in any face: the countdown's digits and the hit-point bar's square.
constexpr char32_t ReadableGlyphs[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0x25A0};

std::string fontPath;
int fontIndex = 0;
bool synthesiseBold = false;
bool ttfStarted = false;
int textSize = DefaultTextSize;
std::unordered_map<int, TTF_Font*> fonts;               // by pixel size
std::unordered_map<std::uint64_t, SDL_Surface*> glyphs; // by size << 32 | code point

// The first fixed-pitch face, in the system's order of preference for a Japanese monospace, that has
// every glyph the game draws. Without one, the best face there is (the first of them in that order),
// so that the countdown and the hit-point bar can still be read.
bool FindFont() {
    const FontWanted wanted{.families = Families,
                            .familyCount = static_cast<int>(std::size(Families)),
                            .language = "ja",
                            .weight = BoldFromWeight,
                            .required = RequiredGlyphs,
                            .requiredCount = static_cast<int>(std::size(RequiredGlyphs)),
                            .readable = ReadableGlyphs,
                            .readableCount = static_cast<int>(std::size(ReadableGlyphs))};
    FontFound found;
    if (!OsFindFont(wanted, &found)) return false;
    fontPath = found.path;
    fontIndex = found.index;
    synthesiseBold = found.weight < BoldFromWeight;
    if (found.fit != FontFit::Face)
        LogLine("no fixed-pitch font with Japanese glyphs was found (install fonts-ipafont-gothic): "
                "falling back to %s, in which texts it has no glyphs for show as boxes%s",
                found.family.c_str(),
                found.fit >= FontFit::Readable ? "" : ", and even the countdown and the hit-point bar may");
    LogLine("font: %s (%s)%s", found.family.c_str(), fontPath.c_str(), synthesiseBold ? ", emboldened" : "");
    return true;
}

TTF_Font* FontOfSize(int size) {
    auto it = fonts.find(size);
    if (it != fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFontIndex(fontPath.c_str(), size, fontIndex);
    if (!font) {
        LogLine("font could not be opened at size %d: %s", size, TTF_GetError());
    } else {
        TTF_SetFontHinting(font, TTF_HINTING_MONO);
        if (synthesiseBold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    }
    fonts.emplace(size, font);
    return font;
}

// A glyph as a white RGB565 picture with a colour key; colour and brightness are applied when it is
// blitted, by colour modulation.
SDL_Surface* Glyph(int size, Uint32 codePoint) {
    const std::uint64_t key = (static_cast<std::uint64_t>(size) << 32) | codePoint;
    auto it = glyphs.find(key);
    if (it != glyphs.end()) return it->second;
    SDL_Surface* converted = nullptr;
    if (TTF_Font* font = FontOfSize(size)) {
        SDL_Surface* rendered = TTF_RenderGlyph32_Solid(font, codePoint, SDL_Colour{255, 255, 255, 255});
        if (rendered) {
            converted = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGB565, 0);
            SDL_FreeSurface(rendered);
        }
    }
    glyphs.emplace(key, converted);
    return converted;
}

// Decodes one UTF-8 sequence; malformed bytes come out as U+FFFD, one byte at a time.
Uint32 NextCodePoint(const unsigned char*& p) {
    const unsigned char lead = *p++;
    if (lead < 0x80) return lead;
    int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
    if (extra < 0 || lead >= 0xF5) return 0xFFFD;
    Uint32 code = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0xFFFD;
        code = (code << 6) | (p[i] & 0x3F);
    }
    p += extra;
    return code;
}

} // namespace

bool TextInit() {
    textSize = DefaultTextSize;
    if (TTF_Init() != 0) {
        LogLine("SDL_ttf could not start: %s", TTF_GetError());
        return false;
    }
    ttfStarted = true;
    if (fontPath.empty() && !FindFont()) {
        LogLine("no fixed-pitch font with Japanese glyphs was found (install fonts-ipafont-gothic)");
        return false;
    }
    return FontOfSize(textSize) != nullptr;
}

void TextShutdown() {
    for (auto& [key, surface] : glyphs)
        SDL_FreeSurface(surface);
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

int DrawTextOn(SDL_Surface* target, int size, int x, int y, const char* text, SDL_Colour colour) {
    if (!text || !target || !ttfStarted || fontPath.empty()) return -1;
    int penX = x;
    for (auto p = reinterpret_cast<const unsigned char*>(text); *p;) {
        SDL_Surface* glyph = Glyph(size, NextCodePoint(p));
        if (!glyph) continue;
        Uint8 mr, mg, mb;
        SDL_GetSurfaceColorMod(glyph, &mr, &mg, &mb);
        if (mr != colour.r || mg != colour.g || mb != colour.b)
            SDL_SetSurfaceColorMod(glyph, colour.r, colour.g, colour.b);
        SDL_Rect destination{penX, y, glyph->w, glyph->h};
        SDL_BlitSurface(glyph, nullptr, target, &destination);
        penX += glyph->w;
    }
    return 0;
}

int TextWidth(int size, const char* text) {
    if (!text || !ttfStarted || fontPath.empty()) return 0;
    int width = 0;
    for (auto p = reinterpret_cast<const unsigned char*>(text); *p;)
        if (SDL_Surface* glyph = Glyph(size, NextCodePoint(p))) width += glyph->w;
    return width;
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
    return DrawTextOn(BackBuffer(), textSize, x, y, text, scaled);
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
