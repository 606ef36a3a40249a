// Music as the device hears it, pulled from the headless audio path: a change of track lets the old
// one run on for a few milliseconds ramped down to zero beneath the new one, instead of cutting it.
#include "test_support.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <vorbis/vorbisfile.h>

namespace {

using Samples = std::vector<std::int16_t>;

constexpr int FadeFrames = 256;              // the kit's fade: 5.8 ms
constexpr int IntoTheTrack = 10 * 44100 + 7; // well inside the title music (its A tune), where it is loud
constexpr int Compared = 4096;

Samples Pull(int frames) {
    Samples samples(static_cast<size_t>(frames) * 2);
    HeadlessPullAudio(samples.data(), frames);
    return samples;
}

// Plays a track, or stops the music for none.
void Start(const char* path, int mode) {
    if (path)
        PlayAudioFile(path, mode);
    else
        StopMusic();
}

// What a track plays from its start (silence for none or a file that cannot be played), with nothing
// of an earlier track fading beneath it.
Samples Fresh(const char* path, int mode, int skip, int frames) {
    StopMusic();
    Pull(FadeFrames);
    Start(path, mode);
    HeadlessWaitForMusic();
    if (skip > 0) Pull(skip);
    return Pull(frames);
}

int Saturate(int value) {
    return value > 32767 ? 32767 : (value < -32768 ? -32768 : value);
}

using AudioTest = HeadlessTest;

TEST_F(AudioTest, ChangingTrackRampsTheOldOneToZeroBeneathTheNewOne) {
    struct Case {
        const char* next;
        int mode;
    };
    const Case cases[] = {
        {"data/way.ogg", PlayOnce},  // title -> stage
        {"data/boss.ogg", PlayLoop}, // the boss's music over the stage's
        {nullptr, PlayOnce},         // StopMusic: the soak's way of freeing the music
        {"data/missing.ogg", PlayOnce},
    };
    const Samples old = Fresh("data/title.ogg", PlayLoop, IntoTheTrack, FadeFrames);
    // Cut here, the old track would jump from this loud a sample straight to the new one.
    ASSERT_GT(std::abs(old[0]) + std::abs(old[1]), 2000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next ? c.next : "(stop)");
        const Samples next = Fresh(c.next, c.mode, 0, Compared);
        Fresh("data/title.ogg", PlayLoop, IntoTheTrack, 0);
        Start(c.next, c.mode);
        HeadlessWaitForMusic();
        const Samples heard = Pull(Compared);
        for (int i = 0; i < Compared * 2; ++i) {
            const int frame = i / 2;
            const int faded = frame < FadeFrames ? old[i] * (FadeFrames - frame) / FadeFrames : 0;
            ASSERT_EQ(heard[i], Saturate(next[i] + faded)) << "sample " << i;
        }
        // The ramp's last step is within 1/256 of the old track's level: no step to hear.
        for (int c2 = 0; c2 < 2; ++c2)
            EXPECT_LE(std::abs(heard[(FadeFrames - 1) * 2 + c2] - next[(FadeFrames - 1) * 2 + c2]), 128);
    }
}

// The run's music is held only some seconds ahead of where it plays, in a ring the decode goes
// round as the music plays on (a six-minute piece held whole would take 65 MB). Pulled as a device
// would, in buffers, for longer than twice the ring, every sample is the file's own.
TEST_F(AudioTest, APieceLongerThanTheRingPlaysAsDecoded) {
    constexpr int Buffer = 2048;
    constexpr int Heard = 50 * 44100; // the ring holds 20 s
    Samples decoded;
    {
        OggVorbis_File file;
        ASSERT_EQ(ov_fopen(SourcePath("data/way.ogg").c_str(), &file), 0);
        char buffer[65536];
        int section = 0;
        for (long got; decoded.size() < static_cast<size_t>(Heard) * 2 &&
                       (got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) > 0;) {
            const auto* read = reinterpret_cast<const std::int16_t*>(buffer);
            decoded.insert(decoded.end(), read, read + got / 2);
        }
        ov_clear(&file);
    }
    ASSERT_GE(decoded.size(), static_cast<size_t>(Heard) * 2);
    Fresh("data/way.ogg", PlayOnce, 0, 0);
    for (int at = 0; at + Buffer <= Heard; at += Buffer) {
        const Samples heard = Pull(Buffer);
        for (int i = 0; i < Buffer * 2; ++i)
            ASSERT_EQ(heard[i], decoded[static_cast<size_t>(at) * 2 + i]) << "frame " << at + i / 2;
    }
}

// M mutes: the music ramps down over the fade's length and is silent after; M again brings it back
// where it has got to meanwhile, ramped up the same way. Held, M is no input for the game.
TEST_F(AudioTest, MuteRampsTheMusicDownAndBackWhileItRunsOn) {
    constexpr int Muted = 44100;
    const Samples reference = Fresh("data/title.ogg", PlayLoop, IntoTheTrack, Muted + Compared);
    Fresh("data/title.ogg", PlayLoop, IntoTheTrack, 0);
    HeadlessSetKey(KeyM, true);
    HeadlessSetKey(KeyM, false);
    const Samples muted = Pull(Muted);
    HeadlessSetKey(KeyM, true);
    HeadlessSetKey(KeyM, false);
    const Samples back = Pull(Compared);
    for (int i = 0; i < Muted * 2; ++i) {
        const int frame = i / 2;
        const int left = frame < FadeFrames ? FadeFrames - frame - 1 : 0;
        ASSERT_EQ(muted[i], reference[i] * left / FadeFrames) << "sample " << i;
    }
    for (int i = 0; i < Compared * 2; ++i) {
        const int frame = i / 2;
        const int gain = frame < FadeFrames ? frame + 1 : FadeFrames;
        ASSERT_EQ(back[i], reference[Muted * 2 + i] * gain / FadeFrames) << "sample " << i;
    }
}

// Mute outlasts the run: M writes mute=1 to the settings, and the next start plays nothing from its
// first sample; M again writes mute=0 and the music plays at the next start.
TEST_F(AudioTest, MuteIsRememberedInTheSettings) {
    for (const char* saved : {"1", "0"}) {
        SCOPED_TRACE(saved);
        HeadlessSetKey(KeyM, true);
        HeadlessSetKey(KeyM, false);
        EXPECT_STREQ(GetSetting("mute", ""), saved);
        KitEnd();
        ASSERT_EQ(KitInit(), 0);
        const Samples heard = Fresh("data/title.ogg", PlayLoop, IntoTheTrack, FadeFrames);
        int loudest = 0;
        for (std::int16_t sample : heard)
            loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
        if (saved[0] == '1')
            EXPECT_EQ(loudest, 0);
        else
            EXPECT_GT(loudest, 1000);
    }
}

// The chase's loop, heard past its end twice over: the loop goes on from its own first frame with no
// gap and no frame lost, round after round. Played once, the same piece is heard whole and then
// nothing but silence. (Pulled as a device would, the piece held in a ring the decode goes round.)
TEST_F(AudioTest, ALoopCarriesOnFromItsStartAndAPiecePlayedOnceFallsSilent) {
    Samples file;
    {
        OggVorbis_File ogg;
        ASSERT_EQ(ov_fopen(SourcePath("data/boss.ogg").c_str(), &ogg), 0);
        ASSERT_EQ(ov_info(&ogg, -1)->rate, 44100);
        char buffer[65536];
        int section = 0;
        for (long got; (got = ov_read(&ogg, buffer, sizeof buffer, 0, 2, 1, &section)) > 0;) {
            const auto* read = reinterpret_cast<const std::int16_t*>(buffer);
            file.insert(file.end(), read, read + got / 2);
        }
        ov_clear(&ogg);
    }
    const size_t length = file.size(); // samples: two a frame
    ASSERT_GT(length, 40u * 44100 * 2);
    constexpr int Buffer = 2048;
    const int heardFrames = static_cast<int>(length) + 3 * 44100; // the piece twice, and three seconds
    for (int mode : {PlayLoop, PlayOnce}) {
        SCOPED_TRACE(mode == PlayLoop ? "loop" : "once");
        Fresh("data/boss.ogg", mode, 0, 0);
        Samples heard;
        for (int at = 0; at < heardFrames; at += Buffer) {
            const Samples piece = Pull(Buffer);
            heard.insert(heard.end(), piece.begin(), piece.end());
        }
        for (size_t i = 0; i < heard.size(); ++i) {
            const std::int16_t expected = mode == PlayLoop ? file[i % length] : i < length ? file[i] : 0;
            ASSERT_EQ(heard[i], expected)
                << "frame " << i / 2 << " (the piece is " << length / 2 << " frames)";
        }
    }
}

// The tools hold the music: a track is opened (a file that cannot be played is refused alike) and
// never decoded, so what a device would hear is silence; let go, the next track plays.
TEST_F(AudioTest, HeldMusicIsOpenedButNeverDecoded) {
    const Samples playing = Fresh("data/title.ogg", PlayLoop, IntoTheTrack, Compared);
    EXPECT_FALSE(HoldMusic(true));
    EXPECT_EQ(PlayAudioFile("data/missing.ogg", PlayLoop), -1);
    EXPECT_EQ(PlayAudioFile("data/title.ogg", PlayLoop), 0);
    HeadlessWaitForMusic();
    Pull(FadeFrames);
    const Samples held = Pull(IntoTheTrack);
    EXPECT_TRUE(std::all_of(held.begin(), held.end(), [](std::int16_t s) { return s == 0; }));
    EXPECT_TRUE(HoldMusic(false));
    EXPECT_EQ(Fresh("data/title.ogg", PlayLoop, IntoTheTrack, Compared), playing);
}

} // namespace
