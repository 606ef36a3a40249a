#include "kit/kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

// The first outputs, and outputs across the first regenerations of the state, of the 1998 reference
// generator (sgenrand) for a few seeds, as published with it and reproduced by independent ports.
TEST(Random, MatchesTheReferenceSequence) {
    struct Case {
        std::uint32_t seed;
        std::uint32_t at[7]; // outputs 0, 1, 2, 623, 624, 1247, 1248
    };
    const Case cases[] = {
        {4357, {2867219139u, 1585203162u, 3113124129u, 589403970u, 1044672925u, 330565676u, 4125320456u}},
        {1, {3556162021u, 4012392791u, 221657543u, 2524562135u, 2383753642u, 232418228u, 1157195907u}},
        {0, {477480905u, 3667282373u, 2229421029u, 899856095u, 1355199074u, 4217746537u, 451286093u}},
        {0xdeadbeef,
         {1446745592u, 353357745u, 905235918u, 1868098800u, 4162753390u, 2545225832u, 2871472611u}},
    };
    const int positions[] = {0, 1, 2, 623, 624, 1247, 1248};
    for (const Case& c : cases) {
        // The seed travels as an int, so 0xdeadbeef goes in as -559038737 and has to act as the
        // same 32 bits.
        SeedRandom(static_cast<int>(c.seed));
        int next = 0;
        for (int i = 0; i < 7; ++i) {
            std::uint32_t value = 0;
            // Draws and drops outputs until the wanted one is in value; next counts the draws so
            // far, so positions must ascend. From output 2 to output 623 this makes 621 draws.
            while (next <= positions[i]) {
                value = RandomNext32();
                ++next;
            }
            EXPECT_EQ(value, c.at[i]) << "seed " << c.seed << " output " << positions[i];
        }
    }
}

TEST(Random, UpToScalesTheHighBits) {
    SeedRandom(4357);
    // 2867219139 * 10 >> 32 = 6; 1585203162 * 181 >> 32 = 66; n = 0 always gives 0.
    EXPECT_EQ(RandomUpTo(9), 6);
    EXPECT_EQ(RandomUpTo(180), 66);
    EXPECT_EQ(RandomUpTo(0), 0);
}

TEST(Random, SameSeedSameSequenceAndRangeHolds) {
    SeedRandom(12345);
    int first[50];
    for (int& v : first)
        v = RandomUpTo(600);
    SeedRandom(12345);
    for (int v : first)
        EXPECT_EQ(RandomUpTo(600), v);
    for (int i = 0; i < 10000; ++i) {
        const int v = RandomUpTo(179);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 179);
    }
}

// Where a state came from: the seed and the draws since, found back from the state alone and leading
// to the very same state again, at the edges of the generator's regenerations and far from them.
TEST(Random, AStateIsTracedBackToItsSeedAndDraws) {
    struct Case {
        std::uint32_t seed;
        std::uint64_t draws;
    };
    const Case cases[] = {{2, 0},
                          {2, 1},
                          {2, 623},
                          {2, 624},
                          {2, 625},
                          {0, 1248},
                          {0xffffffffu, 1249},
                          {1767225600u, 5000},
                          {12345, 250000}};
    for (const Case& c : cases) {
        SeedRandom(static_cast<int>(c.seed));
        for (std::uint64_t i = 0; i < c.draws; ++i)
            RandomNext32();
        RandomState drawn;
        GetRandomState(&drawn);
        RandomState worked;
        ASSERT_EQ(RandomStateAfter(c.seed, c.draws, &worked), 0);
        EXPECT_EQ(worked.next, drawn.next) << c.seed << " " << c.draws;
        EXPECT_TRUE(std::equal(worked.words, worked.words + RandomStateWords, drawn.words)) << c.draws;
        std::uint32_t seed = 0;
        std::uint64_t draws = 0;
        ASSERT_EQ(FindRandomOrigin(&drawn, 1000000, &seed, &draws), 0) << c.seed << " " << c.draws;
        EXPECT_EQ(seed, c.seed);
        EXPECT_EQ(draws, c.draws);
        // The generator was left alone by both.
        RandomState after;
        GetRandomState(&after);
        EXPECT_EQ(after.next, drawn.next);
    }
    // Too far back for the search, and a state no seeding makes.
    std::uint32_t seed = 0;
    std::uint64_t draws = 0;
    SeedRandom(7);
    for (int i = 0; i < 5000; ++i)
        RandomNext32();
    RandomState far;
    GetRandomState(&far);
    EXPECT_EQ(FindRandomOrigin(&far, 1000, &seed, &draws), -1);
    RandomState made = far;
    made.words[100] ^= 1u;
    EXPECT_EQ(FindRandomOrigin(&made, 1000000, &seed, &draws), -1);
}
