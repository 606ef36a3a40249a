// What the scenes share, below all of them: the values a scene function returns, the animals and the
// one chosen, and the kinds of debris that the picture catalogue and the stage both index by. The
// shell (main/) plays the scenes; the scenes, the stage modules and the catalogue include this header
// and never the shell's, so that the include graph runs one way: main -> menus, stage -> assets,
// input -> common, kit.
#pragma once

#include "kit/kit.h"

#include <cstdint>

// A scene function's result names the next screen.
constexpr int Title = 0;
constexpr int CharacterSelect = 1;
constexpr int Stage = 2;
constexpr int BossStage = 3;
constexpr int Quit = 4;

// The animals, as Character values and as the index of every per-animal table.
constexpr int Cow = 0;
constexpr int Chicken = 1;
constexpr int CharacterCount = 2;

// The chosen animal: the chicken at start-up, written only by the character select, read by the
// stage when it sets up the player. It keeps its value from one play to the next.
extern int Character;

// The kinds of flying debris, as Debris::kind values and as the index of DebrisKinds and
// DebrisImages.
enum DebrisKind : std::int32_t {
    Leaf = 0, // harmless: vanishes on contact without a hit
    RoofTile = 1,
    BigWood = 2,
    Stone = 3,
};

// Everything a kind of debris is, in one row: the picture the catalogue loads for it, what the motion
// law flies it with, what it costs the animal, and its share of the storm.
struct DebrisKindRow {
    const char* picture; // under data/, letter case as in the folder
    float mass;
    float drag;
    float damage;   // hit points lost on contact; a piece without damage starts no invincibility
    int spawnShare; // entries in the spawn table, whose every entry is as likely as any other
    int hitEffect;  // the kit's sound effect when it touches the animal
};

// By DebrisKind. Roof tiles and stones fly alike (the same drag / mass) and differ only in damage.
// A new kind would be a new row (and a new DebrisKind), and would change every storm: no golden
// trace, replay, ghost or link of the game as written would play again. The game takes none.
constexpr DebrisKindRow DebrisKinds[] = {
    {"data/leaf.bmp", 0.01f, 0.0001f, 0.0f, 4, EffectHitLeaf},  // Leaf
    {"data/KAWARA.bmp", 1.0f, 0.001f, 1.0f, 2, EffectHitTile},  // RoofTile
    {"data/bigwood.bmp", 7.0f, 0.001f, 4.0f, 1, EffectHitWood}, // BigWood
    {"data/stone.bmp", 0.1f, 0.0001f, 0.1f, 3, EffectHitStone}, // Stone
};
constexpr int DebrisKindCount = static_cast<int>(sizeof DebrisKinds / sizeof DebrisKinds[0]);
