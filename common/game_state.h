// What the scenes share, below all of them: the values a scene function returns, the animals and the
// one chosen, and the kinds of debris that the picture catalogue and the stage both index by. The
// shell (main/) plays the scenes; the scenes, the stage modules and the catalogue include this header
// and never the shell's, so that the include graph runs one way: main -> menus, stage -> assets,
// input -> common, kit.
#pragma once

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

// The kinds of flying debris, as Debris::kind values and as the index of DebrisImages.
enum DebrisKind : std::int32_t {
    Leaf = 0, // harmless: vanishes on contact without a hit
    RoofTile = 1,
    BigWood = 2,
    Stone = 3,
};
constexpr int DebrisKindCount = 4;
