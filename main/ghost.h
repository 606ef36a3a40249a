// The ghost (the `ghost` option): the player's best recorded run with the same animal, played from
// its own replay (its own generator, its own debris and dog) a frame at a time in step with the live
// game, and its animal drawn half-transparent beside the live game's frames where it stands relative
// to the live camera. It never touches the live game: the stage's whole state is exchanged for the
// ghost's while the ghost plays a frame, and exchanged back, so no contact, no random draw and no
// trace of the live game changes.
//
// In step means: both stage runs begin together (the ghost's intro is played at once when the live
// run begins), and each frame of the live run finds the ghost at the same frame of its own run; so
// do the two chases, when the ghost reached its chase. The ghost is drawn while it plays the same run
// as the live game and is alive or fading (then as the blood picture).
#pragma once

#include "main/replay.h"
#include "stage/stage_loop.h"

// Readies the ghost from the replay (played through already as recorded: see best_run.h). False,
// with a line in Log.txt, when its commands cannot be read again.
bool BeginGhost(const Replay& replay);
// Called by the extras' decorator at each frame presented during a stage game: brings the ghost level
// with the live game and draws it.
void DrawGhost();
void EndGhost();

// What the ghost shows now, for tests: whether it is drawn, and where in the world it stands.
struct GhostView {
    bool shown;
    float x, y;
    int facing;
    bool fading;
};
GhostView ViewGhost();
// Brings the ghost level with the live game, as DrawGhost does before it draws. For tests.
void StepGhost();
