// What a frame of the game costs on one core: the real stage loop on the headless platform (input,
// simulation and all drawing into the back buffer; presenting is free there), and the motion law alone.
//   build/bench/stage-bench            (run from the repository root so the pictures load)
#include "assets/assets.h"
#include "kit/kit.h"
#include "kit/platform/headless/headless.h"
#include "main/game.h"
#include "stage/debris.h"
#include "stage/motion.h"
#include "stage/player.h"
#include "stage/sheepdog.h"
#include "stage/stage_loop.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int WarmUpFrames = 3000;   // the storm reaches its steady size well before this
constexpr float Unkillable = 1.0e9f; // the animal must outlive the measurement

bool kitUp = false;

void StartKit() {
    if (kitUp) return;
    if (KitInit() != 0) std::fprintf(stderr, "the headless kit did not start\n");
    SeedRandom(42);
    LoadAssets();
    if (BackgroundImage == InvalidImage)
        std::fprintf(stderr, "pictures not found: run from the repository root\n");
    kitUp = true;
}

struct Run {
    benchmark::State* state = nullptr; // null while warming up
    int framesLeft = 0;
};

// Called after every presented frame: while warming up it counts frames down; while measuring, each
// frame is one benchmark iteration. Either way the window closes when it is done, ending the mode.
void OnPresent(void* context) {
    auto* run = static_cast<Run*>(context);
    // The boss run ends after 60 s of play; its clock is held so the chase goes on being measured.
    if (StageMode == BossRun) Elapsed = 0.0;
    const bool more = run->state ? run->state->KeepRunning() : --run->framesLeft > 0;
    if (!more) HeadlessRequestClose();
}

void PlayMode(int mode, Run& run) {
    HeadlessReset();
    HeadlessHooks hooks;
    hooks.context = &run;
    hooks.onPresent = OnPresent;
    HeadlessSetHooks(hooks);
    StageMode = mode;
    RunStageMode();
}

// Sets up the mode as the game would, warms the storm up, then measures one frame per iteration.
void MeasureMode(benchmark::State& state, int mode) {
    StartKit();
    Character = Cow;
    InitPlayer();
    Player.hitPoints = Unkillable;
    DebrisArray.clear();
    SheepdogList.clear();
    if (mode == BossRun) SheepdogList.push_back(NewSheepdog);
    Run warmUp;
    warmUp.framesLeft = WarmUpFrames;
    PlayMode(mode, warmUp);
    const double debrisBefore = static_cast<double>(DebrisArray.size());
    Run measured;
    measured.state = &state;
    // The first KeepRunning starts the clock at the first presented frame, after the mode's set-up.
    PlayMode(mode, measured);
    state.counters["debris"] = debrisBefore;
    state.counters["debris_end"] = static_cast<double>(DebrisArray.size());
    state.counters["capacity"] = static_cast<double>(DebrisArray.capacity());
}

void StageRunFrame(benchmark::State& state) {
    MeasureMode(state, StageRun);
}
void BossRunFrame(benchmark::State& state) {
    MeasureMode(state, BossRun);
}

// The motion law alone: bodies advanced per second, and a frame's cost for n bodies.
void AdvanceBodies(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    std::vector<Debris> bodies(count);
    for (size_t i = 0; i < count; ++i)
        InitDebris(bodies[i], static_cast<int>(i % DebrisKindCount), 0.0f, 300.0f);
    WindSpeed = -500.0f;
    for (auto _ : state) {
        for (Debris& body : bodies)
            AdvanceBody(body, WindSpeed);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(count));
}

} // namespace

BENCHMARK(StageRunFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BossRunFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(AdvanceBodies)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
