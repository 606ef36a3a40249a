// The two values the stage loop sets and the stage modules read within a frame: the mode being played
// and the wind. They live below the loop so that the modules it calls (player, debris, sheepdog) need
// nothing of it, and the stage's include graph runs one way: stage_loop -> player, debris, sheepdog
// -> stage_state, motion.
#pragma once

// StageMode values. The intros show the story and wait for a key; the runs are played.
constexpr int StageIntro = 0;
constexpr int StageRun = 1; // the scrolling run to the goal
constexpr int BossIntro = 2;
constexpr int BossRun = 3; // 60 seconds with the rancher's sheepdog

// The mode RunStageMode plays; set only by RunStage and RunBossStage before each call. The player's
// bounds depend on it.
extern int StageMode;
// Units per second, negative to the left; every body of a frame flies in the same wind. Set by the
// stage loop at the start of every mode and when the wind changes.
extern float WindSpeed;

constexpr float StartWind = -500.0f; // WindSpeed at the start of every mode
