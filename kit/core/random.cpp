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
