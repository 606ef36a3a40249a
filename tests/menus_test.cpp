// The title screen and the character select, played on the headless platform with scripted keys.
#include "assets/assets.h"
#include "input/input.h"
#include "main/game.h"
#include "menus/character_select.h"
#include "menus/title.h"
#include "test_support.h"

#include <cstring>

namespace {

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
        ASSERT_NE(ChooseIconImage, InvalidImage) << "run from a directory with data/";
        Character = Chicken;
    }
    // Plays RunTitle or RunCharacterSelect with the given key presses; records each frame's cursor row.
    int Play(int (*screen)(), std::vector<std::vector<int>> presses) {
        script.presses = std::move(presses);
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
    const bool onStart[] = {true, false, false, true, true};
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].cursorOnStart, onStart[i]) << "frame " << i;
        EXPECT_EQ(frames[i].cursorOnEnd, !onStart[i]) << "frame " << i;
    }
}

TEST_F(Menus, TitleReturnsCharacterSelectWhenTheWindowCloses) {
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

} // namespace
