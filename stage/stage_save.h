// The stage's state as one saveable whole: every global the stage plays from (the animal, the debris,
// the dogs, the mode, the wind, the camera, the timers, the game's record, the animal chosen), the
// kit's generator and the brightness the death fade left for the next frame's drawing. The globals
// stay the game's own; a save is a copy of them, and a restore puts the copy back, so that the next
// frame plays exactly as it would have played after the save. Called by the ghost, which plays a
// second stage game beside the live one, and by tests.
#pragma once

#include "common/game_state.h"
#include "kit/kit.h"
#include "stage/debris.h"
#include "stage/player.h"
#include "stage/sheepdog.h"
#include "stage/stage_loop.h"

#include <cstdint>
#include <list>
#include <vector>

struct SavedStage {
    PlayerRecord player{};
    std::vector<Debris> debris;
    std::list<Sheepdog> dogs;
    int character = Chicken;
    int stageMode = StageIntro;
    float wind = StartWind;
    float cameraX = 0.0f;
    std::int32_t invincible = 0;
    std::int32_t fade = 0;
    double elapsed = 0.0;
    StageGameRecord game{};
    RandomState random{{}, RandomNeverSeeded};
    int brightness[3] = {255, 255, 255};
};

// Copies the stage's state into the save. Between two frames, or anywhere a drawn frame may be
// looked at (its presentation); the frame in progress then goes on from the restored state.
void SaveStage(SavedStage* save);
// Puts the saved state back. The debris array keeps its capacity where it suffices.
void RestoreStage(const SavedStage& save);
// Exchanges the stage's state with the save's, without allocating: what was saved becomes the
// stage's, and the stage's becomes the save. Twice is no change at all.
void ExchangeStage(SavedStage* save);
