// The settings file: what is saved comes back at the next start, a broken file or an unwritable
// directory never stops the game, and a failed save leaves the old file whole.
#include "kit/os/os.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class SettingsTest : public HeadlessTest {
  protected:
    // Where HeadlessTest points XDG_CONFIG_HOME.
    fs::path Directory() const { return fs::path(std::getenv("XDG_CONFIG_HOME")) / "barnstorm"; }
    fs::path File() const { return Directory() / "settings.conf"; }
    void Restart() {
        KitEnd();
        ASSERT_EQ(KitInit(), 0);
    }
    // Writes the file and starts the kit again so that it reads it.
    void StartWith(const std::string& bytes) {
        fs::create_directories(Directory());
        WriteFile(File().string(), bytes);
        Restart();
    }
    // What the folder holds but the lock file, which the saves leave for the next one.
    int FilesInDirectory() const {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(Directory()))
            count += entry.path().filename() != "settings.conf.lock";
        return count;
    }
};

TEST_F(SettingsTest, SavedChoicesComeBackAtTheNextStart) {
    EXPECT_STREQ(GetSetting("display", "none"), "none");
    EXPECT_EQ(SetSetting("display", "fullscreen"), 0);
    EXPECT_EQ(SetSetting("scale", "3"), 0);
    EXPECT_EQ(SetSetting("display", "window"), 0); // a key set again keeps its place
    Restart();
    EXPECT_STREQ(GetSetting("display", "none"), "window");
    EXPECT_EQ(GetSettingNumber("scale", 1, 64, 1), 3);
    EXPECT_EQ(ReadWholeFile(File().string()), "# barnstorm settings, written by the game\n"
                                              "display=window\n"
                                              "scale=3\n");
    EXPECT_EQ(FilesInDirectory(), 1) << "a temporary file was left behind";
    EXPECT_EQ(fs::status(Directory()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(SettingsTest, KeysOfOthersSurviveASave) {
    StartWith("# mine\nvolume = 7\r\n\ndisplay=fullscreen");
    EXPECT_STREQ(GetSetting("volume", ""), "7");
    EXPECT_EQ(SetSetting("scale", "2"), 0);
    Restart();
    EXPECT_STREQ(GetSetting("volume", ""), "7");
    EXPECT_STREQ(GetSetting("display", ""), "fullscreen");
    EXPECT_STREQ(GetSetting("scale", ""), "2");
}

TEST_F(SettingsTest, KeysAndValuesThatCannotBeWrittenBackAreRefused) {
    for (const char* key : {"", "a=b", "#x", " x", "x\n", "x\ty"})
        EXPECT_EQ(SetSetting(key, "1"), -1) << "key '" << key << "'";
    for (const char* value : {"a\nb", " 1", "1 ", "\x1b"})
        EXPECT_EQ(SetSetting("x", value), -1) << "value '" << value << "'";
    EXPECT_FALSE(fs::exists(File())) << "a refused setting was written";
    EXPECT_EQ(SetSetting("x", ""), 0);
}

TEST_F(SettingsTest, ABrokenFileIsLoggedAndIgnored) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* display; // what GetSetting then gives, "-" for nothing
    };
    const Case cases[] = {
        {"binary junk", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18), "-"},
        {"lines without =", "display fullscreen\nscale: 2\n", "-"},
        {"a good line among bad ones", "=3\ndisplay=fullscreen\n\x01\x02\n", "fullscreen"},
        {"far too large", std::string(100 * 1024, 'x'), "-"},
        {"a line far too long", "display=fullscreen\nkey=" + std::string(5000, 'v') + "\n", "fullscreen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartWith(c.bytes);
        EXPECT_STREQ(GetSetting("display", "-"), c.display);
        const std::string log = ReadWholeFile("Log.txt");
        EXPECT_NE(log.find("settings: "), std::string::npos) << log;
        EXPECT_NE(log.find("ignored"), std::string::npos) << log;
        fs::remove(File());
    }
}

// A save changes the game's own line and no other: whatever else the file holds is the player's and
// stays byte for byte, and a file that cannot be kept whole is not saved over at all.
TEST_F(SettingsTest, ASaveKeepsEveryLineItDidNotWriteOrRefuses) {
    const std::string large(100 * 1024, 'x');
    const std::string nearlyFull = "# " + std::string(64 * 1024 - 6, 'x') + "\n";
    struct Case {
        const char* name;
        std::string atStart;
        std::string after; // "" when the save is refused and the file stays as it was
    };
    const Case cases[] = {
        {"a comment with a tab", "#\tmy comment\nmute=0\n", "#\tmy comment\nmute=1\n"},
        {"a line far too long to be a setting", "mute=0\nnote=" + std::string(5000, 'v') + "\n",
         "mute=1\nnote=" + std::string(5000, 'v') + "\n"},
        {"control bytes and bytes that are no text", std::string("\x01\x02\n\xff\xfe\0x\nmute=0\n", 15),
         std::string("\x01\x02\n\xff\xfe\0x\nmute=1\n", 15)},
        {"a value with a tab is the player's, not the key's line", "mute=0\t1\n", "mute=0\t1\nmute=1\n"},
        {"a byte-order mark before the key",
         "\xEF\xBB\xBF"
         "mute=0\r\nscale=2\r\n",
         "\xEF\xBB\xBF"
         "mute=1\r\nscale=2\r\n"},
        {"a file too large to be read", large, ""},
        {"a file the change would make too large", nearlyFull, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartWith(c.atStart);
        const int saved = SetSetting("mute", "1");
        EXPECT_EQ(ReadWholeFile(File().string()), c.after.empty() ? c.atStart : c.after);
        EXPECT_EQ(saved, c.after.empty() ? -1 : 0);
        EXPECT_EQ(FilesInDirectory(), 1) << "a temporary file was left behind";
        if (c.after.empty()) {
            const std::string log = ReadWholeFile("Log.txt");
            EXPECT_NE(log.find("settings: cannot be saved"), std::string::npos) << log;
            EXPECT_NE(log.find("it is left as it is"), std::string::npos) << log;
        }
    }
}

// What Notepad writes first in a UTF-8 file is no part of the first setting.
TEST_F(SettingsTest, AByteOrderMarkIsReadAsNothing) {
    StartWith("\xEF\xBB\xBF"
              "display=fullscreen\r\nscale=2\r\n");
    EXPECT_STREQ(GetSetting("display", "-"), "fullscreen");
    EXPECT_EQ(GetSettingNumber("scale", 1, 8, 0), 2);
    EXPECT_EQ(ReadWholeFile("Log.txt").find("not key=value"), std::string::npos);
}

TEST_F(SettingsTest, AFileThatCannotBeReadIsLoggedAndIgnored) {
    fs::create_directories(File()); // a directory where the file should be
    Restart();
    EXPECT_STREQ(GetSetting("display", "-"), "-");
    const std::string log = ReadWholeFile("Log.txt");
    EXPECT_NE(log.find("cannot be read"), std::string::npos) << log;
    EXPECT_EQ(SetSetting("display", "window"), -1);
    EXPECT_STREQ(GetSetting("display", "-"), "window");
}

TEST_F(SettingsTest, AnUnwritableDirectoryIsLoggedOnceAndPlayGoesOn) {
    // A file where the directory should be: no one, not even root, can make a directory there.
    const std::string blocked = ScratchDirectory() + "/not-a-directory";
    WriteFile(blocked, "");
    setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);
    Restart();
    EXPECT_EQ(SetSetting("display", "fullscreen"), -1);
    EXPECT_EQ(SetSetting("scale", "2"), -1);
    // The choice holds for the rest of the run.
    EXPECT_STREQ(GetSetting("display", "-"), "fullscreen");
    EXPECT_EQ(GetSettingNumber("scale", 1, 64, 1), 2);
    const std::string log = ReadWholeFile("Log.txt");
    const size_t first = log.find("settings: cannot be saved");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("settings: cannot be saved", first + 1), std::string::npos) << "logged twice:\n"
                                                                                   << log;
}

TEST_F(SettingsTest, ASaveThatFailsHalfwayLeavesTheOldFileWhole) {
    StartWith("display=fullscreen\nscale=2\n");
    const std::string before = ReadWholeFile(File().string());
    // The disk fills after a few bytes: writing in place would have cut the file short.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    tiny.rlim_cur = 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const int result = SetSetting("display", "window");
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(ReadWholeFile(File().string()), before);
    EXPECT_EQ(FilesInDirectory(), 1) << "the temporary file was left behind";
}

// A save writes the one key that changed into the file as it is now: the player's comments and
// lines stay as they were, and what another copy of the game saved since this one read the file
// stays too (one copy mutes while the other switches to fullscreen).
TEST_F(SettingsTest, ASaveChangesOnlyItsKeyInTheFileAsItIsNow) {
    struct Case {
        const char* name;
        std::string atStart;   // the file when the kit reads it
        std::string meanwhile; // what another copy writes before the save ("" for nothing)
        const char *key, *value;
        std::string after;
    };
    const Case cases[] = {
        {"comments, blanks, keys of others and odd lines stay",
         "# mine\nvolume = 7\r\n\n# scale=9\nscale: 2\n", "", "mute", "1",
         "# mine\nvolume = 7\r\n\n# scale=9\nscale: 2\nmute=1\n"},
        {"the key's line is changed where it is", "# mine\n  mute = 0  \r\nvolume=7", "", "mute", "1",
         "# mine\nmute=1\r\nvolume=7"},
        {"the last line for a key, the one that counts, is changed", "mute=0\nmute=0\n", "", "mute", "1",
         "mute=0\nmute=1\n"},
        {"a last line without its end gets one", "volume=7", "", "mute", "1", "volume=7\nmute=1\n"},
        {"another copy's fullscreen stays", "display=window\nmute=0\n", "display=fullscreen\nmute=0\n",
         "mute", "1", "display=fullscreen\nmute=1\n"},
        {"another copy's new key stays", "mute=0\n", "mute=0\nscale=3\n", "mute", "1", "mute=1\nscale=3\n"},
        {"a file another copy removed is made anew", "mute=0\n", "-", "mute", "1",
         "# barnstorm settings, written by the game\nmute=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartWith(c.atStart);
        if (c.meanwhile == "-")
            fs::remove(File());
        else if (!c.meanwhile.empty())
            WriteFile(File().string(), c.meanwhile);
        EXPECT_EQ(SetSetting(c.key, c.value), 0);
        EXPECT_EQ(ReadWholeFile(File().string()), c.after);
        EXPECT_EQ(FilesInDirectory(), 1) << "a temporary file was left behind";
    }
}

// A settings.conf that is a symbolic link (to a dotfiles folder, say) stays a link: the file it
// points to gets the change, through a temporary file beside it, and nothing is left behind.
TEST_F(SettingsTest, ALinkedFileIsWrittenThroughToItsTarget) {
    const fs::path dotfiles = fs::current_path() / "dotfiles"; // beside config/, for the relative link
    fs::create_directories(dotfiles / "more");
    fs::create_directories(Directory());
    struct Case {
        const char* name;
        std::string link;   // what settings.conf points to
        fs::path target;    // the file written in the end
        std::string before; // the target's bytes, "-" for none
        std::string after;
    };
    const Case cases[] = {
        {"absolute", (dotfiles / "barnstorm.conf").string(), dotfiles / "barnstorm.conf", "# mine\nmute=0\n",
         "# mine\nmute=1\n"},
        {"relative, through a second link", "../../dotfiles/link.conf", dotfiles / "more" / "real.conf",
         "mute=0\n", "mute=1\n"},
        {"dangling: the target is made", (dotfiles / "new.conf").string(), dotfiles / "new.conf", "-",
         "# barnstorm settings, written by the game\nmute=1\n"},
    };
    fs::create_symlink("more/real.conf", dotfiles / "link.conf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(File());
        fs::create_symlink(c.link, File());
        if (c.before != "-") WriteFile(c.target.string(), c.before);
        Restart();
        EXPECT_EQ(SetSetting("mute", "1"), 0);
        EXPECT_TRUE(fs::is_symlink(File())) << "the link was replaced by a file";
        EXPECT_EQ(fs::read_symlink(File()).string(), c.link);
        EXPECT_EQ(ReadWholeFile(c.target.string()), c.after);
        EXPECT_EQ(FilesInDirectory(), 1);
    }
    int inDotfiles = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dotfiles))
        inDotfiles += entry.path().filename().string().find(".conf.") != std::string::npos;
    EXPECT_EQ(inDotfiles, 0) << "a temporary file was left beside a target";
}

// A settings.conf that is not a file (a FIFO, which would hold the start until someone wrote to it;
// a link that loops) is logged and ignored at once, and never replaced by a save.
TEST_F(SettingsTest, AFifoOrALoopingLinkNeitherHoldsTheStartNorIsReplaced) {
    fs::create_directories(Directory());
    {
        const FifoThatUnblocks fifo(File().string());
        Restart();
        EXPECT_FALSE(fifo.Blocked()) << "the start waited for a writer";
    }
    EXPECT_STREQ(GetSetting("mute", "-"), "-");
    std::string log = ReadWholeFile("Log.txt");
    EXPECT_NE(log.find("cannot be read (it is not a regular file); ignored"), std::string::npos) << log;
    EXPECT_EQ(SetSetting("mute", "1"), -1);
    EXPECT_TRUE(fs::is_fifo(File()));
    EXPECT_STREQ(GetSetting("mute", "-"), "1") << "the choice holds for the run";

    fs::remove(File());
    fs::create_symlink("settings.conf", File());
    Restart();
    EXPECT_EQ(SetSetting("mute", "1"), -1);
    EXPECT_TRUE(fs::is_symlink(File()));
    log = ReadWholeFile("Log.txt");
    EXPECT_NE(log.find("symbolic links"), std::string::npos) << log;
}

// A save holds settings.conf.lock beside the file from before it reads the file until it has replaced
// it, so that two copies saving at once keep both their keys (tests/copies_test.cpp): a file for the
// player alone, never written, left for the next save. One that another copy holds is waited for, a
// second at the most, then the save is made anyway and Log.txt says so; one that is no file to lock
// (a link, never followed; a FIFO, never waited on; a folder) is told of and the save made without it.
TEST_F(SettingsTest, TheLockBesideTheFileIsOnlyEverAFileAndNeverHoldsASaveForLong) {
    const fs::path lock = Directory() / "settings.conf.lock";
    EXPECT_EQ(SetSetting("mute", "1"), 0);
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(lock)));
    EXPECT_EQ(fs::file_size(lock), 0u);
    EXPECT_EQ(fs::status(lock).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    std::string why;
    OsLock* otherCopy = OsOpenLock(lock.string(), &why);
    ASSERT_NE(otherCopy, nullptr) << why;
    ASSERT_EQ(OsTryLock(otherCopy, &why), LockTry::Held);
    EXPECT_EQ(SetSetting("mute", "0"), 0);
    OsCloseLock(otherCopy);
    EXPECT_EQ(ReadWholeFile(File().string()), "# barnstorm settings, written by the game\nmute=0\n");
    std::string log = ReadWholeFile("Log.txt");
    EXPECT_NE(log.find(lock.string() +
                       ": another copy of the game held it for over a second; the change is made "
                       "without the lock"),
              std::string::npos)
        << log;

    const fs::path elsewhere = fs::current_path() / "elsewhere";
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* told;
    };
    std::unique_ptr<FifoThatUnblocks> fifo;
    const Case cases[] = {
        {"a link", [&] { fs::create_symlink(elsewhere, lock); }, "it is a symbolic link"},
        {"a FIFO", [&] { fifo = std::make_unique<FifoThatUnblocks>(lock.string()); },
         "it is not a regular file"},
        {"a folder", [&] { fs::create_directory(lock); }, "Is a directory"},
    };
    int value = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(lock);
        c.make();
        const std::string saved = std::to_string(++value);
        EXPECT_EQ(SetSetting("mute", saved.c_str()), 0);
        EXPECT_EQ(ReadWholeFile(File().string()),
                  "# barnstorm settings, written by the game\nmute=" + saved + "\n");
        log = ReadWholeFile("Log.txt");
        EXPECT_NE(log.find(lock.string() + ": " + c.told + "; the change is made without the lock"),
                  std::string::npos)
            << log;
        if (fifo) {
            EXPECT_FALSE(fifo->Blocked()) << "the save waited on the FIFO";
        }
        fifo.reset();
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(elsewhere))) << "the lock file was made where the link points";
}

// XDG variables holding a relative path are ignored, as the base directory rules say, by the game
// and by every library after it (libpulse made its folders in the working directory): they leave
// the environment at the start, each told of in Log.txt.
TEST_F(SettingsTest, RelativeXdgDirectoriesLeaveTheEnvironment) {
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    const char* oldDataDirs = std::getenv("XDG_DATA_DIRS");
    const std::string savedDataDirs = oldDataDirs ? oldDataDirs : "";
    const fs::path home = fs::current_path() / "home";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", "config-here", 1);
    setenv("XDG_RUNTIME_DIR", "", 1);
    setenv("XDG_DATA_DIRS", "/usr/share:share-here::/opt/share", 1);
    Restart();
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    const std::string dataDirsAfter = dataDirs ? dataDirs : "(unset)";
    EXPECT_EQ(SetSetting("mute", "1"), 0);
    const std::string log = ReadWholeFile("Log.txt");
    setenv("HOME", savedHome.c_str(), 1);
    if (oldDataDirs)
        setenv("XDG_DATA_DIRS", savedDataDirs.c_str(), 1);
    else
        unsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(config, nullptr);
    EXPECT_EQ(runtime, nullptr);
    EXPECT_EQ(dataDirsAfter, "/usr/share:/opt/share");
    EXPECT_TRUE(fs::exists(home / ".config/barnstorm/settings.conf"));
    EXPECT_FALSE(fs::exists("config-here"));
    EXPECT_NE(log.find("XDG_CONFIG_HOME=\"config-here\" is not an absolute path: ignored"), std::string::npos)
        << log;
    EXPECT_NE(log.find("XDG_DATA_DIRS: \"share-here\" is not absolute: ignored"), std::string::npos) << log;
}

TEST_F(SettingsTest, NumbersOutOfRangeOrNotNumbersGiveTheFallback) {
    StartWith("a=3\nb=0\nc=65\nd=2x\ne=\nf=-1\ng=99999999999999999999\n");
    EXPECT_EQ(GetSettingNumber("a", 1, 64, 9), 3);
    for (const char* key : {"b", "c", "d", "e", "f", "g", "missing"})
        EXPECT_EQ(GetSettingNumber(key, 1, 64, 9), 9) << key;
}

// The display the kit opens: the command line's choice, else the saved one, else a 640x480 window;
// what the command line chose is saved.
TEST_F(SettingsTest, TheDisplayComesFromTheCommandLineElseTheSettings) {
    struct Case {
        const char* saved;
        int display, scale; // ChooseDisplay's arguments
        bool fullscreen;
        int windowScale;
        const char* savedAfter;
    };
    const Case cases[] = {
        {"", DisplayAsSaved, 0, false, 1, ""},
        {"display=fullscreen\nscale=3\n", DisplayAsSaved, 0, true, 3, "display=fullscreen\nscale=3\n"},
        {"display=window\nscale=2\n", DisplayAsSaved, 0, false, 2, "display=window\nscale=2\n"},
        {"display=sideways\nscale=huge\n", DisplayAsSaved, 0, false, 1, "display=sideways\nscale=huge\n"},
        {"display=fullscreen\n", DisplayWindow, 0, false, 1, "display=window\n"},
        {"", DisplayFullscreen, 0, true, 1, "display=fullscreen\n"},
        {"display=fullscreen\nscale=3\n", DisplayAsSaved, 2, true, 2, "display=fullscreen\nscale=2\n"},
        // A saved scale is believed up to 64 times 640x480 and no further.
        {"scale=64\n", DisplayAsSaved, 0, false, 64, "scale=64\n"},
        {"scale=65\n", DisplayAsSaved, 0, false, 1, "scale=65\n"},
        {"scale=1000000\n", DisplayAsSaved, 0, false, 1, "scale=1000000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("saved \"") + c.saved + "\", chosen " + std::to_string(c.display) + "/" +
                     std::to_string(c.scale));
        fs::remove_all(Directory());
        if (*c.saved) {
            fs::create_directories(Directory());
            WriteFile(File().string(), c.saved);
        }
        ChooseDisplay(c.display, c.scale);
        Restart();
        ChooseDisplay(DisplayAsSaved, 0);
        EXPECT_EQ(HeadlessFullscreen(), c.fullscreen);
        EXPECT_EQ(HeadlessWindowScale(), c.windowScale);
        std::string after = fs::exists(File()) ? ReadWholeFile(File().string()) : "";
        const std::string header = "# barnstorm settings, written by the game\n";
        if (after.rfind(header, 0) == 0) after.erase(0, header.size());
        EXPECT_EQ(after, c.savedAfter);
    }
}

// The settings and the replays live in the player's folders, found by one rule: the XDG variable when
// it is an absolute path, else under HOME, else (HOME unset or relative) under the passwd entry's home.
TEST_F(SettingsTest, ThePlayersFoldersFollowXdgThenHomeThenThePasswdEntry) {
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    const std::string passwdHome = user->pw_dir;
    struct Case {
        const char* xdg;  // XDG_CONFIG_HOME / XDG_STATE_HOME, null: unset
        const char* home; // HOME, null: unset
        std::string settings, state;
    };
    const Case cases[] = {
        {"/x", "/h", "/x/barnstorm", "/x/barnstorm"},
        {"relative", "/h", "/h/.config/barnstorm", "/h/.local/state/barnstorm"},
        {nullptr, "/h", "/h/.config/barnstorm", "/h/.local/state/barnstorm"},
        {nullptr, nullptr, passwdHome + "/.config/barnstorm", passwdHome + "/.local/state/barnstorm"},
        {nullptr, "relative", passwdHome + "/.config/barnstorm", passwdHome + "/.local/state/barnstorm"},
    };
    const std::string saved[] = {std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "",
                                 std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "",
                                 std::getenv("HOME") ? std::getenv("HOME") : ""};
    auto set = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("XDG ") + (c.xdg ? c.xdg : "unset") + ", HOME " +
                     (c.home ? c.home : "unset"));
        set("XDG_CONFIG_HOME", c.xdg);
        set("XDG_STATE_HOME", c.xdg);
        set("HOME", c.home);
        char folder[4096];
        ASSERT_EQ(GetUserFolder(UserFolderSettings, folder, sizeof folder), 0);
        EXPECT_EQ(std::string(folder), c.settings);
        ASSERT_EQ(GetUserFolder(UserFolderState, folder, sizeof folder), 0);
        EXPECT_EQ(std::string(folder), c.state);
        EXPECT_EQ(GetUserFolder(UserFolderState, folder, 4), -1) << "a folder that does not fit";
    }
    setenv("XDG_CONFIG_HOME", saved[0].c_str(), 1);
    setenv("XDG_STATE_HOME", saved[1].c_str(), 1);
    setenv("HOME", saved[2].c_str(), 1);
}

// No test reads the settings of whoever runs the tests, nor writes among their replays: a test with
// no fixture to choose the player's folders (a whole game played from the title) has them in a
// scratch folder of its own all the same.
TEST(TestsFolders, ATestWithoutAFixtureHasThePlayersFoldersOfItsOwn) {
    const fs::path own = TestsUserFolders(*::testing::UnitTest::GetInstance()->current_test_info());
    char folder[4096];
    ASSERT_EQ(GetUserFolder(UserFolderSettings, folder, sizeof folder), 0);
    EXPECT_EQ(fs::path(folder), own / "config" / "barnstorm");
    ASSERT_EQ(GetUserFolder(UserFolderState, folder, sizeof folder), 0);
    EXPECT_EQ(fs::path(folder), own / "state" / "barnstorm");
    EXPECT_TRUE(fs::is_directory(own) && fs::is_empty(own)) << "fresh for each test";
}

TEST_F(SettingsTest, FoldersMadeForThePlayerAreTheirsAloneAndAFileInTheWayIsSaid) {
    const fs::path root = ScratchDirectory();
    const fs::path deep = root / "a" / "b" / "barnstorm";
    char why[256] = "";
    ASSERT_EQ(MakeUserFolder(deep.c_str(), why, sizeof why), 0) << why;
    for (const fs::path& made : {root / "a", root / "a" / "b", deep})
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;
    EXPECT_EQ(MakeUserFolder(deep.c_str(), why, sizeof why), 0) << "a folder already there is no failure";
    WriteFile((root / "file").string(), "");
    EXPECT_EQ(MakeUserFolder((root / "file").c_str(), why, sizeof why), -1);
    EXPECT_NE(std::string(why).find("Not a directory"), std::string::npos) << why;
    EXPECT_EQ(MakeUserFolder((root / "file" / "inside").c_str(), why, sizeof why), -1);
}

} // namespace
