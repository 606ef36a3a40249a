#include "main/game.h"

#include "assets/assets.h"
#include "kit/kit.h"
#include "main/extras.h"
#include "main/records.h"
#include "main/replay.h"
#include "main/replay_link.h"
#include "main/scoreboard.h"
#include "menus/character_select.h"
#include "menus/title.h"
#include "stage/player.h"
#include "stage/stage_loop.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace {

// Returned both for a replay that cannot be read and for one that plays back differently, apart
// from -1 (the kit did not start) and 1 (the timedemo's figures could not be written).
constexpr int BadReplayExit = 2;

// A stage game is over: its replay is finished and named (the records' best runs kept from the
// pruning whatever their age), the game is counted in the records, and the extras drawn beside it end.
void EndStageGame() {
    const std::string replay = EndStageRecording(ReplayOutcomeOf(StageGame.ending), ReplaysInRecords());
    CountedGame counted;
    counted.animal = Player.character;
    counted.game = StageGame;
    counted.replay = replay.empty() ? "" : std::filesystem::path(replay).filename().string();
    CountGame(counted);
    EndScoreboardGame();
    EndStageExtras(replay);
}

} // namespace

void RunSceneSequence(int first) {
    int scene = first;
    while (scene != Quit) {
        switch (scene) {
        case Title:
            scene = RunTitle();
            break;
        case CharacterSelect:
            scene = RunCharacterSelect();
            break;
        case Stage:
            // Every stage game is recorded, from the intro to the goal and the boss run, or to its end.
            BeginStageRecording(Character);
            BeginStageExtras(Character, true);
            BeginScoreboardGame(Character, true);
            scene = RunStage();
            if (scene != BossStage) EndStageGame();
            break;
        case BossStage:
            scene = RunBossStage();
            EndStageGame();
            break;
        default:
            RaiseDebugBreak();
            return; // nothing could ever change the value: looping on it would hang the program
        }
    }
}

namespace {
int KitDisplayOf(DisplayChoice choice) {
    switch (choice) {
    case DisplayChoice::Window:
        return DisplayWindow;
    case DisplayChoice::Fullscreen:
        return DisplayFullscreen;
    default:
        return DisplayAsSaved;
    }
}
int KitScalingOf(ScalingChoice choice) {
    switch (choice) {
    case ScalingChoice::Whole:
        return ScalingWhole;
    case ScalingChoice::Fit:
        return ScalingFit;
    default:
        return ScalingAsSaved;
    }
}
} // namespace

namespace {
// The extras' switches among the pause menu's options, each off as the game was made.
void AddExtrasSwitches() {
    // TRANSLATORS: switches among the pause menu's options, each at most 30 letters at 16 pixels.
    AddMenuSwitch(ProgressSetting, TranslateLater("ゴールまでの進み具合"));
    AddMenuSwitch(ResultsSetting, TranslateLater("走り終えたときの結果"));
    AddMenuSwitch("ghost", TranslateLater("いちばんの走りのゴースト"));
    AddMenuSwitch("timer", TranslateLater("タイマー"));
    // TRANSLATORS: the pause menu's page of the records of both animals.
    AddMenuPage(TranslateLater("記録"), RecordsPageText);
}
} // namespace

int StartKit(const GameOptions& options) {
    PrefetchAssets();
    AddExtrasSwitches();
    ChangeWindowMode(1);
    ChooseDisplay(KitDisplayOf(options.display), options.scale);
    ChooseScaling(KitScalingOf(options.scaling));
    SetLanguage(options.language.c_str());
    if (KitInit() == 0) return 0;
    std::fprintf(stderr, "barnstorm: cannot start: %s\n", KitStartFailure());
    return -1;
}

int RunGame(const GameOptions& options) {
    if (StartKit(options) != 0) return -1;
    // Two starts in the same second play the same storm: without --seed, that is the game's seed.
    const std::uint32_t seed =
        options.seedGiven
            ? options.seed
            : static_cast<std::uint32_t>(static_cast<long long>(std::time(nullptr)) & 0xffffffffu);
    LogLine("seed %u (%s)", static_cast<unsigned>(seed),
            options.seedGiven ? "given with --seed" : "from the clock");
    SeedRandom(static_cast<int>(seed));
    CleanUpReplayDirectory();
    SetLeavingHandler(KeepStageRecordingAsQuit);
    LoadAssets();
    StartExtras();
    RunSceneSequence(Title);
    KitEnd();
    return 0;
}

int PlayReplayFile(const GameOptions& options) {
    const char* path = options.replayFile.c_str();
    const bool timedemo = options.timedemo;
    Replay replay;
    std::string error;
    if (!ReadReplayOrLink(path, &replay, &error)) {
        std::fprintf(stderr, "barnstorm: %s\n", EscapedLine(error).c_str());
        return BadReplayExit;
    }
    if (StartKit(options) != 0) return -1;
    LoadAssets();
    RestoreStageStart(replay);
    if (timedemo) SetFramePacing(0);
    const double start = PlayingSeconds();
    StartExtras();
    BeginStageExtras(replay.animal, false);
    BeginScoreboardGame(replay.animal, false);
    const std::uint64_t rowsBefore = ChangedRowCount();
    StartReplayPlayback(&replay);
    int scene = RunStage();
    if (scene == BossStage) scene = RunBossStage();
    const ReplayPlaybackResult played = StopReplayPlayback();
    const ReplayOutcome outcome = ReplayOutcomeOf(StageGame.ending);
    const bool closed = IsWindowClosing() != 0;
    const int recorded = replay.commandCount;
    const bool asRecorded =
        !played.diverged && played.commandsPlayed == recorded && outcome == replay.outcome;
    // Paced, the longest from one frame to the next is the longest a frame stayed on screen. How
    // the playback ended is said too: the frames of one stopped early are not the replay's.
    if (played.slowestFrame >= 0)
        LogLine("played back %d frames %s, %s; the longest from one frame to the next %.3f ms (frame %d)",
                played.framesPresented, timedemo ? "as fast as they go" : "at 60 a second",
                played.stopped || closed ? "stopped before the replay's end"
                : asRecorded             ? "the whole replay"
                                         : "not as it was recorded",
                played.slowestFrameSeconds * 1000.0, played.slowestFrame);
    EndScoreboardGame();
    EndStageExtras("");
    const double seconds = PlayingSeconds() - start;
    KitEnd();
    if (played.stopped || closed) return 0;
    if (!asRecorded) {
        std::fprintf(
            stderr,
            "barnstorm: %s did not play back as it was recorded (%d commands and %s, not %d and %s): "
            "it was altered after it was recorded, or the game that recorded it differs from this one\n",
            EscapedText(path).c_str(), played.commandsPlayed, ReplayOutcomeText(outcome), recorded,
            ReplayOutcomeText(replay.outcome));
        return BadReplayExit;
    }
    if (timedemo) {
        std::printf("timedemo: %d frames in %.3f seconds, %.1f frames per second\n", played.framesPresented,
                    seconds, seconds > 0.0 ? played.framesPresented / seconds : 0.0);
        if (played.slowestFrame >= 0)
            std::printf("timedemo: slowest frame %.3f ms (frame %d)\n", played.slowestFrameSeconds * 1000.0,
                        played.slowestFrame);
        // What a yardstick doing the same work must change and send.
        const std::uint64_t rows = ChangedRowCount() - rowsBefore;
        if (played.framesPresented > 0)
            std::printf("timedemo: %.1f %% of the rows changed (%llu of %d frames' %d)\n",
                        100.0 * static_cast<double>(rows) /
                            (static_cast<double>(played.framesPresented) * ScreenHeight),
                        static_cast<unsigned long long>(rows), played.framesPresented, ScreenHeight);
        if (!OutputWritten(stdout, "barnstorm", "the timedemo's figures")) return 1;
    }
    return 0;
}
