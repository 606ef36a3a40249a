/*
 * Runs one complete RunGame() call under scripted input and records what was shown. RunGame()
 * holds control until the game is over, so the driver works from inside it: the headless hooks
 * turn each pump, retrace, present and sleep into a call of Act(), which notes the phase, records
 * frames and sets or releases keys. Its state sits in one file-level record that PlayWholeGame()
 * fills before the call and clears after it, so only one game can be driven at a time.
 */
#include "tests/reliability/game_driver.h"

#include "input/input.h"
#include "kit/kit.h"
#include "kit/platform/headless/headless.h"
#include "stage/debris.h"
#include "stage/player.h"
#include "stage/stage_loop.h"
#include "tests/test_support.h"

#include <cstdlib>
#include <cstring>

namespace {

struct Driver {
    const PlayPlan* plan = nullptr;
    const GameHook* hook = nullptr;
    std::vector<std::vector<int>> chords; // menu chords, then the plan's chords after the stage
    size_t nextChord = 0;
    bool stageBegan = false;
    int presentsAtClose = -1;
    GameRun* run = nullptr;
};

// File-level because the hook lambdas capture nothing and have no other way to reach the run.
Driver driver;

bool InStage() {
    const char* audio = HeadlessLastAudioPath();
    return std::strcmp(audio, "data/way.ogg") == 0 || std::strcmp(audio, "data/boss.ogg") == 0;
}

// The phase is inferred: StageMode counts only while a stage track is the last audio, and outside
// the stage the chords already pressed tell the title from the select screen.
GamePhase PhaseNow() {
    if (InStage()) {
        switch (StageMode) {
        case StageIntro:
            return GamePhase::StageIntro;
        case StageRun:
            return GamePhase::StageRun;
        case BossIntro:
            return GamePhase::BossIntro;
        default:
            // The ending has no StageMode of its own here; it is the boss mode with its time used
            // up.
            return Elapsed > BossRunSeconds ? GamePhase::Ending : GamePhase::BossRun;
        }
    }
    if (driver.stageBegan) return GamePhase::AfterStage;
    return driver.nextChord == 0 ? GamePhase::Title : GamePhase::Select;
}

// Anything the any-key wait would see as held: a key, or a joypad's button or stick.
bool AnythingHeld() {
    if (HeadlessAnyKeyDown()) return true;
    for (int n = 1; n <= GetJoypadCount(); ++n) {
        JoypadReading pad;
        if (ReadJoypad(n, &pad) == 0 &&
            (pad.buttons != 0 || ScaleAxis(pad.axisX) != 0 || ScaleAxis(pad.axisY) != 0))
            return true;
    }
    return false;
}

// The keys of the stage mode about to be played: everything else is let go.
void HoldStageKeys() {
    // StageMode indexes the four entries of stageKeys, so any other value must stop here.
    if (StageMode < StageIntro || StageMode > BossRun) return;
    const int wanted = driver.plan->stageKeys[StageMode];
    // Codes start at 1, so a planned key of 0 matches none and every key is let go.
    for (int code = 1; code < KeyCount; ++code)
        HeadlessSetKey(code, code == wanted);
}

void Notice(GamePhase phase) {
    if (driver.run->phases.empty() || driver.run->phases.back() != phase) {
        bool seen = false;
        for (GamePhase p : driver.run->phases)
            seen = seen || p == phase;
        if (!seen) driver.run->phases.push_back(phase);
    }
}

void Act(GameEvent event) {
    // Stays set once the stage has been seen, so that later menus count as AfterStage and not as
    // Title or Select.
    if (InStage()) driver.stageBegan = true;
    const GamePhase phase = PhaseNow();
    Notice(phase);
    if (event == GameEvent::Present) {
        driver.run->frames.push_back(FrameRecord{phase, Player.x, Player.y, Player.hitPoints, FadeCounter,
                                                 static_cast<int>(DebrisArray.size()), Elapsed});
        if (phase == GamePhase::Ending) driver.run->won = true;
        if (InStage() && FadeCounter >= FadeEnd - 1) driver.run->died = true;
    }
    if ((event == GameEvent::Present || event == GameEvent::Retrace) && InStage()) HoldStageKeys();
    // Each sleep does one thing: release, press or close. For Z, Right, Z that gives press Z,
    // release, press Right, release, press Z.
    if (event == GameEvent::Sleep) {
        if (AnythingHeld()) {
            HeadlessReleaseAllKeys();
        } else if (driver.nextChord < driver.chords.size()) {
            for (int code : driver.chords[driver.nextChord])
                HeadlessSetKey(code, true);
            ++driver.nextChord;
        } else {
            HeadlessRequestClose();
        }
    }
    // An empty std::function throws when called, hence the second test. Once the hook has asked to
    // close it is not called again, though frames may still be presented.
    if (driver.hook && *driver.hook && driver.presentsAtClose < 0 && (*driver.hook)(event, phase)) {
        HeadlessRequestClose();
        driver.presentsAtClose = HeadlessPresentedFrames();
    }
}

} // namespace

const char* PhaseName(GamePhase phase) {
    // Indexed by the enum's value, so the order must match GamePhase.
    static const char* const names[] = {"title",      "select",   "stage intro", "stage run",
                                        "boss intro", "boss run", "ending",      "after the stage"};
    return names[static_cast<int>(phase)];
}

// Found with stage-sim: with these seeds and keys the cow and the chicken run right through the storm
// past the goal, then dodge the dog for a minute (or die trying). The traces are reproduced by
// tests/reliability/find_plans.sh.
namespace {
// Right held through every mode of both stages: the whole plan but for the seed and the ending.
PlayPlan RunningRight(int animal, int seed) {
    PlayPlan plan;
    plan.animal = animal;
    plan.seed = seed;
    for (int mode : {StageIntro, StageRun, BossIntro, BossRun})
        plan.stageKeys[mode] = KeyRightArrow;
    return plan;
}
} // namespace

PlayPlan WinningPlan(int animal) {
    PlayPlan plan = RunningRight(animal, animal == Cow ? 2 : 52);
    // A win stops first at the ending's any-key wait, which X answers; Escape is for the title. A
    // lost game needs only the Escape.
    plan.afterStage = {{KeyX}, {KeyEscape}};
    return plan;
}

PlayPlan LosingPlan(int animal) {
    PlayPlan plan = RunningRight(animal, animal == Cow ? 3 : 5);
    plan.afterStage = {{KeyEscape}};
    return plan;
}

GameRun PlayWholeGame(const PlayPlan& plan, const GameHook& hook) {
    GameRun run;
    HeadlessReset();
    driver = Driver{};
    driver.plan = &plan;
    driver.hook = &hook;
    driver.run = &run;
    driver.chords = plan.menuChords;
    if (driver.chords.empty())
        driver.chords = {{KeyZ}, {plan.animal == Cow ? KeyRightArrow : KeyLeftArrow}, {KeyZ}};
    // A winning plan with default menus makes five chords; the next sleep with nothing held then
    // closes the window.
    for (const auto& chord : plan.afterStage)
        driver.chords.push_back(chord);

    HeadlessHooks hooks;
    hooks.onPump = [](void*) { Act(GameEvent::Pump); };
    hooks.onRetrace = [](void*) { Act(GameEvent::Retrace); };
    hooks.onPresent = [](void*) { Act(GameEvent::Present); };
    hooks.onSleep = [](void*) { Act(GameEvent::Sleep); };
    HeadlessSetHooks(hooks);

    Character = Chicken; // as at start-up
    GameOptions options;
    options.seedGiven = true;
    options.seed = static_cast<std::uint32_t>(plan.seed);
    options.language = plan.language;
    run.result = RunGame(options);
    // Counts only from a close the hook asked for; when the plan merely runs out, framesAfterClose
    // stays -1.
    if (driver.presentsAtClose >= 0)
        run.framesAfterClose = HeadlessPresentedFrames() - driver.presentsAtClose;
    // The record points at the local run and the caller's plan and hook, so it must not outlive
    // this call.
    driver = Driver{};
    HeadlessReset();
    return run;
}
