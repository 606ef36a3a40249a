#include "stage/motion.h"

#include <cmath>

// Every line is computed in double and rounded to float where it is stored, so each sub-step starts
// from the float the previous one left, and the position moves by the stored float velocity. This
// file must be built without GCC's SLP vectorizer (see CMakeLists.txt), which would otherwise move the
// position by the last unrounded double velocity; motion_test pins that case.
void AdvanceBody(float& x, float& y, float& vx, float& vy, float mass, float drag, float wind) {
    const double k = static_cast<double>(drag) / static_cast<double>(mass);
    const double w = wind;
    float newVx = vx;
    float newVy = vy;
    for (int step = 0; step < SubstepsPerFrame; ++step) {
        const double oldVx = newVx;
        const double oldVy = newVy;
        const double slip = oldVx - w;
        newVx = static_cast<float>(oldVx - k * slip * std::fabs(slip) * SubstepTime);
        newVy = static_cast<float>(oldVy - (k * oldVy * std::fabs(oldVy) + Gravity) * SubstepTime);
    }
    vx = newVx;
    vy = newVy;
    x = static_cast<float>(static_cast<double>(x) + static_cast<double>(newVx) * FrameTime);
    y = static_cast<float>(static_cast<double>(y) + static_cast<double>(newVy) * FrameTime);
}

// The same lines, for four bodies at once: each body's sub-steps are a chain of roundings that must
// wait each on the last, and four chains keep the processor busy where one leaves it idle.
void AdvanceFourBodies(const BodyFields (&bodies)[BodiesAtOnce], float wind) {
    const double w = wind;
    double k[BodiesAtOnce];
    float newVx[BodiesAtOnce];
    float newVy[BodiesAtOnce];
    for (std::size_t j = 0; j < BodiesAtOnce; ++j) {
        k[j] = static_cast<double>(bodies[j].drag) / static_cast<double>(bodies[j].mass);
        newVx[j] = *bodies[j].vx;
        newVy[j] = *bodies[j].vy;
    }
    for (int step = 0; step < SubstepsPerFrame; ++step) {
        for (std::size_t j = 0; j < BodiesAtOnce; ++j) {
            const double oldVx = newVx[j];
            const double oldVy = newVy[j];
            const double slip = oldVx - w;
            newVx[j] = static_cast<float>(oldVx - k[j] * slip * std::fabs(slip) * SubstepTime);
            newVy[j] = static_cast<float>(oldVy - (k[j] * oldVy * std::fabs(oldVy) + Gravity) * SubstepTime);
        }
    }
    for (std::size_t j = 0; j < BodiesAtOnce; ++j) {
        const BodyFields& body = bodies[j];
        *body.vx = newVx[j];
        *body.vy = newVy[j];
        *body.x =
            static_cast<float>(static_cast<double>(*body.x) + static_cast<double>(newVx[j]) * FrameTime);
        *body.y =
            static_cast<float>(static_cast<double>(*body.y) + static_cast<double>(newVy[j]) * FrameTime);
    }
}

JumpCase JumpOrLand(const JumpingBody& body, bool jumpAsked) {
    if (body.cooldownLeft == 0 && body.jumpsLeft != 0 && jumpAsked) {
        body.jumpsLeft -= 1;
        body.vy = body.jumpSpeed;
        body.cooldownLeft = body.jumpCooldown;
        body.y =
            static_cast<float>(static_cast<double>(body.y) + static_cast<double>(body.jumpSpeed) * FrameTime);
        if (body.cooldownLeft != 0) body.cooldownLeft -= 1;
        return JumpCase::Jumped;
    }
    if (body.y <= 0.0f) {
        body.y = 0.0f;
        body.cooldownLeft = 0;
        body.vx = 0.0f;
        body.jumpsLeft = body.maxJumps;
        body.vy = 0.0f;
        return JumpCase::OnTheGround;
    }
    if (body.cooldownLeft != 0) body.cooldownLeft -= 1;
    return JumpCase::InTheAir;
}
