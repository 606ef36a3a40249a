// What the shell draws beside the game's frames, through the kit's frame decorator: during a stage
// game, the ghost of the best run and the run timer, each when its option is on (and neither in the
// game as written). Nothing is drawn outside a stage game, nor with every option off, so the frames
// shown are then the game's own.
#pragma once

#include <string>

// Called once by the shell after KitInit: registers the decorator.
void StartExtras();
// Called by the scene sequence as a stage game begins, before RunStage, with the animal chosen;
// live is false for a replay's playback, which shows the timer but no ghost. Finds the best run with
// the animal when an option needs it. The timer follows its option from frame to frame (switched on
// mid-run from the pause menu, it shows at once); the ghost, which plays from the run's start, is
// begun here or not at all.
void BeginStageExtras(int animal, bool live);
// Called once the stage game has ended; the replay it was recorded in, "" when none.
void EndStageExtras(const std::string& recordedReplay);

struct Replay;
// What BeginStageExtras turns on once it has read the options and found the best run, given
// instead: the timer (with the best split in frames, or NoSplit) and a ghost from the replay (null:
// none), whatever the settings say. stage-sim's --ghost and --timer, to show they change no trace.
void ShowStageExtras(bool timer, int bestSplitFrames, const Replay* ghost);
