// The picture catalogue: every picture the screens draw, loaded once at start-up into global
// handles that keep their values until the process ends. A picture that failed to load has the
// handle -1 and simply does not appear.
#pragma once

#include "common/game_state.h"
#include "kit/kit.h"

#include <array>

constexpr int DebrisImageCount = DebrisKindCount + 1; // by DebrisKind, then the blood picture
constexpr int BloodImageIndex = DebrisKindCount;
constexpr int SheepdogFrameCount = 3;
constexpr int SheepdogFrameSize = 32;

extern ImageHandle AnimalImages[CharacterCount];       // the animal in the stage
extern ImageHandle PortraitImages[CharacterCount];     // select screen portraits
extern ImageHandle InfoFrameImages[CharacterCount];    // select screen: the chosen animal's panel
extern ImageHandle InfoTextImages[CharacterCount];     // select screen: drawn over that panel
extern ImageHandle SelectActionImages[CharacterCount]; // select screen, lower right: the animal in the storm
extern std::array<ImageHandle, DebrisImageCount> DebrisImages;
extern ImageHandle SheepdogImages[SheepdogFrameCount]; // cut from one strip; the stage draws frame 0
extern ImageHandle BackgroundImage;                    // tiled across the stage by its width
extern ImageHandle RancherImage;
extern ImageHandle TitleImage;
extern ImageHandle StartImage;
extern ImageHandle EndImage;
extern ImageHandle TitleCollarImage; // the title screen: the collar beside the menu
extern ImageHandle ChooseIconImage;
extern ImageHandle CharacterSelectImage;
extern ImageHandle SelectFrameImage;

// The background tile's width in pixels (the stage tiles it sideways); 0 when the tile did not load.
extern int BackgroundWidth;

// Called once by the entry point, right after KitInit: sets the drawing defaults every screen relies
// on (back buffer target, magenta transparency) and loads every picture. Returns 0.
int LoadAssets();
// Called before the kit starts: names LoadAssets's pictures to the kit, which reads them beside its
// start (PrefetchPictures).
void PrefetchAssets();
