// The core of the kit: the calls that go through the platform seam, one file a job.
//   startup.cpp        KitInit and KitEnd, and why a start failed
//   pump.cpp           the message pump, frame pacing, device queries, the kit's own keys, pad layouts
//   overlays.cpp       the kit's copy of the frame shown, with the pause and the notice drawn over it
//   escaping.cpp       text escaped before it reaches a terminal or Log.txt
//   file_wrappers.cpp  the kit's file calls, over the OS layer
// The first part below is what the platforms call (each hands the core every key and pad button
// before the game sees them); the second is what the core's own files call of each other.
#pragma once

#include "kit/core/scaling.h"

#include <SDL.h>

#include <cstdint>

// Called by a platform for every key change, as a DirectInput code, before it records the key for
// the game: true when the key is the kit's (pause, mute, F11, Alt+Enter), which the game then never
// sees. repeat marks a key held down long enough to repeat.
bool TakeKitKey(int code, bool down, bool repeat);
// Called by the SDL platform for a pad's Start button: pause and resume, like P.
void PadStartPressed();
// Called by the SDL platform for a pad it knows no layout of, read by its driver's numbering: the raw
// number (from 0) of the button taken as its Start, or -1 when it has too few buttons to tell. The
// usual numbering of a generic pad (DirectInput's, Linux's generic joystick driver's, the browsers'
// standard layout) has four face buttons, four shoulder buttons, then Select and Start: Start is the
// tenth, where a pad has ten or more. On a pad of fewer, P and Pause open the menu.
int UnmappedPadStart(int buttonCount);
// Called by the SDL platform: a mapped pad's buttons as the game numbers them (bit n-1 for button n),
// from the driver's raw buttons: the south face button (raw number southRaw, -1 when it is no raw
// button) is button 1, and the raw button 1 takes the south button's number, so that no two share
// one; every other button keeps its number, and those in notButtons (the d-pad, Start) are no buttons
// at all.
std::uint32_t ButtonsByLayout(std::uint32_t raw, int southRaw, std::uint32_t notButtons, bool southHeld);
// Called by the SDL platform's retrace wait: false while SetFramePacing(0) asks for frames as fast as
// they come.
bool FramePacing();
// The kit's notice (M: the music off or on) on the picture shown now, in the player's language; null
// when the picture carries none. For tests: the notice is never in the game's back buffer.
const char* ShownNotice();

// Called by a platform handed a picture to show: the changes when it is the game's frame as last
// presented; frame 0 for any other picture (the pause overlay, a frame under a notice).
FrameChanges ChangesOf(const void* picture);

// Records why KitInit fails, for KitStartFailure (the first reason given stands). Called by KitInit
// and by the platforms' PlatformInit.
void SetStartFailure(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Between the core's files.

// startup.cpp: true between a KitInit that succeeded and KitEnd. The pump, the keys and the overlays
// do nothing of their own outside it.
bool KitStarted();

// pump.cpp, called by KitInit once the window is open: the first frame presented is the first
// again, no frame is counted yet and no key is held for the kit.
void PumpStart();

// overlays.cpp. Called by KitInit once the back buffer exists (OverlaysStart: a blank copy of the
// frame, no notice, no pause) and by KitEnd (OverlaysEnd: the kit's pictures freed).
void OverlaysStart();
void OverlaysEnd();
// Called by PresentFrame with the game's frame: kept in the kit's copy row by row, the moment noted
// (a notice due now waits for the next frame rather than showing at once), and the picture to hand
// the platform returned: the copy (the frame itself when there is none), with the notice over it
// when one is due.
SDL_Surface* KeepPresentedFrame(SDL_Surface* frame);
// Called by the pump between frames: puts a notice up or takes it down while the game waits.
void RefreshNotice();
// Called by the pump: holds while paused, the window's messages handled all the while.
void HoldWhilePaused();
// Made by each hold as the game begins to stand still (an inactive window, a pause, the menu, the
// question before quitting): from then until it goes is left out of PlayingSeconds. A hold within
// another counts once.
class StandingStill {
  public:
    StandingStill();
    ~StandingStill();
    StandingStill(const StandingStill&) = delete;
    StandingStill& operator=(const StandingStill&) = delete;

  private:
    double since;
};
// Called by the kit's keys: P, Pause and a pad's Start; M's notice (a text as written, translated
// when drawn) for about two seconds.
void TogglePause();
void ShowNotice(const char* asWritten);
