#include "stage/debris.h"

#include "kit/kit.h"
#include "stage/motion.h"
#include "stage/stage_state.h"

#include <bit>
#include <utility>

std::vector<Debris> DebrisArray;

namespace {

// A flip that looks random from piece to piece yet costs no draw from the game's generator, whose
// sequence the spawns and the wind must follow exactly: the low bit of a well-mixed hash of the spawn
// point's two floats (mixed by the 32-bit finaliser of MurmurHash3, so neighbouring points differ).
std::int32_t MirrorFor(float x, float y) {
    std::uint32_t h = std::bit_cast<std::uint32_t>(x) ^ (std::bit_cast<std::uint32_t>(y) * 0x9E3779B9u);
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return static_cast<std::int32_t>(h & 1u);
}

} // namespace

void InitDebris(Debris& record, int kind, float x, float y) {
    record.kind = kind;
    record.vx = 0.0f;
    record.vy = 0.0f;
    record.x = x;
    record.y = y;
    record.mirror = MirrorFor(x, y);
    if (kind >= 0 && kind < DebrisKindCount) {
        record.mass = DebrisKinds[kind].mass;
        record.drag = DebrisKinds[kind].drag;
        record.damage = DebrisKinds[kind].damage;
    } else {
        // Only kinds from the spawn table come here. Anything else must not fly with a garbage mass:
        // it is marked at once and leaves with the next pruning.
        RaiseDebugBreak();
        record.mass = 1.0f;
        record.drag = 0.0f;
        record.damage = 0.0f;
        record.kind = DebrisRemoved;
    }
}

namespace {
// Strictly below: a piece exactly on the ground stays in play for one more frame.
void MarkIfFallen(Debris& item) {
    if (item.y < 0.0f) item.kind = DebrisRemoved;
}
} // namespace

void UpdateDebris(Debris& item) {
    AdvanceBody(item, WindSpeed);
    MarkIfFallen(item);
}

void UpdateAllDebris() {
    AdvanceBodies(DebrisArray.data(), DebrisArray.size(), WindSpeed);
    for (Debris& item : DebrisArray)
        MarkIfFallen(item);
}

void PruneDebris() {
    std::size_t i = 0;
    while (i < DebrisArray.size()) {
        if (DebrisArray[i].kind == DebrisRemoved) {
            std::swap(DebrisArray[i], DebrisArray.back());
            DebrisArray.pop_back();
        } else {
            ++i;
        }
    }
}
