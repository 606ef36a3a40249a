// The title screen and the character select, played on the headless platform with scripted keys.
#include "assets/assets.h"
#include "input/input.h"
#include "main/game.h"
#include "menus/character_select.h"
#include "menus/title.h"
#include "test_support.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs the title screen and the character select on scripted key presses and judges them by their
// return value, the global Character and the pixels of the back buffer. The fixture loads the
// assets and puts Character back to Chicken; Play then hands a screen its presses and samples four
// rectangles whenever a frame is presented. Two tests install their own script because they look
// at other pixels. The last test restarts the library for either language and compares a whole
// frame with the same pictures drawn alone, so a picture moved in a screen must be moved there
// too.
bool AnythingDrawnIn(int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (BackBufferPixel565(x, y) != 0) return true;
    return false;
}

class Menus : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        LoadAssets();
        // A fatal failure in SetUp keeps the test body from running, so a wrong working directory
        // gives this one hint and no string of pixel mismatches.
        ASSERT_NE(ChooseIconImage, InvalidImage) << "run from a directory with data/";
        Character = Chicken;
    }
    // Plays RunTitle or RunCharacterSelect with the given key presses; records each frame's cursor row.
    int Play(int (*screen)(), std::vector<std::vector<int>> presses) {
        // Play replaces the presses and the callback but leaves the script's next count and the
        // frames vector as an earlier run left them. A test that plays twice assigns a fresh
        // KeyScript in between.
        script.presses = std::move(presses);
        // The four samples follow the order of Frame's fields. Black counts as empty, so a
        // rectangle is true as soon as one pixel in it is not black.
        script.onPresent = [this] {
            frames.push_back(Frame{AnythingDrawnIn(200, 350, 232, 390), AnythingDrawnIn(200, 400, 232, 440),
                                   AnythingDrawnIn(5, 100, 175, 250), AnythingDrawnIn(465, 100, 635, 250)});
        };
        InstallKeyScript(&script);
        return screen();
    }
    struct Frame {
        bool cursorOnStart, cursorOnEnd;
        bool leftPortrait, rightPortrait;
    };
    KeyScript script;
    std::vector<Frame> frames;
};

TEST_F(Menus, TitleStartsOrEnds) {
    struct Case {
        std::vector<std::vector<int>> presses;
        int result;
    };
    // Inner braces hold keys that are down in the same step, outer braces the steps in turn.
    // {KeyDownArrow, KeyZ} is one step and returns CharacterSelect; {KeyDownArrow}, {KeyZ} is two
    // and returns Quit.
    const Case cases[] = {
        {{{KeyZ}}, CharacterSelect},
        {{{KeyDownArrow}, {KeyZ}}, Quit},
        {{{KeyPad2}, {KeyUpArrow}, {KeyZ}}, CharacterSelect},
        {{{KeyDownArrow, KeyZ}}, CharacterSelect}, // the button wins over a direction
        {{{KeyEscape, KeyZ}}, Quit},               // Escape wins over everything
        {{{KeyEnter}, {KeyLeftArrow}, {KeyZ}}, CharacterSelect},
    };
    for (const Case& c : cases) {
        script = KeyScript{};
        EXPECT_EQ(Play(RunTitle, c.presses), c.result) << "presses: " << c.presses.size();
        EXPECT_EQ(script.next, c.presses.size()) << "one step per press";
    }
    EXPECT_STREQ(HeadlessLastAudioPath(), "data/title.ogg");
    EXPECT_EQ(HeadlessLastAudioMode(), PlayLoop);
}

TEST_F(Menus, TitleCursorMovesOncePerPressAndOnlyTowardsTheOtherEntry) {
    EXPECT_EQ(Play(RunTitle, {{KeyDownArrow}, {KeyDownArrow}, {KeyUpArrow}, {KeyUpArrow}, {KeyEscape}}),
              Quit);
    ASSERT_EQ(frames.size(), 5u);
    // A frame is recorded before its press takes effect. Frame 0 shows the start row, the first
    // Down moves the cursor for frame 1, the second leaves it there, the first Up brings it back
    // for frame 3 and the second changes nothing. Escape ends the screen without a sixth frame.
    const bool onStart[] = {true, false, false, true, true};
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].cursorOnStart, onStart[i]) << "frame " << i;
        EXPECT_EQ(frames[i].cursorOnEnd, !onStart[i]) << "frame " << i;
    }
}

TEST_F(Menus, TitleReturnsCharacterSelectWhenTheWindowCloses) {
    // The close request comes before the screen runs, so it must return without presenting
    // anything. The value is the one that choosing start gives, so the result alone does not tell
    // the two apart.
    HeadlessRequestClose();
    EXPECT_EQ(Play(RunTitle, {}), CharacterSelect);
    EXPECT_EQ(HeadlessPresentedFrames(), 0);
    HeadlessReset();
    script = KeyScript{}; // no presses: the window closes while the screen waits
    EXPECT_EQ(Play(RunTitle, {}), CharacterSelect);
}

TEST_F(Menus, SelectFollowsTheSidePushedTowards) {
    struct Case {
        int start;
        std::vector<std::vector<int>> presses;
        int character;
        int result;
    };
    // Left selects Chicken and right selects Cow, with no wrapping round: a second Left from Cow
    // stays on Chicken. Up and down change nothing.
    const Case cases[] = {
        {Chicken, {{KeyZ}}, Chicken, Stage},
        {Chicken, {{KeyRightArrow}, {KeyZ}}, Cow, Stage},
        {Cow, {{KeyLeftArrow}, {KeyLeftArrow}, {KeyZ}}, Chicken, Stage},
        {Cow, {{KeyPad4}, {KeyPad6}, {KeyZ}}, Cow, Stage},
        {Cow, {{KeyUpArrow}, {KeyDownArrow}, {KeyZ}}, Cow, Stage},
        {Cow, {{KeyLeftArrow, KeyZ}}, Cow, Stage}, // the button is read before the directions
        {Chicken, {{KeyEscape, KeyRightArrow}}, Chicken, Quit},
    };
    for (const Case& c : cases) {
        // Character is both the input and the output of the screen: it sets the portrait chosen at
        // the start and holds the choice afterwards.
        Character = c.start;
        script = KeyScript{};
        EXPECT_EQ(Play(RunCharacterSelect, c.presses), c.result);
        EXPECT_EQ(Character, c.character) << "after " << c.presses.size() << " presses from " << c.start;
    }
}

TEST_F(Menus, SelectFrameStandsOverTheChosenPortrait) {
    // The frame is wider than the portraits: its edge shows beside a portrait only when chosen.
    Character = Cow;
    script.presses = {{KeyLeftArrow}, {KeyEscape}};
    std::vector<std::pair<bool, bool>> edges;
    // The two strips are 7 pixels wide and 460 apart, the same distance as the portraits at x 90
    // and 550, so both look at the same part of the frame. The first pair is taken with Cow still
    // chosen, before Left acts.
    script.onPresent = [&] {
        edges.emplace_back(AnythingDrawnIn(7, 92, 14, 250), AnythingDrawnIn(467, 92, 474, 250));
    };
    InstallKeyScript(&script);
    EXPECT_EQ(RunCharacterSelect(), Quit);
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_FALSE(edges[0].first);
    EXPECT_TRUE(edges[0].second) << "cow chosen: frame on the right";
    EXPECT_TRUE(edges[1].first) << "chicken chosen: frame on the left";
    EXPECT_FALSE(edges[1].second);
}

TEST_F(Menus, SelectReturnsStageWhenTheWindowCloses) {
    HeadlessRequestClose();
    EXPECT_EQ(Play(RunCharacterSelect, {}), Stage);
    EXPECT_EQ(HeadlessPresentedFrames(), 0);
}

// The key hints, in either language: the screen as drawn differs from its pictures alone only in the
// hint's box, which lies in the free strip along the bottom, and no picture has a pixel in that box or
// next to it.
TEST_F(Menus, KeyHintsSitInTheFreeStripBesideEveryPicture) {
    struct Box {
        int x0, y0, x1, y1; // x1, y1 exclusive
    };
    struct Case {
        const char* screen;
        int (*run)();
        void (*pictures)();
        Box strip;
    };
    // The pictures functions repeat the first frame of their screen: cursor beside the start
    // entry, and Chicken chosen, as SetUp left it. The image indices and the position of the
    // select frame depend on that.
    const Case cases[] = {
        {"title",
         RunTitle,
         [] {
             DrawImage(70, 60, TitleImage, 1);
             DrawImage(240, 350, StartImage, 1);
             DrawImage(240, 400, EndImage, 1);
             DrawImage(430, 300, TitleCollarImage, 1);
             DrawImage(200, 350, ChooseIconImage, 1);
         },
         {0, 450, 640, 480}},
        {"select",
         RunCharacterSelect,
         [] {
             auto at = [](int x, int y, ImageHandle image) { DrawImageRotated(x, y, 1.0, 0.0, image, 1, 0); };
             at(320, 75, CharacterSelectImage);
             at(90, 175, PortraitImages[Chicken]);
             at(530, 400, SelectActionImages[Chicken]);
             at(550, 175, PortraitImages[Cow]);
             at(90, 175, SelectFrameImage);
             at(140, 350, InfoFrameImages[Chicken]);
             at(165, 395, InfoTextImages[Chicken]);
         },
         {0, 445, 440, 480}},
    };
    for (const char* language : {"ja", "en"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.screen) + " in " + language);
            // The library is shut down and started again for each language, so the assets have to
            // be loaded afresh. The language is set before KitInit and checked after it.
            KitEnd();
            HeadlessReset();
            ASSERT_EQ(SetLanguage(language), 0);
            ASSERT_EQ(KitInit(), 0);
            ASSERT_STREQ(GetLanguage(), language);
            LoadAssets();
            std::vector<std::uint16_t> drawn;
            script = KeyScript{};
            script.presses = {{KeyEscape}};
            script.onPresent = [&] {
                for (int y = 0; y < ScreenHeight; ++y)
                    for (int x = 0; x < ScreenWidth; ++x)
                        drawn.push_back(BackBufferPixel565(x, y));
            };
            InstallKeyScript(&script);
            c.run();
            ASSERT_EQ(drawn.size(), static_cast<size_t>(ScreenWidth * ScreenHeight)) << "one frame";
            // The pictures alone, on two clear colours: a pixel that shows the clear colour on both is
            // covered by no picture.
            std::vector<std::uint16_t> onWhite, covered;
            // White has to come first, because that pass fills both vectors and the black pass
            // writes into covered by index. A white picture pixel looks uncovered on white but is
            // found on black; a black one is the reverse.
            for (int grey : {255, 0}) {
                SetClearColour(grey, grey, grey);
                ClearScreen();
                c.pictures();
                for (int y = 0; y < ScreenHeight; ++y)
                    for (int x = 0; x < ScreenWidth; ++x) {
                        const std::uint16_t p = BackBufferPixel565(x, y);
                        if (grey == 255) {
                            onWhite.push_back(p);
                            covered.push_back(p != 0xFFFF);
                        } else {
                            covered[y * ScreenWidth + x] |= p != 0;
                        }
                    }
            }
            // The box starts inside out, so the first differing pixel sets all four sides: a pixel
            // at (10, 460) gives 10, 460, 11, 461.
            Box hint{ScreenWidth, ScreenHeight, 0, 0};
            for (int y = 0; y < ScreenHeight; ++y) {
                for (int x = 0; x < ScreenWidth; ++x) {
                    const size_t i = y * ScreenWidth + x;
                    // Where a picture lies, the screen must show that picture's colour, and
                    // elsewhere black. Whatever differs belongs to the hint.
                    if (drawn[i] == (covered[i] ? onWhite[i] : 0)) continue;
                    hint = Box{std::min(hint.x0, x), std::min(hint.y0, y), std::max(hint.x1, x + 1),
                               std::max(hint.y1, y + 1)};
                }
            }
            // This must stop the test, since the untouched inside-out box would pass all the
            // checks below: its low sides are at the screen's far edges and its high sides at 0.
            ASSERT_LT(hint.x0, hint.x1) << "no hint drawn";
            EXPECT_GE(hint.x0, c.strip.x0);
            EXPECT_GE(hint.y0, c.strip.y0);
            EXPECT_LE(hint.x1, c.strip.x1);
            EXPECT_LE(hint.y1, c.strip.y1);
            constexpr int Margin = 2;
            int pictureNearHint = 0;
            // The margin is clamped to the screen, so a hint touching the bottom edge does not
            // index past the end of covered. The entries are 0 or 1, and their sum is the number
            // of picture pixels.
            for (int y = std::max(0, hint.y0 - Margin); y < std::min(ScreenHeight, hint.y1 + Margin); ++y)
                for (int x = std::max(0, hint.x0 - Margin); x < std::min(ScreenWidth, hint.x1 + Margin); ++x)
                    pictureNearHint += covered[y * ScreenWidth + x];
            EXPECT_EQ(pictureNearHint, 0)
                << "hint box " << hint.x0 << "," << hint.y0 << " to " << hint.x1 << "," << hint.y1;
        }
}

} // namespace
