// Devices: no joypad, a joypad pulled out mid-game, the window made inactive and active again in the
// middle of the stage, the window closed at every kind of wait. Whole games on the headless platform
// through the real input layer; the cases that need the real SDL platform (a virtual SDL joypad, the
// sound device missing or a dummy one) are in tests/sdl/platform_test.cpp.
#include "assets/assets.h"
#include "input/input.h"
#include "kit/platform/headless/headless.h"
#include "stage/debris.h"
#include "stage/player.h"
#include "stage/stage_loop.h"
#include "test_support.h"
#include "tests/reliability/game_driver.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr JoypadReading PadRight{32767, 0, 0};
constexpr JoypadReading PadButton1{0, 0, 1};

// A plan that plays the cow into the stage run with nothing held there; hooks do the rest.
PlayPlan RunWithoutKeys() {
    PlayPlan plan = WinningPlan(Cow);
    plan.stageKeys[StageRun] = 0;
    return plan;
}

// Counts the presented frames of one phase, for hooks that act at the n-th of them.
struct PhaseFrames {
    GamePhase phase;
    int seen = 0;
    bool Next(GameEvent event, GamePhase now) {
        return event == GameEvent::Present && now == phase && ++seen > 0;
    }
};

using Joypad = GameInScratchDirectory;
using Focus = GameInScratchDirectory;
using Close = GameInScratchDirectory;

TEST_F(Joypad, PulledOutMidRunLetsGoAndAPadPluggedInAgainDrives) {
    // The run is driven by the stick of joypad 1 alone: present for 60 frames, gone for 60, back for 60.
    std::vector<float> xs;
    PhaseFrames run{GamePhase::StageRun};
    const GameRun game = PlayWholeGame(RunWithoutKeys(), [&](GameEvent event, GamePhase phase) {
        if (event == GameEvent::Retrace && phase == GamePhase::StageRun && run.seen == 0)
            HeadlessSetJoypad(1, PadRight);
        if (!run.Next(event, phase)) return false;
        xs.push_back(Player.x);
        if (run.seen == 60) HeadlessUnplugJoypad(1);
        if (run.seen == 120) {
            EXPECT_EQ(HeadlessAttachJoypad(PadRight), 1) << "the freed number is given again";
        }
        if (run.seen == 180) HeadlessSetKey(KeyEscape, true);
        return false;
    });
    EXPECT_EQ(game.result, 0);
    ASSERT_EQ(xs.size(), 180u);
    // Frame n's x is after its own step: six units a frame while the stick is held, none without it.
    for (size_t i = 1; i < xs.size(); ++i) {
        const float step = xs[i] - xs[i - 1];
        const bool padIn = i < 60 || i >= 120;
        EXPECT_FLOAT_EQ(step, padIn ? PlayerStep : 0.0f) << "frame " << i + 1;
    }
}

TEST_F(Joypad, PulledOutWhileTheTitleWaitsForItToBeLetGo) {
    // The pad's button 1 is held as the title starts waiting; the wait goes on until the pad is gone,
    // and then the keyboard plays on.
    int sleeps = 0;
    bool titleWaitedForThePad = false;
    PlayPlan plan = LosingPlan(Chicken);
    const GameRun game = PlayWholeGame(plan, [&](GameEvent event, GamePhase phase) {
        if (event == GameEvent::Pump && phase == GamePhase::Title && GetJoypadCount() == 0 && sleeps == 0)
            HeadlessSetJoypad(1, PadButton1);
        if (event == GameEvent::Sleep && phase == GamePhase::Title && ++sleeps == 5) {
            titleWaitedForThePad = CheckAnyInput() == -1;
            HeadlessUnplugJoypad(1);
        }
        return false;
    });
    EXPECT_TRUE(titleWaitedForThePad);
    EXPECT_EQ(game.result, 0);
    EXPECT_TRUE(game.died) << "the game went on to be played";
}

// The window loses focus after the n-th frame of a phase and gets it back 500 pumps later. Nothing is
// presented meanwhile, nothing moves, and the game goes on frame for frame as if nothing had happened.
TEST_F(Focus, InactiveMidStageStandsStillAndResumesWhereItStood) {
    const PlayPlan plan = WinningPlan(Cow);
    const GameRun reference = PlayWholeGame(plan);
    ASSERT_TRUE(reference.won);
    for (GamePhase phase : {GamePhase::StageRun, GamePhase::BossRun}) {
        SCOPED_TRACE(PhaseName(phase));
        PhaseFrames frames{phase};
        int pumpsInactive = 0, presentedWhileInactive = 0, changedWhileInactive = 0;
        PlayerRecord heldPlayer{};
        size_t heldDebris = 0;
        float heldFirstDebrisX = 0;
        bool inactive = false;
        const GameRun paused = PlayWholeGame(plan, [&](GameEvent event, GamePhase now) {
            if (inactive) {
                presentedWhileInactive += event == GameEvent::Present;
                const bool same = std::memcmp(&heldPlayer, &Player, sizeof Player) == 0 &&
                                  heldDebris == DebrisArray.size() &&
                                  (DebrisArray.empty() || heldFirstDebrisX == DebrisArray.front().x);
                changedWhileInactive += !same;
                if (event == GameEvent::Pump && ++pumpsInactive == 500) {
                    HeadlessSetActive(true);
                    inactive = false;
                }
                return false;
            }
            if (frames.Next(event, now) && frames.seen == 100) {
                HeadlessSetActive(false);
                inactive = true;
                heldPlayer = Player;
                heldDebris = DebrisArray.size();
                heldFirstDebrisX = DebrisArray.empty() ? 0.0f : DebrisArray.front().x;
            }
            return false;
        });
        EXPECT_EQ(pumpsInactive, 500);
        EXPECT_EQ(presentedWhileInactive, 0);
        EXPECT_EQ(changedWhileInactive, 0);
        EXPECT_TRUE(paused.won);
        ASSERT_EQ(paused.frames.size(), reference.frames.size());
        // From the stage on (before it the player record still holds whatever the last game left).
        for (size_t i = 0; i < reference.frames.size(); ++i) {
            const FrameRecord& a = reference.frames[i];
            const FrameRecord& b = paused.frames[i];
            if (a.phase == GamePhase::Title || a.phase == GamePhase::Select) continue;
            ASSERT_TRUE(a.phase == b.phase && a.x == b.x && a.y == b.y && a.hitPoints == b.hitPoints &&
                        a.debris == b.debris && a.elapsed == b.elapsed)
                << "frame " << i << " differs after the pause";
        }
    }
}

// The window closes at each kind of wait of each scene: the program returns 0 and presents no frame
// after the close.
TEST_F(Close, AtEveryWaitOfEverySceneEndsTheGameWithNoFurtherFrame) {
    struct Case {
        GamePhase phase;
        GameEvent event;
        int nth;             // close at the nth such event
        bool losing = false; // play the losing plan (to close during the death fade)
        int fadeFrom = 0;    // with losing: only once the fade has begun
    };
    const Case cases[] = {
        {GamePhase::Title, GameEvent::Retrace, 1, false, 0},
        {GamePhase::Title, GameEvent::Sleep, 1, false, 0},
        {GamePhase::Select, GameEvent::Retrace, 1, false, 0},
        {GamePhase::Select, GameEvent::Sleep, 2, false, 0},
        {GamePhase::StageIntro, GameEvent::Retrace, 1, false, 0},
        {GamePhase::StageIntro, GameEvent::Present, 100, false, 0},
        {GamePhase::StageRun, GameEvent::Retrace, 1, false, 0},
        {GamePhase::StageRun, GameEvent::Present, 500, false, 0},
        {GamePhase::BossIntro, GameEvent::Retrace, 1, false, 0},
        {GamePhase::BossIntro, GameEvent::Present, 100, false, 0},
        {GamePhase::BossRun, GameEvent::Retrace, 1, false, 0},
        {GamePhase::BossRun, GameEvent::Present, 1000, false, 0},
        {GamePhase::Ending, GameEvent::Retrace, 5, false, 0},
        {GamePhase::Ending, GameEvent::Sleep, 2, false, 0},
        {GamePhase::BossRun, GameEvent::Present, 10, true, 1}, // during the death fade
        {GamePhase::AfterStage, GameEvent::Sleep, 2, true, 0}, // the title again after dying
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(PhaseName(c.phase)) + ", event " +
                     std::to_string(static_cast<int>(c.event)) + (c.losing ? ", losing" : ""));
        int seen = 0;
        const GameRun run = PlayWholeGame(c.losing ? LosingPlan(Cow) : WinningPlan(Cow),
                                          [&](GameEvent event, GamePhase phase) {
                                              if (event != c.event || phase != c.phase) return false;
                                              if (c.fadeFrom && FadeCounter < c.fadeFrom) return false;
                                              return ++seen == c.nth;
                                          });
        EXPECT_EQ(seen, c.nth) << "the game never got there";
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.framesAfterClose, 0);
    }
}

} // namespace
