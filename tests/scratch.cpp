/*
 * Gives each test its own folders, environment settings and child processes, so that tests do not
 * read each other's files. A listener points the XDG variables at a per-test tree as each test
 * starts; GameInScratchDirectory then points them into its scratch directory and moves the working
 * directory there. Both trees lie under BARNSTORM_SCRATCH_DIR and are named by suite and test.
 * Environment and working directory belong to the whole process, so the helpers that change them
 * also decide what a program started later inherits.
 */
#include "scratch.h"

#include <SDL.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(_WIN32)
#include <process.h>
#else
#include <spawn.h>
#include <sys/wait.h>
// Passed to posix_spawn, so that the started program sees the variables set with setenv.
extern char** environ;
#endif

std::string SourcePath(const std::string& relative) {
    return std::string(BARNSTORM_SOURCE_DIR) + "/" + relative;
}

namespace {
// Every test has the player's folders of its own, whether its fixture chooses them or not, before
// the fixture is made: a game started in a test with the settings of whoever runs the tests plays
// the options they chose (asked before quitting, it waits for an answer no test gives, and the test
// hangs to its time limit), and writes its replays and records among theirs. A fixture that points
// them elsewhere (HeadlessTest, GameInScratchDirectory) still does.
class OwnUserFolders : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override {
        const std::filesystem::path folders = TestsUserFolders(test);
        // An earlier run of the same test may have left files here. Only the parent folder is made
        // again: config and state do not exist yet when the test starts.
        std::filesystem::remove_all(folders);
        std::filesystem::create_directories(folders);
        setenv("XDG_CONFIG_HOME", (folders / "config").string().c_str(), 1);
        setenv("XDG_STATE_HOME", (folders / "state").string().c_str(), 1);
    }
};
// The initialiser is what counts, not the value: it registers the listener during static
// initialisation. Append takes ownership, hence the bare new.
[[maybe_unused]] const bool ownUserFoldersListened = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new OwnUserFolders);
    return true;
}();
} // namespace

std::filesystem::path TestsUserFolders(const ::testing::TestInfo& test) {
    return std::filesystem::path(BARNSTORM_SCRATCH_DIR) / "folders" /
           (std::string(test.test_suite_name()) + "." + test.name());
}

std::string ScratchDirectory() {
    // Null when no test is running, so this may be called only from within a test.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path dir = std::filesystem::path(BARNSTORM_SCRATCH_DIR) / "files" /
                                      (std::string(info->test_suite_name()) + "." + info->name());
    // A second call in the same test deletes what was written since the first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

namespace {
bool NoLinksHere(const std::error_code& error) {
    return error == std::errc::function_not_supported || error == std::errc::operation_not_supported;
}
} // namespace

void LinkGameData(const std::filesystem::path& directory) {
    std::error_code error;
    // The error_code form does not throw, so a system without links can be told from a real
    // failure, such as a data entry already there.
    std::filesystem::create_directory_symlink(SourcePath("data"), directory / "data", error);
    if (error && !NoLinksHere(error))
        throw std::filesystem::filesystem_error("cannot link data/", directory / "data", error);
}

void LinkOrCopyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::create_symlink(from, to, error);
    if (error && NoLinksHere(error))
        std::filesystem::copy_file(from, to);
    else if (error)
        throw std::filesystem::filesystem_error("cannot link", from, to, error);
}

std::string WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return path;
}

// A file that cannot be opened reads as an empty string; RunAlone relies on this when no report
// was written.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void GameInScratchDirectory::SetUp() {
    // Taken before the move below, for TearDown to return to.
    home = std::filesystem::current_path();
    directory = ScratchDirectory();
    LinkGameData(directory);
    std::filesystem::current_path(directory);
    setenv("XDG_CONFIG_HOME", (directory / "config").string().c_str(), 1);
    // Remembers the value the listener set, which TearDown's reset puts back.
    stateHome.emplace(directory / "state");
}

void GameInScratchDirectory::TearDown() {
    stateHome.reset();
    std::filesystem::current_path(home);
}

#if !defined(_WIN32)
int RunAlone(const std::string& test, const std::vector<std::string>& environment) {
    // Beside the scratch directories, not in this test's own: the caller has written its files there.
    const std::string report = (std::filesystem::path(BARNSTORM_SCRATCH_DIR) / (test + ".xml")).string();
    // A report left by an earlier run would otherwise count as this one's if the child ended
    // before writing its own.
    std::filesystem::remove(report);
    const pid_t child = fork();
    if (child == 0) {
        for (const std::string& setting : environment)
            putenv(const_cast<char*>(setting.c_str()));
        const std::string filter = "--gtest_filter=" + test;
        const std::string output = "--gtest_output=xml:" + report;
        execl("/proc/self/exe", "unit-tests", filter.c_str(), output.c_str(),
              "--gtest_also_run_disabled_tests", nullptr);
        // Reached only if execl fails. _exit skips the exit handlers and buffers copied from the
        // parent; with no report written, the caller gets NoTestRan, not 127.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by signal 11 gives 139.
    if (!WIFEXITED(status)) return 128 + WTERMSIG(status);
    // googletest's report opens with the count of tests it ran: <testsuites tests="1" ...
    if (ReadWholeFile(report).find("<testsuites tests=\"1\"") == std::string::npos) return NoTestRan;
    return WEXITSTATUS(status);
}

std::string FontConfig(const std::vector<std::string>& fontDirectories, const std::filesystem::path& folder) {
    std::string config = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>";
    for (const std::string& fonts : fontDirectories)
        config += "<dir>" + fonts + "</dir>";
    config += "<cachedir>" + (folder / "cache").string() + "</cachedir></fontconfig>\n";
    return WriteFile((folder / "fonts.conf").string(), config);
}
#endif

StateHomeIn::StateHomeIn(const std::filesystem::path& folder) {
    const char* old = std::getenv("XDG_STATE_HOME");
    wasSet = old != nullptr;
    // Copied, since the setenv below may invalidate the pointer. wasSet tells an unset variable
    // from an empty one.
    saved = old ? old : "";
    setenv("XDG_STATE_HOME", folder.string().c_str(), 1);
}

StateHomeIn::~StateHomeIn() {
    if (wasSet)
        setenv("XDG_STATE_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
}

FifoThatUnblocks::FifoThatUnblocks(const std::string& fifo) : path(fifo) {
    if (!Supported) return;
#if !defined(_WIN32)
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
    watchdog = std::thread([this] {
        // 50 waits of 100 ms, about 5 seconds; checking done each time lets the destructor join
        // within about one wait.
        constexpr int Tenths = 50;
        for (int i = 0; i < Tenths && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (done) return;
        // A reader blocked in open() is let go by a writer's open; it then reads the end at once.
        const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            blocked = true;
            close(fd);
        }
    });
#endif
}

FifoThatUnblocks::~FifoThatUnblocks() {
    // Set before the join, or the join would last the full wait.
    done = true;
    if (watchdog.joinable()) watchdog.join();
}

StartedProgram StartProgramBesideTests(const std::string& name, const std::vector<std::string>& arguments) {
    char* folder = SDL_GetBasePath();
    if (!folder) return -1;
#if defined(_WIN32)
    const std::string program = std::string(folder) + name + ".exe";
#else
    // SDL's base path ends in a separator, so the name follows directly.
    const std::string program = std::string(folder) + name;
#endif
    SDL_free(folder);
    // Arguments without blanks or quotes, which Windows would take apart differently.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // Both spawn calls find the end of the arguments by this null. The other entries point into
    // program and arguments, which outlive the call.
    argv.push_back(nullptr);
#if defined(_WIN32)
    return _spawnv(_P_NOWAIT, program.c_str(), argv.data());
#else
    pid_t child = -1;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return child;
#endif
}

int WaitForProgram(StartedProgram program) {
    // Passed on to waitpid, -1 would mean any child and could collect another's status.
    if (program == -1) return -1;
#if defined(_WIN32)
    int status = -1;
    return _cwait(&status, program, 0) == -1 ? -1 : status;
#else
    int status = 0;
    // A signal may interrupt the wait, which is then begun again; other errors give -1.
    while (waitpid(static_cast<pid_t>(program), &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}
