#include "stage/player.h"

#include "common/game_state.h"
#include "input/input.h"
#include "kit/kit.h"
#include "stage/motion.h"
#include "stage/stage_state.h"

PlayerRecord Player;

namespace {

struct Profile {
    float mass;
    float drag;
    float jumpSpeed;
    std::int32_t maxJumps;
    std::int32_t jumpCooldown;
    float hitPoints;
};

// The cow is heavy and barely feels the wind; the chicken feels it ten times as hard, jumps three
// times in the air, at least 30 frames apart, and has half the hit points.
constexpr Profile Profiles[] = {
    {500.0f, 0.01f, 180.0f, 1, 0, 20.0f}, // Cow
    {5.0f, 0.001f, 200.0f, 3, 30, 10.0f}, // Chicken
};

} // namespace

void InitPlayer() {
    Player.character = Character;
    Player.jumpsLeft = 0;
    // A Character that is neither animal cannot come from the select screen; the profile then stays.
    if (Character == Cow || Character == Chicken) {
        const Profile& p = Profiles[Character];
        Player.mass = p.mass;
        Player.drag = p.drag;
        Player.jumpSpeed = p.jumpSpeed;
        Player.maxJumps = p.maxJumps;
        Player.jumpCooldown = p.jumpCooldown;
        Player.hitPoints = p.hitPoints;
    }
    // A new stage starts with the cooldown running, so the first update lands rather than jumps.
    Player.cooldownLeft = Player.jumpCooldown;
}

void UpdatePlayer(int input) {
    if (input & InputLeft) {
        Player.facing = 1;
        Player.x = Player.x - PlayerStep;
    }
    if (input & InputRight) {
        Player.facing = 0;
        Player.x = Player.x + PlayerStep;
    }
    // The bounds hold before the flight step, so the wind may carry the animal past them for a frame.
    if (StageMode == StageRun) {
        if (Player.x < 0.0f) Player.x = 0.0f;
    } else if (StageMode == BossRun) {
        if (Player.x < 0.0f)
            Player.x = 0.0f;
        else if (Player.x > PlayerBossRightX)
            Player.x = PlayerBossRightX;
    }
    // On the ground the wind does not push the animal at all.
    const bool inTheAir = Player.y > 0.0f;
    if (inTheAir) AdvanceBody(Player, WindSpeed);
    switch (JumpOrLand(JumpingBodyOf(Player), (input & InputButton1) != 0)) {
    case JumpCase::Jumped:
        PlayEffect(Player.character == Cow ? EffectJumpCow : EffectJumpChicken);
        break;
    case JumpCase::OnTheGround:
        if (inTheAir) PlayEffect(EffectLand); // the frame it comes down, not every frame it stands
        break;
    case JumpCase::InTheAir:
        break;
    }
}
