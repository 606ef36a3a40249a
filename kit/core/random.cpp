// MT19937 as first published (1998): the state is seeded from a 69069 linear congruential
// generator, two steps per word. std::mt19937 seeds differently, so its sequence would not match.
#include "kit/kit.h"

#include <cstdint>

namespace {

constexpr int StateSize = 624;
constexpr int Shift = 397;
constexpr std::uint32_t MatrixA = 0x9908b0dfu;
constexpr std::uint32_t UpperMask = 0x80000000u;
constexpr std::uint32_t LowerMask = 0x7fffffffu;
constexpr std::uint32_t DefaultSeed = 4357u;

std::uint32_t state[StateSize];
// Index of the next word to hand out. StateSize means all are spent; RandomNeverSeeded must lie
// above that, so that the one test in RandomNext32 catches both.
int next = RandomNeverSeeded;

void Seed(std::uint32_t seed) {
    for (int i = 0; i < StateSize; ++i) {
        // Each word joins the high halves of two successive seeds: seed 1 gives 0, then 69070
        // (0x10dce) gives 1, so state[0] is 1.
        state[i] = seed & 0xffff0000u;
        seed = 69069u * seed + 1u;
        state[i] |= (seed & 0xffff0000u) >> 16;
        seed = 69069u * seed + 1u;
    }
    next = StateSize;
}

std::uint32_t Twisted(std::uint32_t upper, std::uint32_t lower, std::uint32_t far) {
    const std::uint32_t y = (upper & UpperMask) | (lower & LowerMask);
    return far ^ (y >> 1) ^ ((y & 1u) ? MatrixA : 0u);
}

void Regenerate() {
    if (next == RandomNeverSeeded) Seed(DefaultSeed);
    int k = 0;
    for (; k < StateSize - Shift; ++k)
        state[k] = Twisted(state[k], state[k + 1], state[k + Shift]);
    // From k = 227 the far word wraps round to state[0], already renewed in this pass, so the
    // words must be renewed in ascending order.
    for (; k < StateSize - 1; ++k)
        state[k] = Twisted(state[k], state[k + 1], state[k + Shift - StateSize]);
    state[StateSize - 1] = Twisted(state[StateSize - 1], state[0], state[Shift - 1]);
    next = 0;
}

} // namespace

std::uint32_t RandomNext32() {
    if (next >= StateSize) Regenerate();
    std::uint32_t y = state[next++];
    // Tempering changes only the copy; the stored word must stay raw for the next Regenerate.
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

int SeedRandom(int seed) {
    Seed(static_cast<std::uint32_t>(seed));
    return 0;
}

// Gives 0 to n, both included, as the high half of a 64-bit product: for n = 9, a draw of
// 0x80000000 gives 5.
int RandomUpTo(int n) {
    const std::uint64_t scaled =
        static_cast<std::uint64_t>(RandomNext32()) * (static_cast<std::uint64_t>(n) + 1u);
    return static_cast<int>(scaled >> 32);
}

int GetRandomState(RandomState* out) {
    if (!out) return -1;
    for (int i = 0; i < StateSize; ++i)
        out->words[i] = state[i];
    out->next = next;
    return 0;
}

int SetRandomState(const RandomState* in) {
    // Refused before anything is overwritten, so a bad index leaves the current sequence intact.
    if (!in || in->next < 0 || in->next > RandomNeverSeeded) return -1;
    for (int i = 0; i < StateSize; ++i)
        state[i] = in->words[i];
    next = in->next;
    return 0;
}

namespace {

constexpr std::uint32_t LcgMultiplier = 69069u;
constexpr std::uint32_t LcgInverse = 0xa5e2a705u; // LcgMultiplier * LcgInverse == 1 (mod 2^32)
static_assert(LcgMultiplier * LcgInverse == 1u);
constexpr int FarOffset = Shift; // x[k + 624] takes x[k + 397]

std::uint32_t Lcg(std::uint32_t x) {
    return LcgMultiplier * x + 1u;
}

std::uint32_t LcgBack(std::uint32_t x) {
    return LcgInverse * (x - 1u);
}

// The word y that Twisted turned into t = far ^ (y >> 1) ^ mag(y & 1): the top bit of t tells y's
// lowest bit (MatrixA's top bit is set, y >> 1's never is).
std::uint32_t Untwisted(std::uint32_t t) {
    const bool odd = (t & UpperMask) != 0;
    return (((odd ? t ^ MatrixA : t) << 1) | (odd ? 1u : 0u));
}

// The seeding writes word i of the state as the top halves of two successive values of the 69069
// generator: (L & 0xffff0000) | (Lcg(L) >> 16), then L = Lcg(Lcg(L)). The seed whose seeding makes
// words 1, 2 and 3 as given, if there is one. (Word 0 is not asked: walked back to, its lower bits
// come from no equation of the recurrence.)
bool SeedOf(const std::uint32_t* words, std::uint32_t* seed) {
    // L's top half is word 1's; its low half makes Lcg(L)'s top half, which grows by some 1.05 a
    // step of the low half: only a few low halves can give word 1's lower half.
    const std::uint32_t w1 = words[1];
    const std::uint32_t top = w1 & 0xffff0000u;
    const std::uint32_t base = LcgMultiplier * top + 1u;
    const std::uint32_t target = ((w1 & 0xffffu) << 16) - base;
    for (std::uint64_t wraps = 0; wraps < 2; ++wraps) {
        const std::uint64_t guess = (static_cast<std::uint64_t>(target) + (wraps << 32)) / LcgMultiplier;
        for (std::uint64_t low = guess > 2 ? guess - 2 : 0; low <= guess + 2 && low <= 0xffffu; ++low) {
            std::uint32_t l = top | static_cast<std::uint32_t>(low);
            bool same = true;
            for (int i = 1; same && i <= 3; ++i) {
                std::uint32_t w = l & 0xffff0000u;
                l = Lcg(l);
                w |= (l & 0xffff0000u) >> 16;
                l = Lcg(l);
                same = w == words[i];
            }
            if (same) {
                *seed = LcgBack(LcgBack(top | static_cast<std::uint32_t>(low)));
                return true;
            }
        }
    }
    return false;
}

} // namespace

int RandomStateAfter(std::uint32_t seed, std::uint64_t draws, RandomState* out) {
    if (!out) return -1;
    RandomState live;
    GetRandomState(&live);
    Seed(seed);
    // Whole regenerations need no tempering: only the last partial one is drawn word by word.
    while (draws > static_cast<std::uint64_t>(StateSize)) {
        Regenerate();
        next = StateSize;
        draws -= StateSize;
    }
    for (std::uint64_t i = 0; i < draws; ++i)
        RandomNext32();
    GetRandomState(out);
    SetRandomState(&live);
    return 0;
}

int FindRandomOrigin(const RandomState* in, std::uint64_t maxDraws, std::uint32_t* seed,
                     std::uint64_t* draws) {
    if (!in || in->next < 0 || in->next > StateSize) return -1;
    // The words as a sequence x[j], x[j+1], ... x[j+623] made by x[k+624] = x[k+397] ^ twist(x[k], x[k+1]):
    // walked back a word at a time (each step gives the word before the window whole, from two of the
    // recurrence's equations), each whole window back is checked for the seeding of some seed.
    std::uint32_t window[2 * StateSize];
    int start = StateSize; // window[start .. start + 623] holds the current words
    for (int i = 0; i < StateSize; ++i)
        window[start + i] = in->words[i];
    std::uint64_t regenerations = 0;
    const std::uint64_t maxRegenerations = maxDraws / StateSize + 1;
    for (;;) {
        std::uint32_t found = 0;
        if (SeedOf(window + start, &found)) {
            // The words are the seeding of found, regenerated `regenerations` times since.
            std::uint64_t count = 0;
            if (regenerations == 0) {
                if (in->next != StateSize) return -1;
            } else {
                if (in->next == 0) return -1; // no draw leaves a fresh regeneration undrawn
                count = (regenerations - 1) * StateSize + static_cast<std::uint64_t>(in->next);
            }
            RandomState check;
            RandomStateAfter(found, count, &check);
            bool same = check.next == in->next;
            for (int i = 0; same && i < StateSize; ++i)
                same = check.words[i] == in->words[i];
            if (!same || count > maxDraws) return -1;
            *seed = found;
            *draws = count;
            return 0;
        }
        if (regenerations >= maxRegenerations) return -1;
        // One regeneration back: 624 words before the window, the last first.
        for (int step = 0; step < StateSize; ++step) {
            if (start == 0) {
                // Make room: the window moves to the upper half, where it started.
                for (int i = StateSize - 1; i >= 0; --i)
                    window[StateSize + i] = window[i];
                start = StateSize;
            }
            // With j = start: x[j-1+624] = x[j-1+397] ^ twist(x[j-1], x[j]) gives x[j-1]'s top bit;
            // x[j-2+624] = x[j-2+397] ^ twist(x[j-2], x[j-1]) gives its lower 31 bits.
            const int j = start;
            const std::uint32_t upper = Untwisted(window[j - 1 + StateSize] ^ window[j - 1 + FarOffset]);
            const std::uint32_t lower = Untwisted(window[j - 2 + StateSize] ^ window[j - 2 + FarOffset]);
            window[j - 1] = (upper & UpperMask) | (lower & LowerMask);
            --start;
        }
        ++regenerations;
    }
}
