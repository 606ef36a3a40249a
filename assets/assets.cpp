#include "assets/assets.h"

#include <cstddef>

namespace {

// A table of handles with nothing loaded yet: every one InvalidImage, however long the table, so
// that one that grows (a new kind of debris) has no slot left at 0, which is a valid handle.
template <std::size_t N> constexpr std::array<ImageHandle, N> NoImages() {
    std::array<ImageHandle, N> handles{};
    handles.fill(InvalidImage);
    return handles;
}

} // namespace

ImageHandle AnimalImages[CharacterCount] = {InvalidImage, InvalidImage};
ImageHandle PortraitImages[CharacterCount] = {InvalidImage, InvalidImage};
ImageHandle InfoFrameImages[CharacterCount] = {InvalidImage, InvalidImage};
ImageHandle InfoTextImages[CharacterCount] = {InvalidImage, InvalidImage};
ImageHandle SelectActionImages[CharacterCount] = {InvalidImage, InvalidImage};
constinit std::array<ImageHandle, DebrisImageCount> DebrisImages = NoImages<DebrisImageCount>();
ImageHandle SheepdogImages[SheepdogFrameCount] = {InvalidImage, InvalidImage, InvalidImage};
ImageHandle BackgroundImage = InvalidImage;
ImageHandle RancherImage = InvalidImage;
ImageHandle TitleImage = InvalidImage;
ImageHandle StartImage = InvalidImage;
ImageHandle EndImage = InvalidImage;
ImageHandle TitleCollarImage = InvalidImage;
ImageHandle ChooseIconImage = InvalidImage;
ImageHandle CharacterSelectImage = InvalidImage;
ImageHandle SelectFrameImage = InvalidImage;
int BackgroundWidth = 0;

namespace {

// The debris pictures load in this order, after the blood's; a new kind goes at the end.
constexpr int DebrisLoadOrder[] = {Leaf, Stone, RoofTile, BigWood};
static_assert(sizeof DebrisLoadOrder / sizeof DebrisLoadOrder[0] == DebrisKindCount,
              "every kind of debris has its place in the loading order");

} // namespace

// The order is part of the game: handles are numbered as pictures load, and file names keep the
// letter case of the files in data/.
int LoadAssets() {
    SetDrawTarget(DrawTargetBackBuffer);
    SetTransparentColour(255, 0, 255);
    SetClearColour(0, 153, 0);
    AnimalImages[Cow] = LoadImage("data/caw.bmp", 0);
    AnimalImages[Chicken] = LoadImage("data/NIWATORI.bmp", 0);
    DebrisImages[BloodImageIndex] = LoadImage("data/blood.bmp", 0);
    for (int kind : DebrisLoadOrder)
        DebrisImages[kind] = LoadImage(DebrisKinds[kind].picture, 0);
    LoadImageStrip("data/dog.bmp", SheepdogFrameCount, SheepdogFrameCount, 1, SheepdogFrameSize,
                   SheepdogFrameSize, SheepdogImages, 0);
    BackgroundImage = LoadImage("data/back-1.bmp", 0);
    // A tile that did not load has no size, whatever an earlier load found.
    BackgroundWidth = 0;
    int backgroundHeight = 0;
    GetImageSize(BackgroundImage, &BackgroundWidth, &backgroundHeight);
    RancherImage = LoadImage("data/BOSS.bmp", 0);
    TitleImage = LoadImage("data/title.bmp", 0);
    StartImage = LoadImage("data/start.bmp", 0);
    EndImage = LoadImage("data/end.bmp", 0);
    TitleCollarImage = LoadImage("data/kubiwa.bmp", 0);
    ChooseIconImage = LoadImage("data/choose-icon.bmp", 0);
    CharacterSelectImage = LoadImage("data/character-select.bmp", 0);
    SelectFrameImage = LoadImage("data/flame.bmp", 0);
    InfoFrameImages[Cow] = LoadImage("data/CAW-flame.bmp", 0);
    InfoFrameImages[Chicken] = LoadImage("data/NIWATORI-flame.bmp", 0);
    InfoTextImages[Cow] = LoadImage("data/CAW-inst.bmp", 0);
    InfoTextImages[Chicken] = LoadImage("data/NIWATORI-inst.bmp", 0);
    PortraitImages[Cow] = LoadImage("data/select-caw.bmp", 0);
    PortraitImages[Chicken] = LoadImage("data/select-NIWATORI.bmp", 0);
    SelectActionImages[Cow] = LoadImage("data/USHI_BU.bmp", 0);
    SelectActionImages[Chicken] = LoadImage("data/NIWATORI_BU.bmp", 0);
    return 0;
}
