// The records: each stage game counted from how the stage said it ended, kept in records.conf in the
// state folder across starts, merged with what another copy of the game counted meanwhile, and a
// broken file told of and ignored, never fatal.
#include "assets/assets.h"
#include "common/game_state.h"
#include "input/input.h"
#include "kit/platform/headless/headless.h"
#include "main/records.h"
#include "main/replay.h"
#include "main/scoreboard.h"
#include "test_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

class Records : public HeadlessTest {
  protected:
    std::string Log() { return ReadWholeFile("Log.txt"); }
};

constexpr int Fade = FadeEnd; // the frames of a death's fade, counted with the run they end

CountedGame DiedInTheRun(int animal, float x, int frames) {
    CountedGame g;
    g.animal = animal;
    g.game = StageGameRecord{StageEnding::Died, frames, 0, false, x};
    g.replay = "000001_2027-01-01_00-00-00-x-died.replay";
    return g;
}

CountedGame DiedInTheChase(int animal, int runFrames, int chaseFrames) {
    CountedGame g;
    g.animal = animal;
    g.game = StageGameRecord{StageEnding::Died, runFrames, chaseFrames + Fade, true, 10000.5f};
    g.replay = "000002_2027-01-01_00-00-00-x-died.replay";
    return g;
}

CountedGame Won(int animal, int runFrames, const char* replay) {
    CountedGame g;
    g.animal = animal;
    g.game = StageGameRecord{StageEnding::Ending, runFrames, 3601, true, 10003.0f};
    g.replay = replay;
    return g;
}

// The keys of a stream of tests/golden, one frame's command after another, as the stage reads them.
std::vector<StageCommand> streamKeys;
size_t nextStreamKey = 0;
StageCommand NextStreamKey(StageCommand) {
    return nextStreamKey < streamKeys.size() ? streamKeys[nextStreamKey++] : StageCommand{false, 0};
}
const StageCommandSource StreamSource = {NextStreamKey, true};

// What the screen says of the game over each frame of its death's fade.
std::vector<std::vector<std::string>> resultsShown;
AnimalRecords recordsBeforeTheGame;

// The result over a death's fade is the one the records count once it is over: a chase that ended in
// a blow held out as long on the screen as on the records page, from the fade's first frame to its
// last (the fade's frames, counted with the chase they end, are none of it).
TEST_F(Records, TheResultOverADeathsFadeSaysWhatTheRecordsCount) {
    recordsBeforeTheGame = AnimalRecords{};
    recordsBeforeTheGame.games = 3;
    recordsBeforeTheGame.longestChaseFrames = 600;
    std::istringstream keys(ReadWholeFile(SourcePath("tests/golden/chicken-seed10-chase.keys")));
    streamKeys.clear();
    nextStreamKey = 0;
    for (std::string line; std::getline(keys, line);) {
        StageCommand command{};
        if (ParseStageCommand(line, &command)) streamKeys.push_back(command);
    }
    HeadlessReset();
    LoadAssets();
    SeedRandom(10);
    Character = Chicken;
    Player = PlayerRecord{};
    resultsShown.clear();
    HeadlessHooks hooks;
    hooks.onPresent = [](void*) {
        if (StageMode == BossRun && FadeCounter > 0)
            resultsShown.push_back(ResultLines(GameOnScreen(), recordsBeforeTheGame));
    };
    HeadlessSetHooks(hooks);
    SetStageCommandSource(&StreamSource);
    BeginScoreboardGame(Chicken, true);
    if (RunStage() == BossStage) RunBossStage();
    EndScoreboardGame();
    SetStageCommandSource(nullptr);
    HeadlessSetHooks(HeadlessHooks{});

    ASSERT_EQ(StageGame.ending, StageEnding::Died);
    ASSERT_TRUE(StageGame.reachedGoal) << "the stream's chicken dies in the chase";
    CountedGame counted;
    counted.animal = Chicken;
    counted.game = StageGame;
    const int survived = ChaseSurvivedFrames(StageGame);
    const std::string seconds = std::to_string(survived / 60) + "." + std::to_string(survived % 60 * 10 / 60);
    const std::vector<std::string> counts = ResultLines(counted, recordsBeforeTheGame);
    EXPECT_EQ(counts, (std::vector<std::string>{"60秒のうち " + seconds + "秒 逃げ切った",
                                                "これまでの最長 10.0秒", "4回目の挑戦"}));
    ASSERT_EQ(resultsShown.size(), static_cast<size_t>(FadeEnd - 1)) << "every frame of the fade presented";
    for (size_t frame = 0; frame < resultsShown.size(); ++frame)
        ASSERT_EQ(resultsShown[frame], counts) << "the fade's frame " << frame + 1;
    CountGame(counted);
    EXPECT_NE(RecordsPageText().find("最長の追跡 " + seconds + "秒"), std::string::npos) << RecordsPageText();
}

// Every kind of ending counts as it should, a game quit in its intro not at all; the bests keep the
// fewest frames (to the goal, for a whole win) and the most (a chase lived through, how far a run got)
// and name the replays of the best win and the farthest run. All of it is there after a restart.
TEST_F(Records, EachGameCountsAndTheRecordsOutlastARestart) {
    CountedGame quitInIntro;
    quitInIntro.animal = Cow;
    quitInIntro.game = StageGameRecord{StageEnding::Quit, 0, 0, false, 0.0f};
    CountGame(quitInIntro);
    EXPECT_FALSE(fs::exists(RecordsPath())) << "a game that never ran is no game";

    AnimalRecords before, after;
    CountGame(DiedInTheRun(Cow, 6210.7f, 900), &before, &after);
    EXPECT_EQ(before.games, 0);
    EXPECT_EQ(after.games, 1);
    EXPECT_EQ(after.farthest, 6210);
    EXPECT_EQ(after.farthestReplay, "000001_2027-01-01_00-00-00-x-died.replay");
    CountGame(DiedInTheChase(Cow, 2000, 1500));
    CountGame(Won(Cow, 2100, "000003_b-cow-ending.replay"));
    CountGame(Won(Cow, 1900, "000004_a-cow-ending.replay"));
    CountGame(Won(Cow, 2500, "000005_c-cow-ending.replay")); // slower: no record
    CountGame(DiedInTheRun(Chicken, 120.0f, 400));

    KitEnd();
    ASSERT_EQ(KitInit(), 0);
    const std::vector<AnimalRecords> records = ReadRecords();
    const AnimalRecords& cow = records[Cow];
    EXPECT_EQ(cow.games, 5);
    EXPECT_EQ(cow.goals, 4);
    EXPECT_EQ(cow.wins, 3);
    EXPECT_EQ(cow.bestGoalFrames, 1900);
    EXPECT_EQ(cow.bestWinFrames, 1900 + 3601);
    EXPECT_EQ(cow.longestChaseFrames, 3601);
    EXPECT_EQ(cow.bestWinReplay, "000004_a-cow-ending.replay");
    EXPECT_EQ(cow.farthest, 10000 + 3601) << "a chase lived through goes farther than any run";
    EXPECT_EQ(cow.farthestReplay, "000003_b-cow-ending.replay") << "the first to get that far";
    const AnimalRecords& chicken = records[Chicken];
    EXPECT_EQ(chicken.games, 1);
    EXPECT_EQ(chicken.goals, 0);
    EXPECT_EQ(chicken.bestWinFrames, 0);
    EXPECT_EQ(chicken.farthest, 120);
    EXPECT_EQ(ReplaysInRecords(),
              (std::vector<std::string>{"000004_a-cow-ending.replay", "000003_b-cow-ending.replay",
                                        "000001_2027-01-01_00-00-00-x-died.replay"}));
    // A chase lived through to its death: the fade after the blow is no part of it.
    CountGame(DiedInTheChase(Chicken, 3000, 1234));
    EXPECT_EQ(ReadRecords()[Chicken].longestChaseFrames, 1234);
}

// Another copy of the game counts its games into the same file: each game adds itself to what the
// file holds when it ends, so neither copy's games are lost, nor the lines a player added.
TEST_F(Records, AnotherCopysGamesAreMergedNotOverwritten) {
    CountGame(DiedInTheRun(Cow, 500.0f, 300));
    // What a copy started earlier (or a later version) left in the file meanwhile.
    fs::create_directories(fs::path(RecordsPath()).parent_path());
    WriteFile(RecordsPath(), "# my best games\n"
                             "cow.games=7\r\n"
                             "cow.farthest=8000\n"
                             "cow.farthest_replay=000070_other.replay\n"
                             "future.key=kept\n"
                             "chicken.wins=2");
    AnimalRecords after;
    CountGame(DiedInTheRun(Cow, 900.0f, 300), nullptr, &after);
    EXPECT_EQ(after.games, 8);
    EXPECT_EQ(after.farthest, 8000);
    EXPECT_EQ(after.farthestReplay, "000070_other.replay");
    const std::string file = ReadWholeFile(RecordsPath());
    EXPECT_EQ(file.rfind("# my best games\ncow.games=8\r\ncow.farthest=8000\n", 0), 0u) << file;
    EXPECT_NE(file.find("future.key=kept\n"), std::string::npos) << file;
    EXPECT_NE(file.find("chicken.wins=2\n"), std::string::npos) << file;
    EXPECT_EQ(Log().find("records:"), std::string::npos) << "nothing wrong to tell of";

#if !defined(_WIN32)
    // Two copies at once: a second process counts its games between this one's.
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    constexpr int Rounds = 20;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char token;
        for (int i = 0; i < Rounds; ++i) {
            if (read(toChild[0], &token, 1) != 1) _exit(2);
            CountGame(DiedInTheRun(Chicken, 50.0f + i, 100));
            if (write(toParent[1], "c", 1) != 1) _exit(3);
        }
        _exit(0);
    }
    char token;
    for (int i = 0; i < Rounds; ++i) {
        CountGame(DiedInTheRun(Chicken, 10.0f, 100));
        ASSERT_EQ(write(toChild[1], "p", 1), 1);
        ASSERT_EQ(read(toParent[0], &token, 1), 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const AnimalRecords chicken = ReadRecords()[Chicken];
    EXPECT_EQ(chicken.games, 2 * Rounds);
    EXPECT_EQ(chicken.farthest, 50 + Rounds - 1);
    EXPECT_EQ(ReadRecords()[Cow].games, 8) << "the other animal's as they were";
#endif
}

// A broken records file never stops the game: lines that are not key=value and values that are no
// number are told of in Log.txt and ignored (the rest is read), and the next game is counted over
// what could be read; a file that cannot be read at all is told of and the game counts from nothing.
TEST_F(Records, ABrokenFileIsToldOfAndIgnored) {
    fs::create_directories(fs::path(RecordsPath()).parent_path());
    WriteFile(RecordsPath(), "cow.games=3\n"
                             "this line is no record\n"
                             "cow.goals=lots\n"
                             "cow.wins=-1\n"
                             "cow.best_win_replay=../../etc/passwd\n"
                             "cow.longest_chase_frames=99999999999999\n"
                             "\x01\x02\xff\n");
    const AnimalRecords read = ReadRecords()[Cow];
    EXPECT_EQ(read.games, 3);
    EXPECT_EQ(read.goals, 0);
    EXPECT_EQ(read.wins, 0);
    EXPECT_EQ(read.bestWinReplay, "") << "a replay's name never leads out of the replay folder";
    EXPECT_EQ(read.longestChaseFrames, 0);
    EXPECT_NE(Log().find("6 lines not understood (the first is line 2); ignored"), std::string::npos)
        << Log();
    AnimalRecords after;
    CountGame(Won(Cow, 2000, "000009_w.replay"), nullptr, &after);
    EXPECT_EQ(after.games, 4);
    EXPECT_EQ(after.wins, 1);
    const std::string file = ReadWholeFile(RecordsPath());
    EXPECT_NE(file.find("this line is no record\n"), std::string::npos) << "a line not understood is kept";
    EXPECT_NE(file.find("cow.goals=1\n"), std::string::npos) << file;
    EXPECT_NE(file.find("cow.best_win_replay=000009_w.replay\n"), std::string::npos) << file;

    // Not a file to read at all: a folder in its place, then a file far too large to be records.
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "a folder" : "too large");
        fs::remove_all(RecordsPath());
        if (folder)
            fs::create_directories(RecordsPath());
        else
            WriteFile(RecordsPath(), std::string(100 * 1024, 'x'));
        EXPECT_EQ(ReadRecords()[Cow].games, 0);
        EXPECT_NE(Log().find("records: " + RecordsPath() + " cannot be read"), std::string::npos) << Log();
        CountGame(DiedInTheRun(Cow, 10.0f, 100)); // and the game plays on
    }
    // The too-large file is not records: the game's next count replaces it with its own.
    EXPECT_EQ(ReadRecords()[Cow].games, 1);
}

// The replays the records name are kept however many newer ones the folder holds.
TEST_F(Records, TheRecordsReplaysOutlastThePruning) {
    const fs::path folder = fs::current_path() / "replays";
    fs::create_directories(folder);
    for (int i = 1; i <= 8; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%06d_2027-01-01_00-00-0%d-cow-died.replay", i, i);
        WriteFile((folder / name).string(), "x");
    }
    PruneReplays(folder.string(), 3, "000008_2027-01-01_00-00-08-cow-died.replay",
                 {"000002_2027-01-01_00-00-02-cow-died.replay"});
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"000002_2027-01-01_00-00-02-cow-died.replay",
                                              "000006_2027-01-01_00-00-06-cow-died.replay",
                                              "000007_2027-01-01_00-00-07-cow-died.replay",
                                              "000008_2027-01-01_00-00-08-cow-died.replay"}));
}

// The texts of the result and of the records page, in both languages.
TEST_F(Records, TheResultAndThePageSayWhatHappened) {
    EXPECT_EQ(DistanceText(6210), "6 210");
    EXPECT_EQ(DistanceText(10000), "10 000");
    EXPECT_EQ(DistanceText(999), "999");
    EXPECT_EQ(FramesAsTime(3601), "1:00.01");
    EXPECT_EQ(FramesAsTime(5501), "1:31.68");
    EXPECT_EQ(ProgressFigure(6210.9f), "6 210 / 10 000");
    EXPECT_EQ(ProgressFigure(-3.0f), "0 / 10 000");
    EXPECT_EQ(ProgressFigure(10006.0f), "10 000 / 10 000");

    KitEnd();
    SetLanguage("en");
    ASSERT_EQ(KitInit(), 0);
    AnimalRecords before;
    before.games = 11;
    before.farthest = 9542;
    before.longestChaseFrames = 2712;
    before.bestWinFrames = 5600;
    EXPECT_EQ(ResultLines(DiedInTheRun(Cow, 6210.2f, 900), before),
              (std::vector<std::string>{"6 210 of 10 000", "Best so far: 9 542", "Try 12"}));
    EXPECT_EQ(ResultLines(DiedInTheChase(Cow, 2000, 2028), before),
              (std::vector<std::string>{"Held out 33.8 of 60 seconds", "Longest so far: 45.2 s", "Try 12"}));
    EXPECT_EQ(ResultLines(Won(Cow, 1900, ""), before),
              (std::vector<std::string>{"Run 0:31.66  Chase 1:00.01", "Whole win 1:31.68",
                                        "A new best! (it was 1:33.33)", "Try 12"}));
    before.bestWinFrames = 5000;
    EXPECT_EQ(ResultLines(Won(Cow, 1900, ""), before)[2], "Best so far: 1:23.33");
    EXPECT_EQ(ResultLines(Won(Cow, 1900, ""), AnimalRecords{})[2], "The first win!");
    CountedGame playing = Won(Cow, 100, "");
    playing.game.ending = StageEnding::Playing;
    EXPECT_TRUE(ResultLines(playing, before).empty());

    CountGame(Won(Cow, 1900, "000004_a.replay"));
    const std::string page = RecordsPageText();
    EXPECT_NE(page.find("Cow\nGames 1  Goals 1  Wins 1\nFastest to the goal 0:31.66\nFastest win 1:31.68\n"
                        "Longest chase 60.0 s\nFarthest past the goal\n"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("Chicken\nGames 0  Goals 0  Wins 0\nFastest to the goal none\n"), std::string::npos)
        << page;
    KitEnd();
    SetLanguage("ja");
    ASSERT_EQ(KitInit(), 0);
    EXPECT_EQ(ResultLines(DiedInTheRun(Cow, 6210.2f, 900), before)[0], "10 000のうち 6 210 まで走った");
}

} // namespace
