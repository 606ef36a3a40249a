// The player's records, per animal: games played, goals reached, chases won, the best time to the
// goal, the best whole win, the longest chase, and the replays of the best win and of the farthest
// run. Counted by the shell from how the stage says each game ended, kept in records.conf in the
// player's state folder (${XDG_STATE_HOME:-~/.local/state}/barnstorm, %APPDATA%, the browser's
// storage) as key=value lines ("cow.games=12").
//
// The file is written as the settings are: whole, through a temporary file renamed over the old one;
// read afresh just before, so that a game counted by another copy running beside this one stays
// counted (each game adds itself to what the file holds, never writes a copy over it, and one copy
// at a time reads and replaces it, holding records.conf.lock beside it); lines it does
// not know (a comment, a key of a later version) kept as they were. A file that cannot be read, a line
// that is not key=value and a value that is no number are told of in Log.txt and ignored.
#pragma once

#include "kit/kit.h"
#include "stage/stage_loop.h"

#include <cstdint>
#include <string>
#include <vector>

struct AnimalRecords {
    int games = 0;              // stage games whose run began
    int goals = 0;              // runs that passed the goal
    int wins = 0;               // chases outlasted: the ending
    int bestGoalFrames = 0;     // the fewest run frames to the goal; 0 before the first goal
    int bestWinFrames = 0;      // the fewest frames of run and chase together, in a win; 0 before one
    int longestChaseFrames = 0; // the most chase frames of any game, won or not
    // How far the farthest run got: the farthest x of a run that died before the goal, or for a run
    // past the goal the goal and one unit for each frame of its chase, so that any chase beats any run.
    int farthest = 0;
    std::string bestWinReplay;  // the replay file (a name in the replay folder) of the best win
    std::string farthestReplay; // and of the farthest run; "" when there is none
};

// One stage game as the shell saw it end.
struct CountedGame {
    int animal = -1;        // Cow or Chicken
    StageGameRecord game{}; // as the stage said it ended
    std::string replay;     // the file it was recorded into (a name in the replay folder), "" when not
};

// How far a game got, as AnimalRecords::farthest measures it.
int ProgressOf(const CountedGame& game);
// The frames of its chase the animal lived through: a death's fade (FadeEnd frames from the blow's
// on) is none of it, and the chase's clock stood still through it.
int ChaseSurvivedFrames(const StageGameRecord& game);

// The records as the file holds them now (read afresh), for the records page and the result of a run.
// Both animals, by Character; zeros where there is no file.
std::vector<AnimalRecords> ReadRecords();

// Called by the shell after every stage game: adds it to the records in the file as it is now, and
// writes them. A game that never ran (quit or closed in the intro) counts for nothing. Returns the
// records of its animal as they were before it (for "best so far") in before, and after in after.
// A file that cannot be written is logged once a run; the game plays on.
void CountGame(const CountedGame& game, AnimalRecords* before = nullptr, AnimalRecords* after = nullptr);

// The replays the records name, for the replay folder's pruning to keep whatever their age.
std::vector<std::string> ReplaysInRecords();

// The file: records.conf in the state folder, or "" when the player has no home for it.
std::string RecordsPath();
