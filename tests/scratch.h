// Files for tests: paths in the source tree, scratch directories, whole files read and written.
// Shared by the tests on the headless platform and those on the SDL platform.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

// A path inside the source tree.
std::string SourcePath(const std::string& relative);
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

// Runs each test in a scratch directory whose data/ links to the game's, so that the Log.txt of the
// games it plays is its own and not that of tests running beside it.
class GameInScratchDirectory : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path home;
    std::filesystem::path directory;
};
