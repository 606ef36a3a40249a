// Every file the game opens at start goes through the kit's file guards: the file system's own
// account of what was opened (inotify, whoever opened it and however) is checked against what the
// guards were asked for, and then each of those files is made a FIFO, a file far too large, and (a
// picture) a header that claims billions of pixels: the game still reaches its title, without
// waiting on the FIFO, and Log.txt names the file and what is wrong with it. A file that some code
// opens past the guards (the window icon, once) fails the first check.
#include "main/records.h"
#include "test_support.h"
#include "tests/reliability/game_driver.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A BMP header of 26 bytes (the old OS/2 form) claiming 65535 by 65535 pixels of 32 bits: what SDL
// would size a surface of 17 GB from.
std::string HugeClaimBmp() {
    const unsigned char bytes[26] = {'B', 'M', 26, 0, 0, 0,    0,    0,    0,    0, 26, 0,  0,
                                     0,   12,  0,  0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0,  32, 0};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Watches folders for every file opened in them, by anyone.
class OpenWatch {
  public:
    explicit OpenWatch(const std::vector<fs::path>& folders) : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(fd, 0);
        for (const fs::path& folder : folders) {
            const int watch = inotify_add_watch(fd, folder.c_str(), IN_OPEN);
            EXPECT_GE(watch, 0) << folder;
            folderOf[watch] = folder;
        }
    }
    ~OpenWatch() { close(fd); }
    // The files opened since the watch began.
    std::set<fs::path> Opened() {
        std::set<fs::path> opened;
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && !(event->mask & IN_ISDIR))
                    opened.insert(folderOf[event->wd] / event->name);
                at += sizeof(inotify_event) + event->len;
            }
        }
        return opened;
    }

  private:
    int fd;
    std::map<int, fs::path> folderOf;
};

class FileGuards : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = ScratchDirectory();
        fs::copy(SourcePath("data"), dir / "data", fs::copy_options::recursive);
        fs::create_directories(dir / "config/barnstorm");
        WriteFile((dir / "config/barnstorm/settings.conf").string(), "# mine\nscale=1\n");
        fs::create_directories(dir / "locale/en/LC_MESSAGES");
        fs::copy_file(BARNSTORM_LOCALE_DIR "/en/LC_MESSAGES/barnstorm.mo",
                      dir / "locale/en/LC_MESSAGES/barnstorm.mo");
        SetLocaleDirectory((dir / "locale").c_str());
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        fs::current_path(dir);
    }
    void TearDown() override {
        fs::current_path(home);
        SetLocaleDirectory(nullptr);
    }
    // data/ and every folder in it, the settings' and the catalogue's.
    std::vector<fs::path> Folders() const {
        std::vector<fs::path> folders{dir / "data", dir / "config/barnstorm", dir / "locale/en/LC_MESSAGES"};
        for (const auto& entry : fs::recursive_directory_iterator(dir / "data"))
            if (entry.is_directory()) folders.push_back(entry.path());
        return folders;
    }
    // Starts the game in English (so that the catalogue and the English pictures are read too) and
    // closes its window once the title is shown; whether the title was reached.
    bool StartToTitle() {
        PlayPlan plan;
        plan.language = "en";
        bool titled = false;
        const GameRun run = PlayWholeGame(plan, [&](GameEvent event, GamePhase phase) {
            titled = titled || (event == GameEvent::Present && phase == GamePhase::Title);
            return titled;
        });
        log = ReadWholeFile((dir / "Log.txt").string());
        return titled && run.result == 0;
    }
    // Whether a line of Log.txt names the file and says one of the reasons.
    bool Told(const fs::path& file, const std::vector<std::string>& reasons) const {
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);) {
            if (line.find(file.filename().string()) == std::string::npos) continue;
            for (const std::string& reason : reasons)
                if (line.find(reason) != std::string::npos) return true;
        }
        return false;
    }
    fs::path home = fs::current_path();
    fs::path dir;
    std::string log;
};

TEST_F(FileGuards, EveryFileOpenedAtStartIsGuardedAndSurvivesEachHostileForm) {
    std::set<fs::path> opened;
    {
        OpenWatch watch(Folders());
        HeadlessForgetGuardedFiles();
        ASSERT_TRUE(StartToTitle()) << log;
        opened = watch.Opened();
    }
    std::set<fs::path> guarded;
    for (const std::string& name : HeadlessGuardedFiles())
        guarded.insert((dir / name).lexically_normal()); // a relative name is the working directory's
    for (const char* expected :
         {"data/icon.bmp", "data/title.ogg", "data/en/title.bmp", "data/start.bmp", "data/sfx/jump-cow.ogg",
          "config/barnstorm/settings.conf", "locale/en/LC_MESSAGES/barnstorm.mo"})
        EXPECT_TRUE(opened.count(dir / expected)) << expected << " was not seen opened: the watch is broken";
    for (const fs::path& file : opened)
        EXPECT_TRUE(guarded.count(file)) << file << " was opened past the file guards";

    for (const fs::path& file : opened) {
        SCOPED_TRACE(file.string());
        const std::string bytes = ReadWholeFile(file.string());
        fs::remove(file);
        {
            FifoThatUnblocks fifo(file.string());
            EXPECT_TRUE(StartToTitle()) << log;
            EXPECT_FALSE(fifo.Blocked()) << "the game waited on the FIFO";
            EXPECT_TRUE(Told(file, {"not a regular file"})) << log;
        }
        fs::remove(file);
        {
            std::ofstream{file};
            fs::resize_file(file, 1LL << 30); // sparse: a gigabyte that takes no room
            EXPECT_TRUE(StartToTitle()) << log;
            EXPECT_TRUE(Told(file, {"larger than", "too large"})) << log;
        }
        if (file.extension() == ".bmp") {
            WriteFile(file.string(), HugeClaimBmp());
            EXPECT_TRUE(StartToTitle()) << log;
            EXPECT_TRUE(Told(file, {"claims more than"})) << log;
        }
        WriteFile(file.string(), bytes);
    }
}

// The font fontconfig names goes through the same guards, whether the search tries it or the text
// opens it at a size: the file system sees it opened only through them, and a FIFO or a file far too
// large in its place is named in Log.txt while the game reaches its title, its texts undrawn.
// fontconfig knows only a folder of the test's own, which holds a copy of IPAGothic; in a process of
// its own, as fontconfig and the kit's choice of a face are made once per process. The face found
// by the first start is the one every later start of the process opens again, by its name.
TEST_F(FileGuards, TheFontIsOpenedThroughTheSameGuards) {
    fs::create_directories(dir / "fonts");
    fs::copy_file(BARNSTORM_IPA_FONT, dir / "fonts/ipag.ttf");
    const std::string config = FontConfig({(dir / "fonts").string()}, dir);
    EXPECT_EQ(RunAlone("FileGuards.DISABLED_TheFontAlone", {"FONTCONFIG_FILE=" + config}), 0);
}

TEST_F(FileGuards, DISABLED_TheFontAlone) {
    const fs::path fonts = fs::path(std::getenv("FONTCONFIG_FILE")).parent_path() / "fonts";
    const fs::path font = fonts / "ipag.ttf";
    ASSERT_TRUE(StartToTitle()) << log; // fontconfig reads the folder, the search takes the face
    ASSERT_NE(log.find("font: IPAGothic (" + font.string() + ")"), std::string::npos) << log;

    std::set<fs::path> opened;
    {
        OpenWatch watch({fonts});
        HeadlessForgetGuardedFiles();
        ASSERT_TRUE(StartToTitle()) << log;
        opened = watch.Opened();
    }
    const std::vector<std::string> guarded = HeadlessGuardedFiles();
    EXPECT_TRUE(opened.count(font)) << "the font was not seen opened: the watch is broken";
    EXPECT_NE(std::find(guarded.begin(), guarded.end(), font.string()), guarded.end())
        << "the font was opened past the file guards";

    fs::remove(font);
    {
        FifoThatUnblocks fifo(font.string());
        EXPECT_TRUE(StartToTitle()) << log;
        EXPECT_FALSE(fifo.Blocked()) << "the game waited on the FIFO";
        EXPECT_TRUE(Told(font, {"not a regular file"})) << log;
    }
    fs::remove(font);
    {
        std::ofstream{font};
        fs::resize_file(font, 1LL << 30);
        EXPECT_TRUE(StartToTitle()) << log;
        EXPECT_TRUE(Told(font, {"larger than"})) << log;
    }
}

// fontconfig reads every file of a font folder it has not read before, and would wait for ever on
// a FIFO there (as fc-list does): the game passes the FIFO over, says so in Log.txt, and still finds
// IPAGothic, whether beside the FIFO or in a folder under the one that holds it.
TEST_F(FileGuards, AFifoInAFontFolderIsPassedOverAndTheFontsBesideItFound) {
    for (const char* where : {"ipag.ttf", "more/ipag.ttf"}) {
        SCOPED_TRACE(where);
        const fs::path fonts = dir / "fonts", font = fonts / where;
        fs::remove_all(fonts);
        fs::remove_all(dir / "cache");
        fs::create_directories(font.parent_path());
        fs::copy_file(BARNSTORM_IPA_FONT, font);
        FifoThatUnblocks fifo((fonts / "stuck.ttf").string());
        const std::string config = FontConfig({fonts.string()}, dir);
        EXPECT_EQ(RunAlone("FileGuards.DISABLED_AFifoInAFontFolderAlone", {"FONTCONFIG_FILE=" + config}), 0);
        log = ReadWholeFile((dir / "Log.txt").string());
        EXPECT_FALSE(fifo.Blocked()) << "the game waited on the FIFO";
        EXPECT_TRUE(Told(fonts / "stuck.ttf", {"is a FIFO in a font folder"})) << log;
        EXPECT_NE(log.find("font: IPAGothic (" + font.string() + ")"), std::string::npos) << log;
    }
}

// Its log is the one the test above reads: the test's own scratch folder is that one's.
TEST_F(FileGuards, DISABLED_AFifoInAFontFolderAlone) {
    fs::current_path(fs::path(std::getenv("FONTCONFIG_FILE")).parent_path());
    EXPECT_TRUE(StartToTitle());
}

} // namespace

namespace {

// The records are read when a game begins, not at start: read here as the shell reads them, through
// the same guards, a FIFO and a file far too large in their place.
TEST_F(FileGuards, TheRecordsAreReadThroughTheSameGuards) {
    const StateHomeIn state(dir / "state");
    fs::create_directories(dir / "state/barnstorm");
    const fs::path records = dir / "state/barnstorm/records.conf";
    ASSERT_EQ(KitInit(), 0);
    HeadlessForgetGuardedFiles();
    {
        FifoThatUnblocks fifo(records.string());
        EXPECT_EQ(ReadRecords()[Cow].games, 0);
        EXPECT_FALSE(fifo.Blocked()) << "the records waited on the FIFO";
    }
    fs::remove(records);
    { std::ofstream{records}; }
    fs::resize_file(records, 1LL << 30);
    EXPECT_EQ(ReadRecords()[Cow].games, 0);
    KitEnd();
    const std::vector<std::string> guarded = HeadlessGuardedFiles();
    EXPECT_NE(std::find(guarded.begin(), guarded.end(), records.string()), guarded.end());
    log = ReadWholeFile((dir / "Log.txt").string());
    EXPECT_TRUE(Told(records, {"not a regular file"})) << log;
    EXPECT_TRUE(Told(records, {"larger than", "too large"})) << log;
}

} // namespace
