// The sound of the committed whole game, as audio-capture keeps it (the mixer pulled a retrace's
// worth at a time by the game's own clock): with the effects off, or the game as written over a full
// effects volume, the very samples the game made before it had sound effects; with them on, those
// samples with each effect added from the first sample of the frame it was asked for in, and nothing
// else.
#include "kit/kit.h"
#include "tests/scratch.h"

#include <vorbis/vorbisfile.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Samples = std::vector<std::int16_t>;

// The sha256 of audio-capture's output for bench/replays/cow-whole-game.replay built against the game
// as it was just before it had sound effects (commit ffe2d90), with Debian 12's libvorbis on x86-64:
// the music alone, its fades between the tracks and its silences.
constexpr char MusicAsItWas[] = "1f4bc2e3a75b554b5b18585d8f4a9b77bbb1460a272fff2049600e0f365f5c55";

struct Capture {
    Samples samples;
    std::string effects; // audio-capture's lines on stdout
    int status = -1;
};

// audio-capture run on the committed replay with a settings file of these lines, in a folder of
// its own.
Capture CaptureWith(const fs::path& folder, const std::string& settings) {
    fs::create_directories(folder / "config/barnstorm");
    WriteFile((folder / "config/barnstorm/settings.conf").string(), settings);
    const std::string raw = (folder / "capture.raw").string(), lines = (folder / "effects.txt").string();
    const std::string replay = SourcePath("bench/replays/cow-whole-game.replay");
    Capture capture;
    const pid_t child = fork();
    if (child == 0) {
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
        if (!std::freopen(lines.c_str(), "w", stdout)) _exit(127);
        execl(BARNSTORM_AUDIO_CAPTURE, "audio-capture", replay.c_str(), raw.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    capture.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::string bytes = ReadWholeFile(raw);
    capture.samples.resize(bytes.size() / 2);
    for (size_t i = 0; i < capture.samples.size(); ++i)
        capture.samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                                       static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
    capture.effects = ReadWholeFile(lines);
    return capture;
}

std::string Sha256(const fs::path& file) {
    std::string sum;
    if (std::FILE* pipe = popen(("sha256sum '" + file.string() + "'").c_str(), "r")) {
        char line[256];
        if (std::fgets(line, sizeof line, pipe)) sum = std::string(line).substr(0, 64);
        pclose(pipe);
    }
    return sum;
}

// An effect's file decoded as the mixer adds it at full volume: mono made stereo.
Samples DecodedEffect(int effect) {
    static const char* const Files[] = {"jump-cow", "jump-chicken", "land",      "hit-leaf",    "hit-tile",
                                        "hit-wood", "hit-stone",    "hit-dog",   "bark",        "death",
                                        "goal",     "victory",      "menu-move", "menu-confirm"};
    static_assert(std::size(Files) == EffectCount);
    Samples out;
    OggVorbis_File file;
    if (ov_fopen(SourcePath(std::string("data/sfx/") + Files[effect] + ".ogg").c_str(), &file) != 0)
        return out;
    const int channels = ov_info(&file, -1)->channels;
    char buffer[16384];
    int section = 0;
    for (long got; (got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) > 0;) {
        for (long i = 0; i < got / 2; ++i) {
            std::int16_t sample;
            std::memcpy(&sample, buffer + 2 * i, sizeof sample);
            out.push_back(sample);
            if (channels == 1) out.push_back(sample);
        }
    }
    ov_clear(&file);
    return out;
}

struct Started {
    int effect;
    int frame;
    size_t at; // the first stereo frame it is mixed into
};

std::vector<Started> StartsOf(const std::string& lines) {
    std::vector<Started> starts;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        Started s{};
        unsigned long long at = 0;
        EXPECT_EQ(std::sscanf(line.c_str(), "effect %d frame %d at %llu", &s.effect, &s.frame, &at), 3)
            << line;
        s.at = static_cast<size_t>(at);
        starts.push_back(s);
    }
    return starts;
}

class AudioCapture : public GameInScratchDirectory {};

TEST_F(AudioCapture, EffectsOffIsTheMusicAsItWasAndEachEffectSoundsFromItsFrame) {
    const Capture off = CaptureWith(directory / "off", "");
    const Capture asWritten = CaptureWith(directory / "as-written", "effects_volume=10\nas_written=1\n");
    const Capture on = CaptureWith(directory / "on", "effects_volume=10\n");
    ASSERT_EQ(off.status, 0);
    ASSERT_EQ(asWritten.status, 0);
    ASSERT_EQ(on.status, 0);

    // (735 stereo frames a retrace: the whole game is about a minute and a half.)
    EXPECT_GT(off.samples.size(), 2u * 44100 * 60);
    EXPECT_EQ(Sha256(directory / "off/capture.raw"), MusicAsItWas);
    EXPECT_TRUE(asWritten.samples == off.samples) << "the game as written is not the music alone";
    EXPECT_EQ(off.effects, "");
    EXPECT_EQ(asWritten.effects, "");

    // With the effects on, the capture is the music with each decoded effect added from the frame
    // its line names: saturating sums aside (where the samples are near full scale, the voices'
    // order decides), sample for sample.
    ASSERT_EQ(on.samples.size(), off.samples.size());
    const std::vector<Started> starts = StartsOf(on.effects);
    ASSERT_GE(starts.size(), 20u);
    std::vector<long long> sum(off.samples.begin(), off.samples.end()), reach(off.samples.size());
    for (size_t i = 0; i < off.samples.size(); ++i)
        reach[i] = std::abs(static_cast<long long>(off.samples[i]));
    Samples effects[EffectCount];
    std::vector<size_t> ends;
    for (const Started& s : starts) {
        ASSERT_GE(s.effect, 0);
        ASSERT_LT(s.effect, EffectCount);
        if (effects[s.effect].empty()) effects[s.effect] = DecodedEffect(s.effect);
        const Samples& sound = effects[s.effect];
        ASSERT_FALSE(sound.empty()) << "effect " << s.effect;
        // Never more at once than the voices: a ninth would cut one short.
        ends.erase(std::remove_if(ends.begin(), ends.end(), [&](size_t end) { return end <= s.at; }),
                   ends.end());
        ends.push_back(s.at + sound.size() / 2);
        ASSERT_LE(ends.size(), static_cast<size_t>(MaxEffectVoices)) << "at " << s.at;
        for (size_t i = 0; i < sound.size() && 2 * s.at + i < sum.size(); ++i) {
            sum[2 * s.at + i] += sound[i];
            reach[2 * s.at + i] += std::abs(static_cast<long long>(sound[i]));
        }
    }
    size_t compared = 0, differing = 0, firstDifference = 0;
    for (size_t i = 0; i < sum.size(); ++i) {
        if (reach[i] > 32767) continue; // some order of the voices may saturate here
        ++compared;
        if (on.samples[i] != sum[i] && differing++ == 0) firstDifference = i;
    }
    EXPECT_EQ(differing, 0u) << "first at stereo frame " << firstDifference / 2;
    EXPECT_GT(compared, sum.size() * 999 / 1000);
    // And nothing is heard before the first effect's first sound.
    const Samples& first = effects[starts.front().effect];
    const size_t sounding = static_cast<size_t>(
        std::find_if(first.begin(), first.end(), [](std::int16_t v) { return v != 0; }) - first.begin());
    size_t firstHeard = 0;
    while (firstHeard < sum.size() && on.samples[firstHeard] == off.samples[firstHeard])
        ++firstHeard;
    EXPECT_EQ(firstHeard, 2 * starts.front().at + sounding);
}

} // namespace
