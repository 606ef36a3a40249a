// audio-capture: plays a replay of the stage on the headless platform, as stage-sim does, and keeps
// what the mixer puts out, to hear a whole game sample for sample the same on every run.
//
//   audio-capture REPLAY OUTPUT
//
// The mixer is pulled as a sound device would pull it, but by the game's own clock, never the wall's:
// a sixtieth of a second (735 stereo frames at 44100 Hz) after each frame presented and after each
// retrace a scene waits, so that a frame's sounds begin in the pull after it. The samples go to
// OUTPUT as raw 16-bit little-endian stereo at 44100 Hz (sox -t raw -r 44100 -e signed -b 16 -c 2
// plays it), the music's fades, its volume and the sound effects in it as the player's settings
// (XDG_CONFIG_HOME, as the game reads them) ask.
//
// On stdout, one line for each sound effect started, in order:
//   effect E frame F at S
// E the effect's number (kit.h), F the frames presented before it, S the first stereo frame of
// OUTPUT it is mixed into. Exit status 2 for a replay the game would refuse (or bad arguments), 1
// for one that does not play back as recorded or an OUTPUT that could not be written whole.
//
// It builds as well against trees from before the sound effects (without the effect lines), so that
// a capture of today's game can be compared with one of the game as it was then.
#include "assets/assets.h"
#include "kit/kit.h"
#include "kit/platform/headless/headless.h"
#include "main/replay.h"
#include "stage/player.h"
#include "stage/stage_loop.h"

#if __has_include("kit/core/effects.h")
#define AUDIO_CAPTURE_EFFECTS 1
#endif

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int UsageExit = 2;
constexpr int OutputRate = 44100;
constexpr int FramesPerSecond = 60;
constexpr int PullFrames = OutputRate / FramesPerSecond; // 735: a retrace's worth, exactly
static_assert(PullFrames * FramesPerSecond == OutputRate);

std::FILE* output = nullptr;
bool writeFailed = false;
std::uint64_t pulled = 0; // stereo frames written so far
#if defined(AUDIO_CAPTURE_EFFECTS)
size_t effectsTold = 0;
#endif

// Little-endian whatever the machine, as the file says.
void Write(const std::int16_t* stereo, int frames) {
    unsigned char bytes[PullFrames * 2 * 2];
    for (int i = 0; i < frames * 2; ++i) {
        const auto sample = static_cast<std::uint16_t>(stereo[i]);
        bytes[i * 2] = static_cast<unsigned char>(sample & 0xFF);
        bytes[i * 2 + 1] = static_cast<unsigned char>(sample >> 8);
    }
    const size_t size = static_cast<size_t>(frames) * 4;
    if (std::fwrite(bytes, 1, size, output) != size) writeFailed = true;
}

// A retrace's worth of sound. The effects started since the last pull (in the frame just played,
// before it was presented) are mixed from this pull's first frame on.
void Pull(void*) {
#if defined(AUDIO_CAPTURE_EFFECTS)
    const std::vector<HeadlessEffect>& played = HeadlessEffectsPlayed();
    for (; effectsTold < played.size(); ++effectsTold)
        std::printf("effect %d frame %d at %llu\n", played[effectsTold].effect, played[effectsTold].frame,
                    static_cast<unsigned long long>(pulled));
#endif
    std::int16_t stereo[PullFrames * 2];
    HeadlessPullAudio(stereo, PullFrames);
    Write(stereo, PullFrames);
    pulled += PullFrames;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--help") == 0) {
        std::fputs("usage: audio-capture REPLAY OUTPUT\n", argc == 2 ? stdout : stderr);
        return argc == 2 ? 0 : UsageExit;
    }
    KitPrepareProcess();
    static Replay replay; // the playback keeps a pointer to it
    std::string error;
    if (!ReadReplayFile(argv[1], &replay, &error)) {
        std::fprintf(stderr, "audio-capture: %s\n", error.c_str()); // its name and contents escaped already
        return UsageExit;
    }
    output = std::fopen(argv[2], "wb");
    if (!output) {
        std::fprintf(stderr, "audio-capture: %s cannot be written: %s\n", EscapedText(argv[2]).c_str(),
                     std::strerror(errno));
        return 1;
    }
    if (KitInit() != 0) {
        std::fputs("audio-capture: the headless kit could not start\n", stderr);
        return 1;
    }
    LoadAssets();
    Player = PlayerRecord{};
    RestoreStageStart(replay);
    HeadlessHooks hooks;
    hooks.onPresent = Pull;
    hooks.onRetrace = Pull;
    HeadlessSetHooks(hooks);
    StartReplayPlayback(&replay);
    int scene = RunStage();
    if (scene == BossStage) scene = RunBossStage();
    const ReplayPlaybackResult played = StopReplayPlayback();
    HeadlessSetHooks(HeadlessHooks{});
    KitEnd();
    if (std::fclose(output) != 0 || writeFailed) {
        std::fprintf(stderr, "audio-capture: %s could not be written whole\n", EscapedText(argv[2]).c_str());
        return 1;
    }
    if (played.diverged || played.commandsPlayed != replay.commandCount) {
        std::fprintf(stderr, "audio-capture: %s did not play back as recorded (%d commands, not %d)\n",
                     EscapedText(argv[1]).c_str(), played.commandsPlayed, replay.commandCount);
        return 1;
    }
    return 0;
}
