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
bool timerOn = false;

void DrawExtras() {
    if (!inStageGame) return;
    DrawScoreboard();
    DrawGhost();
    if (timerOn) DrawRunTimer();
}

} // namespace

void StartExtras() {
    SetFrameDecorator(DrawExtras);
}

void BeginStageExtras(int animal, bool live) {
    const bool timer = EnhancementOn("timer");
    const bool ghostOn = live && EnhancementOn("ghost");
    BestRun best;
    if (timer || ghostOn) best = FindBestRun(animal);
    // The best split is the records' fewest frames to the goal, whatever became of that run after.
    const std::vector<AnimalRecords> records = timer ? ReadRecords() : std::vector<AnimalRecords>{};
    int bestSplit = NoSplit;
    if (animal >= 0 && animal < static_cast<int>(records.size()) && records[animal].bestGoalFrames > 0)
        bestSplit = records[animal].bestGoalFrames;
    else if (!best.path.empty() && best.game.reachedGoal)
        bestSplit = best.game.runFrames;
    Replay replay;
    bool ghost = false;
    if (ghostOn && !best.path.empty()) {
        std::string error;
        ghost = ReadReplayFile(best.path.c_str(), &replay, &error);
        if (!ghost) LogLine("ghost: %s; no ghost this time", error.c_str());
    }
    ShowStageExtras(timer, bestSplit, ghost ? &replay : nullptr);
}

void ShowStageExtras(bool timer, int bestSplitFrames, const Replay* ghost) {
    timerOn = timer;
    BeginRunTimer(bestSplitFrames);
    EndGhost();
    if (ghost) BeginGhost(*ghost);
    inStageGame = true;
}

void EndStageExtras(const std::string& recordedReplay) {
    inStageGame = false;
    EndGhost();
    if (!recordedReplay.empty()) NoteRecordedRun(recordedReplay, StageGame);
}
