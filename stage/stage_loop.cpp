#include "stage/stage_loop.h"

#include "main/game.h"

// Replaced by the real stage loop.
int RunStage() { return Title; }
int RunBossStage() { return Title; }
