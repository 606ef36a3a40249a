// SDL's keys as the game numbers them (keycodes.cpp), for the SDL platform.
#pragma once

#include <SDL.h>

// A key SDL reports to its DirectInput scan code (0 when the key has none): by its place on the
// keyboard (the scancode), except a Japanese keyboard's kanji key, which X11 puts at the backquote's
// place and only the layout's key code tells apart.
int DirectInputCodeOf(const SDL_Keysym& key);
