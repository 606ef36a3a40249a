// The stage's state as one saveable whole, and a stage game played without drawing: a save restored
// mid-chase plays the very same frames again, an exchange with a second game leaves the first
// untouched, and a game stepped without drawing plays the drawn game's frames.
#include "stage/stage_save.h"

#include "assets/assets.h"
#include "input/input.h"
#include "kit/platform/headless/headless.h"
#include "main/replay.h"
#include "stage/stage_loop.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string WholeGame = std::string(BARNSTORM_SOURCE_DIR) + "/bench/replays/cow-whole-game.replay";

// A trace line as stage-sim prints it, so that a difference reads as one.
std::string TraceLine() {
    const StageTrace t = TraceStage();
    const PlayerRecord& p = t.player;
    char line[400];
    std::snprintf(line, sizeof line,
                  "%d %.9g %.9g %.9g %.9g %.9g %d %d %d %.9g %.9g %d %d %d %.9g %.9g %d %.9g %.9g %d", t.mode,
                  double{p.x}, double{p.y}, double{p.vx}, double{p.vy}, double{p.hitPoints}, p.jumpsLeft,
                  p.cooldownLeft, p.facing, double{t.wind}, double{t.cameraX}, t.invincible, t.fade,
                  t.debrisCount, t.debrisSumX, t.debrisSumY, t.hasDog, double{t.dogX}, double{t.dogY},
                  t.dogState);
    return line;
}

class StageSave : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        LoadAssets(); // the pictures, so that a frame drawn at the wrong brightness shows it
        std::string error;
        ASSERT_TRUE(ReadReplayFile(WholeGame.c_str(), &replay, &error)) << error;
        commands = ReplayCommands(replay);
        ASSERT_EQ(static_cast<int>(commands.size()), replay.commandCount);
        Player = PlayerRecord{};
        RestoreStageStart(replay);
    }
    void TearDown() override {
        SetStageCommandSource(nullptr);
        DebrisArray.clear();
        SheepdogList.clear();
        HeadlessTest::TearDown();
    }

    Replay replay;
    std::vector<StageCommand> commands;
};

// The commands of the replay, from a place a test can move back.
struct Script {
    const std::vector<StageCommand>* commands = nullptr;
    std::size_t next = 0;
    std::function<void()> onPresent = [] {};
};
Script script;

StageCommand NextScripted(StageCommand) {
    if (script.next >= script.commands->size()) return StageCommand{true, 0};
    return (*script.commands)[script.next++];
}
const StageCommandSource ScriptSource{NextScripted, true};

// Plays the drawn game (RunStage, then RunBossStage after the goal) from the script.
int PlayDrawn() {
    HeadlessHooks hooks;
    hooks.onPresent = [](void*) { script.onPresent(); };
    HeadlessSetHooks(hooks);
    SetStageCommandSource(&ScriptSource);
    int scene = RunStage();
    if (scene == BossStage) scene = RunBossStage();
    SetStageCommandSource(nullptr);
    return scene;
}

// Saved mid-chase, played on, restored and played again, the game shows the same frames, drawn the
// same, and then goes on to its own end: the ending of the recorded game, or a death when the save
// was made in the middle of a fade (whose dimming carries from frame to frame).
TEST_F(StageSave, ARestoredSaveMidChasePlaysTheSameFramesAgain) {
    struct Case {
        const char* name;
        int killAtChaseFrame; // hit points to 0 once this chase frame is presented (0: never)
        int saveAtChaseFrame;
        int framesAfter;
        StageEnding ending;
    };
    const Case cases[] = {
        {"in the chase", 0, 1000, 500, StageEnding::Ending},
        {"in a fade", 1000, 1100, 100, StageEnding::Died},
    };
    for (const Case& c : cases) {
        SavedStage save;
        std::size_t scriptAtSave = 0;
        int chaseFrame = 0, pass = 0, after = 0;
        std::vector<std::string> traces[2];
        std::vector<std::uint64_t> pictures[2];
        script = Script{&commands};
        script.onPresent = [&] {
            if (StageMode != BossRun) return;
            ++chaseFrame;
            if (chaseFrame == c.killAtChaseFrame) Player.hitPoints = 0.0f;
            if (chaseFrame == c.saveAtChaseFrame && pass == 0) {
                SaveStage(&save);
                scriptAtSave = script.next;
                pass = 1;
                return;
            }
            if (pass == 0 || pass > 2) return;
            traces[pass - 1].push_back(TraceLine());
            pictures[pass - 1].push_back(BackBufferChecksum());
            if (++after < c.framesAfter) return;
            after = 0;
            if (pass++ == 1) {
                RestoreStage(save);
                script.next = scriptAtSave;
            }
        };
        PlayDrawn();
        EXPECT_EQ(pass, 3) << c.name;
        ASSERT_EQ(traces[0].size(), static_cast<std::size_t>(c.framesAfter)) << c.name;
        EXPECT_EQ(traces[0], traces[1]) << c.name;
        EXPECT_EQ(pictures[0], pictures[1]) << c.name;
        EXPECT_NE(traces[0].front(), traces[0].back()) << c.name; // the frames did move on
        EXPECT_EQ(StageGame.ending, c.ending) << c.name;
        if (c.ending == StageEnding::Ending) {
            EXPECT_EQ(StageGame.chaseFrames, 3602) << c.name; // the record was restored too
            EXPECT_EQ(script.next, commands.size()) << c.name;
        }
        HeadlessReset();
        TearDown();
        SetUp();
    }
}

// The stepped game's frames are the drawn game's: every frame a drawn game presents, the ending
// picture's included, shows the same state after the same command.
TEST_F(StageSave, AGameSteppedWithoutDrawingPlaysTheDrawnGamesFrames) {
    std::vector<std::string> drawn;
    script = Script{&commands};
    script.onPresent = [&] { drawn.push_back(TraceLine()); };
    PlayDrawn();
    const StageGameRecord drawnGame = StageGame;
    EXPECT_EQ(drawnGame.ending, StageEnding::Ending);

    Player = PlayerRecord{};
    RestoreStageStart(replay);
    const int presentedBefore = HeadlessPresentedFrames();
    std::vector<std::string> stepped;
    BeginStageGame();
    std::size_t played = 0;
    for (const StageCommand& command : commands) {
        ++played;
        const StageStep step = StepStageGame(command);
        if (step == StageStep::Played) stepped.push_back(TraceLine());
        if (step == StageStep::GameOver) {
            stepped.push_back(TraceLine()); // the ending's frame, which the drawn game presents
            break;
        }
    }
    EXPECT_EQ(played, commands.size());
    EXPECT_EQ(StepStageGame(StageCommand{false, 0}), StageStep::GameOver); // over is over
    EXPECT_EQ(HeadlessPresentedFrames(), presentedBefore);
    EXPECT_EQ(stepped, drawn);
    EXPECT_EQ(StageGame.ending, drawnGame.ending);
    EXPECT_EQ(StageGame.runFrames, drawnGame.runFrames);
    EXPECT_EQ(StageGame.chaseFrames, drawnGame.chaseFrames);
}

// Two games played by turns, each from its own state exchanged in and out, play as each plays alone:
// nothing of one (not a random draw) reaches the other. Exchanging twice changes nothing.
TEST_F(StageSave, TwoGamesPlayedByTurnsEachPlayAsAlone) {
    auto playAlone = [&](int seed, int input) {
        SeedRandom(seed);
        Character = Chicken;
        Player = PlayerRecord{};
        BeginStageGame();
        std::vector<std::string> trace;
        for (int frame = 0; frame < 3000; ++frame) {
            if (StepStageGame(StageCommand{false, frame < 200 ? 0 : input}) == StageStep::GameOver) break;
            trace.push_back(TraceLine());
        }
        return trace;
    };
    const std::vector<std::string> aloneA = playAlone(3, InputRight | InputButton1);
    const std::vector<std::string> aloneB = playAlone(4, InputRight);

    SavedStage other;
    SeedRandom(4);
    Character = Chicken;
    Player = PlayerRecord{};
    BeginStageGame();
    ExchangeStage(&other); // B waits in the save
    SeedRandom(3);
    Character = Chicken;
    Player = PlayerRecord{};
    BeginStageGame();
    std::vector<std::string> byTurnsA, byTurnsB;
    bool overA = false, overB = false;
    for (int frame = 0; frame < 3000; ++frame) {
        const int input = frame < 200 ? 0 : InputRight;
        if (!overA)
            overA = StepStageGame(StageCommand{false, frame < 200 ? 0 : input | InputButton1}) ==
                    StageStep::GameOver;
        if (!overA) byTurnsA.push_back(TraceLine());
        const std::string a = TraceLine();
        ExchangeStage(&other);
        if (!overB) overB = StepStageGame(StageCommand{false, input}) == StageStep::GameOver;
        if (!overB) byTurnsB.push_back(TraceLine());
        ExchangeStage(&other);
        EXPECT_EQ(TraceLine(), a);
    }
    EXPECT_EQ(byTurnsA, aloneA);
    EXPECT_EQ(byTurnsB, aloneB);
    EXPECT_NE(aloneA, aloneB);
}

} // namespace
