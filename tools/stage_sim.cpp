// stage-sim: plays the real stage code on the headless platform from a script of per-frame input and
// prints one trace line per presented frame, to reproduce a run exactly and check it frame by frame.
//
//   stage-sim --seed N --character cow|chicken [--frames M] < inputs
//   stage-sim --replay FILE
//   stage-sim --help
//
// N seeds the generator (0 to 4294967295). Line k of the input is the InputState (decimal or 0x-hex)
// that the frame ending with the k-th presented frame reads; frames after the last line read 0. The
// bits are held as keys on the headless keyboard (arrows, Z, X, ...), so they go through the real
// input layer; Escape (0x1000) is never held. The window closes after the M-th presented frame
// (default 100000). Waits for retraces and for a key return at once.
//
// The input is read a line at a time as the frames need it, so an endless input (`yes 0 | ...`) is
// fine: the run stops after M frames. A bad line stops the run before the frame that would read it is
// printed (nothing at all is printed when the first two lines hold a bad one); exit status 2. A trace
// that could not be written whole (a full disk) is said on stderr, exit status 1.
//
// With --replay, the game's own replay file gives the generator's state, the animal and every answer
// to the stage's input queries, exactly as the game plays it back; the file's frame lines are the
// inputs above. A file the game would refuse is refused the same way (exit 2); one that does not play
// back as recorded prints its trace and then exits 1.
//
// Trace, one line per presented frame (the ending picture's frame included):
//   F frame mode x y vx vy hitPoints jumpsLeft cooldownLeft facing wind cameraX invincible fade
//     debrisCount debrisSumX debrisSumY dogX dogY dogState
// with the dog fields "- - -" when there is no dog, and finally "end S", S the last scene returned.
#include "assets/assets.h"
#include "input/input.h"
#include "kit/kit.h"
#include "kit/platform/headless/headless.h"
#include "main/game.h"
#include "main/replay.h"
#include "stage/debris.h"
#include "stage/player.h"
#include "stage/sheepdog.h"
#include "stage/stage_loop.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr int UsageExit = 2;
constexpr std::uint64_t DefaultFrames = 100000;

struct Options {
    std::uint32_t seed = 0;
    int character = -1;
    std::uint64_t frames = DefaultFrames;
    const char* replayFile = nullptr;
};

// The keys that hold each InputState bit on the keyboard (the first key of each joypad-1 slot).
struct HeldKey {
    int bit;
    int key;
};
constexpr HeldKey HeldKeys[] = {
    {InputDown, KeyDownArrow}, {InputLeft, KeyLeftArrow}, {InputRight, KeyRightArrow}, {InputUp, KeyUpArrow},
    {InputButton1, KeyZ},      {InputButton2, KeyX},      {InputButton3, KeyC},        {InputButton4, KeyA},
    {InputButton5, KeyS},      {InputButton6, KeyD},      {InputButton7, KeyQ},        {InputButton8, KeyW},
    {InputButton10, KeySpace},
};

int HoldableBits() {
    int bits = 0;
    for (const HeldKey& held : HeldKeys)
        bits |= held.bit;
    return bits;
}

void Usage(std::FILE* to) {
    std::fputs("usage: stage-sim --seed N --character cow|chicken [--frames M] < inputs\n"
               "       stage-sim --replay FILE\n"
               "       stage-sim --help\n"
               "  N: 0 to 4294967295; M: presented frames before the window closes (default 100000)\n"
               "  inputs: one InputState per frame and line, decimal or 0x-hex\n"
               "  FILE: a replay the game recorded\n",
               to);
}

enum class Parsed { Run, Help, Bad };

// Says what is wrong with the command line (naming the option and the value) on stderr.
Parsed ParseOptions(int argc, char** argv, Options* options) {
    bool haveSeed = false, haveCharacter = false, haveFrames = false;
    auto bad = [](const std::string& why) {
        std::fprintf(stderr, "stage-sim: %s\n", why.c_str());
        return Parsed::Bad;
    };
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help") return Parsed::Help;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name != "--seed" && name != "--character" && name != "--frames" && name != "--replay")
            return bad("unknown option " + QuotedText(name));
        if (name == "--replay") {
            if (options->replayFile) return bad("--replay is given twice");
            if (i + 1 >= argc) return bad("--replay needs a file");
            options->replayFile = argv[++i];
            continue;
        }
        if ((name == "--seed" && haveSeed) || (name == "--character" && haveCharacter) ||
            (name == "--frames" && haveFrames))
            return bad(name + " is given twice");
        if (i + 1 >= argc) return bad(name + " needs a value");
        const std::string value = argv[++i];
        std::uint64_t number = 0;
        if (name == "--seed") {
            if (!ParseNumber(value, UINT32_MAX, &number))
                return bad("--seed " + QuotedText(value) + ": not a number from 0 to 4294967295");
            options->seed = static_cast<std::uint32_t>(number);
            haveSeed = true;
        } else if (name == "--character") {
            if (value == "cow")
                options->character = Cow;
            else if (value == "chicken")
                options->character = Chicken;
            else
                return bad("--character " + QuotedText(value) + ": not cow or chicken");
            haveCharacter = true;
        } else {
            if (!ParseNumber(value, INT_MAX, &options->frames))
                return bad("--frames " + QuotedText(value) + ": not a number from 0 to 2147483647");
            haveFrames = true;
        }
    }
    if (options->replayFile) {
        if (haveSeed || haveCharacter || haveFrames)
            return bad("--replay takes the seed, the animal and the frames from its file");
        return Parsed::Run;
    }
    if (!haveSeed) return bad("--seed is missing");
    if (!haveCharacter) return bad("--character is missing");
    return Parsed::Run;
}

// The lines a bad input line can hold before the rest of it is only skipped. Good lines are short:
// "4294967295" or "0xffffffff", maybe with blanks around.
constexpr std::size_t LongestKeptLine = 256;

struct Replay {
    std::FILE* in = stdin;
    std::uint64_t frames = DefaultFrames;
    std::size_t linesRead = 0;
    bool inputEnded = false;
    bool badInput = false;
    int held = 0; // the input the next frame reads
};
Replay replay;

// Reads the next input line into replay.held (0 once the input has ended). On a bad line, says so on
// stderr and returns false. Never holds more than LongestKeptLine bytes of a line.
bool ReadNextInput() {
    replay.held = 0;
    if (replay.inputEnded) return true;
    std::string line;
    bool cut = false;
    int c;
    while ((c = std::fgetc(replay.in)) != EOF && c != '\n') {
        if (line.size() < LongestKeptLine)
            line += static_cast<char>(c);
        else
            cut = true;
    }
    if (c == EOF) {
        replay.inputEnded = true;
        if (line.empty()) return true;
    }
    ++replay.linesRead;
    const std::size_t first = line.find_first_not_of(" \t\r");
    const std::size_t last = line.find_last_not_of(" \t\r");
    const std::string text = first == std::string::npos ? "" : line.substr(first, last - first + 1);
    std::uint64_t value = 0;
    if (cut || !ParseNumber(text, UINT32_MAX, &value) ||
        (value & ~static_cast<std::uint64_t>(HoldableBits())) != 0) {
        std::fprintf(stderr, "stage-sim: input line %zu: %s is not an InputState of held keys %#x\n",
                     replay.linesRead, QuotedText(text, cut).c_str(), HoldableBits());
        replay.badInput = true;
        return false;
    }
    replay.held = static_cast<int>(value);
    return true;
}

void Hold(int input) {
    for (const HeldKey& held : HeldKeys)
        HeadlessSetKey(held.key, (input & held.bit) != 0);
}

void PrintTrace(int frame) {
    const PlayerRecord& p = Player;
    double sumX = 0.0, sumY = 0.0;
    for (const Debris& piece : DebrisArray) {
        sumX += piece.x;
        sumY += piece.y;
    }
    std::printf("F %d %d %.9g %.9g %.9g %.9g %.9g %d %d %d %.9g %.9g %d %d %d %.9g %.9g ", frame, StageMode,
                static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.vx),
                static_cast<double>(p.vy), static_cast<double>(p.hitPoints), p.jumpsLeft, p.cooldownLeft,
                p.facing, static_cast<double>(WindSpeed), static_cast<double>(CameraX), InvincibleFrames,
                FadeCounter, static_cast<int>(DebrisArray.size()), sumX, sumY);
    if (SheepdogList.empty()) {
        std::printf("- - -\n");
    } else {
        const Sheepdog& dog = SheepdogList.front();
        std::printf("%.9g %.9g %d\n", static_cast<double>(dog.x), static_cast<double>(dog.y), dog.state);
    }
}

// Line k (1-based) is read by the frames up to the k-th present, so line k + 1 is read here, before
// the k-th frame is printed: a bad line stops the trace at the last frame whose input was good.
void OnPresent(void*) {
    if (replay.badInput) return;
    const int frame = HeadlessPresentedFrames();
    if (!ReadNextInput()) {
        HeadlessRequestClose();
        return;
    }
    PrintTrace(frame);
    Hold(replay.held);
    if (static_cast<std::uint64_t>(frame) == replay.frames) HeadlessRequestClose();
}

// Only the any-key wait sleeps here: let go of everything it is waiting to see released, then press a
// key that sets no InputState bit.
void OnSleep(void*) {
    HeadlessAnswerAnyKeyWait(KeyEnter);
}

void OnReplayPresent(void*) {
    PrintTrace(HeadlessPresentedFrames());
}

int PlayReplay(const char* path) {
    static ::Replay file; // the playback keeps a pointer to it
    std::string error;
    if (!ReadReplayFile(path, &file, &error)) {
        std::fprintf(stderr, "stage-sim: %s\n", error.c_str());
        return UsageExit;
    }
    if (KitInit() != 0) {
        std::fputs("stage-sim: the headless kit could not start\n", stderr);
        return 1;
    }
    LoadAssets();
    Player = PlayerRecord{};
    RestoreStageStart(file);
    HeadlessHooks hooks;
    hooks.onPresent = OnReplayPresent;
    HeadlessSetHooks(hooks);
    StartReplayPlayback(&file);
    int scene = RunStage();
    if (scene == BossStage) scene = RunBossStage();
    const ReplayPlaybackResult played = StopReplayPlayback();
    std::printf("end %d\n", scene);
    KitEnd();
    if (!OutputWritten(stdout, "stage-sim", "the trace")) return 1;
    if (played.diverged || played.framesPresented != file.frameLines) {
        std::fprintf(stderr, "stage-sim: %s did not play back as recorded (%d frames, not %d)\n", path,
                     played.framesPresented, file.frameLines);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    IgnoreWriteSignals(); // a trace into a file-size limit is then a failed write, said on stderr
    Options options;
    switch (ParseOptions(argc, argv, &options)) {
    case Parsed::Help:
        Usage(stdout);
        return OutputWritten(stdout, "stage-sim", "the help") ? 0 : 1;
    case Parsed::Bad:
        Usage(stderr);
        return UsageExit;
    case Parsed::Run:
        break;
    }
    if (options.replayFile) return PlayReplay(options.replayFile);
    replay.frames = options.frames;
    if (!ReadNextInput()) return UsageExit;

    if (KitInit() != 0) {
        std::fputs("stage-sim: the headless kit could not start\n", stderr);
        return 1;
    }
    LoadAssets(); // data/ is looked for from the working directory; without it the images are just invalid

    SeedRandom(static_cast<int>(options.seed));
    Character = options.character;
    Player = PlayerRecord{};
    Hold(replay.held);
    if (replay.frames == 0) HeadlessRequestClose();
    HeadlessHooks hooks;
    hooks.onPresent = OnPresent;
    hooks.onSleep = OnSleep;
    HeadlessSetHooks(hooks);

    int scene = RunStage();
    if (scene == BossStage && !replay.badInput) scene = RunBossStage();
    KitEnd();
    if (replay.badInput) {
        OutputWritten(stdout, "stage-sim", "the trace");
        return UsageExit;
    }
    std::printf("end %d\n", scene);
    return OutputWritten(stdout, "stage-sim", "the trace") ? 0 : 1;
}
