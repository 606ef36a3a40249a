// What the core (core.cpp: start-up, the pump, pacing, the kit's own keys and the pause) offers the
// rest of the kit: the platforms hand it every key and pad button before the game sees them.
#pragma once

#include "kit/core/scaling.h"

#include <cstdint>

// Called by a platform for every key change, as a DirectInput code, before it records the key for
// the game: true when the key is the kit's (pause, mute, F11, Alt+Enter), which the game then never
// sees. repeat marks a key held down long enough to repeat.
bool TakeKitKey(int code, bool down, bool repeat);
// Called by the SDL platform for a mapped pad's Start button: pause and resume, like P.
void PadStartPressed();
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
