// The music as a real sound device plays it: SDL's disk driver writes what the device's callback is
// given to a file, here many times faster than real time. A loop goes on from its own start past its
// end; a piece played once is heard whole, and then silence.
#include "kit/core/audio.h"
#include "kit/kit.h"
#include "tests/scratch.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Samples = std::vector<std::int16_t>;

Samples DecodedFile(const std::string& path) {
    Samples samples;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return samples;
    char buffer[65536];
    int section = 0;
    for (long got; (got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) > 0;) {
        const auto* read = reinterpret_cast<const std::int16_t*>(buffer);
        samples.insert(samples.end(), read, read + got / 2);
    }
    ov_clear(&file);
    return samples;
}

// What the device is given while it plays track in mode, until the file holds at least frames (the
// device asks on for a second or so after the piece's end, more on a busy machine).
Samples Heard(const std::string& written, const char* track, int mode, size_t frames) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", written.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1); // a millisecond for each buffer of 46 ms
    Samples heard;
    if (KitInit() != 0) return heard;
    PlayAudioFile(track, mode);
    // Decoded first (a loop whole, a piece played once as far as its ring), so that the device, this
    // fast, does not play silence where it would overtake the decode from the start.
    WaitForMusicDecode();
    PresentFrame(); // the device opens once the first frame is shown, as in the game
    namespace fs = std::filesystem;
    const auto bytes = static_cast<std::uintmax_t>(frames * 4);
    for (int tenths = 0; tenths < 600; ++tenths) {
        std::error_code error;
        if (fs::file_size(written, error) >= bytes && !error) break;
        SDL_Delay(100);
    }
    KitEnd();
    for (const char* name : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "SDL_DISKAUDIODELAY"})
        unsetenv(name);
    const std::string file = ReadWholeFile(written);
    heard.resize(file.size() / 2);
    std::memcpy(heard.data(), file.data(), heard.size() * 2);
    return heard;
}

// The samples that are not zero, in order: the music as heard, whatever silence a device that ran
// ahead of the decode put between its parts.
Samples Sounding(const Samples& samples, size_t count) {
    Samples sounding;
    for (size_t i = 0; i < count && i < samples.size(); ++i)
        if (samples[i] != 0) sounding.push_back(samples[i]);
    return sounding;
}

using MusicDevice = GameInScratchDirectory;

TEST_F(MusicDevice, ALoopCarriesOnFromItsOwnStartPastItsEnd) {
    const Samples track = DecodedFile(SourcePath("data/boss.ogg"));
    const size_t length = track.size() / 2;
    ASSERT_GT(length, 40u * 44100);
    const size_t frames = length + 5 * 44100;
    const Samples heard = Heard((directory / "loop.raw").string(), "data/boss.ogg", PlayLoop, frames + 44100);
    // SDL's device thread writes silence until the device is let go (SDL_PauseAudioDevice); the loop
    // opens on a sound.
    ASSERT_NE(track[0], 0);
    size_t start = 0;
    while (start < heard.size() && heard[start] == 0)
        ++start;
    start -= start % 2;
    ASSERT_GE(heard.size() - start, frames * 2) << "the device stopped asking for sound";
    for (size_t i = 0; i < frames * 2; ++i)
        ASSERT_EQ(heard[start + i], track[i % track.size()])
            << "frame " << i / 2 << " of a loop " << length << " long";
}

TEST_F(MusicDevice, APiecePlayedOnceIsHeardWholeThenFallsSilent) {
    const Samples track = DecodedFile(SourcePath("data/boss.ogg"));
    const size_t length = track.size() / 2;
    ASSERT_GT(length, 40u * 44100);
    const size_t frames = length + 5 * 44100;
    const Samples heard = Heard((directory / "once.raw").string(), "data/boss.ogg", PlayOnce, frames);
    ASSERT_GE(heard.size(), frames * 2) << "the device stopped asking for sound";
    const Samples played = Sounding(heard, heard.size());
    const Samples expected = Sounding(track, track.size());
    ASSERT_EQ(played.size(), expected.size()) << "the piece is heard once, whole, and nothing more";
    EXPECT_TRUE(played == expected);
}

} // namespace
