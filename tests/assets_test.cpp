// The game's own pictures, music and sound effects: every file the game names is there under its
// exact name, decodes, and fits how the game draws or plays it. And the catalogue that loads them.
#include "assets/assets.h"
#include "kit/core/effects.h"
#include "main/game.h"
#include "test_support.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Picture {
    const char* name;
    bool sprite;       // drawn with parts left out: must hold the transparent colour
    int width, height; // 0: any
};

// Every picture the game loads, and the ending.
const Picture Pictures[] = {
    {"caw.bmp", true, 0, 0},
    {"NIWATORI.bmp", true, 0, 0},
    {"blood.bmp", true, 0, 0},
    {"leaf.bmp", true, 0, 0},
    {"stone.bmp", true, 0, 0},
    {"KAWARA.bmp", true, 0, 0},
    {"bigwood.bmp", true, 0, 0},
    {"dog.bmp", true, 96, 32},
    {"back-1.bmp", false, 0, 480},
    {"BOSS.bmp", true, 0, 0},
    {"title.bmp", false, 0, 0},
    {"start.bmp", true, 0, 0},
    {"end.bmp", true, 0, 0},
    {"kubiwa.bmp", true, 0, 0},
    {"choose-icon.bmp", true, 0, 0},
    {"character-select.bmp", true, 0, 0},
    {"flame.bmp", true, 0, 0},
    {"CAW-flame.bmp", false, 0, 0},
    {"NIWATORI-flame.bmp", false, 0, 0},
    {"CAW-inst.bmp", true, 0, 0},
    {"NIWATORI-inst.bmp", true, 0, 0},
    {"select-caw.bmp", false, 0, 0},
    {"select-NIWATORI.bmp", false, 0, 0},
    {"USHI_BU.bmp", true, 0, 0},
    {"NIWATORI_BU.bmp", true, 0, 0},
    {"ending.bmp", false, 0, 0},
};

std::set<std::string> FilesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(GameFiles, EveryPictureIsThereDecodesAndFits) {
    const fs::path data = SourcePath("data");
    const std::set<std::string> present = FilesIn(data);
    for (const Picture& p : Pictures) {
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(present.count(p.name)) << "missing, or its letter case differs";
        SDL_Surface* loaded = SDL_LoadBMP((data / p.name).string().c_str());
        ASSERT_NE(loaded, nullptr) << SDL_GetError();
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(rgb, nullptr);
        if (p.width) {
            EXPECT_EQ(rgb->w, p.width);
        }
        if (p.height) {
            EXPECT_EQ(rgb->h, p.height);
        }
        EXPECT_LE(rgb->w, ScreenWidth);
        EXPECT_LE(rgb->h, ScreenHeight);
        int magenta = 0;
        for (int y = 0; y < rgb->h; ++y)
            for (int x = 0; x < rgb->w; ++x) {
                const Uint8* px = static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch + x * 3;
                magenta += px[0] == 255 && px[1] == 0 && px[2] == 255;
            }
        if (p.sprite) {
            EXPECT_GT(magenta, 0) << "a sprite needs the transparent colour around it";
            EXPECT_LT(magenta, rgb->w * rgb->h) << "a sprite needs something to show";
        }
        SDL_FreeSurface(rgb);
    }
}

// A music file decoded whole, as the kit's decoder gives it: interleaved 16-bit stereo.
struct Decoded {
    long rate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;
    bool ok = false;
};

Decoded DecodeMusic(const char* name) {
    Decoded out;
    OggVorbis_File file;
    if (ov_fopen(SourcePath(std::string("data/") + name).c_str(), &file) != 0) return out;
    const vorbis_info* info = ov_info(&file, -1);
    out.rate = info->rate;
    out.channels = info->channels;
    char buffer[65536];
    int section = 0;
    long got;
    while ((got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) {
        const auto* read = reinterpret_cast<const std::int16_t*>(buffer);
        out.samples.insert(out.samples.end(), read, read + got / 2);
    }
    out.ok = got == 0;
    ov_clear(&file);
    return out;
}

TEST(GameFiles, EveryMusicFileDecodesToALengthThatSuitsItsUse) {
    struct Music {
        const char* name;
        double minSeconds, maxSeconds;
    };
    // The run's music plays once, from the stage's intro on, so it must outlast any wait a player
    // makes on the intro's prompt or in a pause (six minutes and more), yet stay small enough for
    // the web build; the loops need only be long enough not to grate.
    const Music music[] = {{"title.ogg", 20, 300}, {"way.ogg", 360, 480}, {"boss.ogg", 20, 300}};
    const std::set<std::string> present = FilesIn(SourcePath("data"));
    for (const Music& m : music) {
        SCOPED_TRACE(m.name);
        ASSERT_TRUE(present.count(m.name));
        const Decoded decoded = DecodeMusic(m.name);
        ASSERT_TRUE(decoded.ok) << "decoding failed";
        EXPECT_EQ(decoded.rate, 44100);
        EXPECT_EQ(decoded.channels, 2);
        const double seconds = static_cast<double>(decoded.samples.size()) / (44100.0 * 2);
        EXPECT_GE(seconds, m.minSeconds);
        EXPECT_LE(seconds, m.maxSeconds);
    }
}

// Where the music starts and ends nothing may click. The title starts from silence (it is the first
// thing a launch plays, with nothing before it to cover a step); the run's music ends in silence; a
// loop's last sample leads into its first with no step larger than the music's own steps around
// the seam (a tail cut off at the loop point, or one folded over the start with the start cut
// mid-attack, would step far above them).
TEST(GameFiles, MusicStartsEndsAndLoopsWithoutAClick) {
    constexpr int Silent = 64; // -54 dBFS: below the noise of the quietest passage
    constexpr int Around = 1024;
    struct Music {
        const char* name;
        bool startsSilent, endsSilent, loops;
    };
    const Music music[] = {
        {"title.ogg", true, true, true},
        {"way.ogg", true, true, false},
        {"boss.ogg", false, false, true},
    };
    for (const Music& m : music) {
        SCOPED_TRACE(m.name);
        const Decoded decoded = DecodeMusic(m.name);
        ASSERT_TRUE(decoded.ok);
        const std::vector<std::int16_t>& s = decoded.samples;
        const size_t n = s.size();
        ASSERT_GT(n, 4u * Around);
        for (int c = 0; c < 2; ++c) {
            SCOPED_TRACE(c ? "right" : "left");
            if (m.startsSilent) {
                EXPECT_LE(std::abs(s[c]), Silent) << "first sample";
            }
            if (m.endsSilent) {
                EXPECT_LE(std::abs(s[n - 2 + c]), Silent) << "last sample";
            }
            if (!m.loops) continue;
            int neighbours = 0;
            for (size_t i = 2 + c; i < 2 * Around; i += 2)
                neighbours = std::max(neighbours, std::abs(s[i] - s[i - 2]));
            for (size_t i = n - 2 * Around + c; i < n; i += 2)
                neighbours = std::max(neighbours, std::abs(s[i] - s[i - 2]));
            EXPECT_LE(std::abs(s[c] - s[n - 2 + c]), std::max(neighbours, Silent))
                << "the step from the last sample to the first";
        }
    }
}

// Every sound effect the kit plays: there under its exact name, decodes to a short sound at the
// mixer's rate (mono, the same on both sides, or stereo), and starts and ends at silence, since it
// starts and stops over the music at any moment: a step there would click.
TEST(GameFiles, EverySoundEffectIsThereShortAndStartsAndEndsAtSilence) {
    constexpr int Silent = 64;
    constexpr double LongestSeconds = 3.0; // the victory phrase is the longest, under two seconds
    const std::set<std::string> present = FilesIn(SourcePath("data/sfx"));
    std::set<std::string> named;
    for (int e = 0; e < EffectCount; ++e) {
        const std::string path = EffectFile(e);
        SCOPED_TRACE(path);
        const std::string name = path.substr(path.rfind('/') + 1);
        named.insert(name);
        ASSERT_TRUE(present.count(name)) << "missing, or its letter case differs";
        const Decoded decoded = DecodeMusic(("sfx/" + name).c_str());
        ASSERT_TRUE(decoded.ok) << "decoding failed";
        EXPECT_EQ(decoded.rate, 44100);
        EXPECT_LE(decoded.channels, 2);
        const size_t n = decoded.samples.size();
        ASSERT_GT(n, 0u);
        EXPECT_LE(static_cast<double>(n) / decoded.channels / 44100, LongestSeconds);
        for (int c = 0; c < decoded.channels; ++c) {
            EXPECT_LE(std::abs(decoded.samples[c]), Silent) << "first sample";
            EXPECT_LE(std::abs(decoded.samples[n - decoded.channels + c]), Silent) << "last sample";
        }
    }
    EXPECT_EQ(named, present) << "every file in data/sfx is one the kit plays";
}

class Catalogue : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        home = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(home);
        HeadlessTest::TearDown();
    }
    // Runs LoadAssets in a scratch directory whose data/ is a copy of the game's, changed by `edit`.
    template <typename Edit> void LoadFromCopy(Edit edit) {
        const fs::path dir = ScratchDirectory();
        fs::copy(SourcePath("data"), dir / "data");
        edit(dir / "data");
        fs::current_path(dir);
        LoadAssets();
    }
    fs::path home; // the test's own directory, where its Log.txt is
};

TEST_F(Catalogue, LoadsEveryPicture) {
    LoadFromCopy([](const fs::path&) {});
    const ImageHandle singles[] = {BackgroundImage, RancherImage,     TitleImage,      StartImage,
                                   EndImage,        TitleCollarImage, ChooseIconImage, CharacterSelectImage,
                                   SelectFrameImage};
    for (ImageHandle h : singles)
        EXPECT_NE(h, InvalidImage);
    for (int c : {Cow, Chicken})
        for (ImageHandle h : {AnimalImages[c], PortraitImages[c], InfoFrameImages[c], InfoTextImages[c],
                              SelectActionImages[c]})
            EXPECT_NE(h, InvalidImage);
    for (ImageHandle h : DebrisImages)
        EXPECT_NE(h, InvalidImage);
    for (ImageHandle h : SheepdogImages)
        EXPECT_NE(h, InvalidImage);
    int w = 0, h = 0;
    GetImageSize(BackgroundImage, &w, &h);
    EXPECT_EQ(BackgroundWidth, w);
    EXPECT_GT(BackgroundWidth, 0);
    GetImageSize(SheepdogImages[2], &w, &h);
    EXPECT_EQ(w, SheepdogFrameSize);
    EXPECT_EQ(h, SheepdogFrameSize);
}

TEST_F(Catalogue, NamesMustMatchTheirLetterCaseAndMissingFilesLeaveGaps) {
    LoadFromCopy([](const fs::path& data) {
        fs::rename(data / "NIWATORI.bmp", data / "niwatori.bmp");
        fs::remove(data / "back-1.bmp");
        fs::remove(data / "title.bmp");
    });
    EXPECT_EQ(AnimalImages[Chicken], InvalidImage);
    EXPECT_NE(AnimalImages[Cow], InvalidImage);
    EXPECT_EQ(BackgroundImage, InvalidImage);
    EXPECT_EQ(BackgroundWidth, 0);
    EXPECT_EQ(TitleImage, InvalidImage);
    const std::string log = ReadWholeFile((home / "Log.txt").string());
    EXPECT_NE(log.find("data/NIWATORI.bmp"), std::string::npos) << "each failure is logged";
}

} // namespace

namespace {

// What the catalogue gave: its handles, each picture drawn (plain and mirrored), the files guarded
// and Log.txt without its times.
struct CatalogueLoaded {
    std::vector<ImageHandle> handles;
    std::vector<std::uint64_t> drawn;
    std::vector<std::string> guarded;
    std::string log;
};

// Starts the kit in the working directory (its Log.txt there), the pictures read beside its start
// when `prefetch`, and loads the catalogue.
CatalogueLoaded StartAndLoad(bool prefetch) {
    KitEnd();
    fs::remove("Log.txt");
    HeadlessForgetGuardedFiles();
    if (prefetch) PrefetchAssets();
    EXPECT_EQ(KitInit(), 0);
    LoadAssets();
    CatalogueLoaded loaded;
    std::vector<ImageHandle> all{BackgroundImage, RancherImage,     TitleImage,      StartImage,
                                 EndImage,        TitleCollarImage, ChooseIconImage, CharacterSelectImage,
                                 SelectFrameImage};
    for (int c : {Cow, Chicken})
        all.insert(all.end(), {AnimalImages[c], PortraitImages[c], InfoFrameImages[c], InfoTextImages[c],
                               SelectActionImages[c]});
    all.insert(all.end(), DebrisImages.begin(), DebrisImages.end());
    all.insert(all.end(), std::begin(SheepdogImages), std::end(SheepdogImages));
    for (ImageHandle handle : all) {
        loaded.handles.push_back(handle);
        for (int mirror : {0, 1}) {
            ClearScreen();
            DrawImageRotated(320, 240, 1.0, 0.0, handle, 1, mirror);
            loaded.drawn.push_back(BackBufferChecksum());
        }
    }
    loaded.guarded = HeadlessGuardedFiles();
    KitEnd();
    std::istringstream log(ReadWholeFile("Log.txt"));
    for (std::string line; std::getline(log, line);)
        loaded.log += line.substr(std::min(line.find(' ') + 1, line.size())) + "\n";
    return loaded;
}

} // namespace

// Read beside the kit's start or by each load, the catalogue is the same: its handles, its pictures,
// the files it guarded and what it logged, with a damaged picture and an empty one among them.
TEST_F(Catalogue, PicturesReadBesideTheStartLoadAsEachLoadWould) {
    LoadFromCopy([](const fs::path& data) {
        fs::resize_file(data / "kubiwa.bmp", 4000); // its pixels cut short
        fs::resize_file(data / "BOSS.bmp", 0);      // (removed, an installed game's would be found)
    });
    const CatalogueLoaded byEachLoad = StartAndLoad(false);
    EXPECT_EQ(TitleCollarImage, InvalidImage);
    EXPECT_EQ(RancherImage, InvalidImage);
    EXPECT_NE(byEachLoad.log.find("data/kubiwa.bmp"), std::string::npos) << byEachLoad.log;
    const CatalogueLoaded readBeside = StartAndLoad(true);
    EXPECT_EQ(readBeside.log, byEachLoad.log);
    EXPECT_EQ(readBeside.handles, byEachLoad.handles);
    EXPECT_EQ(readBeside.drawn, byEachLoad.drawn);
    EXPECT_EQ(readBeside.guarded, byEachLoad.guarded);
    ASSERT_EQ(KitInit(), 0); // as the fixture leaves it
}
