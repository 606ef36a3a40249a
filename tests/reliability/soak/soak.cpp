// soak: plays the real stage code on the headless platform for a great many frames, game after game
// with both animals, with generated input held on the headless keyboard (so through the input layer),
// and checks that the resident memory stays flat once warmed up.
//
//   soak [--frames N] [--sample-every K] [--seed S] [--tolerance-kb T]
//
// After every K presented frames (default 100000), at the next game boundary, it prints a sample:
// frames, games, debris pieces and resident set size. The sample is taken with the music stopped:
// a game holds its whole decoded music (megabytes, different for the stage and the boss), and which
// one happens to be held at a given frame says nothing about a leak. The window closes after N frames
// (default 1000000). The first sample taken at or after a fifth of the run is the warm-up mark; the run fails
// (exit 1) if any later sample is more than T kB (default 1024) above it. Run it from a directory with data/
// (scripts/soak.sh does).
#include "assets/assets.h"
#include "input/input.h"
#include "kit/kit.h"
#include "kit/platform/headless/headless.h"
#include "main/game.h"
#include "stage/debris.h"
#include "stage/stage_loop.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Options {
    long frames = 1000000;
    long sampleEvery = 100000;
    std::uint32_t seed = 1;
    long toleranceKb = 1024;
};

struct Sample {
    long frames;
    long games;
    size_t debris;
    long rssKb;
};

Options options;
std::vector<Sample> samples;
long games = 0;
std::uint64_t inputState = 88172645463325252ull; // the input's own generator: the game's is left alone
int heldFor = 0;
int held = 0;
bool sampleDue = false;

long ResidentKb() {
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::uint32_t NextInput() {
    inputState ^= inputState << 13;
    inputState ^= inputState >> 7;
    inputState ^= inputState << 17;
    return static_cast<std::uint32_t>(inputState >> 32);
}

// A player who mostly runs right, now and then turns back or stands, and jumps often; each choice
// is held for a quarter to one second.
void ChooseKeys() {
    if (--heldFor > 0) return;
    const std::uint32_t r = NextInput();
    heldFor = 15 + static_cast<int>(r % 46);
    const int direction = (r >> 8) % 8;
    held = direction < 5 ? KeyRightArrow : direction < 7 ? KeyLeftArrow : 0;
    const bool jump = ((r >> 16) % 3) == 0;
    HeadlessReleaseAllKeys();
    if (held) HeadlessSetKey(held, true);
    if (jump) HeadlessSetKey(KeyZ, true);
}

void OnPresent(void*) {
    const long frame = HeadlessPresentedFrames();
    ChooseKeys();
    if (frame % options.sampleEvery == 0) sampleDue = true;
    if (frame >= options.frames) HeadlessRequestClose();
}

// Only the ending's any-key wait sleeps during stage play: let go, then tap Enter.
void OnSleep(void*) {
    HeadlessAnswerAnyKeyWait(KeyEnter);
    heldFor = 0;
}

void TakeSample() {
    StopMusic(); // frees the music; the next game starts its own
#if defined(__GLIBC__)
    // Freed memory goes back to the system before the count: what malloc keeps of it depends on how
    // the music's thread and the frames happened to interleave on a busy machine (its own arena,
    // pages between live blocks), 1 to 5 MB either way. A leak is live memory and stays counted.
    malloc_trim(0);
#endif
    samples.push_back(Sample{HeadlessPresentedFrames(), games, DebrisArray.size(), ResidentKb()});
    const Sample& s = samples.back();
    std::printf("frames %ld games %ld debris %zu rss %ld kB\n", s.frames, s.games, s.debris, s.rssKb);
    std::fflush(stdout);
    sampleDue = false;
}

bool ParseLong(const char* text, long* value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (!*text || *end || parsed <= 0) return false;
    *value = parsed;
    return true;
}

bool ParseOptions(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; i += 2) {
        long value = 0;
        if (!ParseLong(argv[i + 1], &value)) return false;
        if (!std::strcmp(argv[i], "--frames"))
            options.frames = value;
        else if (!std::strcmp(argv[i], "--sample-every"))
            options.sampleEvery = value;
        else if (!std::strcmp(argv[i], "--seed"))
            options.seed = static_cast<std::uint32_t>(value);
        else if (!std::strcmp(argv[i], "--tolerance-kb"))
            options.toleranceKb = value;
        else
            return false;
    }
    return argc % 2 == 1;
}

} // namespace

int main(int argc, char** argv) {
    if (!ParseOptions(argc, argv)) {
        std::fputs("usage: soak [--frames N] [--sample-every K] [--seed S] [--tolerance-kb T]\n", stderr);
        return 2;
    }
    if (KitInit() != 0) {
        std::fputs("soak: the headless kit could not start\n", stderr);
        return 1;
    }
    LoadAssets();
    if (BackgroundImage == InvalidImage)
        std::fputs("soak: warning: no data/ here, playing without pictures\n", stderr);
    SeedRandom(static_cast<int>(options.seed));
    HeadlessHooks hooks;
    hooks.onPresent = OnPresent;
    hooks.onSleep = OnSleep;
    HeadlessSetHooks(hooks);

    const auto start = std::chrono::steady_clock::now();
    for (int scene = Stage; scene != Quit; ++games) {
        if (sampleDue) TakeSample();
        Character = games % 2 == 0 ? Cow : Chicken;
        scene = RunStage();
        if (scene == BossStage) scene = RunBossStage();
    }
    if (sampleDue) TakeSample();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    KitEnd();

    std::printf("%d frames, %ld games in %.1f s (%.0f frames/s)\n", HeadlessPresentedFrames(), games, seconds,
                HeadlessPresentedFrames() / seconds);
    const Sample* mark = nullptr;
    long worst = 0;
    for (const Sample& s : samples) {
        if (!mark && s.frames * 5 >= options.frames && &s != &samples.front()) mark = &s;
        if (mark) worst = std::max(worst, s.rssKb - mark->rssKb);
    }
    if (!mark) {
        std::fputs("soak: too few samples to judge (raise --frames or lower --sample-every)\n", stderr);
        return 1;
    }
    std::printf("warm-up mark at %ld frames: %ld kB; largest growth after it: %ld kB (tolerance %ld kB)\n",
                mark->frames, mark->rssKb, worst, options.toleranceKb);
    if (worst > options.toleranceKb) {
        std::puts("FAIL: resident memory grows during stage play");
        return 1;
    }
    std::puts("ok: resident memory stays flat");
    return 0;
}
