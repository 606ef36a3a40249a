// The kit's own controls around the game: pause holds the game exactly as an inactive window does
// and shows the last frame dimmed; the kit's keys (P, Pause, M) never reach the game as input.
#include "input/input.h"
#include "kit/core/core.h"
#include "kit/platform/headless/headless.h"
#include "stage/debris.h"
#include "stage/player.h"
#include "stage/stage_loop.h"
#include "test_support.h"
#include "tests/reliability/game_driver.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int KeyP = 0x19;
constexpr int KeyM = 0x32;
constexpr int KeyPause = 0xC5;

using Pause = GameInScratchDirectory;
using KitKeys = HeadlessTest;

struct ScreenSample {
    std::vector<std::uint16_t> shown, back;
};

// Every eighth pixel of every eighth row, of what is shown and of the game's back buffer.
ScreenSample SampleScreen() {
    ScreenSample s;
    for (int y = 0; y < ScreenHeight; y += 8)
        for (int x = 0; x < ScreenWidth; x += 8) {
            s.shown.push_back(HeadlessShownPixel565(x, y));
            s.back.push_back(BackBufferPixel565(x, y));
        }
    return s;
}

int Channel(std::uint16_t p, int c) {
    return c == 0 ? p >> 11 : c == 1 ? (p >> 5) & 0x3F : p & 0x1F;
}

// The overlay is the frame dimmed, but for the words on it: most sampled pixels are darker or black,
// none is brighter except the text, which is white.
void ExpectDimmedWithText(const ScreenSample& s) {
    int dimmed = 0, white = 0, brighter = 0;
    for (size_t i = 0; i < s.shown.size(); ++i) {
        const std::uint16_t frame = s.back[i], shown = s.shown[i];
        if (shown == 0xFFFF && frame != 0xFFFF) {
            ++white;
            continue;
        }
        bool darker = true;
        for (int c = 0; c < 3; ++c) {
            brighter += Channel(shown, c) > Channel(frame, c);
            darker = darker && Channel(shown, c) <= Channel(frame, c) * 96 / 255 + 1;
        }
        dimmed += darker;
    }
    EXPECT_EQ(brighter, 0);
    EXPECT_GT(white, 0) << "no words on the overlay";
    EXPECT_GT(dimmed, static_cast<int>(s.shown.size()) * 9 / 10);
}

// P in the middle of the stage run and of the boss run, P again 500 message pumps later: no frame is
// presented meanwhile, nothing moves, the overlay is shown over the game's untouched back buffer, and
// the game then goes on frame for frame as an uninterrupted game does.
TEST_F(Pause, MidStageStandsStillShowsTheOverlayAndResumesWhereItStood) {
    const PlayPlan plan = WinningPlan(Cow);
    const GameRun reference = PlayWholeGame(plan);
    ASSERT_TRUE(reference.won);
    for (GamePhase phase : {GamePhase::StageRun, GamePhase::BossRun}) {
        SCOPED_TRACE(PhaseName(phase));
        int seen = 0, pumpsPaused = 0, presentedWhilePaused = 0, changedWhilePaused = 0;
        PlayerRecord heldPlayer{};
        size_t heldDebris = 0;
        bool paused = false;
        ScreenSample atPause, duringPause, afterPause;
        const GameRun game = PlayWholeGame(plan, [&](GameEvent event, GamePhase now) {
            if (paused) {
                presentedWhilePaused += event == GameEvent::Present;
                changedWhilePaused +=
                    std::memcmp(&heldPlayer, &Player, sizeof Player) != 0 || heldDebris != DebrisArray.size();
                if (event != GameEvent::Pump) return false;
                ++pumpsPaused;
                if (pumpsPaused == 1) duringPause = SampleScreen();
                if (pumpsPaused == 10) HeadlessSetKey(KeyP, false);
                if (pumpsPaused == 500) HeadlessSetKey(KeyP, true); // the same key plays on
                if (pumpsPaused == 501) {
                    paused = false;
                    HeadlessSetKey(KeyP, false);
                }
                return false;
            }
            if (event == GameEvent::Present && now == phase && ++seen == 100) {
                atPause = SampleScreen();
                HeadlessSetKey(KeyP, true);
                paused = true;
                heldPlayer = Player;
                heldDebris = DebrisArray.size();
            }
            if (event == GameEvent::Present && now == phase && seen == 101) afterPause = SampleScreen();
            return false;
        });
        EXPECT_EQ(pumpsPaused, 501);
        EXPECT_EQ(presentedWhilePaused, 0);
        EXPECT_EQ(changedWhilePaused, 0);
        ASSERT_FALSE(duringPause.shown.empty());
        EXPECT_EQ(duringPause.back, atPause.back) << "the pause drew into the game's back buffer";
        ExpectDimmedWithText(duringPause);
        EXPECT_EQ(afterPause.shown, afterPause.back) << "the overlay outlived the pause";
        EXPECT_TRUE(game.won);
        ASSERT_EQ(game.frames.size(), reference.frames.size());
        for (size_t i = 0; i < reference.frames.size(); ++i) {
            const FrameRecord& a = reference.frames[i];
            const FrameRecord& b = game.frames[i];
            if (a.phase == GamePhase::Title || a.phase == GamePhase::Select) continue;
            ASSERT_TRUE(a.phase == b.phase && a.x == b.x && a.y == b.y && a.hitPoints == b.hitPoints &&
                        a.debris == b.debris && a.elapsed == b.elapsed && a.fade == b.fade)
                << "frame " << i << " differs after the pause";
        }
    }
}

// Held, the kit's keys are no input at all: no InputState bit, no key down, no end to an any-key wait.
TEST_F(KitKeys, AreNeverGameInput) {
    for (int key : {KeyP, KeyPause, KeyM}) {
        SCOPED_TRACE(key);
        HeadlessSetKey(key, true);
        if (key != KeyM) HeadlessSetKey(key == KeyP ? KeyPause : KeyP, true); // the pause undone
        EXPECT_EQ(ReadInputState(InputPad1WithKeyboard), 0);
        EXPECT_EQ(IsKeyDown(key), 0);
        EXPECT_EQ(CheckAnyInput(), 0);
        HeadlessReleaseAllKeys();
    }
}

TEST(ButtonsByLayout, SouthIsButtonOneAndNoTwoButtonsShareANumber) {
    struct Case {
        const char* what;
        std::uint32_t raw;
        int southRaw;
        bool southHeld;
        std::uint32_t buttons;
    };
    constexpr std::uint32_t DpadAndStart = 0xF000 | 0x200; // raw 12-15 and 9
    const Case cases[] = {
        {"south on raw 2, held", 1u << 2, 2, true, 1u},
        {"raw 0 takes the south button's number", 1u << 0, 2, false, 1u << 2},
        {"raw 0 and south held", (1u << 0) | (1u << 2), 2, true, 1u | (1u << 2)},
        {"others keep their numbers", (1u << 1) | (1u << 7), 2, false, (1u << 1) | (1u << 7)},
        {"the d-pad and Start are no buttons", DpadAndStart | (1u << 3), 2, false, 1u << 3},
        {"south already raw 0", 1u << 0, 0, true, 1u},
        {"south on no raw button", 1u << 0, -1, true, 1u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ButtonsByLayout(c.raw, c.southRaw, DpadAndStart, c.southHeld), c.buttons) << c.what;
}

} // namespace
