// The game shell: the scene sequence. The state that lasts from one scene to the next is in
// common/game_state.h, which the scenes include instead of this header.
#pragma once

#include "common/game_state.h"
#include "main/options.h"

// Starts the kit as the options ask, for the game and for a replay alike (the catalogue's pictures
// read beside its start): a window, or the display, scale and language given (else the saved
// settings and the locale). Returns 0, or -1 after saying why on stderr ("barnstorm: cannot start:
// no display (DISPLAY is not set)").
int StartKit(const GameOptions& options);

// The whole program once the command line is read: starts the kit (StartKit; returns -1 if it
// cannot), seeds the generator with the given seed or from the clock and writes that seed to Log.txt,
// loads the pictures, plays scenes from the title until one returns Quit, ends the kit, returns 0.
int RunGame(const GameOptions& options);

// Plays scenes starting from `first` until one returns Quit. A value that is not a scene raises a
// debugger break and is kept, as the sequence has nothing better to go to.
void RunSceneSequence(int first);

// barnstorm --replay FILE [--timedemo]: plays a recorded stage game in the window (started by
// StartKit, as the game is), exactly as it was played, and returns 0; with timedemo unpaced, printing
// frames, seconds and frames per second.
// Returns 2 with a message on stderr and no window for a file that is not a replay this game can
// play, and also when the playback did not end as the recording did; -1 when the kit cannot start.
// Escape stops the playback (0).
int PlayReplayFile(const GameOptions& options);
