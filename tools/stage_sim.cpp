// stage-sim: plays the real stage code on the headless platform from a script of per-frame input and
// prints one trace line per presented frame, to reproduce a run exactly and check it frame by frame.
//
//   stage-sim --seed N --character cow|chicken [--frames M] < inputs
//
// N seeds the generator (0 to 4294967295). Line k of the input is the InputState (decimal or 0x-hex)
// that the frame ending with the k-th presented frame reads; frames after the last line read 0. The
// bits are held as keys on the headless keyboard (arrows, Z, X, ...), so they go through the real
// input layer; Escape (0x1000) is never held. The window closes after the M-th presented frame
// (default 100000). Waits for retraces and for a key return at once.
//
// Trace, one line per presented frame (the ending picture's frame included):
//   F frame mode x y vx vy hitPoints jumpsLeft cooldownLeft facing wind cameraX invincible fade
//     debrisCount debrisSumX debrisSumY dogX dogY dogState
// with the dog fields "- - -" when there is no dog, and finally "end S", S the last scene returned.
#include "assets/assets.h"
#include "input/input.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "main/game.h"
#include "stage/debris.h"
#include "stage/player.h"
#include "stage/sheepdog.h"
#include "stage/stage_loop.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int UsageExit = 2;
constexpr std::uint64_t DefaultFrames = 100000;

struct Options {
    std::uint32_t seed = 0;
    int character = -1;
    std::uint64_t frames = DefaultFrames;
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

void Usage() {
    std::fputs("usage: stage-sim --seed N --character cow|chicken [--frames M] < inputs\n"
               "  N: 0 to 4294967295; M: presented frames before the window closes (default 100000)\n"
               "  inputs: one InputState per frame and line, decimal or 0x-hex\n",
               stderr);
}

// A whole string of decimal digits, or 0x followed by hex digits, no larger than max.
bool ParseNumber(const std::string& text, std::uint64_t max, std::uint64_t* value) {
    std::size_t at = 0;
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        at = 2;
    }
    if (at >= text.size()) return false;
    std::uint64_t result = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        result = result * base + digit;
        if (result > max) return false;
    }
    *value = result;
    return true;
}

bool ParseOptions(int argc, char** argv, Options* options) {
    bool haveSeed = false, haveCharacter = false, haveFrames = false;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) return false;
        const std::string value = argv[++i];
        std::uint64_t number = 0;
        if (name == "--seed" && !haveSeed) {
            if (!ParseNumber(value, UINT32_MAX, &number)) return false;
            options->seed = static_cast<std::uint32_t>(number);
            haveSeed = true;
        } else if (name == "--character" && !haveCharacter) {
            if (value == "cow")
                options->character = Cow;
            else if (value == "chicken")
                options->character = Chicken;
            else
                return false;
            haveCharacter = true;
        } else if (name == "--frames" && !haveFrames) {
            if (!ParseNumber(value, INT_MAX, &options->frames)) return false;
            haveFrames = true;
        } else {
            return false;
        }
    }
    return haveSeed && haveCharacter;
}

// Reads every line before the run starts, so a bad line stops the tool before it prints anything.
bool ReadInputs(std::FILE* in, std::vector<int>* inputs) {
    std::string line;
    int number = 0;
    for (int c = std::fgetc(in);; c = std::fgetc(in)) {
        if (c != EOF && c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        if (c == EOF && line.empty()) return true;
        ++number;
        std::size_t first = line.find_first_not_of(" \t\r");
        std::size_t last = line.find_last_not_of(" \t\r");
        const std::string text = first == std::string::npos ? "" : line.substr(first, last - first + 1);
        std::uint64_t value = 0;
        if (!ParseNumber(text, UINT32_MAX, &value) ||
            (value & ~static_cast<std::uint64_t>(HoldableBits())) != 0) {
            std::fprintf(stderr, "stage-sim: input line %d: \"%s\" is not an InputState of held keys %#x\n",
                         number, text.c_str(), HoldableBits());
            return false;
        }
        inputs->push_back(static_cast<int>(value));
        line.clear();
        if (c == EOF) return true;
    }
}

struct Replay {
    std::vector<int> inputs;
    std::uint64_t frames = DefaultFrames;
};
Replay replay;

void Hold(int input) {
    for (const HeldKey& held : HeldKeys)
        HeadlessSetKey(held.key, (input & held.bit) != 0);
}

// Line k (1-based) is read by the frames up to the k-th present.
int InputOfLine(std::size_t line) {
    return line >= 1 && line <= replay.inputs.size() ? replay.inputs[line - 1] : 0;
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

void OnPresent(void*) {
    const int frame = HeadlessPresentedFrames();
    PrintTrace(frame);
    Hold(InputOfLine(static_cast<std::size_t>(frame) + 1));
    if (static_cast<std::uint64_t>(frame) == replay.frames) HeadlessRequestClose();
}

// Only the any-key wait sleeps here: let go of everything it is waiting to see released, then press a
// key that sets no InputState bit.
void OnSleep(void*) {
    std::uint8_t keys[KeyCount];
    bool anyDown = false;
    if (ReadKeyboard(keys) == 0)
        for (std::uint8_t key : keys)
            anyDown = anyDown || (key & 0x80) != 0;
    if (anyDown)
        HeadlessReleaseAllKeys();
    else
        HeadlessSetKey(KeyEnter, true);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        Usage();
        return UsageExit;
    }
    if (!ReadInputs(stdin, &replay.inputs)) return UsageExit;
    replay.frames = options.frames;

    UseHeadlessPlatform(true);
    if (KitInit() != 0) {
        std::fputs("stage-sim: the headless kit could not start\n", stderr);
        return 1;
    }
    LoadAssets(); // data/ is looked for from the working directory; without it the images are just invalid

    SeedRandom(static_cast<int>(options.seed));
    Character = options.character;
    Player = PlayerRecord{};
    Hold(InputOfLine(1));
    if (replay.frames == 0) HeadlessRequestClose();
    HeadlessHooks hooks;
    hooks.onPresent = OnPresent;
    hooks.onSleep = OnSleep;
    HeadlessSetHooks(hooks);

    int scene = RunStage();
    if (scene == BossStage) scene = RunBossStage();
    std::printf("end %d\n", scene);
    std::fflush(stdout);
    KitEnd();
    return 0;
}
