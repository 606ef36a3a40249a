// The rancher's sheepdog: the Sheepdog record, its states, the global SheepdogList and the once-per-
// frame behaviour. The dog walks in from the right, pauses, then runs from one side of the field to
// the other and back, pausing at each end, and may jump once per run when it comes near the animal.
// The stage loop creates it for the boss run, draws it and tests its contact with the animal.
#pragma once

#include <cstdint>
#include <list>

// SheepdogState values; no other value is ever stored.
constexpr std::int32_t DogEnter = 1; // walks left from its creation place into the field
constexpr std::int32_t DogPause = 2; // stands for DogPauseFrames
constexpr std::int32_t DogRun = 4;   // runs towards the far side of the field; may jump once

// One dog. Field order is part of the record's definition; keep it.
struct Sheepdog {
    float x;  // world x of the centre
    float y;  // height of the centre above the ground; 0 on the ground
    float vx; // units per second; used only in the air
    float vy; // units per second, upward positive
    float mass;
    float drag;
    float jumpSpeed;
    std::int32_t maxJumps;
    std::int32_t jumpsLeft;
    std::int32_t jumpCooldown;
    std::int32_t cooldownLeft;
    std::int32_t jumpRange;   // drawn (0-180) when a run begins; above 60 it allows one jump
    std::int32_t state;       // DogEnter, DogPause or DogRun
    std::int32_t stateFrames; // frames since the state began
    std::int32_t facing;      // 0 running right, 1 running left; the picture's mirror flag
};

// A new dog, just beyond the right edge of the screen. The fields created at 0 get their working
// values from the first updates (the first one lands the dog and gives it its jump).
constexpr Sheepdog NewSheepdog{
    .x = 650.0f,
    .y = 0.0f,
    .vx = 0.0f,
    .vy = 0.0f,
    .mass = 20.0f,
    .drag = 0.005f,
    .jumpSpeed = 150.0f,
    .maxJumps = 1,
    .jumpsLeft = 0,
    .jumpCooldown = 50,
    .cooldownLeft = 0,
    .jumpRange = 0,
    .state = DogEnter,
    .stateFrames = 0,
    .facing = 0,
};

constexpr float DogStep = 5.0f;         // units per frame, on the ground and in the air
constexpr float DogFieldRight = 590.0f; // entering ends left of it; a run to the right turns past it
constexpr float DogFieldLeft = 50.0f;   // a run to the left turns past it
constexpr std::int32_t DogPauseFrames = 60;
constexpr int DogJumpRangeMax = 180;         // jumpRange is RandomUpTo(DogJumpRangeMax)
constexpr std::int32_t DogJumpRangeMin = 60; // a run whose jumpRange is not above this never jumps

// The dogs in play, in insertion order. Emptied by RunStage and RunBossStage; RunBossStage appends the
// one dog of the boss run.
extern std::list<Sheepdog> SheepdogList;

// One frame of one dog, given the animal's x after its own update this frame: the command of the
// state (and the jump request when the animal is nearer than jumpRange), the step, flight under the
// global WindSpeed while in the air, jump or landing, then the state's transition. Entering DogRun
// draws jumpRange with RandomUpTo, after the frame's spawn and wind draws.
void UpdateSheepdog(Sheepdog& dog, float playerX);
