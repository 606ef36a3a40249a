/*
 * Follows debris pieces through their life: InitDebris fills one in, UpdateDebris moves it a frame
 * at a time and sets its kind to DebrisRemoved once it is below the ground, and PruneDebris later
 * drops the marked ones from the global DebrisArray. Most tests work on a local piece; the pruning
 * tests fill DebrisArray themselves. The fixture empties that array around each test and sets the
 * wind that the falling tests depend on.
 */
#include "stage/debris.h"

#include "kit/kit.h"
#include "stage/stage_loop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

class DebrisTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DebrisArray.clear();
        // The update counts and drifts expected below hold for this wind only; a negative wind
        // pushes pieces towards smaller x.
        WindSpeed = -500.0f;
    }
    void TearDown() override { DebrisArray.clear(); }
};

TEST_F(DebrisTest, InitFillsTheKindsConstantsAtRest) {
    struct Case {
        int kind;
        float mass, drag, damage;
    };
    const Case cases[] = {
        {Leaf, 0.01f, 0.0001f, 0.0f},
        {RoofTile, 1.0f, 0.001f, 1.0f},
        {BigWood, 7.0f, 0.001f, 4.0f},
        {Stone, 0.1f, 0.0001f, 0.1f},
    };
    for (const Case& c : cases) {
        Debris piece{};
        // Non-zero speeds beforehand, so that the zeros checked below must have been written by
        // InitDebris.
        piece.vx = 9.0f;
        piece.vy = -9.0f;
        InitDebris(piece, c.kind, 812.5f, -40.25f);
        EXPECT_EQ(piece.kind, c.kind);
        EXPECT_EQ(piece.mass, c.mass) << c.kind;
        EXPECT_EQ(piece.drag, c.drag) << c.kind;
        EXPECT_EQ(piece.damage, c.damage) << c.kind;
        EXPECT_EQ(piece.vx, 0.0f);
        EXPECT_EQ(piece.vy, 0.0f);
        EXPECT_EQ(piece.x, 812.5f);
        EXPECT_EQ(piece.y, -40.25f);
    }
}

// The flip must not take a draw from the game's generator (the spawn sequence depends on every draw),
// must be the same for the same spawn point, and must vary from point to point.
TEST_F(DebrisTest, MirrorIsAFlipOfTheSpawnPointThatDrawsNoRandomNumber) {
    SeedRandom(99);
    // The first number after seeding with 99. Seeded again, the generator must still give it after
    // 800 InitDebris calls; a single draw among them would shift the sequence.
    const std::uint32_t first = RandomNext32();
    SeedRandom(99);
    int mirrored = 0;
    const int count = 400;
    for (int i = 0; i < count; ++i) {
        Debris a{}, b{};
        const float x = 300.0f + 3.7f * static_cast<float>(i);
        const float y = -200.0f + 1.3f * static_cast<float>(i);
        InitDebris(a, i % 4, x, y);
        // Same point, different kind: equal mirrors show that the flip depends on the place alone.
        InitDebris(b, (i + 1) % 4, x, y);
        ASSERT_TRUE(a.mirror == 0 || a.mirror == 1);
        ASSERT_EQ(a.mirror, b.mirror);
        mirrored += a.mirror;
    }
    EXPECT_EQ(RandomNext32(), first);
    EXPECT_GT(mirrored, count / 4);
    EXPECT_LT(mirrored, count * 3 / 4);
}

// Released at rest at y = 300 in a wind of -500, each kind is marked at its stated update, left of
// where it started by about the stated distance.
TEST_F(DebrisTest, APieceFallsAndIsMarkedOnceStrictlyBelowTheGround) {
    struct Case {
        int kind;
        int updates;
        float drift;
        float tolerance;
    };
    // Drag over mass sets the rows apart: 0.001 for both roof tile and stone, hence their equal
    // figures, 0.01 for the leaf, which drifts furthest, and about 0.00014 for the big wood.
    const Case cases[] = {
        {Leaf, 157, 1048.0f, 50.0f},
        {RoofTile, 109, 264.0f, 1.0f},
        {Stone, 109, 264.0f, 1.0f},
        {BigWood, 105, 51.0f, 1.0f},
    };
    for (const Case& c : cases) {
        Debris piece{};
        InitDebris(piece, c.kind, 2000.0f, 300.0f);
        int updates = 0;
        // The cap ends the loop for a piece that is never marked, so the test fails instead of
        // hanging.
        while (piece.kind == c.kind && updates < 1000) {
            UpdateDebris(piece);
            ++updates;
        }
        EXPECT_EQ(piece.kind, DebrisRemoved);
        EXPECT_EQ(updates, c.updates) << "kind " << c.kind;
        EXPECT_LT(piece.y, 0.0f);
        EXPECT_NEAR(2000.0f - piece.x, c.drift, c.tolerance) << "kind " << c.kind;
    }
}

TEST_F(DebrisTest, APieceExactlyOnTheGroundStaysForOneMoreFrame) {
    // A stone falling at this speed ends the frame at exactly -7.5 units/s, and 7.5 / 60 is exactly
    // 0.125, so from y = 0.125 the frame ends at y = 0 exactly.
    Debris piece{};
    InitDebris(piece, Stone, 0.0f, 0.125f);
    // About -4.167, in hexadecimal so that the float is exact to the last bit; a rounded decimal
    // could miss y = 0.
    piece.vy = -0x1.0ab42ap+2f;
    UpdateDebris(piece);
    ASSERT_EQ(piece.vy, -7.5f);
    ASSERT_EQ(piece.y, 0.0f);
    EXPECT_EQ(piece.kind, Stone);
    UpdateDebris(piece);
    EXPECT_LT(piece.y, 0.0f);
    EXPECT_EQ(piece.kind, DebrisRemoved);
}

TEST_F(DebrisTest, AMadePieceAtOrBelowTheGroundIsMarkedByItsFirstUpdate) {
    for (float y : {0.0f, -250.0f}) {
        Debris piece{};
        InitDebris(piece, Leaf, 100.0f, y);
        UpdateDebris(piece);
        EXPECT_EQ(piece.kind, DebrisRemoved) << y;
    }
}

// Pieces are named by their places before the pruning; '*' marks the marked ones.
TEST_F(DebrisTest, PruneSwapsEachMarkedPieceWithTheLast) {
    struct Case {
        std::string before;
        std::string after;
    };
    // In the second row the last piece is itself marked, so it must not stay in the first place: 4
    // ends up there, giving 4 2 3.
    const Case cases[] = {
        {"1 2* 3 4* 5", "1 5 3"},
        {"1* 2 3 4 5*", "4 2 3"},
        {"1* 2 3*", "2"},
        {"1* 2* 3*", ""},
        {"1 2 3", "1 2 3"},
        {"1*", ""},
        {"", ""},
        {"1 2 3 4*", "1 2 3"},
    };
    for (const Case& c : cases) {
        DebrisArray.clear();
        std::size_t at = 0;
        while (at < c.before.size()) {
            std::size_t end = c.before.find(' ', at);
            if (end == std::string::npos) end = c.before.size();
            const std::string name = c.before.substr(at, end - at);
            Debris piece{};
            // The name travels as x, which pruning leaves alone; stoi stops at the '*', so "2*"
            // gives 2.
            InitDebris(piece, Stone, static_cast<float>(std::stoi(name)), 100.0f);
            if (name.back() == '*') piece.kind = DebrisRemoved;
            DebrisArray.push_back(piece);
            at = end + 1;
        }
        PruneDebris();
        std::string after;
        for (const Debris& piece : DebrisArray) {
            if (!after.empty()) after += ' ';
            after += std::to_string(static_cast<int>(piece.x));
        }
        EXPECT_EQ(after, c.after) << c.before;
    }
}

TEST_F(DebrisTest, PruneKeepsTheArraysCapacity) {
    for (int i = 0; i < 50; ++i) {
        Debris piece{};
        InitDebris(piece, Leaf, 0.0f, 10.0f);
        piece.kind = DebrisRemoved;
        DebrisArray.push_back(piece);
    }
    const std::size_t capacity = DebrisArray.capacity();
    // The same address and capacity afterwards show that emptying the array neither freed nor
    // moved its storage.
    const Debris* storage = DebrisArray.data();
    PruneDebris();
    EXPECT_TRUE(DebrisArray.empty());
    EXPECT_EQ(DebrisArray.capacity(), capacity);
    EXPECT_EQ(DebrisArray.data(), storage);
}

} // namespace
