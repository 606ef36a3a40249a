// The music as a real sound device plays it: SDL's disk driver writes what the device's callback is
// given to a file, here about forty times faster than real time. A loop goes on from its own start
// past its end; a piece played once is heard whole, and then silence; with no device, nothing is
// decoded.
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

Samples Samples16(const std::string& bytes) {
    Samples samples(bytes.size() / 2);
    // An empty vector's data() may be null, which memcpy must never be given, even for no bytes.
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The samples that are not zero, in order: the music as heard, whatever silence a device that ran
// ahead of the decode put between its parts.
Samples Sounding(const Samples& samples) {
    Samples sounding;
    for (std::int16_t sample : samples)
        if (sample != 0) sounding.push_back(sample);
    return sounding;
}

// What the device is given while it plays track in mode, until enough says so of what the file holds
// (on a busy machine the device runs ahead of the decode here and there, and plays silence there).
Samples Heard(const std::string& written, const char* track, int mode, bool (*enough)(const Samples&)) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", written.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1); // a millisecond for each buffer of 46 ms
    if (KitInit() != 0) return Samples{};
    PlayAudioFile(track, mode);
    // Decoded first (a loop whole, a piece played once as far as its ring), so that the device, this
    // fast, does not play silence where it would overtake the decode from the start.
    WaitForMusicDecode();
    PresentFrame(); // the device opens once the first frame is shown, as in the game
    for (int tenths = 0; tenths < 600 && !enough(Samples16(ReadWholeFile(written))); ++tenths)
        SDL_Delay(100);
    KitEnd();
    for (const char* name : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "SDL_DISKAUDIODELAY"})
        unsetenv(name);
    return Samples16(ReadWholeFile(written));
}

const Samples& Boss() {
    static const Samples track = DecodedFile(SourcePath("data/boss.ogg"));
    return track;
}

// The loop is heard five seconds past its end.
constexpr size_t PastTheEnd = 5 * 44100 * 2;

// Where the music starts in what the device wrote: SDL's device thread writes silence until the
// device is let go (SDL_PauseAudioDevice), and the loop opens on a sound.
size_t LoopStart(const Samples& heard) {
    size_t start = 0;
    while (start < heard.size() && heard[start] == 0)
        ++start;
    return start - start % 2;
}

using MusicDevice = GameInScratchDirectory;

TEST_F(MusicDevice, ALoopCarriesOnFromItsOwnStartPastItsEnd) {
    const Samples& track = Boss();
    ASSERT_GT(track.size(), 40u * 44100 * 2);
    ASSERT_NE(track[0], 0);
    const Samples heard =
        Heard((directory / "loop.raw").string(), "data/boss.ogg", PlayLoop,
              [](const Samples& s) { return s.size() >= LoopStart(s) + Boss().size() + PastTheEnd; });
    const size_t start = LoopStart(heard);
    ASSERT_GE(heard.size(), start + track.size() + PastTheEnd) << "the device stopped asking for sound";
    for (size_t i = 0; i < track.size() + PastTheEnd; ++i)
        ASSERT_EQ(heard[start + i], track[i % track.size()])
            << "frame " << i / 2 << " of a loop " << track.size() / 2 << " long";
}

// Heard whole (every sound of it, in order) and then nothing but silence, for a second of the device
// asking on.
TEST_F(MusicDevice, APiecePlayedOnceIsHeardWholeThenFallsSilent) {
    const Samples expected = Sounding(Boss());
    ASSERT_GT(expected.size(), 40u * 44100 * 2);
    static size_t wholeAt = 0;
    wholeAt = 0;
    const Samples heard =
        Heard((directory / "once.raw").string(), "data/boss.ogg", PlayOnce, [](const Samples& s) {
            if (wholeAt == 0 && Sounding(s).size() >= Sounding(Boss()).size()) wholeAt = s.size();
            return wholeAt > 0 && s.size() >= wholeAt + 44100 * 2;
        });
    ASSERT_GT(wholeAt, 0u) << "the piece was not heard whole within a minute";
    const Samples played = Sounding(heard);
    ASSERT_EQ(played.size(), expected.size()) << "the piece is heard once, whole, and nothing more";
    EXPECT_TRUE(played == expected);
}

// Where no sound device could be opened, nobody hears the music: it is opened (a file that cannot be
// played is refused as ever) and never decoded.
TEST_F(MusicDevice, WithNoDeviceTheMusicIsNotDecoded) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ASSERT_EQ(KitInit(), 0);
    ASSERT_EQ(PresentFrame(), 0); // the device is tried once the first frame is shown
    EXPECT_EQ(PlayAudioFile("data/missing.ogg", PlayLoop), -1);
    EXPECT_EQ(PlayAudioFile("data/title.ogg", PlayLoop), 0);
    WaitForMusicDecode();
    Samples pulled(44100 * 2);
    MixAudio(pulled.data(), 44100); // as a device would, had there been one
    KitEnd();
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_TRUE(Sounding(pulled).empty()) << "the music was decoded for nobody";
}

} // namespace
