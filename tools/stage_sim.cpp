// stage-sim: plays the real stage code on the headless platform from a script of stage commands and
// prints one trace line per presented frame, to reproduce a run exactly and check it frame by frame.
//
//   stage-sim --seed N --character cow|chicken [--frames M] [--ghost FILE] [--timer] < commands
//   stage-sim --replay FILE [--ghost FILE] [--timer]
//   stage-sim --help
//
// N seeds the generator (0 to 4294967295). Line k of the input is the command that the k-th stage
// frame reads at its top, presented or not (an intro's key, the goal and the end of a fade end a mode
// unpresented): an InputState (decimal or 0x-hex, 0 to 0x7fffffff) or `escape`, exactly as a replay
// file's command lines. Frames after the last line read 0. The commands go to the stage through the
// input layer's command source, as a replay's do. The window closes after the M-th presented frame
// (default 100000). Waits for retraces and for a key return at once.
//
// The input is read a line at a time as the frames need it, so an endless input (`yes 0 | ...`) is
// fine: the run stops after M frames. A bad line stops the run at the frame that would read it (the
// frames before it are printed); exit status 2. A trace that could not be written whole (a full disk) is said
// on stderr, exit status 1.
//
// With --replay, the game's own replay file (or a file holding a link to a run, as barnstorm --link
// prints it) gives the generator's state, the animal and the commands, exactly as the game plays it
// back; its command lines are the input above. A file the game would
// refuse is refused the same way (exit 2); one that does not play back as recorded prints its trace
// and then exits 1.
//
// --ghost FILE and --timer draw the ghost of that replay's run and the run timer beside the frames, as
// the game does with its options on: the trace is the same as without them, which the golden
// comparison checks (a ghost whose replay does not play back as recorded is refused, exit 2).
//
// Trace, one line per presented frame (the ending picture's frame included):
//   F frame mode x y vx vy hitPoints jumpsLeft cooldownLeft facing wind cameraX invincible fade
//     debrisCount debrisSumX debrisSumY dogX dogY dogState
// with the dog fields "- - -" when there is no dog, and finally "end S", S the last scene returned.
#include "assets/assets.h"
#include "input/input.h"
#include "kit/kit.h"
#include "kit/platform/headless/headless.h"
#include "main/best_run.h"
#include "main/extras.h"
#include "main/game.h"
#include "main/replay.h"
#include "main/replay_link.h"
#include "main/run_timer.h"
#include "stage/player.h"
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
    const char* ghostFile = nullptr; // --ghost FILE: a ghost of that run beside the traced one
    bool timer = false;              // --timer: the run timer drawn beside the frames
};

void Usage(std::FILE* to) {
    std::fputs("usage: stage-sim --seed N --character cow|chicken [--frames M] [EXTRAS] < commands\n"
               "       stage-sim --replay FILE [EXTRAS]\n"
               "       stage-sim --help\n"
               "  N: 0 to 4294967295; M: presented frames before the window closes (default 100000)\n"
               "  commands: one stage frame's a line, an InputState (decimal or 0x-hex) or escape\n"
               "  FILE: a replay the game recorded, or a file holding a link to a run\n"
               "  EXTRAS: --ghost FILE (a ghost of that run beside) and --timer, drawn as the game draws\n"
               "          them; the trace is the same\n",
               to);
}

enum class Parsed { Run, Help, Bad };

// Says what is wrong with the command line (naming the option and the value) on stderr.
Parsed ParseOptions(int argc, char** argv, Options* options) {
    bool haveSeed = false, haveCharacter = false, haveFrames = false;
    auto bad = [](const std::string& why) {
        std::fprintf(stderr, "stage-sim: %s\n", EscapedLine(why).c_str());
        return Parsed::Bad;
    };
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help") return Parsed::Help;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--timer") {
            options->timer = true;
            continue;
        }
        if (name == "--ghost") {
            if (options->ghostFile) return bad("--ghost is given twice");
            if (i + 1 >= argc) return bad("--ghost needs a replay");
            options->ghostFile = argv[++i];
            continue;
        }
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
// "2147483647", "0x7fffffff" or "escape", maybe with blanks around.
constexpr std::size_t LongestKeptLine = 256;

struct Script {
    std::FILE* in = stdin;
    std::uint64_t frames = DefaultFrames;
    std::size_t linesRead = 0;
    bool inputEnded = false;
    bool badInput = false;
};
Script script;

// Reads the next command line (0 once the input has ended). On a bad line, says so on stderr and
// returns false. Never holds more than LongestKeptLine bytes of a line.
bool ReadNextCommand(StageCommand* command) {
    *command = StageCommand{false, 0};
    if (script.inputEnded) return true;
    std::string line;
    bool cut = false;
    int c;
    while ((c = std::fgetc(script.in)) != EOF && c != '\n') {
        if (line.size() < LongestKeptLine)
            line += static_cast<char>(c);
        else
            cut = true;
    }
    if (c == EOF) {
        script.inputEnded = true;
        if (line.empty()) return true;
    }
    ++script.linesRead;
    const std::size_t first = line.find_first_not_of(" \t\r");
    const std::size_t last = line.find_last_not_of(" \t\r");
    const std::string text = first == std::string::npos ? "" : line.substr(first, last - first + 1);
    if (cut || !ParseStageCommand(text, command)) {
        std::fprintf(stderr,
                     "stage-sim: input line %zu: %s is not a stage command (an InputState or escape)\n",
                     script.linesRead, QuotedText(text, cut).c_str());
        return false;
    }
    return true;
}

// A bad line ends the run: the frame that read it quits, and the window closes so that the stage
// that follows an intro quits at once too.
StageCommand NextCommand(StageCommand) {
    constexpr StageCommand QuitCommand{true, 0};
    StageCommand command{};
    if (script.badInput) return QuitCommand;
    if (ReadNextCommand(&command)) return command;
    script.badInput = true;
    HeadlessRequestClose();
    return QuitCommand;
}

const StageCommandSource ScriptSource = {NextCommand, true};

void PrintTrace(int frame) {
    const StageTrace t = TraceStage();
    const PlayerRecord& p = t.player;
    std::printf("F %d %d %.9g %.9g %.9g %.9g %.9g %d %d %d %.9g %.9g %d %d %d %.9g %.9g ", frame, t.mode,
                static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.vx),
                static_cast<double>(p.vy), static_cast<double>(p.hitPoints), p.jumpsLeft, p.cooldownLeft,
                p.facing, static_cast<double>(t.wind), static_cast<double>(t.cameraX), t.invincible, t.fade,
                t.debrisCount, t.debrisSumX, t.debrisSumY);
    if (t.hasDog)
        std::printf("%.9g %.9g %d\n", static_cast<double>(t.dogX), static_cast<double>(t.dogY), t.dogState);
    else
        std::printf("- - -\n");
}

void OnPresent(void*) {
    const int frame = HeadlessPresentedFrames();
    PrintTrace(frame);
    if (static_cast<std::uint64_t>(frame) == script.frames) HeadlessRequestClose();
}

void OnReplayPresent(void*) {
    PrintTrace(HeadlessPresentedFrames());
}

// The extras asked for, as the game draws them beside its frames: false, said on stderr, for a ghost
// whose replay cannot be read or does not play back as recorded.
bool StartExtrasAsAsked(const Options& options) {
    if (!options.ghostFile && !options.timer) return true;
    Replay ghost;
    int split = NoSplit;
    if (options.ghostFile) {
        std::string error;
        if (!ReadReplayOrLink(options.ghostFile, &ghost, &error)) {
            std::fprintf(stderr, "stage-sim: --ghost: %s\n", error.c_str());
            return false;
        }
        const ReplayRun run = PlayReplayThrough(ghost, &error);
        if (!run.asRecorded) {
            std::fprintf(stderr, "stage-sim: --ghost: %s does not play back as recorded (%s)\n",
                         EscapedText(options.ghostFile).c_str(), error.c_str());
            return false;
        }
        if (run.game.reachedGoal) split = run.game.runFrames;
    }
    StartExtras();
    ShowStageExtras(options.timer, split, options.ghostFile ? &ghost : nullptr);
    return true;
}

int PlayReplay(const char* path, const Options& options) {
    static ::Replay file; // the playback keeps a pointer to it
    std::string error;
    if (!ReadReplayOrLink(path, &file, &error)) {
        std::fprintf(stderr, "stage-sim: %s\n", EscapedLine(error).c_str());
        return UsageExit;
    }
    if (KitInit() != 0) {
        std::fputs("stage-sim: the headless kit could not start\n", stderr);
        return 1;
    }
    LoadAssets();
    if (!StartExtrasAsAsked(options)) {
        KitEnd();
        return UsageExit;
    }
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
    if (played.diverged || played.commandsPlayed != file.commandCount) {
        std::fprintf(stderr, "stage-sim: %s did not play back as recorded (%d commands, not %d)\n",
                     EscapedText(path).c_str(), played.commandsPlayed, file.commandCount);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    KitPrepareProcess(); // a trace into a file-size limit is then a failed write, said on stderr
    HoldEffects(true);   // a trace has no one to hear it
    HoldMusic(true);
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
    if (options.replayFile) return PlayReplay(options.replayFile, options);
    script.frames = options.frames;

    if (KitInit() != 0) {
        std::fputs("stage-sim: the headless kit could not start\n", stderr);
        return 1;
    }
    LoadAssets(); // data/ is looked for from the working directory; without it the images are just invalid
    if (!StartExtrasAsAsked(options)) {
        KitEnd();
        return UsageExit;
    }

    SeedRandom(static_cast<int>(options.seed));
    Character = options.character;
    Player = PlayerRecord{};
    if (script.frames == 0) HeadlessRequestClose();
    HeadlessHooks hooks;
    hooks.onPresent = OnPresent;
    HeadlessSetHooks(hooks);
    SetStageCommandSource(&ScriptSource);

    int scene = RunStage();
    if (scene == BossStage && !script.badInput) scene = RunBossStage();
    SetStageCommandSource(nullptr);
    KitEnd();
    if (script.badInput) {
        OutputWritten(stdout, "stage-sim", "the trace");
        return UsageExit;
    }
    std::printf("end %d\n", scene);
    return OutputWritten(stdout, "stage-sim", "the trace") ? 0 : 1;
}
