// Sound effects (effects.cpp): short sounds decoded whole when the kit starts and mixed over the music
// by the same mixer (audio.h has the mixer's side of them). PlayEffect itself is public (kit/kit.h).
#pragma once

#include <cstddef>

// The file an effect is decoded from ("data/sfx/bark.ogg"); null for a number that is no effect.
// For the asset tests.
const char* EffectFile(int effect);
// How many frames (stereo, 44100 a second) of an effect were decoded: 0 for one that is missing or
// broken. For tests.
size_t EffectFrames(int effect);
