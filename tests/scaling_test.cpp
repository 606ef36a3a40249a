// The picture on a screen of another size: where it lands (whole multiples or the full height), its
// colours exactly SDL's in every 32-bit format, and sharp scaling that keeps pixels as blocks.
#include "kit/core/scaling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A 640x480 picture of random RGB565 pixels: every pixel differs from its neighbours, so a pixel
// taken from the wrong place or mixed where it should not be shows.
SurfacePtr NoisePicture(std::uint32_t seed) {
    SurfacePtr picture(
        SDL_CreateRGBSurfaceWithFormat(0, ScreenWidth, ScreenHeight, 16, SDL_PIXELFORMAT_RGB565));
    std::mt19937 random(seed);
    for (int y = 0; y < ScreenHeight; ++y) {
        auto* row = reinterpret_cast<Uint16*>(static_cast<Uint8*>(picture->pixels) + y * picture->pitch);
        for (int x = 0; x < ScreenWidth; ++x)
            row[x] = static_cast<Uint16>(random());
    }
    return picture;
}

Uint16 PixelOf(const SDL_Surface* picture, int x, int y) {
    return reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(picture->pixels) +
                                           y * picture->pitch)[x];
}
Uint32 PixelOf32(const SDL_Surface* s, int x, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
}

// SDL's own conversion of one RGB565 pixel, the reference for every format.
Uint32 SdlConverts(Uint16 pixel, Uint32 format) {
    Uint32 out = 0;
    SDL_ConvertPixels(1, 1, SDL_PIXELFORMAT_RGB565, &pixel, 2, format, &out, 4);
    return out;
}

TEST(PicturePlaceTest, WholeMultiplesOrTheFullHeightCentred) {
    struct Case {
        int width, height;
        Scaling scaling;
        SDL_Rect place;
    };
    const Case cases[] = {
        // A laptop: whole multiples leave the picture at 640x480; fit fills the height.
        {1366, 768, Scaling::Whole, {363, 144, 640, 480}},
        {1366, 768, Scaling::Fit, {171, 0, 1024, 768}},
        {1920, 1080, Scaling::Whole, {320, 60, 1280, 960}},
        {1920, 1080, Scaling::Fit, {240, 0, 1440, 1080}},
        {2560, 1440, Scaling::Fit, {320, 0, 1920, 1440}},
        {3840, 2160, Scaling::Whole, {640, 120, 2560, 1920}},
        {3840, 2160, Scaling::Fit, {480, 0, 2880, 2160}},
        {1280, 800, Scaling::Fit, {106, 0, 1067, 800}}, // 1066.7 wide, rounded
        {1280, 1024, Scaling::Fit, {0, 32, 1280, 960}}, // narrower than 4:3: the full width
        {1024, 600, Scaling::Fit, {112, 0, 800, 600}},
        {1024, 600, Scaling::Whole, {192, 60, 640, 480}},
        {640, 480, Scaling::Fit, {0, 0, 640, 480}},
        {1280, 960, Scaling::Whole, {0, 0, 1280, 960}}, // a window of scale 2
        {1280, 960, Scaling::Fit, {0, 0, 1280, 960}},
        {600, 800, Scaling::Fit, {0, 175, 600, 450}}, // a screen on its side
        {320, 240, Scaling::Whole, {0, 0, 320, 240}}, // smaller than the picture: its shape
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                     (c.scaling == Scaling::Fit ? " fit" : " whole"));
        const SDL_Rect place = PicturePlace(c.width, c.height, c.scaling);
        EXPECT_EQ(place.x, c.place.x);
        EXPECT_EQ(place.y, c.place.y);
        EXPECT_EQ(place.w, c.place.w);
        EXPECT_EQ(place.h, c.place.h);
    }
}

// At whole multiples every pixel on screen is SDL's conversion of the picture's pixel it repeats, in
// each 32-bit format a screen may have (green and red or blue in other bytes, 10-bit channels).
TEST(PictureScalingTest, WholeMultiplesShowSdlsColoursExactly) {
    const SurfacePtr picture = NoisePicture(1);
    for (const Uint32 format : {SDL_PIXELFORMAT_XRGB8888, SDL_PIXELFORMAT_XBGR8888, SDL_PIXELFORMAT_ARGB8888,
                                SDL_PIXELFORMAT_RGBX8888, SDL_PIXELFORMAT_ARGB2101010}) {
        for (const int scale : {1, 2, 3}) {
            SCOPED_TRACE(std::string(SDL_GetPixelFormatName(format)) + " at scale " + std::to_string(scale));
            ASSERT_TRUE(PictureConverterInit(format));
            std::vector<Uint32> sdl(65536);
            for (int v = 0; v < 65536; ++v)
                sdl[static_cast<size_t>(v)] = SdlConverts(static_cast<Uint16>(v), format);
            const int border = 3;
            SurfacePtr screen(SDL_CreateRGBSurfaceWithFormat(0, ScreenWidth * scale + 2 * border,
                                                             ScreenHeight * scale + 2 * border, 32, format));
            SDL_FillRect(screen.get(), nullptr, 0x12345678);
            const SDL_Rect place{border, border, ScreenWidth * scale, ScreenHeight * scale};
            DrawPictureScaled(picture.get(), screen.get(), place);
            int wrong = 0;
            for (int y = 0; y < screen->h; ++y) {
                for (int x = 0; x < screen->w; ++x) {
                    const bool inside =
                        x >= border && y >= border && x < border + place.w && y < border + place.h;
                    const Uint32 expected =
                        inside
                            ? SdlConverts(PixelOf(picture.get(), (x - border) / scale, (y - border) / scale),
                                          format)
                            : 0x12345678u; // around the picture, nothing is touched
                    wrong += PixelOf32(screen.get(), x, y) != expected;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
    EXPECT_FALSE(PictureConverterInit(SDL_PIXELFORMAT_RGB565)) << "a 16-bit screen takes another way";
}

// Fit on a 1366x768 screen (1.6 times) and a 1920x1080 one (2.25 times): an output pixel wholly
// inside one picture pixel is that pixel exactly; one across a border is a mix of only the picture
// pixels it covers, never of pixels further off (a blur would reach them).
TEST(PictureScalingTest, FitKeepsPixelsAsSharpBlocks) {
    const SurfacePtr picture = NoisePicture(2);
    const Uint32 format = SDL_PIXELFORMAT_XRGB8888;
    ASSERT_TRUE(PictureConverterInit(format));
    for (const SDL_Rect place : {SDL_Rect{0, 0, 1024, 768}, SDL_Rect{0, 0, 1440, 1080}}) {
        SCOPED_TRACE(std::to_string(place.w) + "x" + std::to_string(place.h));
        SurfacePtr screen(SDL_CreateRGBSurfaceWithFormat(0, place.w, place.h, 32, format));
        DrawPictureScaled(picture.get(), screen.get(), place);
        int exact = 0, mixed = 0, wrong = 0;
        for (int y = 0; y < place.h; ++y) {
            // Output pixel [y, y + 1) covers picture rows from y * 480 / h to (y + 1) * 480 / h.
            const int top = y * ScreenHeight / place.h, bottom = ((y + 1) * ScreenHeight - 1) / place.h;
            for (int x = 0; x < place.w; ++x) {
                const int left = x * ScreenWidth / place.w, right = ((x + 1) * ScreenWidth - 1) / place.w;
                const Uint32 shown = PixelOf32(screen.get(), x, y);
                if (left == right && top == bottom) {
                    ++exact;
                    wrong += shown != SdlConverts(PixelOf(picture.get(), left, top), format);
                    continue;
                }
                ++mixed;
                for (int shift = 0; shift < 24; shift += 8) {
                    int low = 255, high = 0;
                    for (int py = top; py <= bottom; ++py) {
                        for (int px = left; px <= right; ++px) {
                            const int channel =
                                static_cast<int>(SdlConverts(PixelOf(picture.get(), px, py), format) >>
                                                 shift) &
                                255;
                            low = std::min(low, channel);
                            high = std::max(high, channel);
                        }
                    }
                    const int channel = static_cast<int>(shown >> shift) & 255;
                    wrong += channel < low || channel > high;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        // At 1.6 times half the columns and half the rows lie wholly inside one picture pixel (a quarter
        // of the screen), at 2.25 times 6 of 9 (44 %); a smooth scaler would leave next to none.
        EXPECT_GE(exact * 5, exact + mixed);
    }
}

// Along one axis, output pixel i of `size` starts in picture pixel `from` and, across a border, takes
// `weight`/256 of the next: the share of it that lies past the border.
struct Share {
    int from, weight;
};
Share ShareOf(int i, int size, int source) {
    const long long start = static_cast<long long>(i) * source, border = (start / size + 1) * size;
    const int from = static_cast<int>(start / size);
    if (size < source || border >= start + source || from + 1 >= source) return {from, 0};
    return {from, static_cast<int>(((start + source - border) * 256 + source / 2) / source)};
}
// Each byte, weight/256 of b's and the rest of a's.
Uint32 MixBytes(Uint32 a, Uint32 b, int weight) {
    Uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((((a >> shift) & 255) * static_cast<Uint32>(256 - weight) +
                 ((b >> shift) & 255) * static_cast<Uint32>(weight)) >>
                8)
               << shift;
    return out;
}

// Fitted at any size, each output pixel is the rule itself: the picture's pixels in SDL's colours,
// mixed across the column's border, then the two rows so mixed across the row's border. Sizes from
// under the picture's to beyond twice it, where columns are taken eight at a time.
TEST(PictureScalingTest, FitMixesAtTheBordersByTheRule) {
    const SurfacePtr picture = NoisePicture(5);
    const Uint32 format = SDL_PIXELFORMAT_XRGB8888;
    ASSERT_TRUE(PictureConverterInit(format));
    std::vector<Uint32> sdl(65536);
    for (int v = 0; v < 65536; ++v)
        sdl[static_cast<size_t>(v)] = SdlConverts(static_cast<Uint16>(v), format);
    auto colour = [&](int x, int y) { return sdl[PixelOf(picture.get(), x, y)]; };
    for (const SDL_Rect place :
         {SDL_Rect{240, 0, 1440, 1080}, SDL_Rect{1, 2, 1366, 1025}, SDL_Rect{0, 0, 1707, 1280},
          SDL_Rect{0, 0, 2563, 1442}, SDL_Rect{5, 0, 1000, 750}, SDL_Rect{0, 3, 333, 250}}) {
        SCOPED_TRACE(std::to_string(place.w) + "x" + std::to_string(place.h));
        SurfacePtr screen(
            SDL_CreateRGBSurfaceWithFormat(0, place.x + place.w, place.y + place.h, 32, format));
        DrawPictureScaled(picture.get(), screen.get(), place);
        auto across = [&](int x, int row) {
            const Share column = ShareOf(x, place.w, ScreenWidth);
            return MixBytes(colour(column.from, row), colour(column.from + (column.weight ? 1 : 0), row),
                            column.weight);
        };
        int wrong = 0;
        for (int y = 0; y < place.h; ++y) {
            const Share row = ShareOf(y, place.h, ScreenHeight);
            for (int x = 0; x < place.w; ++x) {
                const Uint32 expected =
                    MixBytes(across(x, row.from), across(x, row.from + (row.weight ? 1 : 0)), row.weight);
                wrong += PixelOf32(screen.get(), place.x + x, place.y + y) != expected;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A window's surface drawn only where the game's frame changed, frame after frame, is at every step
// what drawing the picture whole gives, at whole multiples and fitted, on rows that line up for
// 16-byte stores and rows that do not; and the rectangles it returns cover every output row that
// changed. A frame that does not follow the one drawn (a skipped number, another picture, `whole`, a
// new place) is drawn whole; the same frame again draws nothing.
TEST(PictureScalingTest, DrawingOnlyTheChangedRowsShowsWhatDrawingWholeShows) {
    const Uint32 format = SDL_PIXELFORMAT_XRGB8888;
    ASSERT_TRUE(PictureConverterInit(format));
    struct Step {
        const char* name;
        int frameStep; // the next frame's number, from the last one's (0: not the game's frame)
        bool whole;
        int movePlace;   // pixels the place moves right
        int changeBands; // bands of rows changed in the picture
        bool expectWhole, expectNothing;
    };
    const Step steps[] = {
        {"the first picture", 1, false, 0, 0, true, false},
        {"a few bands", 1, false, 0, 3, false, false},
        {"one band", 1, false, 0, 1, false, false},
        {"nothing changed", 1, false, 0, 0, false, true},
        {"the same frame again", 0 + 100, false, 0, 0, false, true}, // 100: the same number
        {"a frame skipped", 2, false, 0, 2, true, false},
        {"another picture", 0, false, 0, 2, true, false},
        {"the game's frame after it", 1, false, 0, 2, true, false},
        {"many bands", 1, false, 0, 40, false, false},
        {"drawn whole when asked", 1, true, 0, 1, true, false},
        {"a new place", 1, false, 1, 1, true, false},
        {"after it", 1, false, 0, 5, false, false},
    };
    for (const SDL_Rect start :
         {SDL_Rect{0, 0, 640, 480}, SDL_Rect{3, 2, 640, 480}, SDL_Rect{4, 0, 1280, 960},
          SDL_Rect{1, 5, 1920, 1440}, SDL_Rect{240, 0, 1440, 1080}, SDL_Rect{171, 0, 1024, 768},
          SDL_Rect{0, 3, 320, 240}}) {
        SCOPED_TRACE(std::to_string(start.w) + "x" + std::to_string(start.h) + "+" + std::to_string(start.x) +
                     "+" + std::to_string(start.y));
        const int width = start.x + start.w + 2, height = start.y + start.h + 1;
        SurfacePtr kept(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format));
        SurfacePtr drawnWhole(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format));
        SurfacePtr before(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format));
        SDL_FillRect(kept.get(), nullptr, 0);
        SurfacePtr picture = NoisePicture(3);
        std::mt19937 random(4);
        std::uint64_t frame = 1000 * static_cast<std::uint64_t>(start.w + start.x);
        SDL_Rect place = start;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            bool rows[ScreenHeight] = {};
            for (int band = 0; band < step.changeBands; ++band) {
                const int top = static_cast<int>(random() % ScreenHeight);
                const int bottom = std::min(ScreenHeight, top + 1 + static_cast<int>(random() % 12));
                for (int y = top; y < bottom; ++y) {
                    auto* row =
                        reinterpret_cast<Uint16*>(static_cast<Uint8*>(picture->pixels) + y * picture->pitch);
                    row[random() % ScreenWidth] ^= 0x0821; // one pixel, in every channel
                    rows[y] = true;
                }
            }
            place.x += step.movePlace;
            if (step.movePlace) SDL_FillRect(kept.get(), nullptr, 0); // as a platform clears for a new place
            FrameChanges changes;
            if (step.frameStep == 100) {
                changes.frame = frame;
            } else if (step.frameStep > 0) {
                frame += static_cast<std::uint64_t>(step.frameStep);
                changes.frame = frame;
            }
            changes.rows = rows;
            SDL_BlitSurface(kept.get(), nullptr, before.get(), nullptr);
            SDL_Rect rects[8];
            const int count =
                DrawPictureChanges(picture.get(), changes, kept.get(), place, step.whole, rects, 8);
            SDL_FillRect(drawnWhole.get(), nullptr, 0);
            DrawPictureScaled(picture.get(), drawnWhole.get(), place);
            int wrong = 0, uncovered = 0, rowsSent = 0;
            for (int y = 0; y < height; ++y) {
                const size_t bytes = static_cast<size_t>(width) * 4;
                const Uint8* shown = static_cast<const Uint8*>(kept->pixels) + y * kept->pitch;
                wrong +=
                    std::memcmp(shown, static_cast<const Uint8*>(drawnWhole->pixels) + y * drawnWhole->pitch,
                                bytes) != 0;
                const bool changed =
                    std::memcmp(shown, static_cast<const Uint8*>(before->pixels) + y * before->pitch,
                                bytes) != 0;
                bool covered = false;
                for (int i = 0; i < count; ++i)
                    covered = covered || (y >= rects[i].y && y < rects[i].y + rects[i].h &&
                                          rects[i].x == place.x && rects[i].w == place.w);
                uncovered += changed && !covered;
            }
            for (int i = 0; i < count; ++i)
                rowsSent += rects[i].h;
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(uncovered, 0);
            EXPECT_LE(count, 8);
            if (step.expectNothing) {
                EXPECT_EQ(count, 0);
            } else if (step.expectWhole) {
                EXPECT_EQ(rowsSent, place.h);
            } else {
                EXPECT_LT(rowsSent, place.h);
            }
        }
    }
}

} // namespace
