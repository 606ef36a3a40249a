// The platform under the kit, chosen when a program is linked, as Quake picks its null drivers:
// the game links kit-sdl (kit/platform/sdl: the SDL2 window), tests and developer tools link
// kit-headless (kit/platform/headless: no window, no sleeping, devices scripted). Each defines every
// function below. Drawing, text, images, sound decoding and random numbers are shared; only what
// touches a window, a clock or a device comes through here. Each says who calls it; "the core" is
// the files kit/core/core.h lists (start-up, the pump, the overlays), which wrap them in the kit's
// public calls.
#pragma once

#include "kit/kit.h"

#include <SDL.h>

#include <cstdint>

// A DisplayMode's scaling when the player chose none (scaling.h says what it then is).
constexpr int ScalingByDisplay = 0;

// How the 640x480 picture reaches the screen: a window of scale times its size, or the whole
// desktop in its own resolution; scaling is ScalingByDisplay, ScalingWhole or ScalingFit.
struct DisplayMode {
    bool fullscreen = false;
    int scale = 1;
    int scaling = ScalingByDisplay;
};

// The name Log.txt gives the platform ("SDL2", "headless").
extern const char* const PlatformName;
// Whether the kit opens a sound device on this platform (AudioOpenDevice, after the first frame).
extern const bool PlatformOpensAudioDevice;
// Called at the kit's start, before it starts any thread: sets what the platform's libraries read
// from the environment (which no thread may change while another reads it).
void PlatformSetEnvironment();
// Called by KitInit after the back buffer exists. -1 when the platform cannot start. A window scale
// that does not fit the screen is lowered.
int PlatformInit(DisplayMode* mode);
// After PlatformInit failed, once the kit's own threads beside the start have ended (the pictures
// read and the font search use the video library, which this ends): lets go of what it started.
void PlatformAbandonStart();
// Called by PresentFrame once the first frame is on screen: starts the devices the first frame need
// not wait for (the SDL platform: the joypads; those plugged in arrive as "added" messages).
void PlatformStartLateDevices();
// Called by KitEnd, after sound, text and drawing have stopped.
void PlatformShutdown();
// Called by the core's pump: handles pending messages without blocking.
void PlatformPump();
// Called by the core while the window is inactive or the game paused: blocks for ms, then handles
// the messages that came meanwhile.
void PlatformWaitForMessages(int ms);
// Called by SleepUntilInput (the any-key wait, which handles the messages before and after): blocks
// until the next retrace is due.
void PlatformWaitForInput();
// Called by PresentFrame: shows the frame and waits for its retrace. The frame (like any picture
// shown) stays as it is until the next is shown: the platform may draw it again, when the window is
// uncovered or resized.
void PlatformPresent(SDL_Surface* frame);
// Called by PlatformPresent once the frame is on screen (handed to the display), before it waits for
// the retrace: the moment the first frame's line in Log.txt gives, which start-up is measured to.
void FrameOnScreen();
// Called by the core's pause: shows a picture at once, without waiting (the pause overlay).
void PlatformShow(SDL_Surface* picture);
// Called by ToggleFullscreen (display.cpp; F11, Alt+Enter): the whole screen or back to the window;
// a window scale that does not fit the screen is lowered (in *mode: what the window uses, never the
// player's wish).
void PlatformSetDisplay(DisplayMode* mode);
// Called by display.cpp once the window is open: the window's icon (the platform keeps a copy).
void PlatformSetIcon(SDL_Surface* icon);
// Called by display.cpp: whether the window is a page's (the browser's), which sizes and places the
// picture itself and fills the screen only as the browser lets it; and whether that page fills the
// screen now, however it came to (false where there is no page).
bool PlatformInPage();
bool PlatformPageFillsScreen();
// Called by WaitRetrace: one retrace, handling messages meanwhile.
void PlatformWaitRetrace();
// Called by the core's queries and waits.
bool PlatformActive();
bool PlatformClosing();
// Called by the pause menu's Quit and the question before quitting: from now on the window is
// closing, as when the player closes it, and the game's own chain of scenes returns Quit.
void PlatformRequestClose();
// Called by ReadKeyboard, KeyboardEventCount, ReadJoypad, JoypadEventCount and ReadMouse, and by the
// pause menu, which reads the pads and the mouse as they are while the game stands still.
int PlatformReadKeyboard(std::uint8_t keys[KeyCount]);
std::uint32_t PlatformKeyboardEvents();
// Whether pad number (1 to MaxJoypads) is plugged in; GetJoypadCount counts from it.
bool PlatformJoypadAttached(int number);
int PlatformReadJoypad(int number, JoypadReading* reading);
std::uint32_t PlatformJoypadEvents(int number);
int PlatformReadMouse(MouseReading* reading);
// The presses of the left mouse button so far (a tap on a touchpad or a screen included): the pause
// menu reads the mouse between waits, and a press let go before its next reading is a click still.
std::uint32_t PlatformMouseClicks();
// Called by MilliClock and SleepMilliseconds once the kit has started.
std::uint32_t PlatformMillis();
// Called by PlayingSeconds and the holds: a steady clock in seconds, finer than PlatformMillis (the
// SDL platform's pacing clock; the headless platform's counted milliseconds).
double PlatformSeconds();
void PlatformSleep(int ms);
// Told of what the game asked for, for a platform that keeps account of it (the headless one lets
// tests read it back); the SDL platform does nothing. PlatformNoteMusic is called by audio.cpp,
// PlatformNoteDebugBreak by RaiseDebugBreak.
void PlatformNoteMusic(const char* path, int mode);
// Called by PlayEffect for each effect it starts.
void PlatformNoteEffect(int effect);
// Called by OpenGuardedFile with every file the kit is about to read, whether it passes or not (the
// headless platform lists them, so that a test can check that every file the game opens was).
void PlatformNoteFileGuarded(const char* path);
void PlatformNoteDebugBreak();
// Called by DrawText with each text it draws (the headless platform keeps the last frame's for tests).
void PlatformNoteText(int x, int y, const char* text);
