// Drawing beside the game: what the shell's decorator draws is on the picture shown and never in the
// game's back buffer; a decorator that draws nothing (or none at all) shows the game's frames as
// they are; and a screen sent only the rows that changed shows, frame after frame, what sending
// each picture whole shows, as extras come, move and go.
#include "tests/reliability/game_driver.h"
#include "tests/test_support.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Decorator = HeadlessTest;
using DecoratorInAGame = GameInScratchDirectory;

std::vector<std::uint16_t> BackBufferPixels() {
    std::vector<std::uint16_t> pixels;
    pixels.reserve(ScreenWidth * ScreenHeight);
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            pixels.push_back(BackBufferPixel565(x, y));
    return pixels;
}

int Red(std::uint16_t p) {
    return p >> 11;
}
int Green(std::uint16_t p) {
    return (p >> 5) & 0x3F;
}

// Whether the screen kept row by row is what the picture shown, drawn whole, gives.
bool KeptScreenIsWhole() {
    const SDL_Surface* kept = HeadlessKeptScreen(nullptr);
    SDL_Surface* whole = HeadlessScreenshot();
    bool same = kept && whole && kept->w == whole->w && kept->h == whole->h;
    for (int y = 0; same && y < kept->h; ++y)
        same = std::memcmp(static_cast<const Uint8*>(kept->pixels) + y * kept->pitch,
                           static_cast<const Uint8*>(whole->pixels) + y * whole->pitch,
                           static_cast<size_t>(kept->w) * 4) == 0;
    SDL_FreeSurface(whole);
    return same;
}

// What the test's decorator draws, frame by frame.
struct Extras {
    int frame = 0;
    ImageHandle image = InvalidImage;
    int results[3] = {};
};
Extras extras;

// A box that walks down the screen, a text beside it, a half-transparent picture turned on every
// third frame, and nothing at all on every fifth.
void DrawExtras() {
    const int f = extras.frame;
    if (f % 5 == 4) return;
    extras.results[0] = DecorateBox(20, 10 + 12 * f, 100, 8, MakeColour(255, 0, 0), 255);
    extras.results[1] = DecorateText(140, 10 + 12 * f, 16, "Distance 6 210", MakeColour(255, 255, 0));
    extras.results[2] = DecorateImage(400.0f, 240.0f, 1.0, f % 3 == 0 ? 0.5 : 0.0, extras.image, f % 2, 128);
}

TEST_F(Decorator, ExtrasAreShownButNeverReachTheBackBufferAndTheRowsSentKeepTheScreenWhole) {
    extras = Extras{};
    extras.image = LoadImage("data/caw.bmp", 0);
    ASSERT_NE(extras.image, InvalidImage);
    HeadlessKeepScreen(true);
    SetFrameDecorator(DrawExtras);
    for (extras.frame = 0; extras.frame < 30; ++extras.frame) {
        SCOPED_TRACE(extras.frame);
        // The game's frame: a ground that changes colour now and then, and a picture that moves.
        SetClearColour(0, 40 + 10 * (extras.frame / 7), 0);
        ClearScreen();
        DrawImage(300 + extras.frame, 300, extras.image, 1);
        const std::vector<std::uint16_t> drawn = BackBufferPixels();
        ASSERT_EQ(PresentFrame(), 0);
        EXPECT_EQ(BackBufferPixels(), drawn) << "an extra was drawn into the back buffer";
        const int boxY = 10 + 12 * extras.frame + 4;
        if (extras.frame % 5 == 4) {
            EXPECT_EQ(HeadlessShownPixel565(60, boxY), BackBufferPixel565(60, boxY));
        } else {
            EXPECT_EQ(Red(HeadlessShownPixel565(60, boxY)), 31) << "the box is not shown";
            for (int result : extras.results)
                EXPECT_EQ(result, 0);
        }
        EXPECT_TRUE(KeptScreenIsWhole());
    }
    SetFrameDecorator(nullptr);
    EXPECT_EQ(DecorateBox(0, 0, 10, 10, MakeColour(255, 255, 255), 255), -1) << "drawn outside the decorator";
    EXPECT_EQ(DecorateText(0, 0, 16, "x", MakeColour(255, 255, 255)), -1);
    ClearScreen();
    ASSERT_EQ(PresentFrame(), 0);
    EXPECT_TRUE(KeptScreenIsWhole()) << "the last extras stayed on screen";
}

// A box of alpha 128 lies halfway between what is beneath and its colour; alpha 0 leaves it alone.
void DrawHalfBoxes() {
    DecorateBox(0, 0, 100, 100, MakeColour(255, 255, 255), 128);
    DecorateBox(100, 0, 100, 100, MakeColour(255, 255, 255), 0);
}

TEST_F(Decorator, ABoxsAlphaMixesItsColourWithTheFrame) {
    SetFrameDecorator(DrawHalfBoxes);
    SetClearColour(0, 0, 0);
    ClearScreen();
    ASSERT_EQ(PresentFrame(), 0);
    SetFrameDecorator(nullptr);
    EXPECT_NEAR(Red(HeadlessShownPixel565(50, 50)), 16, 1);
    EXPECT_NEAR(Green(HeadlessShownPixel565(50, 50)), 32, 1);
    EXPECT_EQ(HeadlessShownPixel565(150, 50), 0);
}

// Draws nothing, as the shell's decorator does with every extra off.
void DrawNothing() {}

// A whole won game with a decorator that draws nothing, and one with none: every frame shown is the
// game's own frame as presented, pixel for pixel.
TEST_F(DecoratorInAGame, WithNothingDrawnTheFramesShownAreTheGamesOwn) {
    for (FrameDecorator decorator : {FrameDecorator{DrawNothing}, FrameDecorator{nullptr}}) {
        SetFrameDecorator(decorator);
        int frames = 0, differing = 0;
        const GameRun game = PlayWholeGame(WinningPlan(Chicken), [&](GameEvent event, GamePhase) {
            if (event != GameEvent::Present) return false;
            ++frames;
            for (int y = 0; y < ScreenHeight; y += 3)
                for (int x = 0; x < ScreenWidth; x += 3)
                    differing += HeadlessShownPixel565(x, y) != BackBufferPixel565(x, y);
            return false;
        });
        SetFrameDecorator(nullptr);
        EXPECT_TRUE(game.won);
        EXPECT_GT(frames, 1000);
        EXPECT_EQ(differing, 0);
    }
}

} // namespace
