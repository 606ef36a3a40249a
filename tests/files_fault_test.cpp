// Bad files: every picture missing, truncated or not a BMP; every music file missing, truncated or
// not Ogg; no font; no data folder at all. The game still starts, plays a whole game with gaps and
// silence, writes each failure to Log.txt once, and returns 0 when the player quits. Also every input
// the fuzzers ever found troublesome, kept in tests/reliability/regressions/.
#include "kit/core/audio.h"
#include "kit/core/files.h"
#include "test_support.h"
#include "tests/reliability/game_driver.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum class Damage { Missing, Truncated, Foreign, Empty };

struct FileCase {
    const char* name;
    const char* extension; // which files of data/ it damages
    Damage damage;
};

int Count(const std::string& text, const std::string& what) {
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// Breaks a file the way the case asks. A foreign file is one of the other kind: a picture gets Ogg
// bytes, a music file gets BMP bytes.
void Break(const fs::path& file, Damage damage) {
    const std::string bytes = ReadWholeFile(file.string());
    switch (damage) {
    case Damage::Missing:
        fs::remove(file);
        break;
    case Damage::Truncated:
        WriteFile(file.string(), bytes.substr(0, bytes.size() / 2));
        break;
    case Damage::Empty:
        WriteFile(file.string(), "");
        break;
    case Damage::Foreign: {
        const char* other = file.extension() == ".bmp" ? "data/title.ogg" : "data/title.bmp";
        WriteFile(file.string(), ReadWholeFile(SourcePath(other)).substr(0, 4096));
        break;
    }
    }
}

// Runs a whole game (the cow's winning plan, so that every picture and music file is asked for) in
// a scratch directory whose data/ is whatever `prepare` made of it. Returns the run and Log.txt.
class BadFiles : public ::testing::Test {
  protected:
    void TearDown() override { fs::current_path(home); }
    template <typename Prepare> GameRun Play(Prepare prepare) {
        const fs::path dir = ScratchDirectory();
        prepare(dir);
        fs::current_path(dir);
        PlayPlan plan = WinningPlan(Cow);
        titleDrawn = -1;
        const GameRun run = PlayWholeGame(plan, [this](GameEvent event, GamePhase phase) {
            if (event == GameEvent::Present && phase == GamePhase::Title && titleDrawn < 0)
                titleDrawn = DrawnPixels();
            return false;
        });
        fs::current_path(home);
        log = ReadWholeFile((dir / "Log.txt").string());
        return run;
    }
    // The title's pictures: everything above the strip along the bottom, where the key hint is text.
    static int DrawnPixels() {
        constexpr int HintStripTop = 450;
        int drawn = 0;
        for (int y = 0; y < HintStripTop; y += 2)
            for (int x = 0; x < ScreenWidth; x += 2)
                drawn += BackBufferPixel565(x, y) != 0;
        return drawn;
    }
    fs::path home = fs::current_path();
    std::string log;
    int titleDrawn = -1;
};

std::vector<fs::path> DataFiles(const char* extension) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(SourcePath("data")))
        if (entry.path().extension() == extension) files.push_back(entry.path().filename());
    return files;
}

TEST_F(BadFiles, EveryPictureOrMusicFileBrokenLeavesGapsOrSilenceAndOneLogLineEach) {
    const FileCase cases[] = {
        {"pictures missing", ".bmp", Damage::Missing}, {"pictures truncated", ".bmp", Damage::Truncated},
        {"pictures not BMP", ".bmp", Damage::Foreign}, {"pictures empty", ".bmp", Damage::Empty},
        {"music missing", ".ogg", Damage::Missing},    {"music truncated", ".ogg", Damage::Truncated},
        {"music not Ogg", ".ogg", Damage::Foreign},    {"music empty", ".ogg", Damage::Empty},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const GameRun run = Play([&](const fs::path& dir) {
            fs::copy(SourcePath("data"), dir / "data");
            for (const fs::path& name : DataFiles(c.extension))
                Break(dir / "data" / name, c.damage);
        });
        EXPECT_EQ(run.result, 0);
        EXPECT_TRUE(run.won) << "the same seed and keys win with or without pictures and music";
        for (const fs::path& name : DataFiles(c.extension))
            EXPECT_EQ(Count(log, "\"data/" + name.string() + "\""), 1) << name << " in Log.txt:\n" << log;
        if (std::string(c.extension) == ".bmp") {
            EXPECT_EQ(titleDrawn, 0) << "the title is all gaps";
        } else {
            EXPECT_GT(titleDrawn, 0) << "the title's pictures are fine";
        }
        EXPECT_NE(log.find("shut down"), std::string::npos);
    }
}

TEST_F(BadFiles, NoDataFolderAtAll) {
    const GameRun run = Play([](const fs::path&) {});
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(run.won);
    EXPECT_EQ(titleDrawn, 0);
    for (const char* extension : {".bmp", ".ogg"})
        for (const fs::path& name : DataFiles(extension))
            EXPECT_EQ(Count(log, "\"data/" + name.string() + "\""), 1) << name << " in Log.txt:\n" << log;
    EXPECT_NE(log.find("shut down"), std::string::npos);
}

TEST_F(BadFiles, NoFontFound) {
    EXPECT_EQ(
        RunAlone("BadFilesAlone.DISABLED_NoFont", {"FONTCONFIG_FILE=" + FontConfig({}, ScratchDirectory())}),
        0);
}

TEST(BadFilesAlone, DISABLED_NoFont) {
    const fs::path home = fs::current_path();
    const fs::path dir = ScratchDirectory();
    fs::create_directory_symlink(SourcePath("data"), dir / "data");
    fs::current_path(dir);
    int textResult = 0;
    const GameRun run = PlayWholeGame(WinningPlan(Cow), [&](GameEvent event, GamePhase) {
        if (event == GameEvent::Present) textResult = DrawText(0, 0, "A", MakeColour(255, 255, 255), 0);
        return false;
    });
    fs::current_path(home);
    EXPECT_EQ(textResult, -1) << "no text without a font";
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(run.won);
    const std::string log = ReadWholeFile((dir / "Log.txt").string());
    EXPECT_EQ(Count(log, "no fixed-pitch font"), 1) << log;
    EXPECT_EQ(Count(log, "no font: texts will not be drawn"), 1) << log;
}

// DejaVu (fonts-dejavu-core), a face with no Japanese glyphs: what a system without a Japanese font
// has to offer.
constexpr char LatinFonts[] = "/usr/share/fonts/truetype/dejavu";

TEST_F(BadFiles, WithoutAJapaneseFontTheCountdownAndTheBarAreDrawnInTheBestFaceThere) {
    ASSERT_TRUE(fs::exists(fs::path(LatinFonts) / "DejaVuSansMono.ttf")) << "fonts-dejavu-core";
    EXPECT_EQ(RunAlone("BadFilesAlone.DISABLED_LatinFontOnly",
                       {"FONTCONFIG_FILE=" + FontConfig({LatinFonts}, ScratchDirectory())}),
              0);
}

TEST(BadFilesAlone, DISABLED_LatinFontOnly) {
    struct Box {
        int x0, y0, x1, y1; // x1, y1 exclusive
    };
    constexpr Box BarBox{10, 10, 640, 40};        // the hit-point bar, red
    constexpr Box CountdownBox{580, 20, 640, 60}; // the boss run's countdown, white
    constexpr std::uint16_t Red565 = 0xF800, White565 = 0xFFFF;
    auto count = [](Box box, std::uint16_t colour) {
        int n = 0;
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x)
                n += BackBufferPixel565(x, y) == colour;
        return n;
    };
    const fs::path home = fs::current_path();
    const fs::path dir = ScratchDirectory();
    fs::create_directory_symlink(SourcePath("data"), dir / "data");
    fs::current_path(dir);
    int barFrames = 0, barlessFrames = 0, countdownFrames = 0, countdownlessFrames = 0;
    std::set<std::vector<bool>> countdowns; // the countdown's shapes: boxes would all look the same
    const GameRun run = PlayWholeGame(WinningPlan(Cow), [&](GameEvent event, GamePhase phase) {
        if (event != GameEvent::Present) return false;
        if (phase == GamePhase::StageRun) ++(count(BarBox, Red565) > 0 ? barFrames : barlessFrames);
        if (phase == GamePhase::BossRun) {
            ++(count(CountdownBox, White565) > 0 ? countdownFrames : countdownlessFrames);
            std::vector<bool> shape;
            for (int y = CountdownBox.y0; y < CountdownBox.y1; ++y)
                for (int x = CountdownBox.x0; x < CountdownBox.x1; ++x)
                    shape.push_back(BackBufferPixel565(x, y) == White565);
            countdowns.insert(shape);
        }
        return false;
    });
    fs::current_path(home);
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(run.won);
    EXPECT_GT(barFrames, 0);
    EXPECT_EQ(barlessFrames, 0) << "the hit-point bar is drawn in every frame of the run";
    EXPECT_GT(countdownFrames, 0);
    EXPECT_EQ(countdownlessFrames, 0) << "the countdown is drawn in every frame of the boss run";
    EXPECT_GE(countdowns.size(), 60u) << "60 seconds, each its own two digits";
    const std::string log = ReadWholeFile((dir / "Log.txt").string());
    EXPECT_EQ(Count(log, "falling back to DejaVu Sans Mono"), 1) << log;
    EXPECT_EQ(Count(log, "no font"), 0) << log;
}

// Every input a fuzzer found troublesome loads (or fails to) without harm, as the fuzz targets use it.
// In a scratch directory, so that Log.txt is this test's own.
class Regressions : public HeadlessTest {
  protected:
    void SetUp() override {
        fs::current_path(ScratchDirectory());
        HeadlessTest::SetUp();
    }
    void TearDown() override {
        HeadlessTest::TearDown();
        fs::current_path(home);
    }
    fs::path home = fs::current_path();
};

TEST_F(Regressions, PicturesLoadOrFailCleanly) {
    for (const auto& entry : fs::directory_iterator(SourcePath("tests/reliability/regressions/picture"))) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::string path = entry.path().string();
        SetTransparentColour(255, 0, 255);
        const ImageHandle image = LoadImage(path.c_str(), 0);
        int width = 0, height = 0;
        if (GetImageSize(image, &width, &height) == 0) {
            EXPECT_GT(width, 0);
            EXPECT_GT(height, 0);
            EXPECT_EQ(DrawImage(0, 0, image, 1), 0);
            EXPECT_EQ(DrawImageRotatedF(100.5f, 50.25f, 1.5, 0.7, image, 1, 1), 0);
            ImageHandle frames[3];
            if (LoadImageStrip(path.c_str(), 3, 3, 1, std::max(width / 3, 1), height, frames, 0) == 0) {
                for (ImageHandle frame : frames)
                    EXPECT_EQ(DrawImageRotated(10, 10, 1.0, 0.0, frame, 1, 1), 0);
            }
        }
        LoadAndDrawImage(70, 60, path.c_str(), 1);
    }
}

TEST_F(Regressions, MusicDecodesOrFailsCleanly) {
    for (const auto& entry : fs::directory_iterator(SourcePath("tests/reliability/regressions/music"))) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::string path = entry.path().string();
        const long frames = DecodeMusicFile(path.c_str());
        EXPECT_EQ(frames < 0, PlayAudioFile(path.c_str(), PlayOnce) != 0)
            << "the worker decodes what the test did";
        StopMusic();
    }
}

TEST_F(Regressions, HeadersThatClaimTooMuchAreRefusedAndSaySo) {
    const std::string dir = SourcePath("tests/reliability/regressions/");
    for (const char* name : {"picture/huge-claimed-size.bmp", "picture/seventeen-million-rows.bmp"})
        EXPECT_EQ(LoadImage((dir + name).c_str(), 0), InvalidImage) << name;
    EXPECT_EQ(DecodeMusicFile((dir + "music/rate-of-four-billion.ogg").c_str()), -1);
    // A long thin picture loads and draws; turned, it would need gigabytes, so it is left out.
    const ImageHandle thin = LoadImage((dir + "picture/long-thin-turned.bmp").c_str(), 0);
    ASSERT_NE(thin, InvalidImage);
    EXPECT_EQ(DrawImage(0, 0, thin, 0), 0);
    SetClearColour(0, 0, 0);
    ClearScreen();
    DrawImageRotatedF(320.0f, 240.0f, 1.5, 0.7, thin, 0, 0);
    EXPECT_EQ(BackBufferPixel565(320, 240), 0);
    const std::string log = ReadWholeFile("Log.txt");
    EXPECT_EQ(Count(log, "claims more than"), 2) << log;
    EXPECT_EQ(Count(log, "rate-of-four-billion.ogg\" has no playable stream"), 1) << log;
}

// The bytes this process has read from files so far, by the kernel's count.
long long BytesRead() {
    std::istringstream io(ReadWholeFile("/proc/self/io"));
    for (std::string line; std::getline(io, line);)
        if (line.rfind("rchar: ", 0) == 0) return std::stoll(line.substr(7));
    ADD_FAILURE() << "no rchar in /proc/self/io";
    return 0;
}

// Junk after a music file's last page is named as such, never taken for a file cut short, and costs
// nothing to open: the decoder never searches through it (it once did, backwards, in time that grew
// with the square of its size: 38 s before the first frame for 100 MB).
TEST_F(Regressions, MusicWithTrailingJunkPlaysWholeAndReadsNoneOfTheJunk) {
    const std::string music = ReadWholeFile(SourcePath("data/title.ogg"));
    const std::string junk(10 << 20, '\x5a');
    const size_t half = music.size() / 2;
    enum class Plays { Whole, Less, Some };
    struct Case {
        const char* name;
        std::string bytes;
        const char* told; // in Log.txt, or null for nothing
        Plays plays;      // all of the piece, less than all, or what it can (the whole file itself)
    } cases[] = {
        {"whole", music, nullptr, Plays::Some},
        {"a megabyte of junk", music + junk.substr(0, 1 << 20), "has 1048576 bytes of trailing junk",
         Plays::Whole},
        {"ten megabytes of junk", music + junk, "has 10485760 bytes of trailing junk", Plays::Whole},
        {"a page after junk further on than a page's length", music + junk + music.substr(0, 4096),
         "has 10489856 bytes of trailing junk", Plays::Whole},
        // The decoder finds its way past damage within the stream, as it always did.
        {"junk within the stream", music.substr(0, half) + junk.substr(0, 4096) + music.substr(half), nullptr,
         Plays::Less},
        {"cut in a page", music.substr(0, half), "is cut short", Plays::Less},
        {"cut between pages", music.substr(0, music.find("OggS", half)), "is cut short", Plays::Less},
    };
    long wholeFrames = 0;
    long long wholeRead = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteFile(std::string(c.name) + ".ogg", c.bytes);
        const long long before = BytesRead();
        const long frames = DecodeMusicFile(path.c_str());
        const long long read = BytesRead() - before;
        const std::string log = ReadWholeFile("Log.txt");
        const std::string named = "music \"" + path + "\" ";
        if (c.told) {
            EXPECT_EQ(Count(log, named), 1) << log;
            EXPECT_EQ(Count(log, named + c.told), 1) << log;
        } else {
            EXPECT_EQ(Count(log, named + "has"), 0) << log;
            EXPECT_EQ(Count(log, named + "is cut short"), 0) << log;
        }
        switch (c.plays) {
        case Plays::Some:
            wholeFrames = frames;
            wholeRead = read;
            break;
        case Plays::Whole:
            EXPECT_EQ(frames, wholeFrames) << "the whole piece plays";
            // A page's greatest length, looked through for a page that might follow damage.
            EXPECT_LT(read - wholeRead, 80 * 1024) << "read beyond the pages, whatever follows them";
            break;
        case Plays::Less:
            EXPECT_GT(frames, 44100 * 25);
            EXPECT_LT(frames, wholeFrames);
            break;
        }
    }
    EXPECT_GT(wholeFrames, 44100 * 50);
}

// Bytes from outside reach Log.txt escaped, whatever line brings them and whether or not its caller
// quoted them: the locale's variable, the settings' folder, a device's name.
TEST(LogFile, EveryByteFromOutsideReachesItEscaped) {
    const fs::path home = fs::current_path();
    const fs::path dir = ScratchDirectory();
    fs::current_path(dir);
    const std::string hostileFolder = (dir / "conf\x1b[31m").string();
    setenv("XDG_CONFIG_HOME", hostileFolder.c_str(), 1);
    fs::create_directories(hostileFolder + "/barnstorm/settings.conf"); // unreadable: logged with its path
    setenv("LC_ALL", "\x1b]0;owned\x07ja", 1);
    ASSERT_EQ(KitInit(), 0);
    LogLine("a pad named %s", "\x9b"
                              "31mpad\xe2\x80\xae");
    KitEnd();
    unsetenv("LC_ALL");
    fs::current_path(home);
    const std::string log = ReadWholeFile((dir / "Log.txt").string());
    for (const char byte : log)
        EXPECT_TRUE(byte == '\n' || (static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7f)) << log;
    EXPECT_EQ(log.find("\x9b"), std::string::npos) << "C1 controls start escape sequences too";
    for (const char* escaped : {"LC_ALL=\\x1b]0;owned\\x07ja", "conf\\x1b[31m", "\\x9b31mpad\\u202e"})
        EXPECT_NE(log.find(escaped), std::string::npos) << escaped << " in\n" << log;
}

// Three copies of the game started in one directory: the third moves the second's log aside rather
// than over the first's, which both are still writing.
TEST(LogFile, ACopyStartedBesideTwoRunningOnesThrowsNoLogAway) {
    const fs::path home = fs::current_path();
    const fs::path dir = ScratchDirectory();
    fs::current_path(dir);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    std::vector<std::FILE*> running;
    for (const char* log : {"Log.old.txt", "Log.txt"}) {
        bool taken = false;
        std::string why;
        running.push_back(CreateNewFile(log, &taken, &why));
        ASSERT_NE(running.back(), nullptr) << why;
        std::fprintf(running.back(), "the log of the copy that wrote %s\n", log);
        std::fflush(running.back());
    }
    ASSERT_EQ(KitInit(), 0);
    KitEnd();
    for (std::FILE* file : running)
        std::fclose(file);
    fs::current_path(home);
    EXPECT_EQ(ReadWholeFile((dir / "Log.old.txt").string()), "the log of the copy that wrote Log.old.txt\n");
    EXPECT_EQ(ReadWholeFile((dir / "Log.old.2.txt").string()), "the log of the copy that wrote Log.txt\n");
    EXPECT_NE(ReadWholeFile((dir / "Log.txt").string()).find("shut down"), std::string::npos);
}

} // namespace
