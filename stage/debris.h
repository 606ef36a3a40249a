// Flying debris: the Debris record, its four kinds, the global DebrisArray that holds every piece in
// play, and the operations that make, fly and prune pieces. The stage loop spawns, draws and tests
// the pieces against the animal; this module owns what a piece is and how it moves.
#pragma once

#include "common/game_state.h"

#include <cstdint>
#include <vector>

// A piece marked for the next PruneDebris: it fell below the ground or touched the animal.
constexpr std::int32_t DebrisRemoved = 5;
// The mark shares the kind field, so no kind may take its value: a sixth kind must move the mark
// (nothing outside the running game holds it: neither a trace nor a replay nor a save on disk).
static_assert(DebrisRemoved >= DebrisKindCount, "DebrisRemoved must not be the value of a kind of debris");

// One piece. Field order is part of the record's definition; keep it.
struct Debris {
    float vx;            // units per second; 0 when made
    float vy;            // units per second, upward positive; 0 when made
    std::int32_t mirror; // nonzero draws the picture flipped left to right; set once, when made
    float mass;
    float drag;
    float x; // world position of the piece's centre
    float y;
    float damage;      // hit points the animal loses on contact
    std::int32_t kind; // a DebrisKind while in play; DebrisRemoved once marked
};

// Every piece in play, in update, drawing (later over earlier) and contact order. Emptied only at the
// start of a stage, so pieces fly on from one stage mode into the next. It keeps its capacity when
// pruned or emptied, so steady play allocates nothing.
extern std::vector<Debris> DebrisArray;

// Makes a new piece of kind (0-3) centred at (x, y): at rest, with the kind's mass, drag and damage.
// Its mirror flag is a hash of the spawn point (see debris.cpp): it takes no draw from the game's
// random generator, so the spawn sequence is the same with or without it.
void InitDebris(Debris& record, int kind, float x, float y);

// One frame of one piece, in every stage mode: flies it in the global WindSpeed, whatever its height,
// and marks it DebrisRemoved once it is strictly below the ground.
void UpdateDebris(Debris& item);
// UpdateDebris for every piece in DebrisArray, in one pass: the pieces fly four at a time.
void UpdateAllDebris();

// Takes every marked piece out of DebrisArray in one pass without allocating: a marked piece is swapped
// with the last piece, which is dropped, and the piece moved into its slot is examined next. The pieces
// that stay keep their places except for those moved into freed slots.
void PruneDebris();
