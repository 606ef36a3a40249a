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

// For the pause menu's options. The display as the player chose it (the scale: the one asked for,
// which a small desktop may lower; in a page, the whole screen as the page has it now), and the scale
// the window has now.
DisplayMode CurrentDisplay();
// Whether the window is a page's (the browser's), which sizes the picture itself: there is no window
// scale or scaling to choose there.
bool DisplayInPage();
int WindowScaleInUse();
// A window of scale times 640x480 (lowered to what fits the desktop; in full screen, the window's
// when the game goes back to one), remembered in the settings.
void SetWindowScale(int scale);
// ScalingWhole or ScalingFit, at once, remembered in the settings.
void SetScaling(int scaling);
