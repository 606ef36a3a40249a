#include "stage/sheepdog.h"

#include "kit/kit.h"
#include "stage/stage_loop.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

constexpr float FarAway = -5000.0f; // an animal x that never brings the dog to jump

class SheepdogTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        WindSpeed = -500.0f;
    }
};

// A dog running in the given direction from x, on the ground, with its jump given by the landing rule.
Sheepdog RunningDog(float x, int facing, int jumpRange) {
    Sheepdog dog = NewSheepdog;
    dog.x = x;
    dog.state = DogRun;
    dog.facing = facing;
    dog.jumpRange = jumpRange;
    dog.jumpsLeft = dog.maxJumps;
    return dog;
}

TEST_F(SheepdogTest, WalksInPausesThenRunsBackAndForth) {
    SeedRandom(2024);
    const int firstRange = RandomUpTo(DogJumpRangeMax);
    SeedRandom(2024);
    Sheepdog dog = NewSheepdog;
    int update = 0;
    auto step = [&](int times) {
        for (int i = 0; i < times; ++i) {
            UpdateSheepdog(dog, FarAway);
            ++update;
            ASSERT_EQ(dog.y, 0.0f) << "update " << update;
        }
    };
    step(12);
    EXPECT_EQ(dog.state, DogEnter);
    step(1);
    EXPECT_EQ(dog.state, DogPause);
    EXPECT_EQ(dog.x, 585.0f);
    EXPECT_EQ(dog.facing, 1);
    EXPECT_EQ(dog.stateFrames, 0);
    EXPECT_EQ(dog.jumpsLeft, 1); // the first update landed it

    step(59);
    EXPECT_EQ(dog.state, DogPause);
    EXPECT_EQ(dog.stateFrames, 59);
    step(1); // the 73rd update
    EXPECT_EQ(dog.state, DogRun);
    EXPECT_EQ(dog.stateFrames, 0);
    EXPECT_EQ(dog.jumpRange, firstRange);

    // Then 108 frames left to 45, a pause facing right, 110 frames right to 595, a pause facing left,
    // and 110 frames back to 45.
    struct Leg {
        int frames;
        float x;
        int facing;
    };
    const Leg legs[] = {{108, 45.0f, 0}, {110, 595.0f, 1}, {110, 45.0f, 0}};
    for (const Leg& leg : legs) {
        step(leg.frames - 1);
        EXPECT_EQ(dog.state, DogRun) << "leg to " << leg.x;
        step(1);
        EXPECT_EQ(dog.state, DogPause) << "leg to " << leg.x;
        EXPECT_EQ(dog.x, leg.x);
        EXPECT_EQ(dog.facing, leg.facing);
        step(60);
        EXPECT_EQ(dog.state, DogRun);
        EXPECT_EQ(dog.x, leg.x);
        EXPECT_GE(dog.jumpRange, 0);
        EXPECT_LE(dog.jumpRange, DogJumpRangeMax);
    }
}

// The distance is taken before the step; both tests are strict.
TEST_F(SheepdogTest, JumpsOnlyWhenTheAnimalIsStrictlyNearerThanAJumpRangeAboveSixty) {
    struct Case {
        int jumpRange;
        float playerX;
        bool jumps;
    };
    const Case cases[] = {
        {100, 300.1f, true},                        // 99.9 away
        {100, 300.0f, false},                       // exactly 100 away
        {100, 400.0f, true},                        // level with the dog
        {60, 400.0f, false},                        // at 60 never
        {61, 400.0f, true},   {180, 580.5f, false}, // 180.5 away
        {180, 220.5f, true},                        // 179.5 away
    };
    for (const Case& c : cases) {
        Sheepdog dog = RunningDog(400.0f, 1, c.jumpRange);
        UpdateSheepdog(dog, c.playerX);
        EXPECT_EQ(dog.x, 395.0f);
        if (c.jumps) {
            EXPECT_EQ(dog.vy, 150.0f) << c.jumpRange << " at " << c.playerX;
            EXPECT_EQ(dog.y, 2.5f);
            EXPECT_EQ(dog.jumpsLeft, 0);
            EXPECT_EQ(dog.cooldownLeft, 49);
            EXPECT_EQ(dog.jumpRange, 0);
        } else {
            EXPECT_EQ(dog.y, 0.0f) << c.jumpRange << " at " << c.playerX;
            EXPECT_EQ(dog.jumpRange, c.jumpRange);
        }
    }
}

TEST_F(SheepdogTest, AJumpRangeOfSixtyNeverJumpsHoweverNearTheAnimalComes) {
    Sheepdog dog = RunningDog(580.0f, 1, 60);
    while (dog.state == DogRun) {
        UpdateSheepdog(dog, dog.x - 1.0f);
        ASSERT_EQ(dog.y, 0.0f);
    }
    EXPECT_EQ(dog.x, 45.0f);
}

// In the air the dog keeps stepping while the wind pulls it back; it lands with vx at 0 again. A second
// request while still in the air is used up without a jump.
TEST_F(SheepdogTest, AJumpCarriesTheDogWithTheWindAndALateRequestIsLost) {
    Sheepdog dog = RunningDog(60.0f, 0, 100); // running right, into a wind from the right
    UpdateSheepdog(dog, 60.0f);
    ASSERT_EQ(dog.vy, 150.0f);
    int frames = 1;
    dog.jumpRange = 100; // as if a new run began in the air
    UpdateSheepdog(dog, dog.x);
    ++frames;
    EXPECT_EQ(dog.jumpRange, 0);
    EXPECT_LT(dog.vy, 150.0f);
    float lowestVx = 0.0f;
    while (dog.y > 0.0f && frames < 200) {
        UpdateSheepdog(dog, FarAway);
        ++frames;
        if (dog.vx < lowestVx) lowestVx = dog.vx;
    }
    EXPECT_LT(lowestVx, -10.0f);
    EXPECT_LT(dog.x, 60.0f + 5.0f * frames);
    EXPECT_EQ(dog.state, DogRun);
    EXPECT_EQ(dog.vx, 0.0f);
    EXPECT_EQ(dog.vy, 0.0f);
    EXPECT_EQ(dog.jumpsLeft, 1);
}

TEST_F(SheepdogTest, TurnsWhereTheWindLeavesIt) {
    // Blown past 590 while running right: it turns at the end of that same update.
    Sheepdog right = RunningDog(580.0f, 0, 0);
    right.y = 50.0f;
    right.vx = 800.0f;
    WindSpeed = 800.0f;
    UpdateSheepdog(right, FarAway);
    EXPECT_GT(right.x, 590.0f);
    EXPECT_EQ(right.state, DogPause);
    EXPECT_EQ(right.facing, 1);

    // Blown below 50 while running right: no turn, it runs back into the field.
    Sheepdog left = RunningDog(55.0f, 0, 0);
    left.y = 50.0f;
    left.vx = -800.0f;
    WindSpeed = -800.0f;
    UpdateSheepdog(left, FarAway);
    EXPECT_LT(left.x, 50.0f);
    EXPECT_EQ(left.state, DogRun);
    EXPECT_EQ(left.facing, 0);
}

TEST_F(SheepdogTest, APausingDogMovesOnlyInTheAir) {
    Sheepdog grounded = NewSheepdog;
    grounded.state = DogPause;
    grounded.x = 300.0f;
    UpdateSheepdog(grounded, FarAway);
    EXPECT_EQ(grounded.x, 300.0f);
    EXPECT_EQ(grounded.stateFrames, 1);

    Sheepdog flying = grounded;
    flying.y = 30.0f;
    UpdateSheepdog(flying, FarAway);
    EXPECT_LT(flying.x, 300.0f);
    EXPECT_LT(flying.y, 30.0f);
}

TEST_F(SheepdogTest, AnUnknownStateBreaksTakesNoStepAndStaysPut) {
    Sheepdog dog = NewSheepdog;
    dog.state = 3;
    dog.x = 20.0f;
    dog.y = 10.0f;
    const int breaks = HeadlessDebugBreaks();
    UpdateSheepdog(dog, dog.x);
    UpdateSheepdog(dog, dog.x);
    EXPECT_EQ(HeadlessDebugBreaks(), breaks + 2);
    EXPECT_EQ(dog.state, 3);
    EXPECT_EQ(dog.stateFrames, 2);
    EXPECT_LT(dog.y, 10.0f); // the flight still runs
    EXPECT_LT(dog.x, 20.0f); // by the wind alone: far less than two 5-unit steps
    EXPECT_GT(dog.x, 20.0f - 1.0f);
}

} // namespace
