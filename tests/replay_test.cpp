// Replays: what the shell records plays back to the very same frames, the second game since start-up
// included; one command a frame, the mode ends that read input unpresented and Escape included;
// bad files are refused with a reason; the directory keeps the latest replays, and a directory that
// cannot be written is logged once while the games play on.
#include "main/replay.h"

#include "input/input.h"
#include "kit/core/pause_menu.h"
#include "kit/platform/headless/headless.h"
#include "main/game.h"
#include "stage/debris.h"
#include "stage/player.h"
#include "stage/stage_loop.h"
#include "tests/reliability/game_driver.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct Frame {
    float x, y, hitPoints;
    int fade, debris;
    double elapsed;
    bool operator==(const Frame&) const = default;
};

Frame FrameNow() {
    return Frame{Player.x, Player.y, Player.hitPoints, FadeCounter, static_cast<int>(DebrisArray.size()),
                 Elapsed};
}

std::vector<Frame>* traceOut = nullptr;

// Plays a replay on the headless kit as the game's --replay does in a fresh process, one Frame per
// presented frame.
std::vector<Frame> PlayBack(const Replay& replay, ReplayPlaybackResult* result, int* scene) {
    std::vector<Frame> trace;
    EXPECT_EQ(KitInit(), 0);
    Player = PlayerRecord{};
    RestoreStageStart(replay);
    traceOut = &trace;
    HeadlessHooks hooks;
    hooks.onPresent = [](void*) { traceOut->push_back(FrameNow()); };
    HeadlessSetHooks(hooks);
    StartReplayPlayback(&replay);
    *scene = RunStage();
    if (*scene == BossStage) *scene = RunBossStage();
    *result = StopReplayPlayback();
    KitEnd();
    HeadlessReset();
    traceOut = nullptr;
    return trace;
}

// The files of a directory ending in .replay, oldest first.
std::vector<fs::path> ReplaysIn(const fs::path& directory) {
    std::vector<fs::path> files;
    if (fs::exists(directory))
        for (const auto& entry : fs::directory_iterator(directory))
            if (entry.path().extension() == ".replay") files.push_back(entry.path());
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return fs::last_write_time(a) < fs::last_write_time(b);
    });
    return files;
}

// The stage frames of a whole-game run, one list per stage game.
std::vector<std::vector<Frame>> StageGames(const GameRun& run) {
    std::vector<std::vector<Frame>> games;
    bool inStage = false;
    for (const FrameRecord& f : run.frames) {
        const bool stage =
            f.phase != GamePhase::Title && f.phase != GamePhase::Select && f.phase != GamePhase::AfterStage;
        if (stage && !inStage) games.emplace_back();
        if (stage) games.back().push_back(Frame{f.x, f.y, f.hitPoints, f.fade, f.debris, f.elapsed});
        inStage = stage;
    }
    return games;
}

class Replays : public GameInScratchDirectory {
  protected:
    fs::path ReplayDir() const { return directory / "state" / "barnstorm" / "replays"; }
};

// Two games in one run: the cow runs right until it dies, then plays again from the title (the
// generator going on from the first game) until the plan runs out.
PlayPlan TwoGames() {
    PlayPlan plan = LosingPlan(Cow);
    plan.afterStage = {{KeyZ}, {KeyZ}};
    return plan;
}

TEST_F(Replays, BothGamesOfARunReplayFrameForFrame) {
    const PlayPlan plan = TwoGames();
    const GameRun run = PlayWholeGame(plan);
    ASSERT_EQ(run.result, 0);
    const std::vector<std::vector<Frame>> games = StageGames(run);
    const std::vector<fs::path> files = ReplaysIn(ReplayDir());
    ASSERT_EQ(games.size(), 2u);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_NE(files[0].filename().string().find("-cow-died.replay"), std::string::npos) << files[0];

    for (std::size_t g = 0; g < 2; ++g) {
        SCOPED_TRACE("game " + std::to_string(g + 1));
        Replay replay;
        std::string error;
        ASSERT_TRUE(ReadReplayFile(files[g].string().c_str(), &replay, &error)) << error;
        ReplayPlaybackResult result{};
        int scene = -1;
        const std::vector<Frame> trace = PlayBack(replay, &result, &scene);
        EXPECT_FALSE(result.diverged);
        EXPECT_EQ(result.commandsPlayed, replay.commandCount);
        EXPECT_EQ(result.framesPresented, static_cast<int>(games[g].size()));
        ASSERT_EQ(trace.size(), games[g].size());
        for (std::size_t i = 0; i < trace.size(); ++i)
            ASSERT_EQ(trace[i], games[g][i]) << "frame " << i + 1;
        if (g == 1) {
            // Not what the seed alone gives: the second storm goes on from the first one's draws.
            SeedRandom(plan.seed);
            RandomState seeded;
            GetRandomState(&seeded);
            EXPECT_FALSE(std::equal(seeded.words, seeded.words + RandomStateWords, replay.random.words) &&
                         seeded.next == replay.random.next);
        }
    }
}

// A stage scripted by presented frame: keys held from a frame on, let go at the next retrace (the
// wait that starts the next mode), and the window closed after a frame.
struct StageScript {
    int key; // held from after present `holdAt` until the next retrace wait
    int holdAt;
    int runKey; // held from after present `runFrom` on
    int runFrom;
    int quitKey; // Escape held after present `quitAt` (0: the window closes instead)
    int quitAt;
};

struct ScriptState {
    const StageScript* script = nullptr;
    bool releaseAtRetrace = false;
    std::vector<Frame> trace;
};
ScriptState scripted;

void OnScriptedPresent(void*) {
    const StageScript& s = *scripted.script;
    const int frame = HeadlessPresentedFrames();
    scripted.trace.push_back(FrameNow());
    if (frame == s.holdAt) {
        HeadlessSetKey(s.key, true);
        scripted.releaseAtRetrace = true;
    }
    if (frame == s.runFrom) HeadlessSetKey(s.runKey, true);
    if (frame == s.quitAt) {
        if (s.quitKey)
            HeadlessSetKey(s.quitKey, true);
        else
            HeadlessRequestClose();
    }
}

void OnScriptedRetrace(void*) {
    if (!scripted.releaseAtRetrace || HeadlessPresentedFrames() == 0) return;
    HeadlessSetKey(scripted.script->key, false);
    scripted.releaseAtRetrace = false;
}

// Records a cow's stage game played by the script (seed 7) into path; returns its trace.
std::vector<Frame> RecordScriptedStage(const std::string& path, const StageScript& script) {
    EXPECT_EQ(KitInit(), 0);
    SeedRandom(7);
    Character = Cow;
    Player = PlayerRecord{};
    scripted = ScriptState{};
    scripted.script = &script;
    HeadlessHooks hooks;
    hooks.onPresent = OnScriptedPresent;
    hooks.onRetrace = OnScriptedRetrace;
    HeadlessSetHooks(hooks);
    StartReplayRecording(std::fopen(path.c_str(), "wb"), Cow, "2026-01-01T00:00:00Z");
    EXPECT_EQ(RunStage(), Quit);
    EXPECT_TRUE(FinishReplayRecording(ReplayOutcome::Quit));
    KitEnd();
    HeadlessReset();
    return scripted.trace;
}

// One command a frame, presented or not: the frames that end a mode unpresented (an intro's key, a
// quit) have their own line, and play back as they were played.
TEST_F(Replays, KeysThatEndAnIntroAndEscapeAreWrittenDownAndPlayedBack) {
    struct Case {
        const char* name;
        StageScript script;
        const char* line; // a line the file must hold
        int unpresented;  // frames that read a command and were not presented
    };
    const Case cases[] = {
        // Z pressed after 3 s ends the intro, and is let go before the run's first frame reads it;
        // Escape ends the run.
        {"Z ends the intro", {KeyZ, 185, KeyRightArrow, 186, KeyEscape, 230}, "0x10", 2},
        // Escape ends only the intro; the run goes on until the window is closed.
        {"Escape ends the intro", {KeyEscape, 60, KeyRightArrow, 61, 0, 120}, "escape", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (directory / "scripted.replay").string();
        const std::vector<Frame> live = RecordScriptedStage(path, c.script);
        EXPECT_NE(ReadWholeFile(path).find(std::string("\n") + c.line + "\n"), std::string::npos);
        EXPECT_GT(live.back().x, StartX) << "the run was played";

        Replay replay;
        std::string error;
        ASSERT_TRUE(ReadReplayFile(path.c_str(), &replay, &error)) << error;
        EXPECT_EQ(static_cast<std::size_t>(replay.commandCount), live.size() + c.unpresented);
        ReplayPlaybackResult result{};
        int scene = -1;
        const std::vector<Frame> trace = PlayBack(replay, &result, &scene);
        EXPECT_EQ(scene, Quit);
        EXPECT_FALSE(result.diverged);
        EXPECT_TRUE(trace == live) << trace.size() << " frames played back, " << live.size() << " live";
    }
}

std::vector<std::string> firstFrameTexts;

// barnstorm --replay starts the kit as the game does: in the language asked for, whatever the locale.
TEST_F(Replays, APlaybackIsInTheLanguageAskedFor) {
    const std::string path = (directory / "scripted.replay").string();
    const StageScript script{KeyZ, 185, KeyRightArrow, 186, KeyEscape, 200};
    RecordScriptedStage(path, script);
    SetLocaleDirectory(BARNSTORM_LOCALE_DIR);
    setenv("LANG", "C", 1); // the locale would choose Japanese
    struct Case {
        const char* language;
        const char* story; // the intro's first line
    };
    const Case cases[] = {{"en", "Will you live and die a penned-up beast?"},
                          {"ja", "いつまでも飼われるだけの畜生でいいのか？"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        firstFrameTexts.clear();
        HeadlessHooks hooks;
        hooks.onPresent = [](void*) {
            if (HeadlessPresentedFrames() != 1) return;
            for (int i = 0; i < HeadlessFrameTextCount(); ++i)
                firstFrameTexts.push_back(HeadlessFrameText(i, nullptr, nullptr));
        };
        HeadlessSetHooks(hooks);
        GameOptions options;
        options.replayFile = path;
        options.language = c.language;
        EXPECT_EQ(PlayReplayFile(options), 0);
        HeadlessReset();
        EXPECT_NE(std::find(firstFrameTexts.begin(), firstFrameTexts.end(), c.story), firstFrameTexts.end())
            << "the intro's texts: " << testing::PrintToString(firstFrameTexts);
        EXPECT_NE(ReadWholeFile((directory / "Log.txt").string())
                      .find(std::string("language: ") + c.language + ", as asked"),
                  std::string::npos);
    }
    SetLanguage("");
    SetLocaleDirectory(nullptr);
}

// The time a playback stands still (paused at the menu, asked before quitting, its window inactive)
// is no part of any frame: Log.txt's longest from one frame to the next is that of the same playback
// played straight through. On the headless platform's counted clock: 130 seconds stood still.
std::string LongestFrameLogged() {
    const std::string log = ReadWholeFile("Log.txt");
    const std::string said = "the longest from one frame to the next ";
    const std::size_t at = log.find(said);
    if (at == std::string::npos) return "(none) in " + log;
    return log.substr(at + said.size(), log.find(" ms", at) - at - said.size());
}

struct Stood {
    int frames = 0;
    int pumpsHeld = 0;
    std::vector<int> held; // pumps each hold lasted
    bool inactive = false;
};
Stood* still = nullptr;

TEST_F(Replays, APlaybackStoodStillCountsNoneOfThatTimeAsAFrames) {
    fs::create_directories(directory / "config" / "barnstorm");
    WriteFile((directory / "config" / "barnstorm" / "settings.conf").string(), "ask_quit=1\n");
    GameOptions options;
    options.replayFile = SourcePath("bench/replays/cow-whole-game.replay");
    ASSERT_EQ(PlayReplayFile(options), 0);
    const std::string straight = LongestFrameLogged();
    EXPECT_LT(std::stod(straight), 100.0) << straight;

    Stood stood;
    still = &stood;
    HeadlessHooks hooks;
    hooks.onPresent = [](void*) {
        // The keys that held the game and let it go are let go once it plays on.
        for (int key : {KeyP, KeyEscape, KeyX})
            HeadlessSetKey(key, false);
        switch (++still->frames) {
        case 1000: // the pause menu, for 60 s
            HeadlessSetKey(KeyP, true);
            break;
        case 2000: // the question before quitting, for 30 s, answered "play on"
            HeadlessSetKey(KeyEscape, true);
            break;
        case 3000: // the window inactive for 40 s
            HeadlessSetActive(false);
            still->inactive = true;
            break;
        }
    };
    hooks.onPump = [](void*) {
        if (!KitHolding() && !still->inactive) {
            if (still->pumpsHeld > 0) still->held.push_back(still->pumpsHeld);
            still->pumpsHeld = 0;
            return;
        }
        const int pumps = ++still->pumpsHeld; // each 10 ms
        if (pumps == 1)
            for (int key : {KeyP, KeyEscape})
                HeadlessSetKey(key, false);
        if (pumps == 6000 && KitHolding()) HeadlessSetKey(KeyP, true);
        if (pumps == 3000 && KitHolding() && std::strcmp(PauseMenuPage(), "question") == 0)
            HeadlessSetKey(KeyX, true);
        if (pumps == 4000 && still->inactive) {
            HeadlessSetActive(true);
            still->inactive = false;
        }
    };
    HeadlessSetHooks(hooks);
    ASSERT_EQ(PlayReplayFile(options), 0);
    HeadlessReset();
    still = nullptr;
    EXPECT_GE(stood.held.size(), 3u);
    EXPECT_GE(std::count_if(stood.held.begin(), stood.held.end(), [](int pumps) { return pumps >= 3000; }), 3)
        << "the playback stood still three times";
    EXPECT_EQ(LongestFrameLogged(), straight);
}

// A valid replay: the header, `frames` command lines of Right, and the end line.
std::string ValidReplay(int frames = 3, const char* outcome = "quit") {
    std::string text =
        "barnstorm-replay 2\ngame 1.0.0\nstage 1\nanimal chicken\nrecorded 2026-01-01T00:00:00Z\n"
        "carried-velocity 00000000 00000000\nrandom-next 624\n";
    for (int line = 0; line < RandomStateWords / 8; ++line)
        text += "random 00000001 00000002 00000003 00000004 00000005 00000006 00000007 00000008\n";
    for (int i = 0; i < frames; ++i)
        text += "0x4\n";
    return text + "end " + outcome + " " + std::to_string(frames) + "\n";
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Log.txt's line for a playback says how it ended beside its frames: the whole replay, stopped
// before its end (Escape on the keyboard), or not as it was recorded (the stage asked for more than
// the file holds).
int escapeAtFrame = 0, framesShown = 0;
TEST_F(Replays, ThePlaybacksLineSaysHowItEnded) {
    const std::string whole = SourcePath("bench/replays/cow-whole-game.replay");
    const std::string cut = WriteFile((directory / "cut.replay").string(), ValidReplay(200, "died"));
    const struct {
        std::string file;
        int escapeAt; // 0: never
        const char* said;
        int exitCode;
    } cases[] = {
        {whole, 0, "at 60 a second, the whole replay; the longest", 0},
        {whole, 300, "at 60 a second, stopped before the replay's end; the longest", 0},
        {cut, 0, "at 60 a second, not as it was recorded; the longest", 2}, // as a bad replay exits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        escapeAtFrame = c.escapeAt;
        framesShown = 0;
        HeadlessHooks hooks;
        hooks.onPresent = [](void*) {
            if (++framesShown == escapeAtFrame) HeadlessSetKey(KeyEscape, true);
        };
        HeadlessSetHooks(hooks);
        GameOptions options;
        options.replayFile = c.file;
        EXPECT_EQ(PlayReplayFile(options), c.exitCode);
        HeadlessReset();
        const std::string log = ReadWholeFile("Log.txt");
        EXPECT_NE(log.find(c.said), std::string::npos) << log;
    }
}

TEST_F(Replays, BadFilesAreRefusedWithAReason) {
    const std::string valid = ValidReplay();
    Replay replay;
    std::string error;
    ASSERT_TRUE(
        ReadReplayFile(WriteFile((directory / "valid.replay").string(), valid).c_str(), &replay, &error))
        << error;
    EXPECT_EQ(replay.animal, Chicken);
    std::vector<StageCommand> commands = ReplayCommands(replay);
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_FALSE(commands[0].escape);
    EXPECT_EQ(commands[0].input, InputRight);
    EXPECT_EQ(replay.random.words[623], 8u);
    ASSERT_TRUE(ReadReplayFile(
        WriteFile((directory / "escape.replay").string(), Replace(valid, "0x4\nend", "escape\nend")).c_str(),
        &replay, &error))
        << error;
    commands = ReplayCommands(replay);
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_TRUE(commands[2].escape);

    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "empty, not a replay"},
        {"a picture", "BM\x36\x10\0\0\0\0", "not a barnstorm replay"},
        {"plain input lines", "0x4\n0x4\n", "not a barnstorm replay"},
        {"a later format", Replace(valid, "barnstorm-replay 2", "barnstorm-replay 3"), "format 3"},
        // 1.0.0 wrote a line per presented frame, and `read` and `escape` lines between them.
        {"recorded by 1.0.0",
         Replace(Replace(valid, "barnstorm-replay 2", "barnstorm-replay 1"), "0x4\nend",
                 "read 0x10\n0x4\nend"),
         "a replay of format 1; this barnstorm plays format 2 only"},
        {"a side line of format 1", Replace(valid, "0x4\nend", "read 0x10\n0x4\nend"),
         "neither a stage command"},
        {"another stage", Replace(valid, "stage 1", "stage 9"), "whose stage differs"},
        {"cut in the header", valid.substr(0, 300), "cut short: its last line breaks off"},
        {"cut after a line", valid.substr(0, valid.find("random ")),
         "cut short: it ends before its end line"},
        {"cut before the end line", valid.substr(0, valid.rfind("end ")), "cut short"},
        {"a command line lost", Replace(valid, "0x4\n", ""), "cut short or altered"},
        {"a garbage line", Replace(valid, "0x4\n", "0x4\nhello there\n"), "line 87: \"hello there\""},
        {"a line of hex that is no number", Replace(valid, "0x4\n", "4a\n"), "is not an InputState"},
        {"escape with an input", Replace(valid, "0x4\n", "escape 0x4\n"), "neither a stage command"},
        {"an InputState out of range", Replace(valid, "0x4\n", "0x80000000\n"), "is not an InputState"},
        {"a missing header line", Replace(valid, "animal chicken\n", ""), "header is incomplete"},
        {"an unknown header line", Replace(valid, "game 1.0.0\n", "volume 11\n"), "does not belong"},
        {"an endless line", valid + std::string(100000, 'x'), "too long"},
        {"more after the end", valid + "0x4\n", "more after the end line"},
        {"an unknown outcome", Replace(valid, "end quit", "end won"), "not an end line"},
    };
    for (const Case& c : cases) {
        const std::string path = WriteFile((directory / "bad.replay").string(), c.bytes);
        EXPECT_FALSE(ReadReplayFile(path.c_str(), &replay, &error)) << c.name;
        EXPECT_NE(error.find(EscapedText(path) + ": "), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
    // Huge: refused without reading it all (a sparse file of 64 MB).
    const fs::path huge = directory / "huge.replay";
    WriteFile(huge.string(), valid);
    fs::resize_file(huge, 64u << 20);
    EXPECT_FALSE(ReadReplayFile(huge.string().c_str(), &replay, &error));
    EXPECT_NE(error.find("too large to be a replay"), std::string::npos) << error;
    EXPECT_FALSE(ReadReplayFile((directory / "missing.replay").string().c_str(), &replay, &error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

TEST_F(Replays, TheDirectoryKeepsTheLatestFifty) {
    fs::create_directories(ReplayDir());
    const auto now = fs::file_time_type::clock::now();
    for (int i = 0; i < 55; ++i) {
        const fs::path file = ReplayDir() / ("old-" + std::to_string(100 + i) + ".replay");
        WriteFile(file.string(), "x");
        fs::last_write_time(file, now - std::chrono::hours(100 - i));
    }
    WriteFile((ReplayDir() / "notes.txt").string(), "mine");
    ASSERT_EQ(KitInit(), 0);
    BeginStageRecording(Cow);
    ReadStageCommand(); // one frame played: a stage that read no command is not kept
    EndStageRecording(ReplayOutcome::Quit);
    KitEnd();
    HeadlessReset();
    const std::vector<fs::path> kept = ReplaysIn(ReplayDir());
    ASSERT_EQ(kept.size(), static_cast<std::size_t>(ReplaysKept));
    EXPECT_EQ(kept.front().filename(), "old-106.replay"); // 100-105 were the six oldest
    EXPECT_NE(kept.back().filename().string().find("-cow-quit.replay"), std::string::npos) << kept.back();
    EXPECT_TRUE(fs::exists(ReplayDir() / "notes.txt"));
}

TEST_F(Replays, AnUnwritablePlaceIsLoggedOnceAndTheGamesPlayOn) {
    // The state directory would have to be made inside a file.
    WriteFile((directory / "blocker").string(), "");
    stateHome.emplace(directory / "blocker" / "state");
    const GameRun run = PlayWholeGame(TwoGames());
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(StageGames(run).size(), 2u);
    EXPECT_TRUE(run.died);
    const std::string log = ReadWholeFile((directory / "Log.txt").string());
    const std::size_t first = log.find("replay: cannot create");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("replay: ", first + 1), std::string::npos) << log;

    // A full disk: the recorder stops writing at the first failure and says why.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    StartReplayRecording(full, Cow, "2026-01-01T00:00:00Z"); // the header alone outgrows stdio's buffer
    int writeError = 0;
    EXPECT_FALSE(FinishReplayRecording(ReplayOutcome::Quit, &writeError));
    EXPECT_EQ(writeError, ENOSPC);
}

// One stage game recorded: a command read, then the end.
void RecordOneGame() {
    EXPECT_EQ(KitInit(), 0);
    BeginStageRecording(Cow);
    ReadStageCommand();
    EndStageRecording(ReplayOutcome::Quit);
    KitEnd();
    HeadlessReset();
}

std::string LocalStamp(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    return stamp;
}

// With 50 replays from the future (a clock set back since), the one just recorded is the one kept:
// replays are ordered by the number their names begin with, which only ever grows.
TEST_F(Replays, TheReplayJustRecordedIsKeptWhateverTheClockSays) {
    fs::create_directories(ReplayDir());
    const auto future = fs::file_time_type::clock::now() + std::chrono::hours(24 * 365 * 10);
    for (int i = 0; i < ReplaysKept; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%06d_2036-01-01_00-00-%02d-cow-died.replay", i + 1, i);
        WriteFile((ReplayDir() / name).string(), "x");
        fs::last_write_time(ReplayDir() / name, future + std::chrono::seconds(i));
    }
    RecordOneGame();
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(ReplayDir()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), static_cast<std::size_t>(ReplaysKept));
    EXPECT_EQ(names.front(), "000002_2036-01-01_00-00-01-cow-died.replay"); // the first was the oldest
    EXPECT_EQ(names.back().substr(0, 7), "000051_") << names.back();
    EXPECT_NE(names.back().find("-cow-quit.replay"), std::string::npos) << names.back();
}

// Two copies of the game recording at once: the second never writes into the first one's file (it
// takes the next name), and neither is removed as left by a crash while its copy runs. Files left by
// a copy that stopped are removed at the next start.
TEST_F(Replays, TwoCopiesRecordIntoFilesOfTheirOwnAndCrashesLeaveNothing) {
    fs::create_directories(ReplayDir());
    const std::time_t now = std::time(nullptr);
    std::vector<std::FILE*> heldByAnother;
    for (std::time_t when : {now, now + 1}) {
        const std::string part = (ReplayDir() / (LocalStamp(when) + "-cow.part")).string();
        bool taken = false;
        std::string why;
        heldByAnother.push_back(CreateNewFile(part.c_str(), &taken, &why));
        ASSERT_NE(heldByAnother.back(), nullptr) << why;
        std::fputs("the other copy's recording", heldByAnother.back());
        std::fflush(heldByAnother.back());
    }
    const fs::path leftByACrash = ReplayDir() / "2026-01-01_00-00-00-chicken.part";
    WriteFile(leftByACrash.string(), "barnstorm-replay 2\n");
    ASSERT_EQ(KitInit(), 0);
    CleanUpReplayDirectory();
    EXPECT_FALSE(fs::exists(leftByACrash));
    BeginStageRecording(Cow);
    ReadStageCommand();
    EndStageRecording(ReplayOutcome::Quit);
    CleanUpReplayDirectory();
    const std::string log = ReadWholeFile("Log.txt");
    KitEnd();
    HeadlessReset();
    int parts = 0, replays = 0;
    for (const auto& entry : fs::directory_iterator(ReplayDir())) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".part") {
            ++parts;
            EXPECT_EQ(ReadWholeFile(entry.path().string()), "the other copy's recording") << name;
        } else {
            ++replays;
            EXPECT_NE(name.find("-cow-quit.replay"), std::string::npos) << name;
        }
    }
    EXPECT_EQ(parts, 2);
    EXPECT_EQ(replays, 1);
    EXPECT_NE(log.find("replay: removed \"2026-01-01_00-00-00-chicken.part\", left unfinished"),
              std::string::npos)
        << log;
    for (std::FILE* file : heldByAnother)
        std::fclose(file);
}

// The player leaving without closing the window (the page hidden or closed): the game under way is
// kept at once as a replay that reads as a quit where it stood, kept again longer at a later leave,
// and replaced by the whole game when it ends after all, under the same number; nothing is left
// aside.
TEST_F(Replays, AGameKeptOnTheWayIsAQuitWhereItStoodAndTheWholeGameReplacesIt) {
    ASSERT_EQ(KitInit(), 0);
    const auto names = [&] {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(ReplayDir()))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };
    const auto kept = [&](int commands, const char* outcome) {
        const std::vector<std::string> files = names();
        std::vector<std::string> replays;
        for (const std::string& name : files)
            if (name.size() > 7 && name.compare(name.size() - 7, 7, ".replay") == 0) replays.push_back(name);
        ASSERT_EQ(replays.size(), 1u) << ::testing::PrintToString(files);
        EXPECT_EQ(replays[0].substr(0, 7), "000001_");
        EXPECT_NE(replays[0].find(std::string("-cow-") + outcome + ".replay"), std::string::npos)
            << replays[0];
        Replay replay;
        std::string error;
        ASSERT_TRUE(ReadReplayFile((ReplayDir() / replays[0]).string().c_str(), &replay, &error)) << error;
        EXPECT_EQ(replay.commandCount, commands);
    };
    KeepStageRecordingAsQuit(); // no game under way: nothing to keep
    BeginStageRecording(Cow);
    KeepStageRecordingAsQuit(); // a stage that has read no command was not played
    EXPECT_TRUE(names().size() == 1 && names()[0].find(".part") != std::string::npos)
        << ::testing::PrintToString(names());
    for (int i = 0; i < 3; ++i)
        ReadStageCommand();
    KeepStageRecordingAsQuit();
    kept(3, "quit");
    for (int i = 0; i < 2; ++i)
        ReadStageCommand();
    KeepStageRecordingAsQuit();
    kept(5, "quit");
    ReadStageCommand();
    EndStageRecording(ReplayOutcome::Died);
    kept(6, "died");
    EXPECT_EQ(names().size(), 1u) << ::testing::PrintToString(names());
    EXPECT_NE(ReadWholeFile("Log.txt").find("replay: the game under way kept as 000001_"), std::string::npos);
    KitEnd();
    HeadlessReset();
}

// A FIFO given to --replay is refused at once, not waited on; a line meant as a command names what a
// command is; the bytes of a line and of the path reach the message escaped and shortened.
TEST_F(Replays, MessagesAboutAFileNameWhatIsWrongEscaped) {
    const std::string valid = ReadWholeFile(SourcePath("fuzz/corpus/replay/short-quit.replay"));
    ASSERT_FALSE(valid.empty());
    Replay replay;
    std::string error;
    if (FifoThatUnblocks::Supported) {
        const std::string fifo = (directory / "fifo.replay").string();
        const FifoThatUnblocks unblocks(fifo);
        EXPECT_FALSE(ReadReplayFile(fifo.c_str(), &replay, &error));
        EXPECT_FALSE(unblocks.Blocked()) << "the reader waited for a writer";
        EXPECT_NE(error.find("cannot be read: it is not a regular file"), std::string::npos) << error;
    }
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"a negative command", Replace(valid, "0x0\n", "-1\n"),
         "\"-1\" is not an InputState from 0 to 0x7fffffff, nor escape"},
        {"a negative command among the others", Replace(valid, "0x10\n", "-1\n"), "not a stage command"},
        {"an escape sequence", Replace(valid, "game 1.0.0\n", "game 1.0.0\nvolume \x1b[2A\x1b[2K\n"),
         "\"volume \\x1b[2A\\x1b[2K\" does not belong"},
        {"a long line", Replace(valid, "0x10\n", std::string(150, 'y') + "\n"), "(cut short)"},
    };
    // Windows refuses control characters in a file's name: there only the lines' bytes are escaped.
    std::string name = "bad\x1b[1A.replay";
    if (!std::ofstream(directory / name)) name = "bad.replay";
    for (const auto& c : cases) {
        const std::string path = WriteFile((directory / name).string(), c.bytes);
        EXPECT_FALSE(ReadReplayFile(path.c_str(), &replay, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(error.find('\x1b'), std::string::npos) << c.name << ": " << error;
        EXPECT_LT(error.size(), 400u) << c.name;
    }
}

} // namespace
