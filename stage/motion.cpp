#include "stage/motion.h"

#include <cmath>

// Every line is computed in double and rounded to float where it is stored, so each sub-step starts
// from the float the previous one left, and the position moves by the stored float velocity. This
// file must be built without GCC's SLP vectorizer (see CMakeLists.txt), which would otherwise move the
// position by the last unrounded double velocity; motion_test pins that case.
namespace {

// One sub-step of a body's velocity, k its drag over its mass and w the wind.
inline void Substep(double k, double w, float& vx, float& vy) {
    const double oldVx = vx;
    const double oldVy = vy;
    const double slip = oldVx - w;
    vx = static_cast<float>(oldVx - k * slip * std::fabs(slip) * SubstepTime);
    vy = static_cast<float>(oldVy - (k * oldVy * std::fabs(oldVy) + Gravity) * SubstepTime);
}

// A position moved for one frame by the velocity stored at its end.
inline float Moved(float at, float velocity) {
    return static_cast<float>(static_cast<double>(at) + static_cast<double>(velocity) * FrameTime);
}

} // namespace

void AdvanceBody(float& x, float& y, float& vx, float& vy, float mass, float drag, float wind) {
    const double k = static_cast<double>(drag) / static_cast<double>(mass);
    const double w = wind;
    float newVx = vx;
    float newVy = vy;
    for (int step = 0; step < SubstepsPerFrame; ++step)
        Substep(k, w, newVx, newVy);
    vx = newVx;
    vy = newVy;
    x = Moved(x, newVx);
    y = Moved(y, newVy);
}

// The same steps, for four bodies at once: each body's sub-steps are a chain of roundings that must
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
    for (int step = 0; step < SubstepsPerFrame; ++step)
        for (std::size_t j = 0; j < BodiesAtOnce; ++j)
            Substep(k[j], w, newVx[j], newVy[j]);
    for (std::size_t j = 0; j < BodiesAtOnce; ++j) {
        const BodyFields& body = bodies[j];
        *body.vx = newVx[j];
        *body.vy = newVy[j];
        *body.x = Moved(*body.x, newVx[j]);
        *body.y = Moved(*body.y, newVy[j]);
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
