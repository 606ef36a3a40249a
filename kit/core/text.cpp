// Text in the default font: a fixed-pitch face with Japanese glyphs (else the best face there is),
// found by the OS family's FindDefaultFont and drawn by SDL_ttf without anti-aliasing. Each glyph is
// rendered once per size and kept, so drawing text every frame is a row of blits with no allocation.
#include "kit/core/kit_internal.h"

#include <SDL_ttf.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <unordered_map>

namespace {

constexpr int DefaultTextSize = 16;
FontFace face; // path empty until found
bool ttfStarted = false;
int textSize = DefaultTextSize;
std::unordered_map<int, TTF_Font*> fonts;               // by pixel size
std::unordered_map<std::uint64_t, SDL_Surface*> glyphs; // by size << 32 | code point

TTF_Font* FontOfSize(int size) {
    auto it = fonts.find(size);
    if (it != fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFontIndex(face.path.c_str(), size, face.index);
    if (!font) {
        LogLine("font could not be opened at size %d: %s", size, TTF_GetError());
    } else {
        TTF_SetFontHinting(font, TTF_HINTING_MONO);
        if (face.embolden) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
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
    if (face.path.empty() && !FindDefaultFont(&face)) return false;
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
    if (!text || !target || !ttfStarted || face.path.empty()) return -1;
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
    if (!text || !ttfStarted || face.path.empty()) return 0;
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
