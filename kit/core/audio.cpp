// The one music slot. PlayAudioFile opens the Ogg Vorbis file at once (so a bad file is known at
// once), then the decode runs beside the frames (a worker thread, or in the browser, which has none,
// a few packets in each frame's spare time) while the audio callback already plays what is ready: the
// call returns without waiting for a decode of minutes. A loop is held whole; a piece that plays once
// only as far as a ring of RingFrames ahead of where it plays.
#include "kit/core/audio.h"
#include "kit/core/files.h"
#include "kit/core/log.h"
#include "kit/core/platform.h"
#include "kit/kit.h"
#include "kit/os/os.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int OutputRate = 44100;
constexpr int OutputChannels = 2;
constexpr size_t DecodeChunkBytes = 16384;
// The most frames one step of the decode writes: what one read or conversion fills the chunk with.
constexpr size_t ChunkFrames = DecodeChunkBytes / (sizeof(Sint16) * OutputChannels);
// Longer than any music a game plays; a file that claims more is damaged or hostile, and holding it
// decoded would take gigabytes.
constexpr ogg_int64_t LongestMusicSeconds = 15 * 60;
// Far above any recording's rate. A damaged header can claim billions, which the resampler would
// turn into a filter of gigabytes (and which does not even fit the int it takes).
constexpr long HighestRate = 768000;

// The first frames of a track are decoded into a small buffer of their own before the whole track's
// buffer is sized, so that the new music plays from the next callback on instead of after the
// tens of milliseconds that sizing takes.
constexpr size_t HeadFrames = 8192;

// How much of a piece that plays once is held decoded ahead of where it plays. The run's music lasts
// six minutes so that no wait reaches its end, and held whole it would take 65 MB; a run hears about
// 35 s of it. The decode tops the ring up whenever it has room for a chunk, which is many seconds
// before the callback could catch up.
constexpr size_t RingFrames = static_cast<size_t>(20) * OutputRate;

// An open Ogg Vorbis stream: ov_clear closes the file beneath it and frees the decoder. Whoever holds
// one owns the stream, so no path through opening, a failed start or a decode let go unfinished can
// leave it open or close it twice.
struct VorbisCloser {
    void operator()(OggVorbis_File* file) const {
        ov_clear(file);
        delete file;
    }
};
using VorbisFile = std::unique_ptr<OggVorbis_File, VorbisCloser>;

struct Music {
    // Interleaved stereo at OutputRate, ring frames long: frame f of the piece is held at f % ring.
    // Allocated by the decode itself and never cleared: only what the decode wrote is ever read (up to
    // decoded). Clearing twenty fresh megabytes took tens of milliseconds.
    std::unique_ptr<Sint16[]> samples;
    Sint16 head[HeadFrames * OutputChannels];
    size_t frames = 0;                  // the length the output will have
    size_t ring = 0;                    // frames samples holds: all of them, or RingFrames
    std::atomic<size_t> headDecoded{0}; // frames ready in head while samples is not sized yet
    std::atomic<size_t> decoded{0};     // frames of the piece decoded so far, the head's included
    std::atomic<size_t> played{0};      // position as the decode sees it: the ring is free below it
    std::atomic<bool> finished{false};  // decoded holds the whole piece
    std::atomic<bool> full{false};      // the decode waits for the callback to free part of the ring
    size_t position = 0;                // next frame to play; touched only by the callback
    bool loop = false;
    std::string name; // as the game gave it, for Log.txt
    BesideFrames decode;

    Music() = default;
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;
    // The decode's step holds the music it fills, so whoever lets the music go last frees it: a
    // change of music never waits for the old decode.
    ~Music() { OsStopBesideFrames(&decode); }
};

SDL_AudioDeviceID device = 0;
bool audioStarted = false;
// The track playing; the callback reads it. Replaced only with the device locked while one is open.
std::shared_ptr<Music> current;

// A change of music lets the old track run on for this long, ramped down to silence, so that it ends
// at zero instead of mid-wave (a click); the new track starts at once beneath it.
constexpr size_t FadeFrames = 256; // 5.8 ms at OutputRate
// Mute ramps the same way, so that muting does not click either.
constexpr int GainSteps = static_cast<int>(FadeFrames);

// What is left of the old track's fade, already ramped; the callback mixes it from fadeAt on.
Sint16 fadeTail[FadeFrames * OutputChannels];
size_t fadeAt = FadeFrames;
std::atomic<bool> muted{false};
// Where no sound device could be opened, the music is held likewise: nobody can hear it.
bool unheard = false;
bool musicHeld = false; // HoldMusic: tracks are opened, never decoded
// The music's volume in tenths (the options' 0 to 10); at 10 the samples pass untouched.
std::atomic<int> volumeTenths{FullMusicVolume};
int gainStep = GainSteps; // GainSteps is full volume, 0 silence; touched only by the mixer

int GainTarget() {
    return muted.load(std::memory_order_relaxed)
               ? 0
               : GainSteps * volumeTenths.load(std::memory_order_relaxed) / FullMusicVolume;
}

Sint16 Saturate(int value) {
    return static_cast<Sint16>(value > 32767 ? 32767 : (value < -32768 ? -32768 : value));
}

// The current track's next frames into out (already silent); stops early where the decode has not
// arrived yet.
void PlayMusic(Sint16* out, size_t wanted) {
    Music* music = current.get();
    if (!music) return;
    while (wanted > 0) {
        const size_t ready = music->decoded.load(std::memory_order_acquire);
        const size_t inHead = music->headDecoded.load(std::memory_order_acquire);
        if (music->position >= ready && music->position < inHead) {
            const size_t frames = std::min(wanted, inHead - music->position);
            std::memcpy(out, music->head + music->position * OutputChannels,
                        frames * OutputChannels * sizeof(Sint16));
            out += frames * OutputChannels;
            music->position += frames;
            wanted -= frames;
            continue;
        }
        if (music->position >= ready) {
            if (!music->finished.load(std::memory_order_acquire) || !music->loop || ready == 0) return;
            music->position = 0; // the loop joins end to start with no gap
            continue;
        }
        const size_t at = music->position % music->ring;
        const size_t frames = std::min({wanted, ready - music->position, music->ring - at});
        std::memcpy(out, music->samples.get() + at * OutputChannels,
                    frames * OutputChannels * sizeof(Sint16));
        out += frames * OutputChannels;
        music->position += frames;
        wanted -= frames;
    }
    music->played.store(music->position, std::memory_order_release);
}

void MixFade(Sint16* out, size_t wanted) {
    for (; wanted > 0 && fadeAt < FadeFrames; --wanted, ++fadeAt) {
        for (int c = 0; c < OutputChannels; ++c, ++out)
            *out = Saturate(*out + fadeTail[fadeAt * OutputChannels + c]);
    }
}

void ApplyGain(Sint16* out, size_t frames) {
    const int target = GainTarget();
    if (gainStep == target && target == GainSteps) return;
    for (size_t i = 0; i < frames; ++i) {
        if (gainStep < target) ++gainStep;
        if (gainStep > target) --gainStep;
        for (int c = 0; c < OutputChannels; ++c, ++out)
            *out = static_cast<Sint16>(*out * gainStep / GainSteps);
    }
}

// Sets aside the next FadeFrames of the track the callback was playing, ramped down to zero, on top
// of what is left of a fade still running. Called with the device locked.
void CaptureFade(Music* music) {
    Sint16 tail[FadeFrames * OutputChannels] = {};
    const size_t left = FadeFrames - fadeAt;
    std::memcpy(tail, fadeTail + fadeAt * OutputChannels, left * OutputChannels * sizeof(Sint16));
    if (music) {
        const size_t ready = music->decoded.load(std::memory_order_acquire);
        const size_t inHead = music->headDecoded.load(std::memory_order_acquire);
        const bool wraps = music->loop && music->finished.load(std::memory_order_acquire) && ready > 0;
        size_t at = music->position;
        for (size_t i = 0; i < FadeFrames; ++i, ++at) {
            if (at >= ready && at >= inHead && wraps) at = 0;
            const Sint16* frame = at < ready    ? music->samples.get() + at % music->ring * OutputChannels
                                  : at < inHead ? music->head + at * OutputChannels
                                                : nullptr;
            if (!frame) break;
            const int weight = static_cast<int>(FadeFrames - i);
            for (int c = 0; c < OutputChannels; ++c) {
                const int sample = frame[c];
                tail[i * OutputChannels + c] =
                    Saturate(tail[i * OutputChannels + c] + sample * weight / static_cast<int>(FadeFrames));
            }
        }
    }
    std::memcpy(fadeTail, tail, sizeof tail);
    fadeAt = 0;
}

void Mix(Sint16* out, size_t frames) {
    std::memset(out, 0, frames * OutputChannels * sizeof(Sint16));
    PlayMusic(out, frames);
    MixFade(out, frames);
    ApplyGain(out, frames);
    MixEffects(out, frames); // after the gain: muting is the music's, not the effects'
}

// How many buffers the device has asked for; shut-down counts them to know its fade has gone out.
std::atomic<unsigned> callbacks{0};

void Callback(void*, Uint8* stream, int length) {
    callbacks.fetch_add(1, std::memory_order_release);
    Mix(reinterpret_cast<Sint16*>(stream), static_cast<size_t>(length) / (sizeof(Sint16) * OutputChannels));
}

} // namespace

// What a vorbisfile error code means, for Log.txt.
const char* VorbisErrorMeaning(long code) {
    switch (code) {
    case OV_EREAD:
        return "reading the file failed";
    case OV_ENOTVORBIS:
        return "it is not Ogg Vorbis";
    case OV_EVERSION:
        return "its Vorbis version is not supported";
    case OV_EBADHEADER:
        return "its Vorbis headers are damaged";
    case OV_EFAULT:
        return "the decoder failed";
    case OV_HOLE:
        return "part of the stream is missing";
    case OV_EBADLINK:
        return "a link of the stream is damaged";
    case OV_EBADPACKET:
        return "a packet is damaged";
    case OV_ENOTAUDIO:
        return "a packet is not audio";
    case OV_EINVAL:
        return "its headers could not be read";
    case OV_EIMPL:
        return "it uses a feature the decoder lacks";
    case OV_ENOSEEK:
        return "it cannot be searched";
    default:
        return "an unknown decoder error";
    }
}

namespace {

// A decode under way: it owns the stream, and converts rate and channel count when the file differs
// from the output.
struct Decoding {
    Music* music = nullptr;
    VorbisFile file;
    SDL_AudioStream* converter = nullptr;
    std::vector<char> chunk = std::vector<char>(DecodeChunkBytes);
    size_t filled = 0;    // frames of the piece written, to the head or the ring
    bool sized = false;   // the track's buffer is allocated and holds the head
    bool tooLong = false; // it could not be allocated
    bool readAll = false; // the file is read to its end or its damage
    int section = 0;      // vorbisfile's, for ov_read
    long failure = 0;     // the vorbisfile error that ended the reading, if one did

    Decoding() = default;
    Decoding(const Decoding&) = delete;
    Decoding& operator=(const Decoding&) = delete;
    ~Decoding() {
        if (converter) SDL_FreeAudioStream(converter);
    }
};

std::unique_ptr<Decoding> StartDecoding(Music* music, VorbisFile file, int rate, int channels) {
    auto decoding = std::make_unique<Decoding>();
    decoding->music = music;
    decoding->file = std::move(file);
    if (rate != OutputRate || channels != OutputChannels) {
        decoding->converter = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels), rate,
                                                 AUDIO_S16SYS, OutputChannels, OutputRate);
    }
    return decoding;
}

// Moves what the head holds into the track's buffer; the callback switches over unawares.
void SizeTrack(Decoding& d) {
    Music* music = d.music;
    music->samples.reset(new (std::nothrow) Sint16[music->ring * OutputChannels]);
    if (!music->samples) {
        LogFileFailure(music->name.c_str(), "music \"%s\" is too long to hold in memory",
                       music->name.c_str());
        d.tooLong = true;
        return;
    }
    std::memcpy(music->samples.get(), music->head, d.filled * OutputChannels * sizeof(Sint16));
    music->decoded.store(d.filled, std::memory_order_release);
    d.sized = true;
}

// Writes decoded frames (at most ChunkFrames: the step made room for them) to the head, or to the ring
// once the head is full.
void Append(Decoding& d, const char* bytes, size_t count) {
    Music* music = d.music;
    size_t frames = std::min(count / (sizeof(Sint16) * OutputChannels), music->frames - d.filled);
    if (!d.sized && d.filled + frames > HeadFrames) SizeTrack(d);
    if (d.tooLong) return;
    if (!d.sized) {
        std::memcpy(music->head + d.filled * OutputChannels, bytes, frames * OutputChannels * sizeof(Sint16));
        d.filled += frames;
        music->headDecoded.store(d.filled, std::memory_order_release);
        return;
    }
    while (frames > 0) {
        const size_t at = d.filled % music->ring;
        const size_t part = std::min(frames, music->ring - at);
        std::memcpy(music->samples.get() + at * OutputChannels, bytes,
                    part * OutputChannels * sizeof(Sint16));
        bytes += part * OutputChannels * sizeof(Sint16);
        d.filled += part;
        frames -= part;
    }
    music->decoded.store(d.filled, std::memory_order_release);
}

// Closes the stream and marks the track finished; whatever was decoded plays.
WorkStep FinishDecoding(Decoding& d) {
    Music* music = d.music;
    // A track shorter than the head still loops from the whole track's buffer.
    if (!d.sized && !d.tooLong) SizeTrack(d);
    if (d.failure != 0)
        LogFileFailure(music->name.c_str(),
                       "music \"%s\" is damaged (%s, vorbisfile error %ld): playing the %.1f seconds "
                       "before the damage",
                       music->name.c_str(), VorbisErrorMeaning(d.failure), d.failure,
                       static_cast<double>(d.filled) / OutputRate);
    if (d.converter) SDL_FreeAudioStream(d.converter);
    d.converter = nullptr;
    d.file.reset();
    music->finished.store(true, std::memory_order_release);
    return WorkStep::Done;
}

// One step of the decode into music->samples: one packet read (ov_read decodes at most one per call)
// or one chunk of converted output taken. Waits, without blocking, while the ring has no room for a
// chunk ahead of where the callback plays.
WorkStep DecodeStep(Decoding& d) {
    Music* music = d.music;
    if (music->finished.load(std::memory_order_acquire)) return WorkStep::Done;
    if (d.tooLong || d.filled >= music->frames) return FinishDecoding(d);
    if (d.sized && music->ring < music->frames &&
        d.filled + ChunkFrames > music->played.load(std::memory_order_acquire) + music->ring) {
        music->full.store(true, std::memory_order_release);
        return WorkStep::Waiting;
    }
    music->full.store(false, std::memory_order_release);
    const int room = static_cast<int>(d.chunk.size());
    if (d.converter && SDL_AudioStreamAvailable(d.converter) > 0) {
        const int converted = SDL_AudioStreamGet(d.converter, d.chunk.data(), room);
        if (converted > 0) {
            Append(d, d.chunk.data(), static_cast<size_t>(converted));
            return WorkStep::More;
        }
    }
    if (d.readAll) return FinishDecoding(d);
    const long got =
        ov_read(d.file.get(), d.chunk.data(), room, SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &d.section);
    if (got == OV_HOLE) return WorkStep::More;
    if (got <= 0) {
        d.failure = got < 0 ? got : 0;
        d.readAll = true;
        if (d.converter) SDL_AudioStreamFlush(d.converter);
    } else if (d.converter) {
        SDL_AudioStreamPut(d.converter, d.chunk.data(), static_cast<int>(got));
    } else {
        Append(d, d.chunk.data(), static_cast<size_t>(got));
    }
    return WorkStep::More;
}

// Lets the playing track go, its fade set aside first. Its decode is told to stop and not waited
// for: the decode lets go of the track itself when its step under way is over (a thread joined here
// would hold the frame for as long as the decode naps).
void StopCurrent() {
    if (!current) return;
    if (device) SDL_LockAudioDevice(device);
    CaptureFade(current.get());
    std::shared_ptr<Music> old = std::move(current);
    if (device) SDL_UnlockAudioDevice(device);
    OsStopBesideFrames(&old->decode);
}

} // namespace

// The effects are decoded (some 15 ms) where there is a device to hear them: as it opens, after the
// first frame. Without a device of its own the platform's mixer is pulled by a test from the start.
void AudioInit() {
    unheard = false;
    fadeAt = FadeFrames;
    gainStep = GainTarget();
    if (!PlatformOpensAudioDevice) EffectsInit();
}

void LockMixer() {
    if (device) SDL_LockAudioDevice(device);
}

void UnlockMixer() {
    if (device) SDL_UnlockAudioDevice(device);
}

namespace {

// No device: the track playing is decoded no further, and none after it at all.
void NothingToHear() {
    unheard = true;
    if (!current) return;
    OsStopBesideFrames(&current->decode);
    current->finished.store(true, std::memory_order_release); // what it has is all it will have
}

} // namespace

bool AudioOpenDevice() {
    if (audioStarted) return device != 0;
    OsCatchLibraryMessages();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogLibraryMessages("sound");
        LogLine("no sound: audio could not start: %s", SDL_GetError());
        NothingToHear();
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = OutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = OutputChannels;
    want.samples = 2048;
    want.callback = Callback;
    audioStarted = true;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    LogLibraryMessages("sound");
    if (!device) {
        // The audio subsystem stays up until shut-down: quitting it joins a device-watching thread
        // that sleeps in tenths of a second, which would hold up the first screen.
        LogLine("no sound: no audio device could be opened (%s)", SDL_GetError());
        NothingToHear();
        return false;
    }
    const char* name = SDL_GetAudioDeviceName(0, 0);
    LogLine("audio: %s driver, device %s", SDL_GetCurrentAudioDriver(), name ? name : "(default)");
    EffectsInit(); // before the callback starts
    // The callback starts here, and from now on the track is swapped with the device locked; the one
    // set before was there before the device's thread began.
    SDL_PauseAudioDevice(device, 0);
    return true;
}

namespace {

// On quit the playing track is ramped down like any change of music, but closing the device at once
// would drop the ramp with the buffer it was to go into: the output would stop mid-wave, a click.
// So the device is kept open until its callback has mixed the whole fade and asked for one buffer
// more, which pushes the fade out of SDL's converter (when the device's format differs from ours,
// SDL holds back a part buffer there). SDL's close then lets the last buffers drain. Bounded, for a
// device that stopped asking (unplugged, or a driver that hangs).
void LetTheFadeOut() {
    if (!device || SDL_GetAudioDeviceStatus(device) != SDL_AUDIO_PLAYING || muted.load()) return;
    SDL_LockAudioDevice(device);
    const bool fading = fadeAt < FadeFrames;
    SDL_UnlockAudioDevice(device);
    if (!fading) return; // nothing was playing: nothing to ramp down
    constexpr Uint32 LongestWaitMs = 300;
    const Uint32 start = SDL_GetTicks();
    auto waiting = [&] { return SDL_GetTicks() - start < LongestWaitMs; };
    for (;;) {
        SDL_LockAudioDevice(device);
        const bool mixed = fadeAt >= FadeFrames;
        SDL_UnlockAudioDevice(device);
        if (mixed || !waiting()) break;
        SDL_Delay(1);
    }
    const unsigned after = callbacks.load(std::memory_order_acquire);
    while (callbacks.load(std::memory_order_acquire) == after && waiting())
        SDL_Delay(1);
}

} // namespace

void AudioShutdown() {
    StopCurrent();
    LetTheFadeOut();
    // No decode may outlive the kit: one that logs as it ends would write to a log closed by then.
    OsWaitForStoppedWork();
    if (device) SDL_CloseAudioDevice(device);
    if (audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device = 0;
    audioStarted = false;
    EffectsShutdown();
}

namespace {

// Far larger than any music of LongestMusicSeconds at the highest rate Vorbis encodes stereo at.
constexpr long MaxMusicBytes = 128L * 1024 * 1024;

// The pages are walked from the file's start, a page header at a time, and the decoder is handed them
// alone: what trails the last one (junk appended, a download's padding) would have it search
// backwards for a last page through all of it, in time that grows with the square of its size, on
// the frame loop's thread before the first frame.
// Where the next page starts in the file from at, looked for no further than a page's greatest length
// ahead (damage within the stream: the decoder finds the same page again, past a hole); -1 when none
// starts there, and the rest is taken for what trails the stream.
long NextPageWithin(std::FILE* file, long at, long size) {
    constexpr long MaxPageBytes = 27 + 255 + 255 * 255;
    std::vector<unsigned char> ahead(static_cast<size_t>(std::min(size - at, MaxPageBytes + 5)));
    if (std::fseek(file, at, SEEK_SET) != 0) return -1;
    const size_t got = std::fread(ahead.data(), 1, ahead.size(), file);
    for (size_t i = 1; i + 5 <= got; ++i)
        if (std::memcmp(&ahead[i], "OggS", 5) == 0) return at + static_cast<long>(i); // "OggS", version 0
    return -1;
}

OggPages WalkPages(std::FILE* file, long size) {
    constexpr long PageHeaderBytes = 27;
    constexpr unsigned char EndOfStream = 0x04;
    OggPages pages;
    unsigned char header[PageHeaderBytes + 255];
    for (long at = 0; at < size;) {
        const long left = size - at;
        if (std::fseek(file, at, SEEK_SET) != 0) break;
        const size_t got =
            std::fread(header, 1, static_cast<size_t>(std::min<long>(left, sizeof header)), file);
        const bool page = got >= 4 && std::memcmp(header, "OggS", 4) == 0 && (got < 5 || header[4] == 0);
        if (!page) {
            const long next = NextPageWithin(file, at, size);
            if (next > at) {
                at = next;
                continue;
            }
            pages.trailing = size - at;
            break;
        }
        const size_t segments = got >= static_cast<size_t>(PageHeaderBytes) ? header[26] : 256;
        long body = 0;
        for (size_t i = 0; i < segments && PageHeaderBytes + i < got; ++i)
            body += header[PageHeaderBytes + i];
        const long next = at + PageHeaderBytes + static_cast<long>(segments) + body;
        if (segments > 255 || PageHeaderBytes + segments > got || next > size) {
            // Cut in two: the decoder reads up to the cut.
            pages.cutShort = true;
            pages.end = size;
            break;
        }
        pages.closed = (header[5] & EndOfStream) != 0;
        pages.end = at = next;
    }
    std::rewind(file);
    return pages;
}

// The file as the decoder reads it: its pages, up to OggPages::end. Closing it closes the file.
struct PagesStream {
    std::FILE* file;
    long end;
    long at = 0;
};

size_t ReadPages(void* into, size_t size, size_t count, void* source) {
    auto* stream = static_cast<PagesStream*>(source);
    if (size == 0) return 0;
    const size_t wanted = std::min(count, static_cast<size_t>(stream->end - stream->at) / size);
    const size_t got = std::fread(into, size, wanted, stream->file);
    stream->at += static_cast<long>(got * size);
    return got;
}

int SeekPages(void* source, ogg_int64_t offset, int whence) {
    auto* stream = static_cast<PagesStream*>(source);
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? stream->at : stream->end;
    const ogg_int64_t to = base + offset;
    if (to < 0 || to > stream->end || std::fseek(stream->file, static_cast<long>(to), SEEK_SET) != 0)
        return -1;
    stream->at = static_cast<long>(to);
    return 0;
}

int ClosePages(void* source) {
    auto* stream = static_cast<PagesStream*>(source);
    const int closed = std::fclose(stream->file);
    delete stream;
    return closed;
}

long TellPages(void* source) {
    return static_cast<PagesStream*>(source)->at;
}

} // namespace

int OpenOggFile(const char* path, long maxBytes, OggVorbis_File* decoder, OggPages* pages, std::string* why) {
    std::FILE* raw = OpenGameFile(path, maxBytes, why);
    if (!raw) return OggNotOpened;
    std::fseek(raw, 0, SEEK_END);
    *pages = WalkPages(raw, std::ftell(raw));
    auto* stream = new PagesStream{raw, pages->end};
    const ov_callbacks calls{ReadPages, SeekPages, ClosePages, TellPages};
    const int status = ov_open_callbacks(stream, decoder, nullptr, 0, calls);
    if (status != 0) ClosePages(stream); // a failed open leaves it to the caller, and has nothing to clear
    return status;
}

namespace {

// Opens the file and sizes its buffer: everything PlayAudioFile does before the decode starts. On
// success *file holds the open stream (Decode takes it over); on failure it logs why.
std::unique_ptr<Music> OpenMusic(const char* path, VorbisFile* file, int* rate, int* channels) {
    if (!path) return nullptr;
    std::string reason;
    OsAwaitGameFile(path);
    OggPages pages;
    auto decoder = std::make_unique<OggVorbis_File>();
    const int status = OpenOggFile(path, MaxMusicBytes, decoder.get(), &pages, &reason);
    if (status == OggNotOpened) {
        LogFileFailure(path, "music \"%s\" could not be opened: %s", path, reason.c_str());
        return nullptr;
    }
    if (status != 0) {
        LogFileFailure(path, "music \"%s\" could not be opened: %s (vorbisfile error %d)", path,
                       VorbisErrorMeaning(status), status);
        return nullptr;
    }
    VorbisFile opened(decoder.release()); // from here on, ov_clear closes the stream
    const vorbis_info* info = ov_info(opened.get(), -1);
    const ogg_int64_t total = ov_pcm_total(opened.get(), -1);
    if (!info || info->channels < 1 || info->channels > 8 || info->rate <= 0 || info->rate > HighestRate ||
        total <= 0 || total / info->rate > LongestMusicSeconds) {
        LogFileFailure(path, "music \"%s\" has no playable stream", path);
        return nullptr;
    }
    // The length the output will have, with room for the resampler's rounding.
    auto music = std::make_unique<Music>();
    music->frames = static_cast<size_t>(total * OutputRate / info->rate) + 1024;
    music->ring = music->frames;
    const double seconds = static_cast<double>(total) / static_cast<double>(info->rate);
    if (pages.trailing > 0)
        LogFileFailure(path,
                       "music \"%s\" has %ld bytes of trailing junk after its last page (ignored)%s: "
                       "playing the %.1f seconds there are",
                       path, pages.trailing, pages.closed ? "" : ", and its stream is cut short", seconds);
    else if (pages.cutShort || !pages.closed)
        LogFileFailure(path, "music \"%s\" is cut short: playing the %.1f seconds there are", path, seconds);
    music->name = path;
    *rate = static_cast<int>(info->rate);
    *channels = info->channels;
    *file = std::move(opened);
    return music;
}

} // namespace

int PlayAudioFile(const char* path, int mode) {
    PlatformNoteMusic(path, mode);
    StopCurrent();
    VorbisFile file;
    int rate = 0, channels = 0;
    std::shared_ptr<Music> music = OpenMusic(path, &file, &rate, &channels);
    if (!music) return -1;
    music->loop = mode == PlayLoop;
    if (!music->loop) music->ring = std::min(music->frames, RingFrames);
    if (musicHeld || unheard) {
        music->finished.store(true); // nothing of it, and silence
        file.reset();
        if (device) SDL_LockAudioDevice(device);
        current = std::move(music);
        if (device) SDL_UnlockAudioDevice(device);
        return 0;
    }
    // The steps take the stream over, and hold the music they fill; if they cannot start, the stream
    // goes with them.
    music->decode.step =
        [decoding = std::shared_ptr<Decoding>(StartDecoding(music.get(), std::move(file), rate, channels)),
         filling = music] { return DecodeStep(*decoding); };
    std::string why;
    if (!OsStartBesideFrames(&music->decode, &why)) {
        // Near a process or memory limit: the game plays on, silent.
        LogFileFailure(path, "music \"%s\" is not played: its decoding thread could not start (%s)", path,
                       why.c_str());
        return -1;
    }
    if (device) SDL_LockAudioDevice(device);
    current = std::move(music);
    if (device) SDL_UnlockAudioDevice(device);
    return 0;
}

void StopMusic() {
    PlatformNoteMusic(nullptr, 0);
    StopCurrent();
    // No scene calls this (they change tracks, which must not wait): its callers, the soak between
    // games and tests, count on the music being gone when it returns, its decode's ring freed too.
    OsWaitForStoppedWork();
}

bool HoldMusic(bool hold) {
    const bool before = musicHeld;
    musicHeld = hold;
    return before;
}

void MixAudio(Sint16* stereo, size_t frames) {
    if (device) {
        SDL_LockAudioDevice(device);
        Mix(stereo, frames);
        SDL_UnlockAudioDevice(device);
        return;
    }
    // A test pulls in place of a device: what it hears must not depend on how far the decode has
    // got, so each piece waits for its frames to be decoded (pieces far shorter than the ring, which
    // the decode always has room to fill).
    constexpr size_t Piece = 4096;
    for (size_t done = 0; done < frames;) {
        const size_t piece = std::min(Piece, frames - done);
        if (Music* music = current.get()) {
            while (!music->finished.load(std::memory_order_acquire) &&
                   music->decoded.load(std::memory_order_acquire) < music->position + piece)
                SDL_Delay(1);
        }
        Mix(stereo + done * OutputChannels, piece);
        done += piece;
    }
}

void WaitForMusicDecode() {
    Music* music = current.get();
    if (!music) return;
    while (!music->finished.load(std::memory_order_acquire) && !music->full.load(std::memory_order_acquire))
        SDL_Delay(1);
    if (music->finished.load()) OsStopBesideFrames(&music->decode);
}

void SetMusicMuted(bool mute) {
    muted.store(mute);
}

void SetMusicVolume(int tenths) {
    volumeTenths.store(tenths < 0 ? 0 : (tenths > FullMusicVolume ? FullMusicVolume : tenths));
}

bool MusicMuted() {
    return muted.load();
}

long DecodeMusicFile(const char* path) {
    VorbisFile file;
    int rate = 0, channels = 0;
    const std::unique_ptr<Music> music = OpenMusic(path, &file, &rate, &channels);
    if (!music) return -1;
    // Held whole (a ring only for a piece PlayAudioFile plays once), it never waits for a callback.
    const std::unique_ptr<Decoding> decoding = StartDecoding(music.get(), std::move(file), rate, channels);
    while (DecodeStep(*decoding) != WorkStep::Done) {
    }
    return static_cast<long>(music->decoded.load());
}
