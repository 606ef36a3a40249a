// Sound effects: each file decoded whole once, when the kit starts (they are short: a few hundred
// kilobytes in all), and played by a handful of voices that the mixer adds over the music. A voice
// only reads its sound, so starting one is a few stores under the device's lock.
#include "kit/core/effects.h"

#include "kit/core/audio.h"
#include "kit/core/files.h"
#include "kit/core/log.h"
#include "kit/core/platform.h"
#include "kit/kit.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int OutputRate = 44100;
constexpr int OutputChannels = 2;
// An effect is a fraction of a second; a file that claims more than this is not one of ours (and
// held decoded it could take any amount of memory).
constexpr double LongestEffectSeconds = 10.0;
constexpr long HighestRate = 768000;
// Far larger than LongestEffectSeconds takes at any rate Vorbis encodes at.
constexpr long MaxEffectBytes = 4L * 1024 * 1024;

// By effect number: a new Effect... constant in kit.h has its file here, in its place.
const char* const EffectFiles[] = {
    "data/sfx/jump-cow.ogg",  "data/sfx/jump-chicken.ogg", "data/sfx/land.ogg",      "data/sfx/hit-leaf.ogg",
    "data/sfx/hit-tile.ogg",  "data/sfx/hit-wood.ogg",     "data/sfx/hit-stone.ogg", "data/sfx/hit-dog.ogg",
    "data/sfx/bark.ogg",      "data/sfx/death.ogg",        "data/sfx/goal.ogg",      "data/sfx/victory.ogg",
    "data/sfx/menu-move.ogg", "data/sfx/menu-confirm.ogg",
};
static_assert(std::size(EffectFiles) == EffectCount, "every effect has its file, and every file its effect");

// Interleaved stereo at OutputRate; empty for an effect whose file could not be decoded.
std::vector<Sint16> sounds[EffectCount];

struct Voice {
    int effect = -1;         // -1: free
    size_t at = 0;           // next frame to mix
    int gain = 0;            // of VolumeUnity, fixed when the voice starts
    std::uint32_t frame = 0; // the frames presented when it started
};
Voice voices[MaxEffectVoices];
// Whether any voice plays: the mixer's whole cost when none does is this one load.
std::atomic<bool> anyPlaying{false};
std::atomic<bool> held{false};

// The effects volume's steps, 0 to 10, as amplitude: squared, so that each step sounds about as far
// from the next at the quiet end as at the loud one; 10 is unity, every sample as decoded.
constexpr int VolumeSteps = 10;
constexpr int VolumeUnity = 1 << 16;
int GainOfVolume(int volume) {
    return volume * volume * VolumeUnity / (VolumeSteps * VolumeSteps);
}

Sint16 Saturate(int value) {
    return static_cast<Sint16>(value > 32767 ? 32767 : (value < -32768 ? -32768 : value));
}

// The whole file as interleaved stereo at OutputRate, or empty with a line in Log.txt.
std::vector<Sint16> Decode(const char* path) {
    std::string reason;
    OggVorbis_File file;
    OggPages pages;
    const int status = OpenOggFile(path, MaxEffectBytes, &file, &pages, &reason);
    if (status == OggNotOpened) {
        LogFileFailure(path, "sound effect \"%s\" could not be opened: %s", path, reason.c_str());
        return {};
    }
    if (status != 0) {
        LogFileFailure(path, "sound effect \"%s\" could not be opened: %s (vorbisfile error %d)", path,
                       VorbisErrorMeaning(status), status);
        return {};
    }
    if (pages.trailing > 0)
        LogFileFailure(path,
                       "sound effect \"%s\" has %ld bytes of trailing junk after its last page (ignored)",
                       path, pages.trailing);
    std::unique_ptr<OggVorbis_File, int (*)(OggVorbis_File*)> closer(&file, ov_clear);
    const vorbis_info* info = ov_info(&file, -1);
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    if (!info || info->channels < 1 || info->channels > 8 || info->rate <= 0 || info->rate > HighestRate ||
        total <= 0 || static_cast<double>(total) / info->rate > LongestEffectSeconds) {
        LogFileFailure(path, "sound effect \"%s\" has no playable sound (or one longer than %.0f seconds)",
                       path, LongestEffectSeconds);
        return {};
    }
    std::vector<char> pcm;
    pcm.reserve(static_cast<size_t>(total) * info->channels * sizeof(Sint16));
    char chunk[16384];
    int section = 0;
    for (;;) {
        const long got = ov_read(&file, chunk, sizeof chunk, SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
        if (got == 0) break;
        if (got < 0) { // a hole too: an effect is whole or not played, never half a sound
            LogFileFailure(path, "sound effect \"%s\" is damaged (%s, vorbisfile error %ld): not played",
                           path, VorbisErrorMeaning(got), got);
            return {};
        }
        pcm.insert(pcm.end(), chunk, chunk + got);
    }
    std::vector<Sint16> out;
    if (info->rate == OutputRate && info->channels == OutputChannels) {
        out.resize(pcm.size() / sizeof(Sint16));
        std::memcpy(out.data(), pcm.data(), out.size() * sizeof(Sint16));
        return out;
    }
    if (info->channels == 1 && info->rate == OutputRate) {
        // Ours are mono: the same sample on both sides.
        const size_t n = pcm.size() / sizeof(Sint16);
        out.resize(n * OutputChannels);
        for (size_t i = 0; i < n; ++i) {
            Sint16 s;
            std::memcpy(&s, pcm.data() + i * sizeof s, sizeof s);
            out[i * 2] = out[i * 2 + 1] = s;
        }
        return out;
    }
    SDL_AudioStream* converter =
        SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(info->channels), static_cast<int>(info->rate),
                           AUDIO_S16SYS, OutputChannels, OutputRate);
    if (!converter || SDL_AudioStreamPut(converter, pcm.data(), static_cast<int>(pcm.size())) != 0 ||
        SDL_AudioStreamFlush(converter) != 0) {
        LogFileFailure(path, "sound effect \"%s\" could not be converted for the mixer: %s", path,
                       SDL_GetError());
        if (converter) SDL_FreeAudioStream(converter);
        return {};
    }
    out.resize(static_cast<size_t>(SDL_AudioStreamAvailable(converter)) / sizeof(Sint16));
    const int got = SDL_AudioStreamGet(converter, out.data(), static_cast<int>(out.size() * sizeof(Sint16)));
    SDL_FreeAudioStream(converter);
    out.resize(got > 0 ? static_cast<size_t>(got) / sizeof(Sint16) / OutputChannels * OutputChannels : 0);
    return out;
}

// "The game as written" has music alone; the player's effects volume (absent: none) says how loud
// they are otherwise.
int EffectsVolume() {
    return EnhancementLevel("effects_volume", 0, VolumeSteps, 0);
}

// A voice for a new effect: a free one, else the one nearest its end (the least of it is lost).
Voice* FreeVoice() {
    Voice* best = &voices[0];
    size_t bestLeft = SIZE_MAX;
    for (Voice& v : voices) {
        if (v.effect < 0) return &v;
        const size_t left = sounds[v.effect].size() / OutputChannels - v.at;
        if (left < bestLeft) {
            best = &v;
            bestLeft = left;
        }
    }
    return best;
}

} // namespace

void EffectsInit() {
    for (Voice& v : voices)
        v = Voice{};
    anyPlaying.store(false);
    for (int e = 0; e < EffectCount; ++e)
        sounds[e] = Decode(EffectFiles[e]);
}

void EffectsShutdown() {
    for (Voice& v : voices)
        v = Voice{};
    anyPlaying.store(false);
    for (std::vector<Sint16>& s : sounds)
        std::vector<Sint16>().swap(s);
}

const char* EffectFile(int effect) {
    return effect >= 0 && effect < EffectCount ? EffectFiles[effect] : nullptr;
}

size_t EffectFrames(int effect) {
    return effect >= 0 && effect < EffectCount ? sounds[effect].size() / OutputChannels : 0;
}

void MixEffects(Sint16* stereo, size_t frames) {
    if (!anyPlaying.load(std::memory_order_acquire)) return;
    bool playing = false;
    for (Voice& v : voices) {
        if (v.effect < 0) continue;
        const std::vector<Sint16>& sound = sounds[v.effect];
        const size_t length = sound.size() / OutputChannels;
        const size_t n = std::min(frames, length - v.at);
        const Sint16* from = sound.data() + v.at * OutputChannels;
        Sint16* out = stereo;
        if (v.gain == VolumeUnity) {
            for (size_t i = 0; i < n * OutputChannels; ++i)
                out[i] = Saturate(out[i] + from[i]);
        } else {
            for (size_t i = 0; i < n * OutputChannels; ++i)
                out[i] =
                    Saturate(out[i] + static_cast<int>((static_cast<long long>(from[i]) * v.gain) >> 16));
        }
        v.at += n;
        if (v.at >= length)
            v = Voice{};
        else
            playing = true;
    }
    anyPlaying.store(playing, std::memory_order_release);
}

void PlayEffect(int effect) {
    if (effect < 0 || effect >= EffectCount || held.load()) return;
    if (sounds[effect].empty()) return;
    const int volume = EffectsVolume();
    if (volume <= 0) return;
    const std::uint32_t frame = PresentedFrameCount();
    LockMixer();
    // The same effect twice in one frame (three leaves touching at once) would only be one louder:
    // while the one started in this frame sounds, it is that one.
    bool again = false;
    for (const Voice& v : voices)
        again = again || (v.effect == effect && v.frame == frame);
    if (!again) {
        *FreeVoice() = Voice{effect, 0, GainOfVolume(volume), frame};
        anyPlaying.store(true, std::memory_order_release);
    }
    UnlockMixer();
    if (!again) PlatformNoteEffect(effect);
}

bool HoldEffects(bool hold) {
    return held.exchange(hold);
}
