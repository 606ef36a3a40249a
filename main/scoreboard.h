// How a game goes, shown beside it: the progress of the run toward the goal, the result of every run,
// and the records page. Progress and results are options (settings progress=1, results=1), off in
// the game as written; both are drawn by the shell's frame decorator (main/extras.cpp) on the kit's
// copy of the frame, where the game's own texts are not (the hit-point bar at the top left, the
// countdown at the top right, the story along the bottom in the intros), so the game's frames, its
// traces and its replays are the same with them on or off. They read the stage's state and change
// none of it.
#pragma once

#include "main/records.h"

#include <string>
#include <vector>

constexpr const char* ProgressSetting = "progress";
constexpr const char* ResultsSetting = "results";

// Called by the shell as a stage game begins: the records as they stand before it, for the result's
// "best so far", and the number of this try. And once it has ended: the result is shown no longer.
// live is false for a replay's playback: its result is shown against the records, but it is no try.
void BeginScoreboardGame(int animal, bool live);
void EndScoreboardGame();
// Called by the shell's frame decorator at every presented frame: in the stage run, the distance bar;
// over the death fade and the ending picture, the result.
void DrawScoreboard();

// How the game on screen is ending, read off the stage, as the records will count it once it has: a
// death's fade under way in a run (its frames still to come counted with it), or the ending's frame.
// Playing while neither. For the result, and for tests.
CountedGame GameOnScreen();

// The texts, for the drawing and for tests. A distance as the game shows it: whole units, thousands
// set apart by a space ("6 210").
std::string DistanceText(int units);
// A time counted in frames, as minutes, seconds and hundredths ("1:02.35").
std::string FramesAsTime(int frames);
// The distance bar's figure: "6 210 / 10 000".
std::string ProgressFigure(float x);
// The result's lines, in the player's language, for a run that ended as game says (a death in the
// run or in the chase, or the ending), against the records before it. Empty while it goes on.
std::vector<std::string> ResultLines(const CountedGame& game, const AnimalRecords& before);
// The records page: both animals' records, a line each.
std::string RecordsPageText();
