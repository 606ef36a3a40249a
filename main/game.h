// The game shell: the scene sequence. The state that lasts from one scene to the next is in
// common/game_state.h, which the scenes include instead of this header.
#pragma once

#include "common/game_state.h"
#include "main/options.h"

// The whole program once the command line is read: starts the kit with the display the options
// ask for (returns -1 if it cannot), seeds the generator with the given seed or from the clock and
// writes that seed to Log.txt, loads the pictures, plays scenes from the title until one returns
// Quit, ends the kit, returns 0.
int RunGame(const GameOptions& options);

// Plays scenes starting from `first` until one returns Quit. A value that is not a scene raises a
// debugger break and is kept, as the sequence has nothing better to go to.
void RunSceneSequence(int first);
