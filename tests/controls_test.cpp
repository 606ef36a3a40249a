// The kit's own controls around the game: pause holds the game exactly as an inactive window does
// and shows the last frame dimmed; M's notice is shown around the game's frame for about two
// seconds; the kit's keys (P, Pause, M) never reach the game as input.
#include "input/input.h"
#include "kit/core/audio.h"
#include "kit/core/core.h"
#include "kit/platform/headless/headless.h"
#include "menus/title.h"
#include "stage/debris.h"
#include "stage/player.h"
#include "stage/stage_loop.h"
#include "test_support.h"
#include "tests/reliability/game_driver.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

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

// The overlay is the frame dimmed, with the pause menu's panel over its middle: outside the panel
// every sampled pixel is darker or black, and the panel has words on it (white).
constexpr SDL_Rect MenuPanel{40, 20, 560, 440};

void ExpectDimmedWithText(const ScreenSample& s) {
    int dimmed = 0, outside = 0, white = 0, brighter = 0;
    for (size_t i = 0; i < s.shown.size(); ++i) {
        const int x = static_cast<int>(i % (ScreenWidth / 8)) * 8,
                  y = static_cast<int>(i / (ScreenWidth / 8)) * 8;
        const std::uint16_t frame = s.back[i], shown = s.shown[i];
        if (x >= MenuPanel.x && x < MenuPanel.x + MenuPanel.w && y >= MenuPanel.y &&
            y < MenuPanel.y + MenuPanel.h) {
            white += shown == 0xFFFF;
            continue;
        }
        ++outside;
        bool darker = true;
        for (int c = 0; c < 3; ++c) {
            brighter += Channel(shown, c) > Channel(frame, c);
            darker = darker && Channel(shown, c) <= Channel(frame, c) * 96 / 255 + 1;
        }
        dimmed += darker;
    }
    EXPECT_EQ(brighter, 0);
    EXPECT_GT(white, 0) << "no words on the menu";
    EXPECT_GT(dimmed, outside * 9 / 10);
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

// The notice, as the player's language has it.
struct NoticeTexts {
    const char* language;
    const char* off;
    const char* on;
};
constexpr NoticeTexts Notices[] = {{"ja", "音楽オフ", "音楽オン"}, {"en", "Music off", "Music on"}};

// Pixels where the picture shown differs from the game's frame, among the sampled ones.
int Differing(const ScreenSample& s) {
    int differing = 0;
    for (size_t i = 0; i < s.shown.size(); ++i)
        differing += s.shown[i] != s.back[i];
    return differing;
}

std::string Text(const char* text) {
    return text ? text : "(none)";
}

// M in the middle of the stage run, and again later: each time the notice is on the picture shown,
// in the player's language, for about two seconds of frames (120 at 60 a second), then gone; the
// game's frame stays as the game drew it, its texts are the game's alone, and the game plays frame
// for frame as a game without M does.
TEST_F(Pause, MusicNoticeIsShownAroundTheGamesFrameForAboutTwoSeconds) {
    PlayPlan plan = WinningPlan(Cow);
    SetLocaleDirectory(BARNSTORM_LOCALE_DIR);
    for (const NoticeTexts& texts : Notices) {
        SCOPED_TRACE(texts.language);
        plan.language = texts.language;
        std::vector<ScreenSample> referenceFrames;
        int seen = 0;
        // Both games end with the window closed after 500 frames of the run.
        const GameRun reference = PlayWholeGame(plan, [&](GameEvent event, GamePhase now) {
            if (event != GameEvent::Present || now != GamePhase::StageRun || ++seen > 500) return false;
            referenceFrames.push_back(SampleScreen());
            return seen == 500;
        });
        ASSERT_EQ(referenceFrames.size(), 500u);
        constexpr int FirstPress = 100, SecondPress = 300;
        std::vector<std::string> notices;
        std::vector<ScreenSample> frames;
        bool mutedAfterFirst = false, gameTextNamesIt = false;
        seen = 0;
        const GameRun game = PlayWholeGame(plan, [&](GameEvent event, GamePhase now) {
            if (event != GameEvent::Present || now != GamePhase::StageRun || ++seen > 500) return false;
            // The hook runs as the frame is handed over: what it records is that frame's picture.
            notices.push_back(Text(ShownNotice()));
            frames.push_back(SampleScreen());
            for (int i = 0; i < HeadlessFrameTextCount(); ++i)
                gameTextNamesIt =
                    gameTextNamesIt || Text(HeadlessFrameText(i, nullptr, nullptr)) == texts.off;
            if (seen == FirstPress || seen == SecondPress) HeadlessSetKey(KeyM, true);
            if (seen == FirstPress + 1 || seen == SecondPress + 1) HeadlessSetKey(KeyM, false);
            if (seen == FirstPress + 1) mutedAfterFirst = MusicMuted();
            return seen == 500;
        });
        ASSERT_EQ(frames.size(), 500u);
        EXPECT_TRUE(mutedAfterFirst);
        EXPECT_FALSE(MusicMuted()) << "M twice: the music is on again";
        EXPECT_FALSE(gameTextNamesIt);
        for (int press : {FirstPress, SecondPress}) {
            const std::string expected = press == FirstPress ? texts.off : texts.on;
            EXPECT_EQ(notices[press - 1], "(none)") << "the frame M was pressed on";
            int shownFor = 0;
            while (press + shownFor < 500 && notices[press + shownFor] == expected)
                ++shownFor;
            EXPECT_GE(shownFor, 114) << expected << " for about two seconds";
            EXPECT_LE(shownFor, 126) << expected << " for about two seconds";
            EXPECT_EQ(notices[press + shownFor], "(none)") << "gone after its two seconds";
            const int during = press + shownFor / 2, after = press + shownFor;
            EXPECT_GT(Differing(frames[during]), 0) << "the notice is on the picture shown";
            EXPECT_EQ(Differing(frames[after]), 0) << "the notice outlived its two seconds";
        }
        for (size_t i = 0; i < frames.size(); ++i)
            ASSERT_EQ(frames[i].back, referenceFrames[i].back) << "the game's frame " << i << " changed";
        EXPECT_EQ(game.frames.size(), reference.frames.size());
    }
    SetLanguage("ja");
    SetLocaleDirectory(nullptr);
}

// M while the title waits for a key: the notice goes up at once, without a frame from the game, and
// comes down two seconds later; M never ends the wait, and the game's frame is never touched.
TEST_F(KitKeys, MusicNoticeComesAndGoesWhileAMenuWaits) {
    for (const NoticeTexts& texts : Notices) {
        SCOPED_TRACE(texts.language);
        KitEnd();
        HeadlessReset();
        ASSERT_EQ(SetLanguage(texts.language), 0);
        ASSERT_EQ(KitInit(), 0);
        struct Wait {
            int sleeps = 0, presented = 0;
            bool wasMuted = false;
            std::string atPress, soon, late;
            ScreenSample during, after;
        } wait;
        HeadlessHooks hooks;
        hooks.context = &wait;
        hooks.onSleep = [](void* context) {
            auto& w = *static_cast<Wait*>(context);
            ++w.sleeps; // a retrace each, in the title's wait for a key
            if (w.sleeps == 5) {
                w.presented = HeadlessPresentedFrames();
                w.atPress = Text(ShownNotice());
                w.wasMuted = MusicMuted();
                HeadlessSetKey(KeyM, true);
            }
            if (w.sleeps == 6) HeadlessSetKey(KeyM, false);
            if (w.sleeps == 10) {
                w.soon = Text(ShownNotice());
                w.during = SampleScreen();
            }
            if (w.sleeps == 2100) {
                w.late = Text(ShownNotice());
                w.after = SampleScreen();
                HeadlessSetKey(KeyEscape, true);
            }
        };
        HeadlessSetHooks(hooks);
        EXPECT_EQ(RunTitle(), Quit);
        HeadlessSetHooks(HeadlessHooks{});
        EXPECT_EQ(wait.presented, 1);
        EXPECT_EQ(HeadlessPresentedFrames(), 1) << "M ended the wait for a key";
        EXPECT_EQ(wait.atPress, "(none)");
        EXPECT_EQ(wait.soon, wait.wasMuted ? texts.on : texts.off);
        EXPECT_GT(Differing(wait.during), 0);
        EXPECT_EQ(wait.late, "(none)");
        EXPECT_EQ(Differing(wait.after), 0);
        HeadlessReleaseAllKeys();
    }
    SetLanguage("ja");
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

// The window's surface keeps what was drawn into it, and each picture is drawn over it only where the
// game's frame changed. Through a whole won game, with the music notice, a pause and the whole screen
// and back on the way, the screen kept that way is at every frame and every pump what drawing the
// picture shown whole gives, and the game draws far fewer rows than whole frames would (the boss
// run's camera stands still; the stage's scrolls, and changes nearly every row).
TEST_F(Pause, TheScreenDrawnOnlyWhereFramesChangedShowsWhatDrawingThemWholeShows) {
    int checks = 0, wrong = 0, stageFrames = 0, pumpsPaused = 0;
    long long rowsDrawn = 0, rowsWhole = 0;
    bool started = false, paused = false, sawNotice = false, sawPause = false, sawFullscreen = false;
    std::string firstWrong;
    auto check = [&](GamePhase now) {
        int drawn = 0;
        const SDL_Surface* kept = HeadlessKeptScreen(&drawn);
        SDL_Surface* whole = HeadlessScreenshot();
        if (!kept || !whole) {
            SDL_FreeSurface(whole);
            return drawn;
        }
        ++checks;
        bool same = kept->w == whole->w && kept->h == whole->h;
        for (int y = 0; same && y < kept->h; ++y)
            same = std::memcmp(static_cast<const Uint8*>(kept->pixels) + y * kept->pitch,
                               static_cast<const Uint8*>(whole->pixels) + y * whole->pitch,
                               static_cast<size_t>(kept->w) * 4) == 0;
        if (!same && wrong++ == 0)
            firstWrong = std::string(PhaseName(now)) + ", stage frame " + std::to_string(stageFrames);
        sawNotice = sawNotice || ShownNotice() != nullptr;
        sawFullscreen = sawFullscreen || HeadlessFullscreen();
        SDL_FreeSurface(whole);
        return drawn;
    };
    const GameRun game = PlayWholeGame(WinningPlan(Cow), [&](GameEvent event, GamePhase now) {
        if (!started) {
            started = true;
            HeadlessSetDesktop(1366, 768, 0, 0); // the whole screen fits 1024x768: sharp scaling
            HeadlessKeepScreen(true);
        }
        if (event != GameEvent::Present && event != GameEvent::Pump) return false;
        const int drawn = check(now);
        if (paused) {
            sawPause = true;
            if (event != GameEvent::Pump) return false;
            ++pumpsPaused;
            if (pumpsPaused == 5) HeadlessSetKey(KeyP, false);
            if (pumpsPaused == 50) HeadlessSetKey(KeyP, true);
            if (pumpsPaused == 51) {
                paused = false;
                HeadlessSetKey(KeyP, false);
            }
            return false;
        }
        if (event != GameEvent::Present) return false;
        rowsDrawn += drawn;
        rowsWhole += HeadlessPicturePlace().h;
        if (now != GamePhase::StageRun) return false;
        ++stageFrames;
        struct Press {
            int frame, key;
            bool down;
        };
        for (const Press press :
             {Press{50, KeyM, true}, Press{51, KeyM, false}, Press{300, KeyF11, true},
              Press{301, KeyF11, false}, Press{500, KeyF11, true}, Press{501, KeyF11, false}})
            if (stageFrames == press.frame) HeadlessSetKey(press.key, press.down);
        if (stageFrames == 200) {
            HeadlessSetKey(KeyP, true);
            paused = true;
        }
        return false;
    });
    EXPECT_TRUE(game.won);
    EXPECT_EQ(wrong, 0) << "first at " << firstWrong;
    EXPECT_GT(checks, 2000);
    EXPECT_GT(stageFrames, 600);
    EXPECT_TRUE(sawNotice && sawPause && sawFullscreen);
    std::printf("rows drawn over the game: %lld of %lld (%.1f %%)\n", rowsDrawn, rowsWhole,
                100.0 * static_cast<double>(rowsDrawn) / static_cast<double>(rowsWhole));
    EXPECT_LT(rowsDrawn * 4, rowsWhole * 3) << "frames should draw only the rows that changed";
}

} // namespace
