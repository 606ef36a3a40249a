#include "assets/assets.h"

#include <cstddef>
#include <vector>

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

// Magenta is left out wherever a picture is drawn with transparency.
constexpr int TransparentR = 255, TransparentG = 0, TransparentB = 255;

// One load of the catalogue: a picture into its handle, or the sheepdog's strip into its frames.
struct PictureLoad {
    const char* path;
    ImageHandle* handle;
};

// The order is part of the game: handles are numbered as pictures load, and file names keep the
// letter case of the files in data/.
std::vector<PictureLoad> CatalogueOrder() {
    std::vector<PictureLoad> order{{"data/caw.bmp", &AnimalImages[Cow]},
                                   {"data/NIWATORI.bmp", &AnimalImages[Chicken]},
                                   {"data/blood.bmp", &DebrisImages[BloodImageIndex]}};
    for (int kind : DebrisLoadOrder)
        order.push_back({DebrisKinds[kind].picture, &DebrisImages[kind]});
    order.insert(order.end(), {{"data/dog.bmp", SheepdogImages},
                               {"data/back-1.bmp", &BackgroundImage},
                               {"data/BOSS.bmp", &RancherImage},
                               {"data/title.bmp", &TitleImage},
                               {"data/start.bmp", &StartImage},
                               {"data/end.bmp", &EndImage},
                               {"data/kubiwa.bmp", &TitleCollarImage},
                               {"data/choose-icon.bmp", &ChooseIconImage},
                               {"data/character-select.bmp", &CharacterSelectImage},
                               {"data/flame.bmp", &SelectFrameImage},
                               {"data/CAW-flame.bmp", &InfoFrameImages[Cow]},
                               {"data/NIWATORI-flame.bmp", &InfoFrameImages[Chicken]},
                               {"data/CAW-inst.bmp", &InfoTextImages[Cow]},
                               {"data/NIWATORI-inst.bmp", &InfoTextImages[Chicken]},
                               {"data/select-caw.bmp", &PortraitImages[Cow]},
                               {"data/select-NIWATORI.bmp", &PortraitImages[Chicken]},
                               {"data/USHI_BU.bmp", &SelectActionImages[Cow]},
                               {"data/NIWATORI_BU.bmp", &SelectActionImages[Chicken]}});
    return order;
}

} // namespace

void PrefetchAssets() {
    std::vector<const char*> paths;
    for (const PictureLoad& load : CatalogueOrder())
        paths.push_back(load.path);
    PrefetchPictures(paths.data(), static_cast<int>(paths.size()), TransparentR, TransparentG, TransparentB);
}

int LoadAssets() {
    SetDrawTarget(DrawTargetBackBuffer);
    SetTransparentColour(TransparentR, TransparentG, TransparentB);
    SetClearColour(0, 153, 0);
    for (const PictureLoad& load : CatalogueOrder()) {
        if (load.handle == SheepdogImages)
            LoadImageStrip(load.path, SheepdogFrameCount, SheepdogFrameCount, 1, SheepdogFrameSize,
                           SheepdogFrameSize, SheepdogImages, 0);
        else
            *load.handle = LoadImage(load.path, 0);
    }
    // A tile that did not load has no size, whatever an earlier load found.
    BackgroundWidth = 0;
    int backgroundHeight = 0;
    GetImageSize(BackgroundImage, &BackgroundWidth, &backgroundHeight);
    return 0;
}
