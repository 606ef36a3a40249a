// The motion law every flying thing obeys (the animal in the air, each piece of debris, the sheepdog
// in the air), and the jump-and-landing rule the animal and the sheepdog share. No state of its own:
// the bodies live in their owners' records, and the owners decide when to move them and what the
// ground does.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr double FrameTime = 1.0 / 60.0;     // seconds per frame; every step assumes it
constexpr double SubstepTime = 1.0 / 6000.0; // one of the velocity sub-steps of a frame
constexpr int SubstepsPerFrame = 100;        // SubstepsPerFrame * SubstepTime == FrameTime
constexpr double Gravity = 200.0;            // units per second squared, downward

// One frame of flight for the body (x, y, vx, vy) with the given mass (> 0) and drag (>= 0), in the
// wind (units per second, negative to the left). The velocities take 100 sub-steps of quadratic drag
// towards the wind (vertically towards rest) plus gravity, each rounded to float as it is stored;
// the position then moves once by the final stored velocity. Does not look at the ground.
void AdvanceBody(float& x, float& y, float& vx, float& vy, float mass, float drag, float wind);

// The same for any record with the six body fields x, y, vx, vy, mass and drag.
template <class Body> void AdvanceBody(Body& body, float wind) {
    AdvanceBody(body.x, body.y, body.vx, body.vy, body.mass, body.drag, wind);
}

// Four bodies' fields, for AdvanceFourBodies.
constexpr std::size_t BodiesAtOnce = 4;
struct BodyFields {
    float* x;
    float* y;
    float* vx;
    float* vy;
    float mass;
    float drag;
};
// One frame of flight for four distinct bodies, each moved exactly as AdvanceBody moves it alone:
// their sub-steps taken side by side, where one body's each wait on the one before.
void AdvanceFourBodies(const BodyFields (&bodies)[BodiesAtOnce], float wind);

// One frame of flight for each of count records, as AdvanceBody would move each in turn.
template <class Body> void AdvanceBodies(Body* bodies, std::size_t count, float wind) {
    std::size_t i = 0;
    for (; i + BodiesAtOnce <= count; i += BodiesAtOnce) {
        BodyFields fields[BodiesAtOnce];
        for (std::size_t j = 0; j < BodiesAtOnce; ++j) {
            Body& body = bodies[i + j];
            fields[j] = BodyFields{&body.x, &body.y, &body.vx, &body.vy, body.mass, body.drag};
        }
        AdvanceFourBodies(fields, wind);
    }
    for (; i < count; ++i)
        AdvanceBody(bodies[i], wind);
}

// The fields of a record that jumps and lands (the Player, a Sheepdog).
struct JumpingBody {
    float& y;
    float& vx;
    float& vy;
    std::int32_t& jumpsLeft;
    std::int32_t& cooldownLeft;
    float jumpSpeed;
    std::int32_t maxJumps;
    std::int32_t jumpCooldown;
};

// After the frame's flight step: a jump when one is allowed and asked for (even from below the
// ground), otherwise a landing when at or below the ground, otherwise the cooldown runs down.
// The jump is tested first so that a body coming down with the button held takes off again at once,
// and it raises y in its own frame so that the next frame finds the body in the air. Returns the case
// taken, for the sound of it (a landing is taken every frame the body stands).
enum class JumpCase { Jumped, OnTheGround, InTheAir };
JumpCase JumpOrLand(const JumpingBody& body, bool jumpAsked);

template <class Record> JumpingBody JumpingBodyOf(Record& r) {
    return {r.y, r.vx, r.vy, r.jumpsLeft, r.cooldownLeft, r.jumpSpeed, r.maxJumps, r.jumpCooldown};
}
