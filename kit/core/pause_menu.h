// The kit's pause menu and its question before quitting (pause_menu.cpp): what the kit holds the
// game for, drawn over the dimmed frame by the overlays. Its pages (the first page, the options, the
// controls, a page of lines another part adds) are one list each, with a cursor that wraps.
// Called by the kit's keys (pump.cpp), by the overlays' hold (overlays.cpp) and by KitInit.
#pragma once

#include "kit/kit.h"

#include <SDL.h>

#include <string>
#include <vector>

// Whether the kit holds the game: the menu or the question is open.
bool KitHolding();
// P, Pause and a pad's Start: opens the menu, or closes what is open (a key capture first).
void TogglePauseMenu();
// Escape, when the player asked to be asked before quitting: opens the question. False when the
// option is off (or the game as written is on): the Escape is the game's.
bool AskBeforeQuitting();
// Whether the menu waits for a key to bind ("press the key now"): every key goes to it then, the
// kit's own included, which it refuses.
bool CapturingKey();
// A key pressed while the kit holds the game (after the kit's own keys have had it, but for a key
// capture). repeat: the key is held and repeats.
void PauseMenuKey(int code, bool repeat);
// Called by the hold when it begins (the pads and the mouse as they are: only changes count) and at
// each of its passes: the pads and the mouse read and acted on.
void PauseMenuHoldStarts();
void PollPauseMenu();
// Called by the hold when it ends: pad buttons, directions and mouse buttons still held from the
// menu read as released until they are (so the button that chose Resume does not jump).
void PauseMenuHoldEnds();
// True once after anything on the menu changed: the hold draws it again.
bool TakePauseMenuChange();
// Draws the menu or the question on a picture of the kit's own (the dimmed frame).
void DrawPauseMenu(SDL_Surface* on);
// Called by KitInit: closed, on its first page, bindings and music volume from the settings.
void PauseMenuStart();
// Called by the headless platform's reset between tests: the switches and pages the shell added
// (AddMenuSwitch, AddMenuPage) are forgotten, so that one test's game leaves none in the next test's
// menu. The game adds them once and keeps them.
void PauseMenuForgetAdded();
// Called by ReadJoypad and ReadMouse: what the menu left held reads as released (see above).
void MaskHeldFromMenu(int pad, JoypadReading* reading);
void MaskHeldFromMenu(MouseReading* reading);

// For tests: the page open ("first", "options", "controls", "lines", "question"; "" when closed),
// the entry under the cursor (its label as written, or a line's text), the texts the last picture
// of the menu drew and where (translated), its panel, and the middle of an entry's row (by its
// label as written; -1, -1 when it is not in view).
const char* PauseMenuPage();
const char* PauseMenuCursor();
struct PauseMenuText {
    std::string text;
    SDL_Rect box;
};
const std::vector<PauseMenuText>& PauseMenuTexts();
SDL_Rect PauseMenuPanel();
SDL_Point PauseMenuEntryPoint(const char* label);
