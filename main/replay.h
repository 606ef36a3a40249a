// Replays: the stage's input queries written down as they are answered, and answered again from the
// file, so that a stage plays exactly as it was played. The shell records every stage game into the
// replay directory and plays a file back; both go through the input layer's tap. The scenes and the
// stage know nothing of it.
//
// The file is text. A frame line holds nothing but the InputState (0x-hex) that a presented frame
// read, one line per presented frame in order, exactly as stage-sim reads its input. Every other
// line starts with a word:
//
//   barnstorm-replay 1          format version; always the first line
//   game 1.0.0                  the version that recorded it
//   stage 1                     the stage's revision: replays play back only on the same one
//   animal cow|chicken
//   recorded 2026-12-16T02:50:45Z
//   carried-velocity VX VY      the animal's velocities (float bits) left by the game before; a
//                               stage's intro shows them in stage-sim's trace until the run zeroes them
//   random-next N               the generator's state when the stage began: index of the next word,
//   random W W W W W W W W      then 78 lines of 8 words (0x-less hex)
//   read V                      a frame that ended its mode unpresented (an intro's key, the goal,
//                               the end of a fade) read V, not what the next presented frame read
//   escape                      Escape was down at the top of a frame
//   end ending|died|quit N      the outcome and the number of frame lines; always the last line
//
// `read` and `escape` lines answer, in order, the first such queries made while the frame line that
// follows them is the one being played (after the last frame line: until the stage is over). Every
// other read gets the frame line (0 after the last), every other Escape query "not down", except that a
// game that was quit answers "down" once its frames are played. Where no `read` or `escape` line
// appears, which is all but a handful of games, the frame lines alone fed to stage-sim (with
// --frames N for a quit) replay the stage.
#pragma once

#include "kit/kit.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int ReplayFormatVersion = 1;
// Raised whenever a change to the stage would make an older replay play differently.
constexpr int ReplayStageRevision = 1;
// Larger than any stage anyone plays (an hour at 60 frames is some 900 kB); refused before reading.
constexpr long ReplayMaxBytes = 32L * 1024 * 1024;

enum class ReplayOutcome { Ending, Died, Quit };
const char* ReplayOutcomeName(ReplayOutcome outcome);

// One presented frame and what was answered before it from `read` and `escape` lines.
struct ReplayFrame {
    int input;      // the frame line; 0 for the place after the last line
    int firstExtra; // index into Replay::extraReads of this frame's first `read`
    int extraReads; // `read` lines before the frame line
    int escapes;    // `escape` lines before the frame line
};

struct Replay {
    std::string gameVersion;
    int stageRevision = 0;
    int animal = -1;
    float carriedVx = 0.0f, carriedVy = 0.0f;
    RandomState random{};
    ReplayOutcome outcome = ReplayOutcome::Quit;
    int frameLines = 0;
    std::vector<ReplayFrame> frames; // frameLines + 1 entries: the last holds what came after
    std::vector<int> reads;
};

// Reads and checks a whole replay file. On failure returns false and sets error to one sentence
// naming the file and what is wrong with it (not a replay, another format, another stage, cut short,
// a line that belongs to no replay, too large).
bool ReadReplayFile(const char* path, Replay* replay, std::string* error);

// A number as replay files and stage-sim's input lines write it: decimal, or 0x and hex digits (or
// bare hex digits when bareHex, as in the `random` lines), no larger than max. False for anything
// else, a sign or a blank included. Used by the replay reader and stage-sim.
bool ParseNumber(const std::string& text, std::uint64_t max, std::uint64_t* value, bool bareHex = false);

// ---- Recording (called by the shell) -------------------------------------------------------------

// Writes the header to the open file (taking it over) and records every query from now on.
// recorded is the date shown in the header.
void StartReplayRecording(std::FILE* file, int animal, const char* recorded);
// Writes the last lines and closes the file. Returns false when any write failed (the file is then
// incomplete; writing stopped at the first failure) and sets writeError to its errno.
bool FinishReplayRecording(ReplayOutcome outcome, int* writeError = nullptr);
bool ReplayRecording();
// Frames written so far by the recording under way.
int ReplayFramesRecorded();

// ---- Playback (called by the shell and stage-sim) ------------------------------------------------

// Puts back what the stage takes over from the game before it: the generator, the animal chosen and
// the velocities. Call after LoadAssets, before RunStage.
void RestoreStageStart(const Replay& replay);
// Answers the stage's queries from the replay (kept, not copied) until StopReplayPlayback. The real
// keyboard then sets nothing; Escape on it stops the playback (the stage quits at once).
void StartReplayPlayback(const Replay* replay);
// What the playback showed: whether it played exactly as recorded (same frames, same outcome) or was
// stopped with Escape.
struct ReplayPlaybackResult {
    int framesPresented;
    bool stopped;               // Escape on the real keyboard
    bool diverged;              // the stage asked for more frames than the file holds
    double slowestFrameSeconds; // wall-clock time of the slowest frame (the last one's not counted)
    int slowestFrame;           // its number from 0, or -1 when fewer than two frames were played
};
ReplayPlaybackResult StopReplayPlayback();

// ---- The replay directory (the shell's) ----------------------------------------------------------

constexpr int ReplaysKept = 50;

// ${XDG_STATE_HOME:-~/.local/state}/barnstorm/replays, or "" when neither variable gives a place.
std::string ReplayDirectory();
// Starts recording a stage game into a new file in the directory (created when missing), named
// YYYY-MM-DD_HH-MM-SS-animal while it is being written. When the directory or the file cannot be
// written, says so in Log.txt (once per run) and the game plays on unrecorded.
void BeginStageRecording(int animal);
// Finishes the file, renames it ...-animal-outcome.replay and removes all but the latest ReplaysKept
// replays. A recording whose writing failed is removed instead.
void EndStageRecording(ReplayOutcome outcome);
// Removes the oldest replays (by the time they were written) beyond keep; other files stay.
void PruneReplays(const std::string& directory, int keep);
