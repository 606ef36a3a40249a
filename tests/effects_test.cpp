// Sound effects as the device hears them, pulled from the headless audio path: each one mixed over
// the music from the moment it is asked for, at the player's volume, and nothing at all where the
// game as written has none.
#include "kit/core/effects.h"
#include "test_support.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Samples = std::vector<std::int16_t>;

constexpr int FadeFrames = 256; // the kit's fade between tracks
constexpr int IntoTheTrack = 10 * 44100 + 7;
constexpr int Heard = 44100; // longer than any effect but the three phrases

Samples Pull(int frames) {
    Samples samples(static_cast<size_t>(frames) * 2);
    HeadlessPullAudio(samples.data(), frames);
    return samples;
}

// An effect's file decoded as a test reads it, mono made stereo: what the mixer adds at full volume.
Samples DecodedEffect(int effect) {
    Samples out;
    OggVorbis_File file;
    if (ov_fopen(SourcePath(EffectFile(effect)).c_str(), &file) != 0) return out;
    const int channels = ov_info(&file, -1)->channels;
    char buffer[16384];
    int section = 0;
    for (long got; (got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) > 0;) {
        const auto* read = reinterpret_cast<const std::int16_t*>(buffer);
        for (long i = 0; i < got / 2; ++i) {
            out.push_back(read[i]);
            if (channels == 1) out.push_back(read[i]);
        }
    }
    ov_clear(&file);
    return out;
}

int Saturate(long long value) {
    return static_cast<int>(std::clamp<long long>(value, -32768, 32767));
}

class EffectsTest : public HeadlessTest {
  protected:
    // The title music playing well into its tune, nothing of an earlier track fading beneath it.
    void StartMusic() {
        PlayAudioFile("data/title.ogg", PlayLoop);
        HeadlessWaitForMusic();
        Pull(IntoTheTrack);
    }
    // What the music alone plays for the next frames, from the same point: a fresh start each time.
    Samples MusicAlone(int frames) {
        StopMusic();
        Pull(FadeFrames);
        StartMusic();
        return Pull(frames);
    }
};

// With no effects volume (none in the game as written), with the game as written chosen over a
// volume, and while the effects are held, every effect asked for leaves the music as it is, sample
// for sample, and none is started.
TEST_F(EffectsTest, SilentEffectsLeaveTheMusicExact) {
    const Samples music = MusicAlone(Heard);
    struct Case {
        const char* name;
        const char* volume; // null: absent
        const char* asWritten;
        bool hold;
    };
    const Case cases[] = {
        {"no volume saved", nullptr, nullptr, false},
        {"volume 0", "0", nullptr, false},
        {"the game as written over volume 10", "10", "1", false},
        {"held", "10", nullptr, true},
        {"a volume out of range", "11", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.volume) {
            ASSERT_EQ(SetSetting("effects_volume", c.volume), 0);
        }
        if (c.asWritten) {
            ASSERT_EQ(SetSetting("as_written", c.asWritten), 0);
        }
        const bool before = HoldEffects(c.hold);
        EXPECT_FALSE(before);
        StopMusic();
        Pull(FadeFrames);
        StartMusic();
        for (int e = 0; e < EffectCount; ++e)
            PlayEffect(e);
        const Samples heard = Pull(Heard);
        EXPECT_EQ(heard, music);
        EXPECT_TRUE(HeadlessEffectsPlayed().empty());
        EXPECT_EQ(HoldEffects(false), c.hold);
        ASSERT_EQ(SetSetting("as_written", "0"), 0);
    }
}

// At volume 10 an effect is its file's samples added to the music's from the next sample the device
// takes; at a lower volume they are scaled by the square of its tenth (5: a quarter), so the steps
// sound even. Saturated where the sum passes full scale.
TEST_F(EffectsTest, AnEffectIsMixedOverTheMusicAtTheVolumeChosen) {
    const Samples music = MusicAlone(Heard);
    const Samples bark = DecodedEffect(EffectBark);
    ASSERT_GT(bark.size(), 1000u);
    ASSERT_EQ(bark.size() / 2, EffectFrames(EffectBark)) << "the kit decodes what a test decodes";
    for (const int volume : {10, 5, 1}) {
        SCOPED_TRACE(volume);
        ASSERT_EQ(SetSetting("effects_volume", std::to_string(volume).c_str()), 0);
        StopMusic();
        Pull(FadeFrames);
        StartMusic();
        PlayEffect(EffectBark);
        const Samples heard = Pull(Heard);
        const long long gain = volume * volume * 65536LL / 100;
        for (size_t i = 0; i < heard.size(); ++i) {
            const long long effect = i < bark.size() ? (bark[i] * gain) >> 16 : 0;
            ASSERT_EQ(heard[i], Saturate(music[i] + effect)) << "sample " << i;
        }
    }
    ASSERT_EQ(HeadlessEffectsPlayed().size(), 3u);
    EXPECT_EQ(HeadlessEffectsPlayed()[0].effect, EffectBark);
}

// Eight sound at once; a ninth takes the place of the one nearest its end. The same effect asked for
// again within a frame (three leaves touching at once) sounds once, not three times as loud.
TEST_F(EffectsTest, EightVoicesAndOneForTheSameMoment) {
    ASSERT_EQ(SetSetting("effects_volume", "10"), 0);
    StopMusic();
    Pull(FadeFrames);
    auto sum = [](std::initializer_list<int> effects, const std::vector<int>& startFrames, int frames) {
        Samples out(static_cast<size_t>(frames) * 2, 0);
        std::vector<int> starts = startFrames;
        size_t k = 0;
        for (int e : effects) {
            const Samples s = DecodedEffect(e);
            const size_t from = static_cast<size_t>(starts[k++]) * 2;
            for (size_t i = 0; i < s.size() && from + i < out.size(); ++i)
                out[from + i] = static_cast<std::int16_t>(Saturate(out[from + i] + s[i]));
        }
        return out;
    };
    for (int i = 0; i < 3; ++i)
        PlayEffect(EffectHitLeaf);
    EXPECT_EQ(Pull(Heard), sum({EffectHitLeaf}, {0}, Heard));
    EXPECT_EQ(HeadlessEffectsPlayed().size(), 1u);

    // Eight long ones, then a ninth: the voice nearest its end is the menu's tick, started first, and
    // the landing takes it. The mixer adds its voices in their order, so the landing is added first.
    PlayEffect(EffectMenuMove);
    Pull(100);
    for (int e :
         {EffectDeath, EffectGoal, EffectVictory, EffectHitWood, EffectBark, EffectHitDog, EffectJumpCow})
        PlayEffect(e);
    PlayEffect(EffectLand);
    EXPECT_EQ(HeadlessEffectsPlayed().size(), 10u);
    EXPECT_EQ(Pull(Heard), sum({EffectLand, EffectDeath, EffectGoal, EffectVictory, EffectHitWood, EffectBark,
                                EffectHitDog, EffectJumpCow},
                               {0, 0, 0, 0, 0, 0, 0, 0}, Heard));
}

// A missing file, one that is not Ogg Vorbis and one cut short in its middle are each logged once
// and silent; the others play as ever.
TEST_F(EffectsTest, AMissingOrBrokenEffectIsLoggedAndSilent) {
    const fs::path home = fs::current_path();
    const fs::path dir = ScratchDirectory();
    fs::create_directories(dir / "data");
    fs::copy(SourcePath("data/sfx"), dir / "data" / "sfx");
    fs::remove(dir / "data/sfx/bark.ogg");
    { std::ofstream(dir / "data/sfx/land.ogg", std::ios::binary | std::ios::trunc) << "not a sound"; }
    {
        const std::string whole = ReadWholeFile(SourcePath("data/sfx/death.ogg"));
        std::ofstream cut(dir / "data/sfx/death.ogg", std::ios::binary | std::ios::trunc);
        cut << whole.substr(0, whole.size() / 2) << std::string(4096, '\x5a')
            << whole.substr(whole.size() / 2 + 4096);
    }
    KitEnd();
    fs::current_path(dir);
    ASSERT_EQ(KitInit(), 0);
    ASSERT_EQ(SetSetting("effects_volume", "10"), 0);
    EXPECT_EQ(EffectFrames(EffectBark), 0u);
    EXPECT_EQ(EffectFrames(EffectLand), 0u);
    const size_t deathFrames = EffectFrames(EffectDeath);
    EXPECT_GT(EffectFrames(EffectJumpCow), 0u);
    Pull(FadeFrames);
    PlayEffect(EffectBark);
    PlayEffect(EffectLand);
    const Samples silent = Pull(4096);
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](std::int16_t s) { return s == 0; }));
    PlayEffect(EffectJumpCow);
    const Samples jump = Pull(4096);
    EXPECT_TRUE(std::any_of(jump.begin(), jump.end(), [](std::int16_t s) { return s != 0; }));
    KitEnd();
    const std::string log = ReadWholeFile((dir / "Log.txt").string());
    fs::current_path(home);
    EXPECT_NE(log.find("sound effect \"data/sfx/bark.ogg\" could not be opened"), std::string::npos) << log;
    EXPECT_NE(log.find("sound effect \"data/sfx/land.ogg\" could not be opened: it is not Ogg Vorbis"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("data/sfx/jump-cow.ogg"), std::string::npos);
    EXPECT_EQ(deathFrames, 0u);
    EXPECT_NE(log.find("sound effect \"data/sfx/death.ogg\" is damaged"), std::string::npos) << log;
    ASSERT_EQ(KitInit(), 0);
}

} // namespace
