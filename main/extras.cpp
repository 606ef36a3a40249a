#include "main/extras.h"

#include "kit/kit.h"
#include "main/best_run.h"
#include "main/ghost.h"
#include "main/records.h"
#include "main/run_timer.h"
#include "main/scoreboard.h"
#include "stage/stage_loop.h"

namespace {

bool inStageGame = false;
// The timer as the settings have it, looked up at each frame; else (stage-sim) shown or not as told.
enum class TimerShown { AsSet, Always, Never };
TimerShown timerShown = TimerShown::AsSet;

void DrawExtras() {
    if (!inStageGame) return;
    DrawScoreboard();
    DrawGhost();
    // Looked up at each frame, as progress and results are: switched on from the pause menu mid-run,
    // the timer shows the run's time (counted from its frames) at once, and switched off it goes.
    if (timerShown == TimerShown::Always || (timerShown == TimerShown::AsSet && EnhancementOn("timer")))
        DrawRunTimer();
}

// The best split with the animal, from the records; or, where they have none and the best run is
// looked for anyway (for the ghost, or the timer on as the game begins), from that run. The records
// are read whatever the options, so that a timer switched on mid-run has its split to compare.
int BestSplit(int animal, const BestRun& best) {
    const std::vector<AnimalRecords> records = ReadRecords();
    if (animal >= 0 && animal < static_cast<int>(records.size()) && records[animal].bestGoalFrames > 0)
        return records[animal].bestGoalFrames;
    if (!best.path.empty() && best.game.reachedGoal) return best.game.runFrames;
    return NoSplit;
}

void BeginExtras(TimerShown timer, int bestSplitFrames, const Replay* ghost) {
    timerShown = timer;
    BeginRunTimer(bestSplitFrames);
    EndGhost();
    if (ghost) BeginGhost(*ghost);
    inStageGame = true;
}

} // namespace

void StartExtras() {
    SetFrameDecorator(DrawExtras);
}

void BeginStageExtras(int animal, bool live) {
    const bool timer = EnhancementOn("timer");
    const bool ghostOn = live && EnhancementOn("ghost");
    // Playing the replays through to find the best run is for an option on as the game begins.
    BestRun best;
    if (timer || ghostOn) best = FindBestRun(animal);
    // The best split is the records' fewest frames to the goal, whatever became of that run after.
    const int bestSplit = BestSplit(animal, best);
    Replay replay;
    bool ghost = false;
    if (ghostOn && !best.path.empty()) {
        std::string error;
        ghost = ReadReplayFile(best.path.c_str(), &replay, &error);
        if (!ghost) LogLine("ghost: %s; no ghost this time", error.c_str());
    }
    BeginExtras(TimerShown::AsSet, bestSplit, ghost ? &replay : nullptr);
}

void ShowStageExtras(bool timer, int bestSplitFrames, const Replay* ghost) {
    BeginExtras(timer ? TimerShown::Always : TimerShown::Never, bestSplitFrames, ghost);
}

void EndStageExtras(const std::string& recordedReplay) {
    inStageGame = false;
    EndGhost();
    if (!recordedReplay.empty()) NoteRecordedRun(recordedReplay, StageGame);
}
