// The player's best recorded run with an animal, for the ghost and the run timer: the fastest win,
// or without one the run that got farthest, as the records name them (main/records.h); for replays
// older than the records, the fastest win among the replays (the fewest frames from the end of the
// intro to the goal), else the farthest. A run is checked by playing its replay through without
// drawing, beside whatever the stage holds (which stays as it was), once per replay and session.
#pragma once

#include "main/replay.h"
#include "stage/stage_loop.h"

#include <string>

// A replay played through without drawing: how its game went, and whether it played as recorded
// (the commands it holds, to the very last, and the outcome it names).
struct ReplayRun {
    bool asRecorded = false;
    StageGameRecord game{};
};

// Plays the replay through from its own start (generator, animal, carried velocities) without
// drawing, playing no effect, and puts the stage's state back as it was before. When it does not
// play as recorded, why is one phrase ("it ended with a death after 200 of its 300 commands").
ReplayRun PlayReplayThrough(const Replay& replay, std::string* why = nullptr);

// Whether run a is better than b: a win beats any other run and a faster win a slower one; among the
// others the one that reached the chase and lasted longer in it, else the one that got farther.
bool BetterRun(const StageGameRecord& a, const StageGameRecord& b);

struct BestRun {
    std::string path; // "" when the animal has no recorded run that played back as recorded
    StageGameRecord game{};
};

// The best run with the animal whose replay plays back as recorded: the records' best win, else
// their farthest run; when they name neither, the best among the replays in the replay directory.
// Replays already played through this session are known by their name, size and time.
BestRun FindBestRun(int animal);
// Called by the shell when a stage game's replay has been named: the game's record is the run's, so
// that it need not be played through again.
void NoteRecordedRun(const std::string& path, const StageGameRecord& game);
