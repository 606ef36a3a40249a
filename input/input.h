// The input layer: the keyboard and the first joypad as one InputState bitmask per query, single keys
// by DirectInput scan code, and the blocking wait for any input that menus and the ending use.
// It keeps no history: each query reports the devices as they are at that moment.
#pragma once

#include "kit/keys.h"

#include <cstdint>

// ---- InputState bits ---------------------------------------------------------------------------
constexpr int InputDown = 0x1;
constexpr int InputLeft = 0x2;
constexpr int InputRight = 0x4;
constexpr int InputUp = 0x8;
constexpr int InputButton1 = 0x10;
constexpr int InputButton2 = 0x20;
constexpr int InputButton3 = 0x40;
constexpr int InputButton4 = 0x80;
constexpr int InputButton5 = 0x100;
constexpr int InputButton6 = 0x200;
constexpr int InputButton7 = 0x400;
constexpr int InputButton8 = 0x800;
constexpr int InputButton9 = 0x1000;
constexpr int InputButton10 = 0x2000;
// Button N (1-24) of a joypad is bit 1 << (N + 3); buttons beyond 24 set nothing.
constexpr int InputButtonBit(int n) {
    return n >= 1 && n <= 24 ? 1 << (n + 3) : 0;
}
constexpr int JoypadButtonsRead = 24;

// ORed into a source to add the keyboard; the game passes joypad 1 with the keyboard.
constexpr int InputKeyboardSource = 0x1000;
constexpr int InputPad1WithKeyboard = InputKeyboardSource | 1;

// The keys (KeyEscape, KeyZ, KeyLeftArrow, ...), DirectInput scan codes: kit/keys.h.

// ---- Joypad axes -------------------------------------------------------------------------------
constexpr int AxisRange = 1000;              // axes read -1000 to 1000
constexpr int DeadZonePerTenThousand = 3500; // 35 % of the travel on each side reads 0

// A raw stick position (-32768 to 32767) as the game's axis value, dead zone applied.
int ScaleAxis(int raw);

// ---- Queries -----------------------------------------------------------------------------------

// Every query first waits while the window is inactive, handling its messages, as the kit does.

// The InputState of a source: a joypad number 1-16, or 0 for none, optionally ORed with
// InputKeyboardSource. The keyboard sets bits only with joypad 1's map: arrows or keypad 2/4/6/8,
// Z X C A S D Q W for buttons 1-8, Escape 9, Space 10. Called by the menus and the stage loop once
// per step or frame with InputPad1WithKeyboard.
int ReadInputState(int source);
// 1 while the key (a DirectInput code) is down, else 0. Called for Escape at the top of every frame.
int IsKeyDown(int code);
// Waits until every input is released and then one is pressed. Returns what CheckAnyInput saw
// (a key code, or -1 for a joypad or mouse input), or 0 when the window began to close. Called by
// the title, the character select and the ending.
int WaitAnyKey();
// The first key down (lock keys aside), -1 for a joypad input or a mouse button in the window, or 0.
// Called by WaitAnyKey.
int CheckAnyInput();
// ---- The stage's command -----------------------------------------------------------------------

// All the input one stage frame acts on, read once at its top, as DOOM's ticcmd: whether Escape is
// down and, when it is not, the InputState of joypad 1 with the keyboard. A stage is its commands: a
// list of them, one a frame, replays it exactly.
struct StageCommand {
    bool escape;
    int input; // 0 when escape
};
// Called by the stage loop at the top of every frame, ended or presented. Reads IsKeyDown(KeyEscape)
// and then ReadInputState(InputPad1WithKeyboard) from the devices, and passes the command through
// the shell's source when one is set.
StageCommand ReadStageCommand();

// The shell's replays and stage-sim: while a source is set, every command the devices give goes to
// it and the stage plays the command it returns (the live one when recording, the file's when
// playing back). With replacesDevices the any-key wait returns at once, as nobody is there to press a
// key. Null (the default) plays the devices' commands.
struct StageCommandSource {
    StageCommand (*next)(StageCommand live);
    bool replacesDevices;
};
void SetStageCommandSource(const StageCommandSource* source);
