#include "stage/player.h"

#include "input/input.h"
#include "main/game.h"
#include "stage/stage_loop.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Player, Character, StageMode and WindSpeed are globals: every test sets what it reads.
class PlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Player = PlayerRecord{};
        StageMode = StageRun;
        WindSpeed = -500.0f;
    }
    void TearDown() override { Character = Chicken; }

    static void Start(int character) {
        Character = character;
        InitPlayer();
        Player.x = 300.0f;
        Player.y = 0.0f;
    }
};

TEST_F(PlayerTest, InitFillsTheProfileAndLeavesPositionAlone) {
    struct Case {
        int character;
        float mass, drag, jumpSpeed;
        int maxJumps, jumpCooldown;
        float hitPoints;
    };
    const Case cases[] = {
        {Cow, 500.0f, 0.01f, 180.0f, 1, 0, 20.0f},
        {Chicken, 5.0f, 0.001f, 200.0f, 3, 30, 10.0f},
    };
    for (const Case& c : cases) {
        Player = PlayerRecord{};
        Player.x = 12.0f;
        Player.y = 3.0f;
        Player.vx = -7.0f;
        Player.vy = 8.0f;
        Player.facing = 1;
        Player.jumpsLeft = 2;
        Character = c.character;
        InitPlayer();
        EXPECT_EQ(Player.character, c.character);
        EXPECT_EQ(Player.mass, c.mass);
        EXPECT_EQ(Player.drag, c.drag);
        EXPECT_EQ(Player.jumpSpeed, c.jumpSpeed);
        EXPECT_EQ(Player.maxJumps, c.maxJumps);
        EXPECT_EQ(Player.jumpsLeft, 0);
        EXPECT_EQ(Player.jumpCooldown, c.jumpCooldown);
        EXPECT_EQ(Player.cooldownLeft, c.jumpCooldown);
        EXPECT_EQ(Player.hitPoints, c.hitPoints);
        EXPECT_EQ(Player.x, 12.0f);
        EXPECT_EQ(Player.y, 3.0f);
        EXPECT_EQ(Player.vx, -7.0f);
        EXPECT_EQ(Player.vy, 8.0f);
        EXPECT_EQ(Player.facing, 1);
    }
}

TEST_F(PlayerTest, AnUnknownCharacterKeepsTheOldProfile) {
    Start(Cow);
    Player.jumpsLeft = 1;
    Character = 7;
    InitPlayer();
    EXPECT_EQ(Player.character, 7);
    EXPECT_EQ(Player.jumpsLeft, 0);
    EXPECT_EQ(Player.mass, 500.0f);
    EXPECT_EQ(Player.hitPoints, 20.0f);
    EXPECT_EQ(Player.cooldownLeft, 0);
}

// The first update of a stage lands the animal even with the button held; the second jumps.
TEST_F(PlayerTest, FirstUpdateLandsThenTheButtonJumps) {
    struct Case {
        int character;
        float height; // after the jump frame: jumpSpeed / 60
        int jumpsLeft, cooldownLeft;
    };
    const Case cases[] = {{Cow, 3.0f, 0, 0}, {Chicken, static_cast<float>(200.0 / 60.0), 2, 29}};
    for (const Case& c : cases) {
        Start(c.character);
        Player.vx = 40.0f;
        Player.vy = -3.0f;
        UpdatePlayer(InputButton1);
        EXPECT_EQ(Player.y, 0.0f);
        EXPECT_EQ(Player.vx, 0.0f);
        EXPECT_EQ(Player.vy, 0.0f);
        EXPECT_EQ(Player.cooldownLeft, 0);
        EXPECT_EQ(Player.jumpsLeft, Player.maxJumps);

        UpdatePlayer(InputButton1);
        EXPECT_EQ(Player.y, c.height) << c.character;
        EXPECT_EQ(Player.vy, Player.jumpSpeed);
        EXPECT_EQ(Player.vx, 0.0f);
        EXPECT_EQ(Player.jumpsLeft, c.jumpsLeft);
        EXPECT_EQ(Player.cooldownLeft, c.cooldownLeft);
    }
}

TEST_F(PlayerTest, StepsAndBoundsByMode) {
    struct Case {
        int mode;
        float x;
        int input;
        float expectedX;
        int expectedFacing;
    };
    const Case cases[] = {
        {StageRun, 3.0f, InputLeft, 0.0f, 1},
        {StageRun, 638.0f, InputRight, 644.0f, 0}, // no right bound in the stage
        {BossRun, 638.0f, InputRight, 640.0f, 0},
        {BossRun, 2.0f, InputLeft, 0.0f, 1},
        {BossRun, 300.0f, InputLeft | InputRight, 300.0f, 0}, // the steps cancel; facing ends right
        {StageRun, 300.0f, InputUp | InputDown, 300.0f, 1},   // up and down do nothing
    };
    for (const Case& c : cases) {
        Start(Cow);
        StageMode = c.mode;
        Player.x = c.x;
        Player.facing = 1;
        UpdatePlayer(c.input);
        EXPECT_EQ(Player.x, c.expectedX) << "mode " << c.mode << " x " << c.x << " input " << c.input;
        EXPECT_EQ(Player.facing, c.expectedFacing)
            << "mode " << c.mode << " x " << c.x << " input " << c.input;
    }
}

// The bounds hold before the flight step: the wind may carry the animal past them for a frame.
TEST_F(PlayerTest, WindCarriesAnAirborneAnimalPastTheBoundUntilTheNextUpdate) {
    Start(Chicken);
    StageMode = BossRun;
    Player.x = 640.0f;
    Player.y = 100.0f;
    Player.vx = 800.0f;
    Player.jumpsLeft = 0;
    Player.cooldownLeft = 0;
    WindSpeed = 800.0f;
    UpdatePlayer(0);
    EXPECT_GT(Player.x, 640.0f);
    UpdatePlayer(0);
    EXPECT_GT(Player.x, 640.0f); // back to 640, then blown on by the frame's flight
    EXPECT_LT(Player.x, 640.0f + 800.0f / 60.0f + 0.01f);
}

// An animal in the air is carried along with the wind, never against it and never faster than it; the
// light chicken (ten times the drag for its mass) is carried several times as far as the cow. (A wind applied
// with the wrong sign blows every airborne animal the wrong way, and only this and the golden traces would
// see it.)
TEST_F(PlayerTest, TheWindCarriesAnAirborneAnimalItsOwnWay) {
    struct Case {
        float wind;
        float sign; // of the drift: the wind's
    };
    const Case cases[] = {{-500.0f, -1.0f}, {500.0f, 1.0f}, {800.0f, 1.0f}, {-200.0f, -1.0f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        float drift[2] = {};
        for (int animal : {Cow, Chicken}) {
            SCOPED_TRACE(testing::Message() << "wind " << c.wind << ", animal " << animal);
            Player = PlayerRecord{};
            Start(animal);
            Player.y = 2000.0f; // high enough to stay in the air for the whole test
            Player.jumpsLeft = 0;
            WindSpeed = c.wind;
            for (int frame = 0; frame < 60; ++frame)
                UpdatePlayer(0);
            ASSERT_GT(Player.y, 0.0f);
            drift[animal] = Player.x - 300.0f;
            EXPECT_EQ(drift[animal] > 0.0f, c.sign > 0.0f) << "drift " << drift[animal];
            EXPECT_EQ(drift[animal] < 0.0f, c.sign < 0.0f) << "drift " << drift[animal];
            EXPECT_EQ(Player.vx > 0.0f, c.sign > 0.0f) << "vx " << Player.vx;
            EXPECT_EQ(Player.vx < 0.0f, c.sign < 0.0f) << "vx " << Player.vx;
            EXPECT_LE(std::fabs(Player.vx), std::fabs(c.wind)) << "faster than the wind";
        }
        if (c.sign != 0.0f) {
            EXPECT_GT(std::fabs(drift[Chicken]), 5.0f * std::fabs(drift[Cow])) << c.wind;
        }
    }
}

TEST_F(PlayerTest, TheWindDoesNotPushAnAnimalOnTheGround) {
    Start(Chicken);
    UpdatePlayer(0);
    for (int i = 0; i < 10; ++i)
        UpdatePlayer(0);
    EXPECT_EQ(Player.x, 300.0f);
    EXPECT_EQ(Player.vx, 0.0f);
}

// Button held: the cow jumps, flies, lands (which refills its one jump), stands one frame, jumps again.
TEST_F(PlayerTest, TheCowStandsExactlyOneFrameBetweenJumps) {
    Start(Cow);
    UpdatePlayer(InputButton1); // lands
    int frame = 0;
    int jumpFrames[3] = {0, 0, 0};
    int jumps = 0;
    int landings = 0;
    while (jumps < 3 && frame < 1000) {
        const float vyBefore = Player.vy;
        UpdatePlayer(InputButton1);
        ++frame;
        if (Player.vy == Player.jumpSpeed && vyBefore != Player.jumpSpeed) jumpFrames[jumps++] = frame;
        if (Player.y == 0.0f) {
            ++landings;
            EXPECT_EQ(Player.vx, 0.0f); // wind speed gathered in the air is lost at touchdown
        }
    }
    ASSERT_EQ(jumps, 3);
    EXPECT_EQ(jumpFrames[0], 1);
    const int flight = jumpFrames[1] - jumpFrames[0];
    EXPECT_EQ(jumpFrames[2] - jumpFrames[1], flight);
    EXPECT_EQ(landings, 2); // one standing frame per landing
    EXPECT_GT(flight, 100); // about 2 * 180 / 200 s of flight
}

// The chicken's second and third jumps come 30 and 60 frames after the first while it stays up.
TEST_F(PlayerTest, TheChickenJumpsThreeTimesThirtyFramesApart) {
    Start(Chicken);
    UpdatePlayer(0); // lands
    int jumpFrames[4] = {0, 0, 0, 0};
    int jumps = 0;
    for (int frame = 1; frame <= 80; ++frame) {
        const int before = Player.jumpsLeft;
        UpdatePlayer(InputButton1);
        if (Player.jumpsLeft == before - 1) jumpFrames[jumps++] = frame;
        ASSERT_GT(Player.y, 0.0f) << "frame " << frame;
    }
    ASSERT_EQ(jumps, 3);
    EXPECT_EQ(jumpFrames[0], 1);
    EXPECT_EQ(jumpFrames[1], 31);
    EXPECT_EQ(jumpFrames[2], 61);
    EXPECT_EQ(Player.jumpsLeft, 0);
}

// A landing clears the cooldown at once and gives back every jump.
TEST_F(PlayerTest, ALandingRestoresAllJumpsAndClearsTheCooldown) {
    Start(Chicken);
    Player.y = 0.5f;
    Player.vy = -100.0f;
    Player.jumpsLeft = 0;
    Player.cooldownLeft = 17;
    UpdatePlayer(0);
    EXPECT_EQ(Player.y, 0.0f);
    EXPECT_EQ(Player.jumpsLeft, 3);
    EXPECT_EQ(Player.cooldownLeft, 0);
    EXPECT_EQ(Player.vy, 0.0f);
}

// Coming down below the ground in a frame that allows a jump: the jump starts from that height, and
// when it does not reach above the ground the next update lands the animal.
TEST_F(PlayerTest, AJumpFromBelowTheGroundThatStaysBelowLandsNextFrame) {
    Start(Cow);
    Player.y = 0.1f;
    Player.vy = -400.0f;
    Player.jumpsLeft = 1;
    Player.cooldownLeft = 0;
    UpdatePlayer(InputButton1);
    EXPECT_LT(Player.y, 0.0f); // about 0.1 - 400/60 + 3
    EXPECT_EQ(Player.vy, 180.0f);
    EXPECT_EQ(Player.jumpsLeft, 0);
    UpdatePlayer(InputButton1);
    EXPECT_EQ(Player.y, 0.0f);
    EXPECT_EQ(Player.vy, 0.0f);
    EXPECT_EQ(Player.jumpsLeft, 1);
}

} // namespace
