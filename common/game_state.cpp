/*
 * Holds the one definition behind the header's extern declaration.
 */
#include "common/game_state.h"

int Character = Chicken;
