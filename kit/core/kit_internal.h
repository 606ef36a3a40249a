// What the kit's own files share: the platform seam and the pieces of state that more than one of
// them reads. Nothing outside kit/ includes this.
#pragma once

#include "kit/kit.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>

// How the 640x480 picture reaches the screen: a window of scale times its size, or the whole
// desktop in its own resolution.
struct DisplayMode {
    bool fullscreen = false;
    int scale = 1;
};

// The platform under the kit, chosen when a program is linked, as Quake picks its null drivers:
// the game links kit-sdl (platform_sdl.cpp: the SDL2 window), tests and developer tools link
// kit-headless (platform_headless.cpp: no window, no sleeping, devices scripted). Each defines every
// function below. Drawing, text, images, sound decoding and random numbers are shared; only what
// touches a window, a clock or a device comes through here. All are called by core.cpp unless noted.

// The name Log.txt gives the platform ("SDL2", "headless").
extern const char* const PlatformName;
// Whether the kit opens a sound device on this platform (AudioInit's argument).
extern const bool PlatformOpensAudioDevice;
// Called by KitInit after the back buffer exists. -1 when the platform cannot start. A window scale
// that does not fit the screen is lowered.
int PlatformInit(DisplayMode* mode);
// Called by KitEnd, after sound, text and drawing have stopped.
void PlatformShutdown();
// Handles pending messages without blocking.
void PlatformPump();
// Blocks up to ms for a message; used while the window is inactive.
void PlatformWaitForMessages(int ms);
// Shows the frame and waits for its retrace.
void PlatformPresent(SDL_Surface* backBuffer);
// Shows a picture at once, without waiting (the pause overlay).
void PlatformShow(SDL_Surface* picture);
// Switches to the whole screen or back to the window (F11, Alt+Enter); a window scale that does not
// fit the screen is lowered.
void PlatformSetDisplay(DisplayMode* mode);
// The window's icon (the platform keeps a copy of it). Called by KitInit once the window is open.
void PlatformSetIcon(SDL_Surface* icon);
// One retrace, handling messages meanwhile.
void PlatformWaitRetrace();
bool PlatformActive();
bool PlatformClosing();
int PlatformReadKeyboard(std::uint8_t keys[KeyCount]);
std::uint32_t PlatformKeyboardEvents();
int PlatformJoypadCount();
int PlatformReadJoypad(int number, JoypadReading* reading);
std::uint32_t PlatformJoypadEvents(int number);
int PlatformReadMouse(MouseReading* reading);
std::uint32_t PlatformMillis();
void PlatformSleep(int ms);
// Told of what the game asked for, for a platform that keeps account of it (the headless one lets
// tests read it back); the SDL platform does nothing. Called by audio.cpp and core.cpp.
void PlatformNoteMusic(const char* path, int mode);
void PlatformNoteDebugBreak();
// Told of each text DrawText draws (the headless platform keeps the last frame's for tests).
void PlatformNoteText(int x, int y, const char* text);

// False while SetFramePacing(0) asks for frames as fast as they come.
bool FramePacing();

// Drawing state shared by images and text.
SDL_Surface* BackBuffer();
void BrightnessOf(int* r, int* g, int* b);
bool DrawingInit();
void DrawingShutdown();

bool TextInit();
void TextShutdown();

bool AudioInit(bool openDevice);
void AudioShutdown();
// The music as the device plays it: interleaved stereo at 44100 Hz, the old track's fade and the mute
// ramp mixed in. The SDL device's callback pulls it; on the headless platform a test does.
void MixAudio(Sint16* stereo, size_t frames);
// Blocks until the current track is decoded whole (for tests that compare samples).
void WaitForMusicDecode();
// Mute silences the music (ramped, like a change of track); the music runs on beneath it.
void SetMusicMuted(bool mute);
bool MusicMuted();
// Opens and decodes a music file on the calling thread with exactly the code PlayAudioFile's worker
// runs, and lets it go. Returns the frames decoded, or -1 when PlayAudioFile would have refused it.
// For the fuzzer and fault tests; the game never calls it.
long DecodeMusicFile(const char* path);

// The display to start in: the command line's choice, else the settings, else the game's request.
DisplayMode StartingDisplay(bool gameWantsWindow);
// Called by KitInit with the display the platform opened: sets the window's icon from data/ and
// saves the command line's choice.
void DisplayStarted(const DisplayMode& mode);
const DisplayMode& CurrentDisplay();
// F11 and Alt+Enter: the whole screen or the window as it was, and remembered.
void ToggleFullscreen();

// Reads the settings file afresh (KitInit does, once Log.txt is open to tell of a broken one).
void SettingsLoad();

// Records why KitInit fails, for KitStartFailure (the first reason given stands).
void SetStartFailure(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Log.txt, opened afresh by KitInit.
void LogOpen();
void LogClose();
// A line in Log.txt about a game file that cannot be used (or only in part), written the first time
// since KitInit that the file fails and never again, however often the game asks for it.
void LogFileFailure(const char* path, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// The keys the kit takes for itself (pause, mute): a platform hands every key change here first,
// as a DirectInput code, and records it for the game only when this returns false. repeat marks a
// key held down long enough to repeat.
bool TakeKitKey(int code, bool down, bool repeat);
// A mapped pad's Start button: pause and resume, like P.
void PadStartPressed();
// A mapped pad's buttons as the game numbers them (bit n-1 for button n), from the driver's raw
// buttons: the south face button (raw number southRaw, -1 when it is no raw button) is button 1, and
// the raw button 1 takes the south button's number, so that no two share one; every other button
// keeps its number, and those in notButtons (the d-pad, Start) are no buttons at all.
std::uint32_t ButtonsByLayout(std::uint32_t raw, int southRaw, std::uint32_t notButtons, bool southHeld);
// Whether a pause is asked for (it holds the game at the next pump, wait, query or frame).
bool PauseWanted();

// Text on a picture of the kit's own (the pause overlay), in the default font at a pixel size of its
// own, untouched by the game's text size and brightness. TextWidth is the width it would take.
int DrawTextOn(SDL_Surface* target, int size, int x, int y, const char* text, SDL_Colour colour);
int TextWidth(int size, const char* text);

// The game's relative file names resolve against the working directory first, then the installed
// share directory. Returns path itself or buffer.
void PathsInit();
const char* ResolveGamePath(const char* path, char* buffer, size_t size);
bool GameFileExists(const char* path);
constexpr size_t MaxPathLength = 4096;
// Opens a game file (resolved as above) for reading, without blocking and only when it is a regular
// file: a FIFO or a device in data/ would otherwise hold the game before its first frame. Null, with
// *reason saying why for Log.txt, when it cannot be read.
std::FILE* OpenGameFile(const char* path, const char** reason);
// Takes over fd, opened with O_NONBLOCK so that opening a FIFO or a device could not block: a stream
// on it (blocking again) when it is a regular file. Otherwise null, fd closed, and *mode what the file
// is, or 0 when it could not be examined or streamed (errno then says why). Called by OpenGameFile
// and by core.cpp for Log.txt.
std::FILE* StreamOnRegularFile(int fd, const char* how, mode_t* mode);

// Called by KitInit before any library starts: XDG_* variables that hold a relative path are taken
// out of the environment, as the XDG base directory rules say to ignore them (libpulse would make
// its folders in the working directory). Log.txt tells of each.
void IgnoreRelativeXdgDirectories();
// Called by AudioInit around the sound libraries' start. What they write on stderr meanwhile
// ("ALSA lib ..." lines by the dozen, libpulse's "Failed to create secure directory") goes to
// Log.txt, a few lines of it, instead of the player's terminal: a start without a sound card says
// so in the log, once, in the kit's own words.
void BeginLibraryMessages();
void EndLibraryMessages(const char* libraries);

// The player's language, chosen by KitInit right after Log.txt opens (before anything is loaded):
// logs the choice and, for English, reads the catalogue and looks for the English pictures.
void LanguageInit();
void LanguageShutdown();
// For a picture "data/NAME" while English pictures are in use: writes "data/en/NAME" to buffer.
bool EnglishPicturePath(const char* path, char* buffer, size_t size);

// A key SDL reports to its DirectInput scan code (0 when the key has none): by its place on the
// keyboard (the scancode), except a Japanese keyboard's kanji key, which X11 puts at the backquote's
// place and only the layout's key code tells apart.
int DirectInputCodeOf(const SDL_Keysym& key);
