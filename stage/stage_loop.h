// The stage loop: one frame loop that plays the four stage modes, and the two scene functions.
#pragma once

int RunStage();
int RunBossStage();
