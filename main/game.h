// The game shell: the scene sequence and the state that lasts from one scene to the next.
#pragma once

#include "main/options.h"

// A scene function's result names the next screen.
constexpr int Title = 0;
constexpr int CharacterSelect = 1;
constexpr int Stage = 2;
constexpr int BossStage = 3;
constexpr int Quit = 4;

// The animals, as Character values and as the index of every per-animal table.
constexpr int Cow = 0;
constexpr int Chicken = 1;

// The chosen animal: the chicken at start-up, written only by the character select, read by the
// stage when it sets up the player. It keeps its value from one play to the next.
extern int Character;

// The whole program once the command line is read: starts the kit with the display the options
// ask for (returns -1 if it cannot), seeds the generator with the given seed or from the clock and
// writes that seed to Log.txt, loads the pictures, plays scenes from the title until one returns
// Quit, ends the kit, returns 0.
int RunGame(const GameOptions& options);

// Plays scenes starting from `first` until one returns Quit. A value that is not a scene raises a
// debugger break and is kept, as the sequence has nothing better to go to.
void RunSceneSequence(int first);
