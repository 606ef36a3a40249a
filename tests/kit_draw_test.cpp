// Drawing into the RGB565 back buffer, read back at telling pixels.
#include "test_support.h"

#include <SDL.h>

#include <filesystem>

namespace {

// Draws small pictures and text through the kit and reads single pixels back from the back buffer.
// Expected colours go through the same 16-bit rounding as the buffer, so At and In565 give values
// that Is and Same can compare exactly. The KitDraw fixture writes a 4x2 bitmap to a scratch
// directory and loads it before each test, on a screen cleared to black. Clear colour, brightness
// and text size hold until set again, so the order of calls within a test matters.
struct Rgb {
    int r, g, b;
};

Rgb At(int x, int y) {
    Rgb c;
    BackBufferPixelRGB(x, y, &c.r, &c.g, &c.b);
    return c;
}

// What a colour becomes in the 16-bit back buffer.
Rgb In565(int r, int g, int b) {
    // Packing to RGB565 and unpacking again loses the low bits: 200 becomes step 25 of 31 in red
    // and blue and step 50 of 63 in green, so a test cannot compare with the 200 it asked for.
    SDL_PixelFormat* format = SDL_AllocFormat(SDL_PIXELFORMAT_RGB565);
    Uint8 r8, g8, b8;
    SDL_GetRGB(SDL_MapRGB(format, static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b)),
               format, &r8, &g8, &b8);
    SDL_FreeFormat(format);
    return Rgb{r8, g8, b8};
}

bool Same(Rgb a, Rgb b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Gives an AssertionResult rather than a bool so that a failed EXPECT_TRUE prints both colours.
testing::AssertionResult Is(Rgb actual, Rgb expected) {
    if (Same(actual, expected)) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "(" << actual.r << "," << actual.g << "," << actual.b << ") instead of (" << expected.r << ","
           << expected.g << "," << expected.b << ")";
}

// Writes a 24-bit BMP whose pixels are given row by row.
std::string WriteBmp(const std::string& path, int w, int h, const std::vector<Rgb>& pixels) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows start pitch bytes apart, which can be more than w * 3 because SDL may pad them,
            // as with the 18 bytes of a 6-pixel row.
            Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 3;
            // The list must hold w * h colours, top row first.
            const Rgb c = pixels[static_cast<size_t>(y * w + x)];
            p[0] = static_cast<Uint8>(c.r);
            p[1] = static_cast<Uint8>(c.g);
            p[2] = static_cast<Uint8>(c.b);
        }
    SDL_SaveBMP(s, path.c_str());
    SDL_FreeSurface(s);
    // Handing the path back lets a caller write and load a picture in one expression.
    return path;
}

constexpr Rgb Magenta{255, 0, 255};
constexpr Rgb Red{255, 0, 0};
constexpr Rgb Blue{0, 0, 255};
// 250 and 252 both shift down to 31 of 31 and the green 2 to 0, just as 255, 0, 255 do. Only a
// comparison made before the 16-bit rounding can tell the two apart.
constexpr Rgb NearMagenta{250, 2, 252}; // rounds to magenta's 16-bit value, yet is not magenta

class KitDraw : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        dir = ScratchDirectory();
        SetTransparentColour(255, 0, 255);
        SetClearColour(0, 0, 0);
        ClearScreen();
        // 4x2: top row red, magenta, near-magenta, blue; bottom row all blue.
        sprite = LoadImage(
            WriteBmp(dir + "/sprite.bmp", 4, 2, {Red, Magenta, NearMagenta, Blue, Blue, Blue, Blue, Blue})
                .c_str(),
            0);
        // A fatal failure in SetUp keeps the test body from running with an invalid sprite.
        ASSERT_NE(sprite, InvalidImage);
    }
    std::string dir;
    ImageHandle sprite = InvalidImage;
};

TEST_F(KitDraw, TransparencyLeavesOutExactlyTheTransparentColour) {
    // Green does not occur in the sprite, so a green pixel inside its area means that pixel was
    // left out.
    SetClearColour(0, 255, 0);
    ClearScreen();
    DrawImage(10, 10, sprite, 1);
    EXPECT_TRUE(Is(At(10, 10), In565(255, 0, 0)));
    EXPECT_TRUE(Is(At(11, 10), In565(0, 255, 0))) << "magenta is left out";
    EXPECT_FALSE(Same(At(12, 10), In565(0, 255, 0))) << "a colour that merely rounds like magenta is drawn";
    DrawImage(10, 20, sprite, 0);
    EXPECT_TRUE(Is(At(11, 20), In565(255, 0, 255))) << "without transparency magenta is drawn";
}

// The timedemo's share of rows changed: each presented frame adds the rows in which it differs from
// the frame before it.
TEST_F(KitDraw, TheRowsEachPresentedFrameChangedAreCounted) {
    // Makes the cleared screen the frame that the first step is compared with.
    PresentFrame();
    struct Step {
        const char* what;
        // Plain function pointers cannot capture, so the sprite is passed in.
        void (*draw)(ImageHandle sprite);
        std::uint64_t rows;
    };
    const Step steps[] = {
        {"the same frame", [](ImageHandle) {}, 0},
        {"a sprite two rows high", [](ImageHandle s) { DrawImage(10, 100, s, 0); }, 2},
        {"the sprite again, moved a row down",
         [](ImageHandle s) {
             // The sprite leaves rows 100 and 101 for 101 and 102. Row 100 is cleared, 101 changes
             // from the bottom row to the top row and 102 is new: three rows.
             ClearScreen();
             DrawImage(10, 101, s, 0);
         },
         3},
        {"the screen another colour",
         [](ImageHandle) {
             SetClearColour(0, 0, 255);
             ClearScreen();
         },
         480},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The count is a running total, so each step is judged by the difference.
        const std::uint64_t before = ChangedRowCount();
        step.draw(sprite);
        PresentFrame();
        EXPECT_EQ(ChangedRowCount() - before, step.rows);
    }
}

TEST_F(KitDraw, CentredDrawingMirrorsAndClips) {
    // Centred on (100, 50): a 4x2 picture spans x 98..101, y 49..50.
    DrawImageRotated(100, 50, 1.0, 0.0, sprite, 1, 0);
    EXPECT_TRUE(Is(At(98, 49), In565(255, 0, 0)));
    EXPECT_TRUE(Is(At(101, 49), In565(0, 0, 255)));
    // The last argument mirrors: around x 200 the picture spans 198 to 201, and red, its leftmost
    // pixel, ends up at 201.
    DrawImageRotatedF(200.0f, 50.0f, 1.0, 0.0, sprite, 1, 1);
    EXPECT_TRUE(Is(At(198, 49), In565(0, 0, 255))) << "mirrored left to right";
    EXPECT_TRUE(Is(At(201, 49), In565(255, 0, 0)));
    // Partly off every edge: the visible part is drawn, nothing else is touched.
    DrawImage(-3, -1, sprite, 0);
    // At (-3, -1) only the sprite's last column and bottom row remain on screen, a single blue
    // pixel.
    EXPECT_TRUE(Is(At(0, 0), In565(0, 0, 255)));
    DrawImage(ScreenWidth - 1, ScreenHeight - 1, sprite, 0);
    EXPECT_TRUE(Is(At(ScreenWidth - 1, ScreenHeight - 1), In565(255, 0, 0)));
    // Nothing of it is visible; the call just has to cope with coordinates this far out.
    DrawImage(5000, -5000, sprite, 0);
}

TEST_F(KitDraw, ScaledDrawingCoversTheScaledArea) {
    DrawImageRotated(100, 100, 4.0, 0.0, sprite, 1, 0); // 16x8 centred: x 92..107, y 96..103
    EXPECT_TRUE(Is(At(92, 96), In565(255, 0, 0)));
    EXPECT_TRUE(Is(At(107, 103), In565(0, 0, 255)));
    // One pixel left of the scaled area the background must be untouched.
    EXPECT_TRUE(Is(At(91, 96), In565(0, 0, 0)));
}

TEST_F(KitDraw, BrightnessDimsImagesAndTextButNotTheClear) {
    SetClearColour(200, 200, 200);
    SetDrawBrightness(128, 128, 128);
    ClearScreen();
    EXPECT_TRUE(Is(At(0, 0), In565(200, 200, 200)));
    DrawImage(10, 10, sprite, 1);
    Rgb dimmed = At(10, 10);
    // Full red at 128 of 255 is about 128. The margin of 8 allows for one step of 5-bit red.
    EXPECT_NEAR(dimmed.r, 128, 8);
    EXPECT_EQ(dimmed.g, 0);
    // Brightness applies when drawing, so the same handle drawn again comes out in full red.
    SetDrawBrightness(255, 255, 255);
    DrawImage(10, 10, sprite, 1);
    EXPECT_TRUE(Is(At(10, 10), In565(255, 0, 0)));
}

TEST_F(KitDraw, TextDrawsGlyphsInItsColourAndSize) {
    // Counts pixels of exactly this colour; x1 and y1 are outside the area.
    auto countColour = [](int x0, int y0, int x1, int y1, Rgb colour) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += Same(At(x, y), colour);
        return n;
    };
    const Rgb red = In565(255, 0, 0);
    ASSERT_EQ(DrawText(10, 10, "■■", MakeColour(255, 0, 0), 0), 0);
    const int squares16 = countColour(0, 0, 80, 40, red);
    // 288 pixels, as if each square filled at least 12x12 of its 16x16 cell.
    EXPECT_GT(squares16, 2 * 12 * 12) << "two full-width squares at 16 px";
    EXPECT_EQ(countColour(60, 0, 640, 40, red), 0) << "two squares at 16 px end before x 60";

    SetTextSize(24);
    DrawText(10, 100, "■■", MakeColour(255, 0, 0), 0);
    EXPECT_GT(countColour(0, 90, 120, 140, red), squares16) << "size 24 is larger";

    SetTextSize(16);
    const Rgb white = In565(255, 255, 255);
    DrawText(10, 200, "いつまでも飼われるだけの畜生", MakeColour(255, 255, 255), 0);
    // Fourteen full-width characters of 16 px end at x 234, inside the counted area.
    EXPECT_GT(countColour(10, 200, 250, 220, white), 200) << "the Japanese glyphs are in the font";
    DrawTextFormat(10, 300, MakeColour(255, 255, 255), "%02d", 7);
    EXPECT_GT(countColour(10, 300, 40, 320, white), 20);
    // Not anti-aliased: every pixel of the text is the text colour or the background.
    for (int y = 200; y < 220; ++y)
        for (int x = 10; x < 250; ++x) {
            const Rgb c = At(x, y);
            ASSERT_TRUE(Same(c, white) || Same(c, In565(0, 0, 0))) << x << "," << y;
        }
}

TEST_F(KitDraw, PicturesThatCannotBeLoadedGiveInvalidHandles) {
    const std::string truncated = dir + "/truncated.bmp";
    const std::string whole = ReadWholeFile(WriteBmp(dir + "/whole.bmp", 8, 8, std::vector<Rgb>(64, Red)));
    // The pixels of an 8x8 picture alone take 192 bytes, so 60 bytes cannot hold it.
    WriteFile(truncated, whole.substr(0, 60));
    const std::string notBmp = WriteFile(dir + "/text.bmp", "this is not a picture");
    for (const std::string& path : {dir + "/missing.bmp", truncated, notBmp}) {
        EXPECT_EQ(LoadImage(path.c_str(), 0), InvalidImage) << path;
        EXPECT_EQ(LoadAndDrawImage(0, 0, path.c_str(), 1), -1) << path;
    }
    // Telling start values: a failed size query must leave both as they were.
    int w = 123, h = 456;
    EXPECT_EQ(GetImageSize(InvalidImage, &w, &h), -1);
    EXPECT_EQ(GetImageSize(9999, &w, &h), -1);
    EXPECT_EQ(w, 123);
    EXPECT_EQ(h, 456);
    SetClearColour(1, 2, 3);
    ClearScreen();
    const std::uint16_t before = BackBufferPixel565(0, 0);
    EXPECT_EQ(DrawImage(0, 0, InvalidImage, 1), -1);
    EXPECT_EQ(DrawImageRotatedF(5.0f, 5.0f, 1.0, 0.0, 9999, 1, 0), -1);
    EXPECT_EQ(BackBufferPixel565(0, 0), before);
    const std::string log = ReadWholeFile("Log.txt");
    EXPECT_NE(log.find("missing.bmp"), std::string::npos) << log;
    EXPECT_NE(log.find("truncated.bmp"), std::string::npos) << log;
}

TEST_F(KitDraw, StripsAreCutLeftToRight) {
    std::vector<Rgb> strip(6 * 2);
    // Two columns each of red, blue and magenta, so every 2x2 frame has one colour.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            strip[static_cast<size_t>(y * 6 + x)] = x < 2 ? Red : x < 4 ? Blue : Magenta;
    const std::string path = WriteBmp(dir + "/strip.bmp", 6, 2, strip);
    ImageHandle frames[3];
    // Three frames, three across and one down, each 2x2: exactly the 6x2 of the strip.
    ASSERT_EQ(LoadImageStrip(path.c_str(), 3, 3, 1, 2, 2, frames, 0), 0);
    int w = 0, h = 0;
    GetImageSize(frames[2], &w, &h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    SetClearColour(0, 255, 0);
    ClearScreen();
    for (int i = 0; i < 3; ++i)
        DrawImage(10 * i, 0, frames[i], 1);
    EXPECT_TRUE(Is(At(0, 0), In565(255, 0, 0)));
    EXPECT_TRUE(Is(At(10, 0), In565(0, 0, 255)));
    // The third frame is all magenta, so nothing of it is drawn and the green background shows.
    EXPECT_TRUE(Is(At(20, 0), In565(0, 255, 0))) << "the key survives the cut";
    // A picture too small for the cut gives no frames at all.
    ImageHandle tooMany[3] = {7, 7, 7};
    // Three frames 4 wide need 12 pixels and the strip has 6. The handles start as 7, so the call
    // itself must have set them to InvalidImage.
    EXPECT_EQ(LoadImageStrip(path.c_str(), 3, 3, 1, 4, 2, tooMany, 0), -1);
    for (ImageHandle handle : tooMany)
        EXPECT_EQ(handle, InvalidImage);
}

} // namespace
