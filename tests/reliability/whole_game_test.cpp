// Whole games, from the title through the select screen, the stage and the boss stage to the ending
// or to death, with both animals, played through the real input layer on the headless platform.
// They run in every build, the sanitizer build included.
#include "tests/reliability/game_driver.h"

#include "kit/platform/headless/headless.h"
#include "stage/stage_loop.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string Phases(const GameRun& run) {
    std::string text;
    for (GamePhase phase : run.phases)
        text += std::string(text.empty() ? "" : " > ") + PhaseName(phase);
    return text;
}

bool Saw(const GameRun& run, GamePhase phase) {
    return std::find(run.phases.begin(), run.phases.end(), phase) != run.phases.end();
}

using WholeGame = GameInScratchDirectory;

TEST_F(WholeGame, BothAnimalsWinAndLose) {
    struct Case {
        const char* name;
        PlayPlan plan;
        bool wins;
        bool reachesBoss;
    };
    const Case cases[] = {
        {"the cow wins", WinningPlan(Cow), true, true},
        {"the chicken wins", WinningPlan(Chicken), true, true},
        {"the cow dies with the dog", LosingPlan(Cow), false, true},
        {"the chicken dies in the storm", LosingPlan(Chicken), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GameRun run = PlayWholeGame(c.plan);
        EXPECT_EQ(run.result, 0) << "RunGame's exit code";
        EXPECT_EQ(run.won, c.wins) << Phases(run);
        EXPECT_EQ(run.died, !c.wins) << Phases(run);
        EXPECT_EQ(Saw(run, GamePhase::BossRun), c.reachesBoss) << Phases(run);
        for (GamePhase phase : {GamePhase::Title, GamePhase::Select, GamePhase::StageIntro,
                                GamePhase::StageRun, GamePhase::AfterStage})
            EXPECT_TRUE(Saw(run, phase)) << PhaseName(phase) << " missing from " << Phases(run);
        ASSERT_FALSE(run.frames.empty());
        const FrameRecord* last = nullptr;
        for (const FrameRecord& frame : run.frames)
            if (frame.phase != GamePhase::AfterStage) last = &frame;
        ASSERT_NE(last, nullptr);
        if (c.wins) {
            EXPECT_EQ(last->phase, GamePhase::Ending);
            EXPECT_GT(last->hitPoints, 0.0f);
            EXPECT_GT(last->elapsed, BossRunSeconds);
        } else {
            EXPECT_LE(last->hitPoints, 0.0f);
            EXPECT_EQ(last->fade, FadeEnd - 1);
        }
        // With the game's own files, nothing is reported as missing, cut short or damaged.
        const std::string log = ReadWholeFile("Log.txt");
        EXPECT_EQ(log.find("picture \""), std::string::npos) << log;
        EXPECT_EQ(log.find("music \""), std::string::npos) << log;
        // Back on the title after the stage, where Escape ends the program.
        EXPECT_EQ(run.frames.back().phase, GamePhase::AfterStage);
    }
}

// A storm a player reports is replayed from its seed: the same seed and the same keys show the same
// screens, frame for frame, and Log.txt names the seed; another seed brings another storm.
TEST_F(WholeGame, SameSeedSameScreens) {
    constexpr int FramesCompared = 1500; // the menus, the intro and well into the storm
    std::vector<std::uint64_t> screens;
    const GameHook fingerprint = [&screens](GameEvent event, GamePhase) {
        if (event != GameEvent::Present) return false;
        std::uint64_t hash = 1469598103934665603u; // FNV-1a over a grid of pixels fine enough for debris
        for (int y = 0; y < ScreenHeight; y += 4)
            for (int x = 0; x < ScreenWidth; x += 4)
                hash = (hash ^ BackBufferPixel565(x, y)) * 1099511628211u;
        screens.push_back(hash);
        return static_cast<int>(screens.size()) >= FramesCompared;
    };
    auto play = [&](int seed) {
        screens.clear();
        PlayPlan plan = LosingPlan(Chicken);
        plan.seed = seed;
        PlayWholeGame(plan, fingerprint);
        return screens;
    };
    const std::vector<std::uint64_t> first = play(7);
    EXPECT_NE(ReadWholeFile("Log.txt").find("seed 7 (given with --seed)"), std::string::npos)
        << ReadWholeFile("Log.txt");
    const std::vector<std::uint64_t> again = play(7);
    const std::vector<std::uint64_t> other = play(8);
    ASSERT_EQ(first.size(), static_cast<size_t>(FramesCompared));
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

} // namespace
