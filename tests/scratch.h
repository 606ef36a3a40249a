// Files for tests: paths in the source tree, scratch directories, whole files read and written.
// Shared by the tests on the headless platform and those on the SDL platform.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A path inside the source tree.
std::string SourcePath(const std::string& relative);
// Where each test's player's folders are (XDG_CONFIG_HOME in config/ there, XDG_STATE_HOME in
// state/), fresh and empty as it starts, so that no test reads the settings or the replays of
// whoever runs the tests, nor of another test.
std::filesystem::path TestsUserFolders(const ::testing::TestInfo& test);
// A fresh, empty scratch directory for the running test, inside the build tree.
std::string ScratchDirectory();
// Links the game's data/ into a directory. Where the system makes no links (Windows under Wine), the
// kit finds data/ beside the test program instead, as the game finds it beside barnstorm.exe (the
// Windows build puts a data/ there), so no link is needed.
void LinkGameData(const std::filesystem::path& directory);
// Links a file to another name, or copies it where the system makes no links.
void LinkOrCopyFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Writes bytes to a file; returns the path.
std::string WriteFile(const std::string& path, const std::string& bytes);
std::string ReadWholeFile(const std::string& path);

#if !defined(_WIN32)
// A test that must run in a process of its own (fontconfig and the kit's font choice are made once
// per process) runs this binary again with only that test (a DISABLED_ one, which runs only so) and
// the given environment; its exit status. A name that matches no test would run nothing and exit 0:
// that is reported as NoTestRan.
constexpr int NoTestRan = 200;
int RunAlone(const std::string& test, const std::vector<std::string>& environment);
// A fontconfig set-up of its own in folder (fonts.conf, with its cache beside it) that knows only the
// given font directories (none at all: no font); the path of its fonts.conf.
std::string FontConfig(const std::vector<std::string>& fontDirectories, const std::filesystem::path& folder);
#endif

// A program built beside the test program (copy-writer), started with arguments in the working
// directory and the environment of the test, not waited for; and the wait for it, which gives its
// exit status (-1 when it could not be started, or ended by anything but an exit).
using StartedProgram = std::intptr_t;
StartedProgram StartProgramBesideTests(const std::string& name, const std::vector<std::string>& arguments);
int WaitForProgram(StartedProgram program);

// A FIFO made at path for a test of code that must not open it blocking. Should that code block
// waiting for a writer, a writer comes after a few seconds and goes at once, so that the test fails
// on what it then finds instead of hanging. Blocked() tells whether that writer was needed.
// Windows has no FIFOs: there Supported is false and nothing is made.
class FifoThatUnblocks {
  public:
#if defined(_WIN32)
    static constexpr bool Supported = false;
#else
    static constexpr bool Supported = true;
#endif
    explicit FifoThatUnblocks(const std::string& path);
    ~FifoThatUnblocks();
    bool Blocked() const {
        return blocked;
    }

  private:
    std::string path;
    std::atomic<bool> done{false};
    std::atomic<bool> blocked{false};
    std::thread watchdog;
};

// Points XDG_STATE_HOME at a folder while it lives, so that the replays and records a test makes are
// its own, then puts back what was there (or unsets it, when nothing was).
class StateHomeIn {
  public:
    explicit StateHomeIn(const std::filesystem::path& folder);
    ~StateHomeIn();
    StateHomeIn(const StateHomeIn&) = delete;
    StateHomeIn& operator=(const StateHomeIn&) = delete;

  private:
    bool wasSet;
    std::string saved;
};

// Runs each test in a scratch directory whose data/ links to the game's, so that the Log.txt of the
// games it plays is its own and not that of tests running beside it, and so are the player's folders
// (XDG_CONFIG_HOME in config/ there, XDG_STATE_HOME in state/).
class GameInScratchDirectory : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path home;
    std::filesystem::path directory;
    std::optional<StateHomeIn> stateHome;
};
