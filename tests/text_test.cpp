// The default font as the player reads it: every glyph of the English texts legible at the sizes the
// game and the kit draw them, and the Japanese texts as heavy as the weight the game asks for.
#include "kit/core/draw.h"
#include "test_support.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The pixel sizes English is drawn at: the menus' key hints, the story and the kit's notices, the
// countdown, the pause title.
constexpr int EnglishSizes[] = {14, 16, 24, 32};

// A glyph as drawn: its cell (the pen's advance wide, a margin around it for ink that overhangs),
// ink true where the text's colour is.
struct Ink {
    int w = 0, h = 0, advance = 0;
    std::vector<bool> at;
    bool operator()(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && at[y * w + x]; }
    int Count() const { return static_cast<int>(std::count(at.begin(), at.end(), true)); }
};

constexpr int Margin = 4;

Ink Draw(const std::string& glyph, int size) {
    SetClearColour(0, 0, 0);
    ClearScreen();
    SetTextSize(size);
    Ink ink;
    ink.advance = GetTextWidth(glyph.c_str());
    DrawText(Margin, Margin, glyph.c_str(), MakeColour(255, 255, 255), 0);
    ink.w = ink.advance + 2 * Margin;
    ink.h = size + 2 * Margin;
    for (int y = 0; y < ink.h; ++y)
        for (int x = 0; x < ink.w; ++x)
            ink.at.push_back(BackBufferPixel565(x, y) != 0);
    return ink;
}

// The glyph as text, for a failure's message.
std::string Picture(const Ink& ink) {
    std::string picture = "\n";
    for (int y = 0; y < ink.h; ++y) {
        for (int x = 0; x < ink.w; ++x)
            picture += ink(x, y) ? '#' : '.';
        picture += '\n';
    }
    return picture;
}

// The side of the largest square of ink: a letter whose strokes have run together shows one as wide
// as half its cell.
int LargestSolidSquare(const Ink& ink) {
    std::vector<int> side(static_cast<size_t>(ink.w * ink.h), 0);
    int best = 0;
    for (int y = 0; y < ink.h; ++y)
        for (int x = 0; x < ink.w; ++x) {
            if (!ink(x, y)) continue;
            const int up = y ? side[(y - 1) * ink.w + x] : 0, left = x ? side[y * ink.w + x - 1] : 0,
                      diagonal = x && y ? side[(y - 1) * ink.w + x - 1] : 0;
            best = std::max(best, side[y * ink.w + x] = 1 + std::min({up, left, diagonal}));
        }
    return best;
}

// Background that cannot be reached from the cell's edge: the counters of o, e, B.
int EnclosedBackground(const Ink& ink) {
    std::vector<bool> reached(ink.at.size(), false);
    std::vector<int> stack;
    for (int y = 0; y < ink.h; ++y)
        for (int x = 0; x < ink.w; ++x)
            if ((x == 0 || y == 0 || x == ink.w - 1 || y == ink.h - 1) && !ink(x, y))
                stack.push_back(y * ink.w + x);
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        if (reached[i] || ink.at[i]) continue;
        reached[i] = true;
        const int x = i % ink.w, y = i / ink.w;
        if (x > 0) stack.push_back(i - 1);
        if (x < ink.w - 1) stack.push_back(i + 1);
        if (y > 0) stack.push_back(i - ink.w);
        if (y < ink.h - 1) stack.push_back(i + ink.w);
    }
    int enclosed = 0;
    for (size_t i = 0; i < ink.at.size(); ++i)
        enclosed += !ink.at[i] && !reached[i];
    return enclosed;
}

// The most separate strokes any row crosses: the three stems of m.
int MostStrokesInARow(const Ink& ink) {
    int most = 0;
    for (int y = 0; y < ink.h; ++y) {
        int strokes = 0;
        for (int x = 0; x < ink.w; ++x)
            strokes += ink(x, y) && !ink(x - 1, y);
        most = std::max(most, strokes);
    }
    return most;
}

// The rows of a glyph whose rightmost ink is at least half a bold stem left of the rightmost ink of
// some row above and of some row below: an upright edge that bends in and out again. Along most of
// M's right stem it is the arms of a K; a row or two (the cross of H) is a notch.
int RowsBentIn(const Ink& ink, int size) {
    std::vector<int> right;
    for (int y = 0; y < ink.h; ++y) {
        int last = -1;
        for (int x = 0; x < ink.w; ++x)
            if (ink(x, y)) last = x;
        if (last >= 0) right.push_back(last);
    }
    const int half = std::max(1, (size + 4) / 8 / 2);
    int bent = 0;
    for (size_t y = 0; y < right.size(); ++y) {
        const int above = *std::max_element(right.begin(), right.begin() + static_cast<long>(y) + 1);
        const int below = *std::max_element(right.begin() + static_cast<long>(y), right.end());
        bent += right[y] + half <= above && right[y] + half <= below;
    }
    return bent;
}

struct Box {
    int x0, y0, x1, y1; // x1, y1 exclusive
};
Box InkBox(const Ink& ink) {
    Box box{ink.w, ink.h, 0, 0};
    for (int y = 0; y < ink.h; ++y)
        for (int x = 0; x < ink.w; ++x)
            if (ink(x, y))
                box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1),
                       std::max(box.y1, y + 1)};
    return box;
}

// The texts of a catalogue, translated (msgstr) or as written (msgid), with the header left out.
std::vector<std::string> CatalogueTexts(const std::string& path, const std::string& keyword) {
    std::ifstream file(path);
    std::vector<std::string> texts;
    std::string line, *current = nullptr;
    auto unquote = [](const std::string& quoted) {
        std::string text;
        for (size_t i = quoted.find('"') + 1; i < quoted.size() && quoted[i] != '"'; ++i)
            text += quoted[i] == '\\' && i + 1 < quoted.size() ? quoted[++i] : quoted[i];
        return text;
    };
    while (std::getline(file, line)) {
        if (line.rfind(keyword + " \"", 0) == 0) {
            texts.push_back(unquote(line.substr(keyword.size())));
            current = &texts.back();
        } else if (!line.empty() && line[0] == '"' && current) {
            *current += unquote(line);
        } else {
            current = nullptr;
        }
    }
    texts.erase(std::remove_if(texts.begin(), texts.end(),
                               [](const std::string& t) {
                                   return t.empty() || t.find("Content-Type") != std::string::npos;
                               }),
                texts.end());
    return texts;
}

// One UTF-8 character after another.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> characters;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

class Text : public HeadlessTest {};

// Every glyph of the English catalogue and of printable ASCII, at every size English is drawn at:
// no letter's strokes run together into a block, the letters with counters keep them, the letters
// of several stems keep them apart, their right stems stay upright, and the full stop is a dot, not
// a dash.
TEST_F(Text, EveryEnglishGlyphStaysOpen) {
    std::set<std::string> glyphs;
    for (const std::string& text : CatalogueTexts(SourcePath("po/en.po"), "msgstr"))
        for (const std::string& c : Characters(text))
            glyphs.insert(c);
    for (char c = '!'; c <= '~'; ++c)
        glyphs.insert(std::string(1, c));
    ASSERT_GT(glyphs.size(), 94u) << "the catalogue was read";

    struct Shape {
        const char* glyphs;
        int strokes;   // at least this many separate strokes in some row
        bool counters; // background enclosed by ink
    };
    const Shape shapes[] = {
        {"mwWM", 3, false},
        {"nuhHNUvV", 2, false},
        {"ABDOPQRabdegopq0689", 1, true},
    };
    for (int size : EnglishSizes) {
        for (const std::string& glyph : glyphs) {
            const Ink ink = Draw(glyph, size);
            SCOPED_TRACE("'" + glyph + "' at " + std::to_string(size) + " px" + Picture(ink));
            EXPECT_EQ(ink.advance, size / 2) << "half-width, fixed pitch";
            EXPECT_LT(LargestSolidSquare(ink), ink.advance / 2) << "a block of ink";
        }
        for (const Shape& shape : shapes)
            for (const char* c = shape.glyphs; *c; ++c) {
                const Ink ink = Draw(std::string(1, *c), size);
                SCOPED_TRACE(std::string("'") + *c + "' at " + std::to_string(size) + " px" + Picture(ink));
                EXPECT_GE(MostStrokesInARow(ink), shape.strokes);
                if (shape.counters) {
                    EXPECT_GT(EnclosedBackground(ink), 0);
                }
            }
        // A right stem stays upright: grown only where it was thin, M's read as a K at 14 pixels.
        for (const char* c = "HMNU"; *c; ++c) {
            const Ink ink = Draw(std::string(1, *c), size);
            SCOPED_TRACE(std::string("'") + *c + "' at " + std::to_string(size) + " px" + Picture(ink));
            const Box box = InkBox(ink);
            EXPECT_LE(4 * RowsBentIn(ink, size), box.y1 - box.y0) << "the right stem bends in and out again";
        }
        const Ink stop = Draw(".", size);
        SCOPED_TRACE("the full stop at " + std::to_string(size) + " px" + Picture(stop));
        const Box dot = InkBox(stop);
        EXPECT_LE(dot.x1 - dot.x0, dot.y1 - dot.y0) << "a dot no wider than it is tall, not a dash";
    }
}

// The Japanese texts keep the weight the game asks for, 600: their glyphs hold about as much ink as
// when every glyph had its outline thickened (24 % of their cells at 16 px, 27 % at 24), well above
// the face's regular weight (17 and 18 %); and the pitch is fixed: a line is as wide as its
// characters' cells.
TEST_F(Text, JapaneseTextsKeepTheirWeight) {
    const std::vector<std::string> texts = CatalogueTexts(SourcePath("po/barnstorm.pot"), "msgid");
    ASSERT_GE(texts.size(), 10u);
    struct Weight {
        int size;
        double least, most; // ink over the cells' area
    };
    for (const Weight weight : {Weight{16, 0.22, 0.30}, Weight{24, 0.25, 0.33}}) {
        long ink = 0, area = 0;
        for (const std::string& text : texts) {
            int halfCells = 0;
            for (const std::string& c : Characters(text)) {
                const Ink drawn = Draw(c, weight.size);
                ASSERT_TRUE(drawn.advance == weight.size || drawn.advance == weight.size / 2) << c;
                halfCells += drawn.advance * 2 / weight.size;
                ink += drawn.Count();
                area += drawn.advance * weight.size;
            }
            SetTextSize(weight.size);
            EXPECT_EQ(GetTextWidth(text.c_str()), halfCells * weight.size / 2) << text;
        }
        const double coverage = static_cast<double>(ink) / static_cast<double>(area);
        RecordProperty("coverage" + std::to_string(weight.size), std::to_string(coverage));
        std::printf("ink covers %.3f of the Japanese texts' cells at %d px\n", coverage, weight.size);
        EXPECT_GE(coverage, weight.least) << weight.size << " px";
        EXPECT_LE(coverage, weight.most) << weight.size << " px";
    }
}

// Text in a colour is, pixel for pixel, SDL's colour modulation of the white text, in any colour and
// any order of colours (a glyph keeps copies in the last two it was drawn in), black ink included
// (black being the glyphs' colour key), and at each size the game draws.
TEST_F(Text, ColouredTextIsSdlsModulationOfTheWhite) {
    const char* const text = "\u25a0\u25a0 Ab09 \u97f3\u697d\u30aa\u30d5";
    const Uint16 background = 0x0841;
    auto picture = [] { return SDL_CreateRGBSurfaceWithFormat(0, 640, 48, 16, SDL_PIXELFORMAT_RGB565); };
    auto pixel = [](const SDL_Surface* s, int x, int y) {
        return reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
    };
    // SDL's modulation of one pixel, drawn by SDL itself.
    auto modulated = [&](Uint16 value, SDL_Colour colour) {
        SDL_Surface* one = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 16, SDL_PIXELFORMAT_RGB565);
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 16, SDL_PIXELFORMAT_RGB565);
        *static_cast<Uint16*>(one->pixels) = value;
        SDL_SetSurfaceColorMod(one, colour.r, colour.g, colour.b);
        SDL_BlitSurface(one, nullptr, out, nullptr);
        const Uint16 result = *static_cast<Uint16*>(out->pixels);
        SDL_FreeSurface(one);
        SDL_FreeSurface(out);
        return result;
    };
    const SDL_Colour colours[] = {{255, 0, 0, 255},   {0, 0, 0, 255},   {1, 1, 1, 255},
                                  {96, 40, 200, 255}, {255, 0, 0, 255}, {255, 255, 255, 255},
                                  {96, 40, 200, 255}, {0, 0, 0, 255},   {255, 0, 0, 255}};
    std::mt19937 random(5);
    for (const int size : {16, 24, 32}) {
        SDL_Surface* white = picture();
        SDL_FillRect(white, nullptr, background);
        ASSERT_EQ(DrawTextOn(white, size, 3, 2, text, SDL_Colour{255, 255, 255, 255}), 0);
        for (const SDL_Colour colour : colours) {
            SCOPED_TRACE(std::to_string(size) + " px in " + std::to_string(colour.r) + "," +
                         std::to_string(colour.g) + "," + std::to_string(colour.b));
            SDL_Surface* drawn = picture();
            for (int y = 0; y < drawn->h; ++y)
                for (int x = 0; x < drawn->w; ++x)
                    reinterpret_cast<Uint16*>(static_cast<Uint8*>(drawn->pixels) + y * drawn->pitch)[x] =
                        static_cast<Uint16>(random());
            SDL_Surface* under = SDL_ConvertSurface(drawn, drawn->format, 0);
            ASSERT_EQ(DrawTextOn(drawn, size, 3, 2, text, colour), 0);
            int ink = 0, wrong = 0;
            for (int y = 0; y < drawn->h; ++y) {
                for (int x = 0; x < drawn->w; ++x) {
                    const Uint16 w = pixel(white, x, y);
                    ink += w != background;
                    wrong +=
                        pixel(drawn, x, y) != (w == background ? pixel(under, x, y) : modulated(w, colour));
                }
            }
            EXPECT_GT(ink, size * 8);
            EXPECT_EQ(wrong, 0);
            SDL_FreeSurface(under);
            SDL_FreeSurface(drawn);
        }
        SDL_FreeSurface(white);
    }
}

} // namespace
