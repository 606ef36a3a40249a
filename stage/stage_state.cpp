/*
 * Defines the shared mode and wind, constant-initialised before any dynamic initialiser runs.
 */
#include "stage/stage_state.h"

int StageMode = StageIntro;
float WindSpeed = StartWind;
