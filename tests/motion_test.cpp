#include "stage/motion.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct Body {
    float x, y, vx, vy, mass, drag;
};

// The position step must use the velocity as stored (a float), not the last sub-step's double. This
// leaf, one frame in the storm, is the case GCC 12's SLP vectorizer got wrong at -O2/-O3.
TEST(Motion, PositionMovesByTheStoredFloatVelocity) {
    Body leaf{-0x1.5cee6cp+2f, 0x1.4d9a54p+9f, -0x1.f44528p+6f, -0x1.a9695ap+3f, 0.01f, 0.0001f};
    const float x0 = leaf.x, y0 = leaf.y;
    AdvanceBody(leaf, -500.0f);
    volatile float storedVx = leaf.vx, storedVy = leaf.vy; // read back from memory, as stored
    EXPECT_EQ(leaf.vx, -0x1.26433ap+7f);
    EXPECT_EQ(leaf.x,
              static_cast<float>(static_cast<double>(x0) + static_cast<double>(storedVx) * (1.0 / 60.0)));
    EXPECT_EQ(leaf.x, -0x1.f9df14p+2f);
    EXPECT_EQ(leaf.y,
              static_cast<float>(static_cast<double>(y0) + static_cast<double>(storedVy) * (1.0 / 60.0)));
}

// Bodies flown together, four at a time and the rest alone, end each exactly where it ends flown
// alone, bit for bit, over many frames: the storm's kinds, the SLP case's leaf, a body at rest, one
// rising fast, one with no drag, in winds either way and none.
TEST(Motion, BodiesFlownTogetherMoveAsEachAlone) {
    const Body kinds[] = {{-0x1.5cee6cp+2f, 0x1.4d9a54p+9f, -0x1.f44528p+6f, -0x1.a9695ap+3f, 0.01f, 0.0001f},
                          {100.0f, 300.0f, 0.0f, 0.0f, 1.0f, 0.001f},
                          {-40.0f, 12.5f, 250.0f, 400.0f, 7.0f, 0.001f},
                          {3.0f, 0.0f, -0.0f, 0.0f, 1.0f, 0.0f},
                          {5e3f, 480.0f, -1e3f, -900.0f, 0.01f, 0.0001f},
                          {0.1f, 1.0f, 1e-30f, -1e-30f, 7.0f, 0.001f},
                          {9999.0f, 200.0f, 80.0f, -20.0f, 1.0f, 0.001f}};
    for (const float wind : {-500.0f, 0.0f, 320.0f}) {
        SCOPED_TRACE(wind);
        std::vector<Body> alone(std::begin(kinds), std::end(kinds)), together = alone;
        for (int frame = 0; frame < 240; ++frame) {
            for (Body& body : alone)
                AdvanceBody(body, wind);
            AdvanceBodies(together.data(), together.size(), wind);
        }
        for (size_t i = 0; i < alone.size(); ++i) {
            SCOPED_TRACE(i);
            for (const auto field : {&Body::x, &Body::y, &Body::vx, &Body::vy})
                EXPECT_EQ(std::bit_cast<std::uint32_t>(together[i].*field),
                          std::bit_cast<std::uint32_t>(alone[i].*field));
        }
    }
}

TEST(Motion, ABodyAtRestIsCarriedOffByTheWind) {
    Body body{0.0f, 300.0f, 0.0f, 0.0f, 0.01f, 0.0001f}; // drag / mass = 0.01
    AdvanceBody(body, -500.0f);
    EXPECT_NEAR(body.vx, -38.5, 0.05);
    EXPECT_NEAR(body.vy, -3.33, 0.005);
    // Moved by the end-of-frame velocity, not by the frame's average (which would be about half).
    EXPECT_EQ(body.x, static_cast<float>(body.vx / 60.0));
    EXPECT_EQ(body.y, static_cast<float>(300.0 + body.vy / 60.0));
}

TEST(Motion, AFallingBodyApproachesTerminalSpeedAndLandsOnItsHundredFiftySeventhFrame) {
    Body body{0.0f, 300.0f, 0.0f, 0.0f, 0.01f, 0.0001f};
    const double terminal = -std::sqrt(200.0 / 0.01);
    int frames = 0;
    float previousVy = 0.0f;
    while (body.y >= 0.0f) {
        AdvanceBody(body, -500.0f);
        ++frames;
        ASSERT_LT(body.vy, previousVy) << "frame " << frames; // still speeding up...
        ASSERT_GT(body.vy, terminal) << "frame " << frames;   // ...but never past terminal speed
        previousVy = body.vy;
        ASSERT_LE(frames, 157);
    }
    EXPECT_EQ(frames, 157);
    EXPECT_NEAR(body.vx, -465.0, 1.0);
    EXPECT_NEAR(body.vy, terminal, 0.5);
}

TEST(Motion, DragBrakesARisingBodyOnTopOfGravity) {
    Body body{0.0f, 0.0f, 0.0f, 500.0f, 1.0f, 0.001f};
    AdvanceBody(body, 0.0f);
    EXPECT_NEAR(body.vy, 492.6, 0.05); // a loss of about 7.4, against 3.33 from gravity alone
    EXPECT_EQ(body.vx, 0.0f);
}

TEST(Motion, WithoutSlipOrDragOnlyGravityActs) {
    Body withWind{10.0f, 50.0f, -500.0f, 0.0f, 1.0f, 0.001f};
    AdvanceBody(withWind, -500.0f);
    EXPECT_EQ(withWind.vx, -500.0f);

    Body noDrag{10.0f, 50.0f, 123.0f, 0.0f, 1.0f, 0.0f};
    for (int frame = 1; frame <= 3; ++frame) {
        AdvanceBody(noDrag, 800.0f);
        EXPECT_EQ(noDrag.vx, 123.0f);
        EXPECT_NEAR(noDrag.vy, -200.0 / 60.0 * frame, 1e-4);
    }
}

TEST(Motion, TheGroundIsTheCallersBusiness) {
    Body below{0.0f, -5.0f, 0.0f, 0.0f, 1.0f, 0.001f};
    AdvanceBody(below, -500.0f);
    EXPECT_LT(below.y, -5.0f);
    EXPECT_LT(below.x, 0.0f);
}

struct Jumper {
    float y = 0.0f, vx = 0.0f, vy = 0.0f;
    std::int32_t jumpsLeft = 0, cooldownLeft = 0;
    float jumpSpeed = 180.0f;
    std::int32_t maxJumps = 2, jumpCooldown = 10;
};

// The three cases, in their order of precedence.
TEST(Motion, JumpComesBeforeLandingAndLandingBeforeCooldown) {
    struct Case {
        const char* name;
        Jumper before;
        bool asked;
        Jumper after;
    };
    const Case cases[] = {
        {"jump from the ground", {0, 5, 0, 2, 0}, true, {3, 5, 180, 1, 9}},
        {"jump from below the ground", {-4, 5, -50, 1, 0}, true, {-1, 5, 180, 0, 9}},
        {"no jumps left: lands", {-4, 5, -50, 0, 0}, true, {0, 0, 0, 2, 0}},
        {"cooling down: lands", {-4, 5, -50, 1, 3}, true, {0, 0, 0, 2, 0}},
        {"not asked: lands", {0, 5, -50, 1, 0}, false, {0, 0, 0, 2, 0}},
        {"in the air: cooldown runs", {7, 5, -50, 1, 3}, true, {7, 5, -50, 1, 2}},
        {"in the air, cooldown 0: stays 0", {7, 5, -50, 0, 0}, true, {7, 5, -50, 0, 0}},
    };
    for (const Case& c : cases) {
        Jumper j = c.before;
        JumpOrLand(JumpingBodyOf(j), c.asked);
        EXPECT_EQ(j.y, c.after.y) << c.name;
        EXPECT_EQ(j.vx, c.after.vx) << c.name;
        EXPECT_EQ(j.vy, c.after.vy) << c.name;
        EXPECT_EQ(j.jumpsLeft, c.after.jumpsLeft) << c.name;
        EXPECT_EQ(j.cooldownLeft, c.after.cooldownLeft) << c.name;
    }
}

} // namespace
