// Plays the whole program, RunGame() from the title to its return, on the headless platform, as a
// player would: key presses reach the game through the headless keyboard and the real input layer.
// At every any-key wait (title, select, the ending) the driver lets go of what is held and then
// presses the next chord of its plan; during the stage it holds, frame by frame, the keys its plan
// gives for the stage mode being played. When the plan runs out the window is closed.
#pragma once

#include "main/game.h"
#include "tests/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// When the driver acts: what the game just did.
enum class GameEvent { Pump, Retrace, Present, Sleep };

// Where the game stands, as the driver sees it from the outside.
enum class GamePhase { Title, Select, StageIntro, StageRun, BossIntro, BossRun, Ending, AfterStage };
const char* PhaseName(GamePhase phase);

struct PlayPlan {
    int seed = 1;                             // the storm, given to RunGame as --seed gives it
    int animal = Cow;                         // picked on the select screen with Left or Right
    int stageKeys[4] = {};                    // key (DirectInput code, 0 for none) held in each StageMode
    std::vector<std::vector<int>> menuChords; // the title's and the select screen's; empty: Z, the arrow, Z
    std::vector<std::vector<int>> afterStage; // chords for the any-key waits once the stage is over
    std::string language;                     // as --language gives it; empty: the locale's
};

// One presented frame.
struct FrameRecord {
    GamePhase phase;
    float x, y, hitPoints;
    int fade;
    int debris;
    double elapsed;
};

struct GameRun {
    int result = -2;                 // what RunGame returned
    std::vector<FrameRecord> frames; // every presented frame
    std::vector<GamePhase> phases;   // each phase in the order first seen
    int framesAfterClose = -1;       // frames presented after the driver closed the window (-1: it did not)
    bool won = false;                // the ending picture was shown
    bool died = false;               // a death fade ran to its end
};

// Optional extra behaviour: called at every event; return true to close the window there.
using GameHook = std::function<bool(GameEvent event, GamePhase phase)>;

// Keys that win or lose quickly, found with stage-sim by tests/reliability/find_plans.sh.
PlayPlan WinningPlan(int animal);
PlayPlan LosingPlan(int animal);

// Runs RunGame(), seeded as the plan says, on the headless platform (the test must not have started the kit).
// Leaves the headless state reset afterwards.
GameRun PlayWholeGame(const PlayPlan& plan, const GameHook& hook = nullptr);
