// The display the player sees the game in (display.cpp): chosen at start-up, switched by the kit's
// own keys, remembered in the settings.
#pragma once

#include "kit/core/platform.h"

// Called by KitInit: the display to start in, the command line's choice, else the settings, else the
// game's request.
DisplayMode StartingDisplay(bool gameWantsWindow);
// Called by KitInit with the display the platform opened: sets the window's icon from data/ and
// saves the command line's choice.
void DisplayStarted(const DisplayMode& mode);
// F11 and Alt+Enter (the kit's keys): the whole screen or the window as it was, and remembered.
void ToggleFullscreen();
