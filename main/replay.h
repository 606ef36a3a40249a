// Replays: a stage game as the list of its stage commands, one a frame, as DOOM records its ticcmds.
// The shell records every stage game into the replay directory and plays a file back, both through
// the input layer's command source; the scenes and the stage know nothing of it.
//
// The file is text. A command line holds the InputState (0x-hex) that one stage frame read, or
// `escape` for a frame that found Escape down (and so quit): one line per frame that read its
// command, presented or not (an intro's key, the goal and the end of a fade end a mode unpresented),
// in order. stage-sim reads the very same lines. Every other line starts with a word:
//
//   barnstorm-replay 2          format version; always the first line
//   game 1.0.0                  the version that recorded it
//   stage 1                     the stage's revision: replays play back only on the same one
//   animal cow|chicken
//   recorded 2026-12-16T02:50:45Z
//   carried-velocity VX VY      the animal's velocities (float bits) left by the game before; a
//                               stage's intro shows them in stage-sim's trace until the run zeroes them
//   random-next N               the generator's state when the stage began: index of the next word,
//   random W W W W W W W W      then 78 lines of 8 words (0x-less hex)
//   end ending|died|quit N      the outcome and the number of command lines; always the last line
//
// A game that was quit without Escape (the window closed) answers `escape` once its commands are
// played. Format 1 (barnstorm 1.0.0) wrote a line per presented frame and side lines for the reads
// in between; it is refused with its format named.
#pragma once

#include "input/input.h"
#include "kit/kit.h"
#include "stage/stage_loop.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

constexpr int ReplayFormatVersion = 2;
// Raised whenever a change to the stage would make an older replay play differently.
constexpr int ReplayStageRevision = 1;
// Larger than any stage anyone plays (an hour at 60 frames is some 900 kB); refused before reading.
constexpr long ReplayMaxBytes = 32L * 1024 * 1024;

enum class ReplayOutcome { Ending, Died, Quit };
const char* ReplayOutcomeName(ReplayOutcome outcome);
// The outcome in a message's words: "the ending", "a death", "a quit".
const char* ReplayOutcomeText(ReplayOutcome outcome);
// A replay's outcome for how the stage says its game ended (Playing, no end yet, as a quit).
ReplayOutcome ReplayOutcomeOf(StageEnding ending);

struct Replay {
    std::string gameVersion;
    int stageRevision = 0;
    int animal = -1;
    float carriedVx = 0.0f, carriedVy = 0.0f;
    RandomState random{};
    ReplayOutcome outcome = ReplayOutcome::Quit;
    int commandCount = 0;
    // The commands stay in the file, read again one by one as they are played: any file the reader
    // accepts (up to ReplayMaxBytes, some 16 million commands) plays in the same small memory.
    std::shared_ptr<std::FILE> file;
    long commandsAt = 0; // the offset of the first command line
    // A run read from a link holds its commands here instead (no file): played from here when set.
    std::shared_ptr<const std::vector<StageCommand>> heldCommands;
};

// Reads and checks a whole replay file, and keeps it open for the playback. On failure returns false
// and sets error to one sentence naming the file and what is wrong with it (not a replay, another
// format, another stage, cut short, a line that belongs to no replay, too large, not a regular file).
bool ReadReplayFile(const char* path, Replay* replay, std::string* error);
// The replay's commands, read from its file again (for tests and tools that look at a short one).
std::vector<StageCommand> ReplayCommands(const Replay& replay);

// A number as replay files and stage-sim's input lines write it: decimal, or 0x and hex digits (or
// bare hex digits when bareHex, as in the `random` lines), no larger than max. False for anything
// else, a sign or a blank included. The kit's ParseWholeNumber, for a line read into a string; used
// by the replay reader and stage-sim.
bool ParseNumber(const std::string& text, std::uint64_t max, std::uint64_t* value, bool bareHex = false);

// One command line as replays and stage-sim's input write it: `escape`, or an InputState (decimal or
// 0x-hex, 0 to 0x7fffffff). False for anything else.
bool ParseStageCommand(const std::string& line, StageCommand* command);

// ---- Recording (called by the shell) -------------------------------------------------------------

// Writes the header to the open file (taking it over) and records every stage command from now on.
// recorded is the date shown in the header.
void StartReplayRecording(std::FILE* file, int animal, const char* recorded);
// Writes the last lines and closes the file. Returns false when any write failed (the file is then
// incomplete; writing stopped at the first failure) and sets writeError to its errno.
bool FinishReplayRecording(ReplayOutcome outcome, int* writeError = nullptr);
bool ReplayRecording();
// Sends what is recorded so far to the file, every command line whole. False when a write failed.
bool FlushReplayRecording();
// Commands written so far by the recording under way.
int ReplayCommandsRecorded();

// ---- Playback (called by the shell and stage-sim) ------------------------------------------------

// Puts back what the stage takes over from the game before it: the generator, the animal chosen and
// the velocities. Call after LoadAssets, before RunStage.
void RestoreStageStart(const Replay& replay);
// Answers the stage's commands from the replay (kept, not copied) until StopReplayPlayback. The
// devices then steer nothing; Escape on the keyboard stops the playback (the stage quits at once).
void StartReplayPlayback(const Replay* replay);
// What the playback showed: whether it played exactly as recorded (same frames, same outcome) or was
// stopped with Escape.
struct ReplayPlaybackResult {
    int commandsPlayed; // answered from the file
    int framesPresented;
    bool stopped;               // Escape on the real keyboard
    bool diverged;              // the stage asked for more commands than the file holds
    double slowestFrameSeconds; // wall-clock time of the slowest frame (the last one's not counted)
    int slowestFrame;           // its command's number from 0, or -1 when fewer than two were played
};
ReplayPlaybackResult StopReplayPlayback();

// ---- The replay directory (the shell's) ----------------------------------------------------------

constexpr int ReplaysKept = 50;

// ${XDG_STATE_HOME:-~/.local/state}/barnstorm/replays, or "" when neither variable gives a place.
std::string ReplayDirectory();
// Starts recording a stage game into a new file in the directory (created when missing), named
// YYYY-MM-DD_HH-MM-SS-animal.part while it is being written (-2, -3, ... when another copy of the
// game took the name), held open so that no other copy takes it for one left by a crash. When the directory
// or the file cannot be written, says so in Log.txt (once per run) and the game plays on unrecorded.
void BeginStageRecording(int animal);
// Finishes the file, names it NNNNNN_YYYY-MM-DD_HH-MM-SS-animal-outcome.replay, NNNNNN one more than
// the highest number in the directory, and removes all but the latest ReplaysKept replays (and the
// ones named in alsoKept: the records' best runs, whatever their age). A recording whose writing
// failed is removed instead. Returns the replay's path, "" when none was kept.
std::string EndStageRecording(ReplayOutcome outcome, const std::vector<std::string>& alsoKept = {});
// Called when the player may be leaving without closing the window (the page hidden or closed): the
// game under way is kept at once as a replay of its own that ends in a quit where it stands, named
// as EndStageRecording would name it. The game goes on recording; when it ends, that replay is
// replaced by the whole game's (and a later call replaces it by a longer one).
void KeepStageRecordingAsQuit();
// Removes the oldest replays beyond keep, by their numbers (a clock set back or forward changes
// nothing; replays without a number, from older versions, are the oldest, by the time they were
// written), never justRecorded nor one named in alsoKept; other files stay.
void PruneReplays(const std::string& directory, int keep, const std::string& justRecorded = "",
                  const std::vector<std::string>& alsoKept = {});
// Called by the shell at start: removes the .part files a game that stopped while recording left
// (a crash, a power cut), but none another running copy is writing.
void CleanUpReplayDirectory();
