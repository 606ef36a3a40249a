/*
 * Keeps a stage game as a text file and plays it back from the same starting state with the same
 * commands. Recording and playback both step between the live input and the stage through
 * SetStageCommandSource: one passes each command on and writes it down, the other hands out the
 * recorded one instead. Their state lies in two file-level objects, so there is one recording and
 * one playback at a time. Reading checks the whole file first but keeps just the header, a command
 * count and an offset; playback reads the command lines again from the still open file, frame by
 * frame.
 */
#include "main/replay.h"

#include "common/game_state.h"
#include "input/input.h"
#include "main/version.h"
#include "stage/player.h"

#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace {

constexpr int RandomWordsPerLine = 8;
constexpr int RandomLines = RandomStateWords / RandomWordsPerLine;
// The division above rounds down, so a state size that is no multiple of 8 would leave its last
// words out of the file; this stops the build instead.
static_assert(RandomLines * RandomWordsPerLine == RandomStateWords);
constexpr std::size_t MaxLineLength = 200; // the longest real line (a random line) is some 95
// The largest 32-bit signed value, so the cast to int in ParseStageCommand cannot change a number
// that passed.
constexpr std::uint64_t MaxInput = 0x7fffffff;
// Indexed by Cow and Chicken, both when writing and when reading the animal line, so the order has
// to follow those constants.
const char* const AnimalNames[] = {"cow", "chicken"};
// Indexed by ReplayOutcome, and ReadCommands casts the index it finds back to that enum, so the
// order must match the enum's.
const char* const OutcomeNames[] = {"ending", "died", "quit"};

// ---- Recording -----------------------------------------------------------------------------------

struct Recording {
    std::FILE* file = nullptr;
    int commandsWritten = 0;
    bool failed = false;
    int error = 0; // errno of the first failed write
};
Recording recording;

// The shell tells of it (once a run) when the recording is finished.
void WriteFailed() {
    // Guarded by the flag, so a later failure does not replace the errno of the first.
    if (!recording.failed) recording.error = errno;
    recording.failed = true;
}

// Does nothing once a write has failed, so no text follows a gap in the file. Callers whose format
// has no conversion pass 0, which fprintf ignores. Output is buffered: a full disk may show here
// late, or not until the flush or the close.
void Write(const char* format, unsigned value) {
    if (recording.failed || !recording.file) return;
    if (std::fprintf(recording.file, format, value) < 0) WriteFailed();
}

// An escape is written as the bare word, so any input held in the same command is not kept;
// ParseStageCommand gives it back with input 0.
StageCommand RecordCommand(StageCommand live) {
    if (live.escape)
        Write("escape\n", 0);
    else
        Write("0x%x\n", static_cast<unsigned>(live.input));
    // Counts on even after a failed write. The wrong total does not reach the file, since
    // FinishReplayRecording leaves out the end line in that case.
    ++recording.commandsWritten;
    return live;
}

const StageCommandSource RecordingSource = {RecordCommand, false};

// ---- Reading lines -------------------------------------------------------------------------------

struct Reader {
    std::FILE* file = nullptr;
    // Bytes consumed so far, line ends included; NextLine takes lineStart from it.
    long bytes = 0;
    int number = 0;
    std::string line;
    bool tooLong = false;
    bool tooLarge = false;
    bool unterminated = false; // the last line read broke off without its end
    long lineStart = 0;        // the offset of the line read last
};

// The next line without its end, false at the end of the file.
bool NextLine(Reader& reader) {
    // False also means a line too long or a file too large, or a read error, so a caller that must
    // tell these from the end has to look at the flags and at ferror.
    reader.line.clear();
    reader.lineStart = reader.bytes;
    // StartReplayPlayback leaves the file null when it cannot reach the commands; that reads as
    // the end of the file.
    if (!reader.file) return false;
    int c = std::fgetc(reader.file);
    // Checked before the line is counted: after "a\nb\n" the third call ends here and yields no
    // empty line. For "a\nb" the second line is still returned, with unterminated set.
    if (c == EOF) return false;
    ++reader.number;
    for (; c != EOF && c != '\n'; c = std::fgetc(reader.file)) {
        if (++reader.bytes > ReplayMaxBytes) {
            reader.tooLarge = true;
            return false;
        }
        if (reader.line.size() >= MaxLineLength) {
            // Returns in the middle of the line with its rest unread, so the reader cannot
            // sensibly go on after this.
            reader.tooLong = true;
            return false;
        }
        reader.line += static_cast<char>(c);
    }
    ++reader.bytes;
    reader.unterminated = c == EOF;
    // Lets a file with CR LF line ends read the same as one with plain LF. The CR has already
    // counted towards the line's length and the byte total.
    if (!reader.line.empty() && reader.line.back() == '\r') reader.line.pop_back();
    return true;
}

// ---- Playback ------------------------------------------------------------------------------------

struct Playback {
    // Borrowed: the Replay must outlive the playback.
    const Replay* replay = nullptr;
    Reader reader; // on the replay's file, at the command the next frame plays
    std::uint32_t presentsAtStart = 0;
    int next = 0; // the command the next frame plays
    // Set by a live escape and kept until the playback is stopped, so the stage is told to quit on
    // every later call too.
    bool stopped = false;
    bool diverged = false;
    // The timedemo's slowest frame: from one command to the next, everything the game does for a
    // frame (simulating, drawing, presenting) lies between.
    double frameStarted = 0.0;        // PlayingSeconds: a pause is no part of any frame
    std::uint32_t retracesWaited = 0; // by WaitRetrace, when the frame started
    double slowestFrameSeconds = 0.0;
    int slowestFrame = -1;
};
Playback playback;

// Paced, a scene's own wait between two frames (WaitRetrace, ten retraces as a mode starts) is not
// the frame's: what it waited is taken off.
void TimeFrame() {
    // Called as a command is handed out, which closes the frame before it: with next at 5, the
    // time since the last call belongs to frame 4.
    const double now = PlayingSeconds();
    const std::uint32_t retraces = WaitedRetraceCount();
    if (playback.next > 0) {
        // A retrace counts as 1/60 second. A frame that took 0.180 s and waited 10 retraces is
        // counted as 0.180 - 0.167 = 0.013 s.
        const double seconds = now - playback.frameStarted - (retraces - playback.retracesWaited) / 60.0;
        if (seconds > playback.slowestFrameSeconds) {
            playback.slowestFrameSeconds = seconds;
            playback.slowestFrame = playback.next - 1;
        }
    }
    playback.frameStarted = now;
    playback.retracesWaited = retraces;
}

// Of the live command just the escape is looked at, so the player can leave a playback but not
// steer it.
StageCommand PlayCommand(StageCommand live) {
    constexpr StageCommand QuitCommand{true, 0};
    if (live.escape) playback.stopped = true;
    if (playback.stopped) return QuitCommand;
    if (playback.next >= playback.replay->commandCount) {
        // A game quit by closing its window ends here; any other asks for more than was recorded,
        // and rather than make its input up the stage is ended.
        if (playback.replay->outcome != ReplayOutcome::Quit) playback.diverged = true;
        return QuitCommand;
    }
    // Has to run before next is advanced, because it uses next to tell which frame has just ended.
    TimeFrame();
    StageCommand command{};
    // Commands already held in memory take precedence, and the file is then not read at all.
    if (playback.replay->heldCommands) {
        command = (*playback.replay->heldCommands)[playback.next++];
        return command;
    }
    // Relies on the file position staying where the last call left it; nothing here seeks between
    // frames.
    if (!NextLine(playback.reader) || !ParseStageCommand(playback.reader.line, &command)) {
        // The file changed since it was read: what it holds now is not what was checked.
        playback.diverged = true;
        // Sends later calls into the end-of-commands branch above, so the changed file is not read
        // any further.
        playback.next = playback.replay->commandCount;
        return QuitCommand;
    }
    ++playback.next;
    return command;
}

const StageCommandSource PlaybackSource = {PlayCommand, true};

// ---- Reading -------------------------------------------------------------------------------------

std::vector<std::string> Words(const std::string& line) {
    // A run of spaces and tabs counts as one separator, and blanks at either end give no empty
    // words. A blank line therefore yields an empty list, which ReadHeader reports.
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t", at);
        if (start == std::string::npos) break;
        const std::size_t end = line.find_first_of(" \t", start);
        words.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        at = end == std::string::npos ? line.size() : end;
    }
    return words;
}

// What grep -E '^(0x)?[0-9a-fA-F]+$' picks out: every such line must be a stage command.
bool IsFrameLine(const std::string& line) {
    // The prefix is skipped only when something follows it: "0x" alone is checked from its first
    // character and fails at the x.
    const std::size_t start = line.size() > 2 && line[0] == '0' && (line[1] == 'x' || line[1] == 'X') ? 2 : 0;
    if (start >= line.size()) return false;
    for (std::size_t i = start; i < line.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(line[i]))) return false;
    return true;
}

constexpr const char* NotACommand =
    " is not an InputState from 0 to 0x7fffffff, nor escape: not a stage command";

// A line meant as a command that is not one: a number with a sign, a hex number too large, digits
// with a blank. Told apart from a word of the header, so that the message names what is wrong.
bool LooksLikeACommand(const std::string& line) {
    const std::size_t at = line.find_first_not_of(" \t+-");
    // "-5" passes because a sign comes before the digit, and "0x1ffffffff" because it holds no
    // blank. "12 cows" starts with a digit and has a blank after it, so it does not.
    return !line.empty() && at != std::string::npos && std::isdigit(static_cast<unsigned char>(line[at])) &&
           (at > 0 || line.find_first_of(" \t") == std::string::npos);
}

// The velocity is stored as its bit pattern, since a decimal text could round it and the playback
// would then start from a slightly different value.
std::uint32_t FloatBits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

float FloatOfBits(std::uint32_t bits) {
    return std::bit_cast<float>(bits);
}

struct Parse {
    const char* path;
    std::string* error;
    // Returns false so that callers can report and leave in one statement. A later call replaces
    // the earlier message.
    bool Fail(const std::string& what) {
        *error = EscapedText(path) + ": " + what;
        return false;
    }
    bool FailAt(int line, const std::string& what) {
        return Fail("line " + std::to_string(line) + ": " + what);
    }
};

// Takes the header lines in any order and leaves the first line of the body in reader.line,
// already read, for ReadCommands. A repeated game, stage, animal, carried-velocity or random-next
// line is refused, as its flag sends it on to the error at the end of the chain; a recorded line
// is accepted and ignored.
bool ReadHeader(Reader& reader, Replay* replay, Parse& parse) {
    bool haveGame = false, haveStage = false, haveAnimal = false, haveNext = false, haveCarried = false;
    int randomLines = 0;
    for (;;) {
        // No message is set here: ReadReplayFile sees the empty error and works out the reason
        // from the reader's flags.
        if (!NextLine(reader)) return false;
        if (IsFrameLine(reader.line)) break;
        const std::vector<std::string> words = Words(reader.line);
        if (words.empty()) return parse.FailAt(reader.number, "an empty line");
        const std::string& word = words[0];
        // An end line may follow the header directly: a game without a single command is still a
        // replay.
        if (word == "escape" || word == "end") break;
        std::uint64_t number = 0;
        if (word == "game" && words.size() == 2 && !haveGame) {
            replay->gameVersion = words[1];
            haveGame = true;
        } else if (word == "stage" && words.size() == 2 && !haveStage &&
                   ParseNumber(words[1], INT32_MAX, &number)) {
            replay->stageRevision = static_cast<int>(number);
            haveStage = true;
        } else if (word == "animal" && words.size() == 2 && !haveAnimal &&
                   (words[1] == AnimalNames[Cow] || words[1] == AnimalNames[Chicken])) {
            replay->animal = words[1] == AnimalNames[Cow] ? Cow : Chicken;
            haveAnimal = true;
        } else if (word == "recorded" && words.size() == 2) {
        } else if (word == "carried-velocity" && words.size() == 3 && !haveCarried) {
            std::uint64_t vy = 0;
            // The last argument accepts hex digits without 0x, which is how StartReplayRecording
            // writes these values.
            if (!ParseNumber(words[1], UINT32_MAX, &number, true) ||
                !ParseNumber(words[2], UINT32_MAX, &vy, true))
                return parse.FailAt(reader.number, QuotedText(reader.line) + " is not a pair of float bits");
            replay->carriedVx = FloatOfBits(static_cast<std::uint32_t>(number));
            replay->carriedVy = FloatOfBits(static_cast<std::uint32_t>(vy));
            haveCarried = true;
        } else if (word == "random-next" && words.size() == 2 && !haveNext &&
                   ParseNumber(words[1], RandomNeverSeeded, &number)) {
            replay->random.next = static_cast<std::int32_t>(number);
            haveNext = true;
        } else if (word == "random" && words.size() == RandomWordsPerLine + 1 && randomLines < RandomLines) {
            for (int i = 0; i < RandomWordsPerLine; ++i) {
                if (!ParseNumber(words[i + 1], UINT32_MAX, &number, true))
                    return parse.FailAt(reader.number, QuotedText(words[i + 1]) + " is not a generator word");
                // The lines carry no index, so their order in the file places the words: the third
                // random line, with randomLines at 2, fills words 16 to 23.
                replay->random.words[randomLines * RandomWordsPerLine + i] =
                    static_cast<std::uint32_t>(number);
            }
            ++randomLines;
        } else if (LooksLikeACommand(reader.line)) {
            return parse.FailAt(reader.number, QuotedText(reader.line) + NotACommand);
        } else {
            return parse.FailAt(reader.number,
                                QuotedText(reader.line) + " does not belong in a replay's header");
        }
    }
    if (!haveGame || !haveStage || !haveAnimal || !haveCarried || !haveNext || randomLines != RandomLines)
        return parse.FailAt(reader.number, "the header is incomplete (it needs game, stage, animal, "
                                           "carried-velocity, random-next and " +
                                               std::to_string(RandomLines) + " random lines)");
    // A different stage could answer the same commands differently, so the replay is refused
    // before its commands are read. It comes after the completeness check, so the version named in
    // the message has been read.
    if (replay->stageRevision != ReplayStageRevision)
        return parse.Fail("recorded by barnstorm " + QuotedText(replay->gameVersion) +
                          ", whose stage differs from this one's (stage revision " +
                          std::to_string(replay->stageRevision) + ", not " +
                          std::to_string(ReplayStageRevision) + "): it cannot be played back exactly");
    return true;
}

// The command lines, up to and including the end line.
bool ReadCommands(Reader& reader, Replay* replay, Parse& parse) {
    bool first = true; // ReadHeader left the first line of the body in reader.line
    // StartReplayPlayback and ReplayCommands seek to this offset, the start of the first body
    // line.
    replay->commandsAt = reader.lineStart;
    for (;;) {
        if (!first && !NextLine(reader)) return false;
        first = false;
        const std::string& line = reader.line;
        StageCommand command{};
        if (ParseStageCommand(line, &command)) {
            // Commands are checked and counted here but not stored, so a long replay takes no more
            // memory than a short one.
            ++replay->commandCount;
            continue;
        }
        if (LooksLikeACommand(line)) return parse.FailAt(reader.number, QuotedText(line) + NotACommand);
        const std::vector<std::string> words = Words(line);
        std::uint64_t number = 0;
        if (words.size() != 3 || words[0] != "end")
            return parse.FailAt(reader.number,
                                QuotedText(line) + " is neither a stage command nor a line a replay holds");
        int outcome = -1;
        for (int i = 0; i < 3; ++i)
            if (words[1] == OutcomeNames[i]) outcome = i;
        if (outcome < 0 || !ParseNumber(words[2], INT32_MAX, &number))
            return parse.FailAt(reader.number, QuotedText(line) + " is not an end line");
        replay->outcome = static_cast<ReplayOutcome>(outcome);
        // Catches lines lost or added in the middle, which would each still look valid: "end quit
        // 120" after 119 commands is refused.
        if (number != static_cast<std::uint64_t>(replay->commandCount))
            return parse.Fail("cut short or altered: its end line counts " + std::to_string(number) +
                              " commands, but it holds " + std::to_string(replay->commandCount));
        return true;
    }
}

} // namespace

bool ParseNumber(const std::string& text, std::uint64_t max, std::uint64_t* value, bool bareHex) {
    // A NUL byte would end the text early for the kit's reader; no number holds one.
    if (text.find('\0') != std::string::npos) return false;
    return ParseWholeNumber(text.c_str(), 0, max, value, bareHex) == 0;
}

// Used when checking the file, when playing it and when listing its commands, so all three accept
// the same lines. The match is exact, without trimming, and *command is left alone when the result
// is false.
bool ParseStageCommand(const std::string& line, StageCommand* command) {
    std::uint64_t input = 0;
    if (line == "escape") {
        *command = StageCommand{true, 0};
        return true;
    }
    if (!ParseNumber(line, MaxInput, &input)) return false;
    *command = StageCommand{false, static_cast<int>(input)};
    return true;
}

const char* ReplayOutcomeName(ReplayOutcome outcome) {
    return OutcomeNames[static_cast<int>(outcome)];
}

const char* ReplayOutcomeText(ReplayOutcome outcome) {
    switch (outcome) {
    case ReplayOutcome::Ending:
        return "the ending";
    case ReplayOutcome::Died:
        return "a death";
    default:
        return "a quit";
    }
}

ReplayOutcome ReplayOutcomeOf(StageEnding ending) {
    switch (ending) {
    case StageEnding::Died:
        return ReplayOutcome::Died;
    case StageEnding::Ending:
        return ReplayOutcome::Ending;
    // Whatever is neither a death nor the ending is kept as a quit.
    default:
        return ReplayOutcome::Quit;
    }
}

// When this returns false *replay may be partly filled from the header, but its file is left
// unset; *error then holds the reason.
bool ReadReplayFile(const char* path, Replay* replay, std::string* error) {
    *replay = Replay{};
    error->clear();
    Parse parse{path, error};
    std::string why;
    std::FILE* file = OpenRegularFile(path, &why);
    if (!file) return parse.Fail("cannot be read: " + why);
    Reader reader;
    reader.file = file;
    struct stat status;
    // Turns a huge file away before any of it is read. NextLine counts bytes as well, which covers
    // a size that fstat could not tell or that grew since.
    if (fstat(fileno(file), &status) == 0 && status.st_size > ReplayMaxBytes) {
        std::fclose(file);
        return parse.Fail("too large to be a replay (more than " + std::to_string(ReplayMaxBytes) +
                          " bytes)");
    }
    bool ok = false;
    const auto failure = [&]() {
        // The reader's own limits are asked about first, because they stop the reading without any
        // error on the stream.
        if (reader.tooLarge)
            return parse.Fail("too large to be a replay (more than " + std::to_string(ReplayMaxBytes) +
                              " bytes)");
        if (reader.tooLong) return parse.FailAt(reader.number, "too long to belong to a replay");
        if (std::ferror(file)) return parse.Fail(std::string("cannot be read: ") + std::strerror(errno));
        return parse.Fail("cut short: it ends before its end line");
    };
    if (!NextLine(reader)) {
        ok = reader.tooLarge || reader.tooLong || std::ferror(file) ? failure()
                                                                    : parse.Fail("empty, not a replay");
    } else {
        const std::vector<std::string> words = Words(reader.line);
        // Stays 0 when the first line is not a replay's, so the check for a broken-off last line
        // below does not replace the message that this is no replay.
        std::uint64_t version = 0;
        if (words.size() != 2 || words[0] != "barnstorm-replay" ||
            !ParseNumber(words[1], INT32_MAX, &version))
            ok = parse.Fail("not a barnstorm replay");
        else if (version != ReplayFormatVersion)
            ok = parse.Fail("a replay of format " + std::to_string(version) +
                            "; this barnstorm plays format " + std::to_string(ReplayFormatVersion) + " only");
        else
            ok = ReadHeader(reader, replay, parse) && ReadCommands(reader, replay, parse);
        // An end line without its newline passes: unterminated is looked at only after something
        // else has failed. Empty lines after the end line are allowed as well.
        if (ok) {
            while (NextLine(reader))
                if (!reader.line.empty()) {
                    ok = parse.FailAt(reader.number, "there is more after the end line");
                    break;
                }
            // The loop above also stops at an overlong line or at the size limit, which must not
            // pass for the end of the file.
            if (ok && (reader.tooLarge || reader.tooLong)) ok = failure();
        } else if (version == ReplayFormatVersion && reader.unterminated && !reader.tooLarge &&
                   !reader.tooLong) {
            // A line that breaks off at the end is what a crash or a full disk leaves.
            ok = parse.Fail("cut short: its last line breaks off");
        } else if (error->empty()) {
            // An empty error means that the lines ran out in ReadHeader or ReadCommands, which
            // leave that case to be explained here.
            ok = failure();
        }
    }
    // On success the open file passes to *replay, which closes it with fclose; otherwise it is
    // closed here.
    if (ok)
        replay->file.reset(file, std::fclose);
    else
        std::fclose(file);
    return ok;
}

// Moves the position of the same file that playback reads from, so it must not be called while
// this replay is playing, unless its commands are held in memory. The list comes out shorter than
// commandCount, or empty, when the file cannot be sought or a line no longer parses.
std::vector<StageCommand> ReplayCommands(const Replay& replay) {
    if (replay.heldCommands) return *replay.heldCommands;
    std::vector<StageCommand> commands;
    if (!replay.file || std::fseek(replay.file.get(), replay.commandsAt, SEEK_SET) != 0) return commands;
    Reader reader;
    reader.file = replay.file.get();
    StageCommand command{};
    while (static_cast<int>(commands.size()) < replay.commandCount && NextLine(reader) &&
           ParseStageCommand(reader.line, &command))
        commands.push_back(command);
    return commands;
}

// Saves the generator and the player's velocity as they are at this moment, so it has to be called
// before the stage changes either. It takes over file, which must not be null and is closed by
// FinishReplayRecording. The recorded text must be one word without blanks, or ReadHeader will
// refuse the line.
void StartReplayRecording(std::FILE* file, int animal, const char* recorded) {
    recording = Recording{};
    recording.file = file;
    RandomState random;
    GetRandomState(&random);
    if (std::fprintf(file,
                     "barnstorm-replay %d\ngame %s\nstage %d\nanimal %s\nrecorded %s\n"
                     "carried-velocity %08x %08x\nrandom-next %d\n",
                     ReplayFormatVersion, GameVersion, ReplayStageRevision,
                     AnimalNames[animal == Cow ? Cow : Chicken], recorded, FloatBits(Player.vx),
                     FloatBits(Player.vy), random.next) < 0)
        WriteFailed();
    for (int line = 0; line < RandomLines; ++line) {
        Write("random", 0);
        for (int i = 0; i < RandomWordsPerLine; ++i)
            Write(" %08x", random.words[line * RandomWordsPerLine + i]);
        Write("\n", 0);
    }
    // Installed last, so that the command lines follow the complete header.
    SetStageCommandSource(&RecordingSource);
}

bool ReplayRecording() {
    return recording.file != nullptr;
}

// False both when nothing is being recorded and when a write has failed. A failed flush counts as
// a failed write and ends all further writing.
bool FlushReplayRecording() {
    if (!recording.file || recording.failed) return false;
    if (std::fflush(recording.file) != 0) WriteFailed();
    return !recording.failed;
}

int ReplayCommandsRecorded() {
    // Still valid after FinishReplayRecording, since the count is reset only when the next
    // recording starts.
    return recording.commandsWritten;
}

// Returns false without touching *writeError when there is no recording; otherwise *writeError
// gets the first failure's errno, or 0.
bool FinishReplayRecording(ReplayOutcome outcome, int* writeError) {
    if (!recording.file) return false;
    // Taken out first, so that no command can be written after the end line or to a closed file.
    SetStageCommandSource(nullptr);
    // After a failed write the end line is left out, and a reader then takes the file for cut
    // short rather than whole.
    if (!recording.failed && std::fprintf(recording.file, "end %s %d\n", ReplayOutcomeName(outcome),
                                          recording.commandsWritten) < 0)
        WriteFailed();
    // Closing writes out what is still buffered, so a full disk may show only here. The pointer is
    // cleared even when this fails, as the stream is gone either way.
    if (std::fclose(recording.file) != 0) WriteFailed();
    recording.file = nullptr;
    if (writeError) *writeError = recording.error;
    return !recording.failed;
}

// Puts back what StartReplayRecording saved: the generator, the animal and the carried velocity.
// Playing the commands from any other state would lead to a different game.
void RestoreStageStart(const Replay& replay) {
    SetRandomState(&replay.random);
    Character = replay.animal;
    Player.vx = replay.carriedVx;
    Player.vy = replay.carriedVy;
}

void StartReplayPlayback(const Replay* replay) {
    playback = Playback{};
    playback.replay = replay;
    playback.presentsAtStart = PresentedFrameCount();
    playback.reader.file = replay->file.get();
    // Without a readable file the reader is left empty. Commands held in memory still play;
    // otherwise the first frame that needs a command marks the playback as diverged and quits.
    if (!replay->file || std::fseek(replay->file.get(), replay->commandsAt, SEEK_SET) != 0)
        playback.reader.file = nullptr;
    SetStageCommandSource(&PlaybackSource);
}

ReplayPlaybackResult StopReplayPlayback() {
    // Must come before playback is reset below, because PlayCommand follows playback.replay, which
    // is null from then on.
    SetStageCommandSource(nullptr);
    // Copied out before the reset. The presents are counted as an unsigned difference, which stays
    // right even if the counter wraps around.
    ReplayPlaybackResult result{playback.next,
                                static_cast<int>(PresentedFrameCount() - playback.presentsAtStart),
                                playback.stopped,
                                playback.diverged,
                                playback.slowestFrameSeconds,
                                playback.slowestFrame};
    playback = Playback{};
    return result;
}
