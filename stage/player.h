// The player's animal: the global Player record, the cow and chicken profiles that fill it, and the
// per-frame update that steps, flies, jumps and lands it. The stage loop draws it, puts it back at
// its start place at every stage mode and takes hit points off it on contact.
#pragma once

#include <cstdint>

// Field order is part of the record's definition; keep it.
struct PlayerRecord {
    std::int32_t character; // the Character the profile was filled for; selects the picture
    float mass;
    float drag;
    float jumpSpeed;       // upward speed a jump gives, units per second
    std::int32_t maxJumps; // jumps allowed between two landings
    std::int32_t jumpsLeft;
    std::int32_t jumpCooldown; // frames from one jump to the earliest next one
    std::int32_t cooldownLeft; // counts down to 0; a jump needs it at 0
    float x;                   // world units; grows to the right
    float y;                   // height above the ground; 0 on the ground
    float vx;                  // units per second
    float vy;                  // units per second, upward positive
    std::int32_t facing;       // 1 after a step left, 0 after a step right; the picture's mirror flag
    float hitPoints;           // the animal dies at 0 or below
};

// Alive for the whole process; filled by InitPlayer, moved by UpdatePlayer, placed and hurt by the
// stage loop. Hit points, velocities, jumps and cooldown carry over from the stage into the boss stage.
extern PlayerRecord Player;

constexpr float PlayerStep = 6.0f;      // units per frame while a direction is held
constexpr float PlayerBossRightX = 640; // the boss field's right bound; the left bound is 0 in both runs

// Fills the profile fields (character, mass, drag, jumpSpeed, maxJumps, jumpsLeft = 0, jumpCooldown,
// cooldownLeft = jumpCooldown, hitPoints) from the global Character. Position, velocities and facing
// are left alone. Called by RunStage once per stage scene.
void InitPlayer();

// One frame of the animal with the frame's InputState: steps (Left, then Right), bounds for the
// current StageMode, flight under the global WindSpeed while in the air, then jump or landing.
// Called by the stage loop in StageRun and BossRun while the animal is alive.
void UpdatePlayer(int input);
