// The music (audio.cpp): decoded by libvorbisfile beside the frames, mixed for the device.
#pragma once

#include <SDL.h>

#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <string>

// Called by KitInit: no track, full volume or muted as set. Without a device the music is mixed only
// when a test pulls it; the effects are decoded here only on a platform that opens no device.
void AudioInit();
// Called once the first frame is shown, or at the first retrace waited before it, where
// PlatformOpensAudioDevice: opening a device (ALSA and PulseAudio probing, more so with no sound card)
// and decoding the effects for it must not hold up the first frame. A track the game started before
// then plays from its beginning as the device opens. Without a device, nothing more is decoded.
bool AudioOpenDevice();
// Called by KitEnd.
void AudioShutdown();
// The music as the device plays it: interleaved stereo at 44100 Hz, the old track's fade and the mute
// ramp mixed in. The SDL device's callback pulls it; on the headless platform a test does.
void MixAudio(Sint16* stereo, size_t frames);
// Blocks until the current track is decoded whole, or as far ahead as its ring holds (for tests that
// compare samples; their pulls wait for the rest).
void WaitForMusicDecode();
// Mute (the kit's M key, the saved setting) silences the music, ramped like a change of track; the
// music runs on beneath it.
void SetMusicMuted(bool mute);
bool MusicMuted();
// The music's volume from the options, 0 (silent) to FullMusicVolume (the samples as decoded), ramped
// like mute; set by KitInit from the settings and by the pause menu.
constexpr int FullMusicVolume = 10;
void SetMusicVolume(int tenths);
// Opens and decodes a music file on the calling thread with exactly the steps PlayAudioFile's decode
// takes, and lets it go. Returns the frames decoded, or -1 when PlayAudioFile would have refused it.
// For the fuzzer and fault tests; the game never calls it.
long DecodeMusicFile(const char* path);
// How an Ogg file's pages lie in it.
struct OggPages {
    long end = 0;          // where the decoder's stream ends: after the last page, or the file's end
    long trailing = 0;     // bytes after the last page that are no page at all
    bool closed = false;   // the last page closes its stream
    bool cutShort = false; // the last page runs past the file's end (a broken download, a full disk)
};
// Opens an Ogg Vorbis game file (music, a sound effect) for the decoder through the file guards, no
// larger than maxBytes, and hands the decoder the file's pages alone: what trails the last page is
// never read, however large. 0 with *decoder open (ov_clear closes the file too); otherwise nothing
// is left open, and the vorbisfile error is returned, or OggNotOpened with *why from the guards.
constexpr int OggNotOpened = 1;
int OpenOggFile(const char* path, long maxBytes, OggVorbis_File* decoder, OggPages* pages, std::string* why);
// What a vorbisfile error code means, for Log.txt (the music's and the effects' decoding).
const char* VorbisErrorMeaning(long code);
// Hold and release the mixer (the device's callback) while the effects start a voice; nothing when no
// device is open (a test pulls the mix on its own thread).
void LockMixer();
void UnlockMixer();

// The sound effects' side of the mixer (effects.cpp, which sits above this module).
// Called by AudioInit: decodes every effect's file, once; a missing or broken one is logged and stays
// silent. No voice plays.
void EffectsInit();
// Called by AudioShutdown, once the device is closed: every voice stops and the sounds are let go.
void EffectsShutdown();
// Called by the mixer with the device locked (or by a test's pull), after the music and its gain:
// adds the playing voices to out, saturating. With no voice playing it touches nothing, so the
// output is the music's sample for sample.
void MixEffects(Sint16* stereo, size_t frames);
