// The player's controls (controls.cpp): which keys and which pad button stand for each of the game's
// inputs, kept in the settings, and the translation that makes the devices read as the game as
// written expects. A key bound to jump reads as Z, the jump key as written, where the kit reads the
// keyboard for the game; so the game's own key maps, its InputState bits and its replays are the
// same whatever the player chose.
#pragma once

#include "kit/kit.h"

#include <cstdint>

// The game's inputs a player may rebind, in the order the controls page lists them.
enum ControlInput { ControlLeft, ControlRight, ControlUp, ControlDown, ControlJump, ControlInputs };
constexpr int KeysPerControl = 2;

struct ControlBinding {
    int keys[KeysPerControl]; // DirectInput codes; 0: none
    int padButton;            // 1 to MaxBoundPadButton as the game numbers a pad's buttons; 0: none
};
constexpr int MaxBoundPadButton = 24;

// Called by KitInit once the settings are read: the bindings the settings hold (keys.left ...
// keys.jump, pad.left ... pad.jump), each that is missing or unreadable as written.
void ControlsLoad();
// The input's name in settings.conf and Log.txt ("left", "jump").
const char* ControlName(int input);
// The binding as the player chose it (shown by the controls page, whether or not it is in force).
ControlBinding ControlBindingOf(int input);
// The binding as written: arrows and the keypad, Z, and the pad's south button for jump.
ControlBinding DefaultControlBinding(int input);
// Whether a key may be bound: not Escape (which cancels), nor a key the kit keeps for itself (P,
// Pause, M, F11, either Alt), nor a lock key. Enter and the keypad's Enter are the kit's only with
// an Alt held (Alt+Enter), so either may be bound: alone it reaches the game as the key bound.
bool KeyMayBeBound(int code);
// Binds a key to a slot of an input, and saves it. A key already bound elsewhere takes the place of
// the key this one replaces (swapped, never doubled). -1 (nothing changed) for a key that may not be
// bound.
int BindControlKey(int input, int slot, int code);
// The same for a pad button (1 to MaxBoundPadButton).
int BindControlPadButton(int input, int button);
// Every binding back to the game as written (the settings' lines of them dropped to "as written").
void RestoreDefaultControls();
// The input a key stands for under the player's bindings (in force or not), -1 for none: the pause
// menu moves and confirms with them as well as with its own keys.
int ControlOfKey(int code);

// Called by ReadKeyboard with what the platform says is down: what the game sees instead. Unchanged
// while the bindings are as written (or the game as written is on).
void TranslateKeyboard(std::uint8_t keys[KeyCount]);
// Called by ReadJoypad likewise: a bound pad button reads as the button or the direction it stands
// for.
void TranslateJoypad(JoypadReading* reading);
