// The ghost of the best run and the run timer, in whole games played as a player would: the ghost
// stands, frame after frame, where its replay's animal stood at the same frame of the same run; the
// live game plays exactly as it plays without a ghost or a timer; the best run is the fastest win,
// and a replay that does not play back as recorded is passed over with a line in Log.txt.
#include "main/best_run.h"
#include "main/ghost.h"
#include "main/run_timer.h"

#include "input/input.h"
#include "kit/platform/headless/headless.h"
#include "stage/player.h"
#include "stage/stage_loop.h"
#include "tests/reliability/game_driver.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Ghosts : public GameInScratchDirectory {
  protected:
    void SetUp() override {
        GameInScratchDirectory::SetUp();
        fs::create_directories(directory / "config" / "barnstorm");
    }
    void Settings(const std::string& lines) {
        WriteFile((directory / "config" / "barnstorm" / "settings.conf").string(), lines);
    }
    fs::path ReplayDir() const { return directory / "state" / "barnstorm" / "replays"; }
};

// Where the stage stands in its game: the mode and how many frames of it the run has played.
using Place = std::pair<int, int>;
Place PlaceNow() {
    const int frames = StageMode == StageRun  ? StageGame.runFrames
                       : StageMode == BossRun ? StageGame.chaseFrames
                                              : 0;
    return {StageMode, frames};
}

std::string TraceLine() {
    const StageTrace t = TraceStage();
    char line[300];
    std::snprintf(line, sizeof line, "%d %.9g %.9g %.9g %.9g %.9g %d %d %.9g %.9g %d %d %d %.9g %.9g %d %.9g",
                  t.mode, double{t.player.x}, double{t.player.y}, double{t.player.vx}, double{t.player.vy},
                  double{t.player.hitPoints}, t.player.jumpsLeft, t.player.facing, double{t.wind},
                  double{t.cameraX}, t.invincible, t.fade, t.debrisCount, t.debrisSumX, t.debrisSumY,
                  t.hasDog, double{t.dogX});
    return line;
}

struct Played {
    GameRun run;
    std::vector<std::string> traces;                   // the live game, each stage frame presented
    std::vector<std::uint64_t> pictures;               // what it drew there
    std::map<Place, std::pair<float, float>> animalAt; // where the live animal stood
    std::vector<std::pair<Place, GhostView>> ghost;    // the ghost, where shown
    int framesDiffering = 0; // stage frames whose picture shown differs from the game's own
};

// Plays the plan as a player would, closing the window after closeAfterRunFrames of the stage run
// (0: never), and looks at every stage frame presented.
Played Play(const PlayPlan& plan, int closeAfterRunFrames = 0) {
    Played played;
    Player = PlayerRecord{}; // as in a new process: no velocity carried from the game before
    played.run = PlayWholeGame(plan, [&](GameEvent event, GamePhase phase) {
        if (event != GameEvent::Present) return false;
        if (phase != GamePhase::StageIntro && phase != GamePhase::StageRun && phase != GamePhase::BossIntro &&
            phase != GamePhase::BossRun)
            return false;
        played.traces.push_back(TraceLine());
        played.pictures.push_back(BackBufferChecksum());
        played.animalAt[PlaceNow()] = {Player.x, Player.y};
        const GhostView view = ViewGhost();
        if (view.shown) played.ghost.emplace_back(PlaceNow(), view);
        bool differs = false;
        for (int y = 0; y < ScreenHeight && !differs; y += 2)
            for (int x = 0; x < ScreenWidth && !differs; x += 2)
                differs = HeadlessShownPixel565(x, y) != BackBufferPixel565(x, y);
        played.framesDiffering += differs;
        return closeAfterRunFrames > 0 && StageMode == StageRun && StageGame.runFrames >= closeAfterRunFrames;
    });
    return played;
}

// Whether the plan's live game could ever be mistaken for the recorded one.
PlayPlan Plan(int seed, int run, int bossRun) {
    PlayPlan plan = WinningPlan(Cow);
    plan.seed = seed;
    plan.stageKeys[StageRun] = run;
    plan.stageKeys[BossRun] = bossRun;
    return plan;
}

// A recorded win is the ghost of a later game with the same animal. Beside a live game with other
// keys (one that jumps on the spot in another storm; one that runs the same storm but dodges the
// dog the other way), every frame the ghost is shown, it stands where the recorded animal stood at
// the same frame of the same run; and the live game's every frame, traced and drawn, is the frame
// it plays without a ghost or a timer.
TEST_F(Ghosts, AGhostPlaysItsReplayInStepBesideALiveGameThatItNeverTouches) {
    Settings("");
    const Played recorded = Play(WinningPlan(Cow));
    ASSERT_TRUE(recorded.run.won);
    EXPECT_EQ(recorded.framesDiffering, 0) << "extras drawn with every option off";
    struct Case {
        const char* name;
        PlayPlan plan;
        int closeAfterRunFrames;
        bool reachesTheChase;
    };
    const Case cases[] = {
        {"jumping on the spot in another storm", Plan(7, KeyZ, KeyRightArrow), 1800, false},
        {"the same run, the chase dodged leftward", Plan(2, KeyRightArrow, KeyLeftArrow), 0, true},
    };
    for (const Case& c : cases) {
        Settings("ghost=1\ntimer=1\n");
        const Played withGhost = Play(c.plan, c.closeAfterRunFrames);
        Settings("");
        const Played alone = Play(c.plan, c.closeAfterRunFrames);
        EXPECT_EQ(withGhost.traces, alone.traces) << c.name;
        EXPECT_EQ(withGhost.pictures, alone.pictures) << c.name;
        EXPECT_EQ(alone.framesDiffering, 0) << c.name;
        EXPECT_EQ(withGhost.framesDiffering, static_cast<int>(withGhost.traces.size()))
            << c.name << ": the timer";

        int inRun = 0, inChase = 0, misplaced = 0;
        for (const auto& [place, view] : withGhost.ghost) {
            const auto at = recorded.animalAt.find(place);
            ASSERT_NE(at, recorded.animalAt.end()) << c.name << ": shown where the replay never was";
            misplaced += view.x != at->second.first || view.y != at->second.second;
            (place.first == StageRun ? inRun : inChase) += 1;
        }
        EXPECT_EQ(misplaced, 0) << c.name;
        EXPECT_EQ(inRun, 1616) << c.name; // every presented frame of the recorded run
        if (c.reachesTheChase)
            EXPECT_GT(inChase, 3000) << c.name;
        else
            EXPECT_EQ(inChase, 0) << c.name;
    }
}

// The timer follows its option from one frame to the next, as progress and results do: switched on
// from the pause menu mid-run, it shows the run's time at once, the very picture of a timer on from
// the start; switched off, it goes at once.
TEST_F(Ghosts, TheTimerSwitchedMidRunShowsOrGoesAtTheNextFrame) {
    constexpr int SwitchedAt = 600; // frames into the run
    // The top right corner, where the timer stands, as shown.
    auto corner = [] {
        std::uint64_t sum = 14695981039346656037ull;
        for (int y = 0; y < 24; ++y)
            for (int x = 480; x < ScreenWidth; ++x)
                sum = (sum ^ HeadlessShownPixel565(x, y)) * 1099511628211ull;
        return sum;
    };
    // The corner at each frame of the run, by its frame.
    auto play = [&](const std::string& settings, const char* switchedTo) {
        Settings(settings);
        std::map<int, std::uint64_t> shown;
        Player = PlayerRecord{};
        PlayWholeGame(WinningPlan(Cow), [&](GameEvent event, GamePhase phase) {
            if (event != GameEvent::Present || phase != GamePhase::StageRun) return false;
            shown[StageGame.runFrames] = corner();
            if (switchedTo && StageGame.runFrames == SwitchedAt) SetSetting("timer", switchedTo);
            return false;
        });
        return shown;
    };
    const std::map<int, std::uint64_t> on = play("timer=1\n", nullptr), off = play("", nullptr);
    ASSERT_GT(on.size(), 1000u);
    ASSERT_EQ(off.size(), on.size());
    int timerDrawn = 0;
    for (const auto& [frame, picture] : on)
        timerDrawn += picture != off.at(frame);
    EXPECT_EQ(timerDrawn, static_cast<int>(on.size())) << "the timer is in every frame of the run";
    struct Case {
        const char* name;
        const char* settings;
        const char* switchedTo;
    };
    for (const Case& c : {Case{"switched on", "", "1"}, Case{"switched off", "timer=1\n", "0"}}) {
        const std::map<int, std::uint64_t> switched = play(c.settings, c.switchedTo);
        ASSERT_EQ(switched.size(), on.size()) << c.name;
        int before = 0, after = 0;
        for (const auto& [frame, picture] : switched) {
            const bool timerShown = (frame > SwitchedAt) == (c.switchedTo[0] == '1');
            if (picture != (timerShown ? on : off).at(frame)) ++(frame > SwitchedAt ? after : before);
        }
        EXPECT_EQ(before, 0) << c.name << ": frames before the switch unlike the option's";
        EXPECT_EQ(after, 0) << c.name << ": frames after the switch unlike the option's";
    }
}

// The best run is the fastest win with the animal, as the records name it, or among the replays
// when they name none; a replay altered after it was recorded does not play back as recorded, and
// is passed over with a line in Log.txt.
TEST_F(Ghosts, TheBestRunIsTheFastestWinThatPlaysBackAsRecorded) {
    const std::string committed = SourcePath("bench/replays/cow-whole-game.replay");
    fs::create_directories(ReplayDir());
    // The committed replay: its header, its commands, its end line.
    std::string header, commands;
    std::vector<std::string> lines;
    {
        const std::string text = ReadWholeFile(committed);
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = text.find('\n', at);
            lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
    }
    std::vector<std::string> command;
    for (const std::string& line : lines)
        if (line.rfind("0x", 0) == 0)
            command.push_back(line);
        else if (line.rfind("end ", 0) != 0)
            header += line + "\n";
    ASSERT_EQ(command.size(), 5583u);
    auto replayOf = [&](const std::vector<std::string>& commands, const char* outcome) {
        std::string text = header;
        for (const std::string& c : commands)
            text += c + "\n";
        return text + "end " + outcome + " " + std::to_string(commands.size()) + "\n";
    };
    // The same game, standing still for 40 frames as the run begins (after its 182 frames of intro):
    // a win, 40 frames slower.
    std::vector<std::string> slower(command.begin(), command.begin() + 182);
    slower.insert(slower.end(), 40, "0x0");
    slower.insert(slower.end(), command.begin() + 182, command.end());
    // One jump dropped from the intro and the count kept honest: it no longer plays as recorded.
    std::vector<std::string> altered = command;
    altered.erase(altered.begin());
    WriteFile((ReplayDir() / "000001_2026-01-01_10-00-00-cow-ending.replay").string(),
              replayOf(slower, "ending"));
    WriteFile((ReplayDir() / "000003_2026-01-01_10-20-00-cow-ending.replay").string(),
              replayOf(altered, "ending"));
    // A win recorded by a game whose stage differs: refused as it is read, and said.
    std::string otherStage = replayOf(command, "ending");
    otherStage.replace(otherStage.find("\nstage 1\n"), 9, "\nstage 9\n");
    WriteFile((ReplayDir() / "000004_2026-01-01_10-30-00-cow-ending.replay").string(), otherStage);
    ASSERT_EQ(KitInit(), 0);
    BestRun best = FindBestRun(Cow);
    EXPECT_EQ(fs::path(best.path).filename(), "000001_2026-01-01_10-00-00-cow-ending.replay");
    EXPECT_EQ(best.game.ending, StageEnding::Ending);
    EXPECT_EQ(best.game.runFrames, 1617 + 40);
    LinkOrCopyFile(committed, ReplayDir() / "000002_2026-01-01_10-10-00-cow-ending.replay");
    best = FindBestRun(Cow);
    EXPECT_EQ(fs::path(best.path).filename(), "000002_2026-01-01_10-10-00-cow-ending.replay");
    EXPECT_EQ(best.game.runFrames, 1617);
    EXPECT_EQ(FindBestRun(Chicken).path, "");
    // Once the records name the best win and the farthest run, they are the ones: here the altered
    // replay as the best win, passed over, and the slower one as the farthest.
    WriteFile((directory / "state" / "barnstorm" / "records.conf").string(),
              "cow.best_win_replay=000003_2026-01-01_10-20-00-cow-ending.replay\n"
              "cow.farthest_replay=000001_2026-01-01_10-00-00-cow-ending.replay\n");
    best = FindBestRun(Cow);
    EXPECT_EQ(fs::path(best.path).filename(), "000001_2026-01-01_10-00-00-cow-ending.replay");
    KitEnd();
    const std::string log = ReadWholeFile("Log.txt");
    EXPECT_NE(
        log.find("000003_2026-01-01_10-20-00-cow-ending.replay\" does not play back as it was recorded"),
        std::string::npos)
        << log;
    EXPECT_EQ(log.find("000001_2026-01-01_10-00-00-cow-ending.replay\" does not"), std::string::npos) << log;
    const std::string otherName = "000004_2026-01-01_10-30-00-cow-ending.replay";
    EXPECT_NE(log.find(otherName + ": recorded by barnstorm"), std::string::npos) << log;
    EXPECT_EQ(log.find(otherName), log.rfind(otherName)) << "said once: " << log;
}

TEST(BestRuns, AWinBeatsAnyOtherRunThenTheFasterWinThenTheFarther) {
    auto game = [](StageEnding ending, int runFrames, bool goal, int chase, float x) {
        StageGameRecord g{};
        g.ending = ending;
        g.runFrames = runFrames;
        g.reachedGoal = goal;
        g.chaseFrames = chase;
        g.farthestX = x;
        return g;
    };
    const StageGameRecord fastWin = game(StageEnding::Ending, 1617, true, 3602, 10002);
    const StageGameRecord slowWin = game(StageEnding::Ending, 1800, true, 3602, 10002);
    const StageGameRecord diedInTheChase = game(StageEnding::Died, 1617, true, 2000, 10002);
    const StageGameRecord diedLaterInTheChase = game(StageEnding::Died, 1700, true, 2500, 10002);
    const StageGameRecord diedFar = game(StageEnding::Died, 1000, false, 0, 6000);
    const StageGameRecord quitNear = game(StageEnding::Quit, 3000, false, 0, 900);
    const std::vector<StageGameRecord> bestFirst = {fastWin,        slowWin, diedLaterInTheChase,
                                                    diedInTheChase, diedFar, quitNear};
    for (std::size_t a = 0; a < bestFirst.size(); ++a)
        for (std::size_t b = 0; b < bestFirst.size(); ++b)
            EXPECT_EQ(BetterRun(bestFirst[a], bestFirst[b]), a < b) << a << " against " << b;
}

TEST(RunTimer, TimesAreFramesInMinutesSecondsAndHundredthsCut) {
    struct Case {
        int frames;
        const char* text;
    };
    const Case cases[] = {{0, "0:00.00"},      {1, "0:00.01"},       {2, "0:00.03"},    {59, "0:00.98"},
                          {60, "0:01.00"},     {1617, "0:26.95"},    {3599, "0:59.98"}, {3600, "1:00.00"},
                          {36000, "10:00.00"}, {216059, "60:00.98"}, {-5, "0:00.00"}};
    for (const Case& c : cases)
        EXPECT_EQ(RunTimeText(c.frames), c.text) << c.frames;
    EXPECT_EQ(SplitDifferenceText(1600, 1617), "-0.28");
    EXPECT_EQ(SplitDifferenceText(1617, 1617), "+0.00");
    EXPECT_EQ(SplitDifferenceText(1680, 1617), "+1.05");
    EXPECT_EQ(SplitDifferenceText(1617 + 3700, 1617), "+1:01.66");
}

} // namespace
