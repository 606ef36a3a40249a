// The stage loop: one frame loop, RunStageMode, that plays the four stage modes, and the two scene
// functions that call it. Each frame reads the input, may spawn a piece of debris and change the wind,
// moves the animal, the debris and the sheepdog, scrolls the camera, draws, tests contacts, counts the
// timers down and decides whether the mode ends. All random numbers come from the kit's generator,
// drawn in a fixed order within a frame: the spawn's, then the wind's, then the sheepdog's.
#pragma once

#include "input/input.h"
#include "stage/player.h"
#include "stage/stage_state.h"

#include <cstdint>

// World x drawn at the left edge of the screen; follows the animal in StageRun only.
extern float CameraX;
// Frames left in which contacts are not tested after a damaging hit; counts down in every mode.
extern std::int32_t InvincibleFrames;
// The running mode's death fade (0 while the animal lives, then 1 up to 255) and its clock in seconds
// (one FrameTime per presented frame while the animal lives). Both are reset by every mode's set-up
// and written only by the stage loop.
extern std::int32_t FadeCounter;
extern double Elapsed;

// How a stage game ended. A quit in an intro ends only the intro, so it is no end of the game.
enum class StageEnding : std::int32_t { Playing, Died, Ending, Quit };

// The stage game under way, or the last one: how it ended and how many frames its two runs played.
// Started afresh by RunStage; the ending is set when StageRun ends without the goal, or when BossRun
// ends. The shell reads it once a stage scene has returned (a replay's outcome, the records); the run
// timer reads it while the game plays.
struct StageGameRecord {
    StageEnding ending;       // Playing until the game's last run mode has returned
    std::int32_t runFrames;   // frames StageRun played, from its first to the goal's or the last
    std::int32_t chaseFrames; // frames BossRun played, the ending's frame included; 0 before the chase
    bool reachedGoal;         // StageRun ended at the goal
    float farthestX;          // the animal's farthest x after a frame of StageRun (past GoalX at the goal)
};
extern StageGameRecord StageGame;

// What one line of a stage trace shows: the mode, the animal, the wind, the camera, the timers, the
// debris as a count and sums of positions (in array order, in double), and the first dog. Read by
// stage-sim once a frame, and by tests that compare runs frame by frame.
struct StageTrace {
    int mode;
    PlayerRecord player;
    float wind;
    float cameraX;
    std::int32_t invincible;
    std::int32_t fade;
    int debrisCount;
    double debrisSumX, debrisSumY;
    bool hasDog;
    float dogX, dogY;
    std::int32_t dogState;
};
StageTrace TraceStage();

constexpr float StartX = 300.0f;  // the animal's x at the start of every mode
constexpr float GoalX = 10000.0f; // passing it ends StageRun
constexpr double IntroWaitSeconds = 3.0;
constexpr double BossRunSeconds = 60.0;
constexpr std::int32_t FadeEnd = 255;
constexpr std::int32_t InvincibleAfterHit = 120;
constexpr double ContactDistance = 40.0; // between centres; strictly nearer touches
constexpr float SheepdogDamage = 2.0f;
constexpr int FullBarSquares = 64;

// Plays the mode in StageMode until it ends. Returns 0 (Title) when the mode is over (an intro's key,
// the end of the death fade, or the ending picture), 3 (BossStage) when the animal passed GoalX, and
// 4 (Quit) when Escape is down at the top of a frame or the window is closing.
int RunStageMode();

// Scene Stage: plays the stage music once, sets the animal up from Character, empties the debris and
// the dogs, then StageIntro and StageRun. Returns StageRun's result: Title, BossStage or Quit. A quit
// during the intro ends only the intro.
int RunStage();

// Scene BossStage: BossIntro, then one new sheepdog, the boss music looping, and BossRun. Returns
// BossRun's result: Title or Quit. Hit points, velocities and debris carry over from the stage.
int RunBossStage();

// ---- A stage game without drawing -------------------------------------------------------------
// The ghost's way (and the tests') to play a stage game a frame at a time, as RunStage and
// RunBossStage play it, with the very steps of a drawn frame in the same order, but drawing nothing,
// presenting nothing, playing no music and waiting for nothing. Only the state changes: every global
// of the stage and the kit's generator, as in a drawn game.

// What RunStage does before its intro's first frame: the animal set up from Character, no debris, no
// dogs, StageIntro set up, the game's record afresh.
void BeginStageGame();
// Plays one frame with the command (the command a drawn frame reads at its top). When the frame ends
// its mode, the next mode is set up at once, as the scene functions and the scene sequence would: a
// quit in an intro ends the intro; StageRun at the goal leads to BossIntro, BossIntro to BossRun with
// its dog.
enum class StageStep {
    Played,   // the frame played on: a drawn game would have presented it
    ModeOver, // it ended its mode, and the next one is set up
    GameOver, // it ended the game (StageGame.ending says how), or the game was over: nothing played
};
StageStep StepStageGame(StageCommand command);

// The hit-point bar text: round(hitPoints) full-width squares (UTF-8), halves rounded up; empty for a
// count below 1, at most FullBarSquares. Points into a static string, so drawing it allocates nothing.
const char* HitPointBar(float hitPoints);
