#include "test_support.h"

#include <cstdlib>
#include <filesystem>

namespace {
std::filesystem::path startedIn;
}

// Each test runs in a working directory of its own, with data/ linked in, so that the Log.txt its
// kit writes is its own even when ctest runs tests side by side.
void HeadlessTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path dir = std::filesystem::path(BARNSTORM_SCRATCH_DIR) / "runs" /
                                      (std::string(info->test_suite_name()) + "." + info->name());
    // A test may start the kit afresh within its body: end the kit (Windows deletes no open Log.txt)
    // and step out of the directory before renewing it.
    KitEnd();
    if (startedIn.empty())
        startedIn = std::filesystem::current_path();
    else
        std::filesystem::current_path(startedIn);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    LinkGameData(dir);
    std::filesystem::current_path(dir);
    // The player's settings of whoever runs the tests are none of theirs.
    setenv("XDG_CONFIG_HOME", (dir / "config").string().c_str(), 1);
    stateHome.emplace(dir / "state");
    HeadlessReset();
    // The game as written whatever the locale of whoever runs the tests; language tests choose again.
    SetLanguage("ja");
    SetLocaleDirectory(BARNSTORM_LOCALE_DIR);
    ASSERT_EQ(KitInit(), 0);
}

void HeadlessTest::TearDown() {
    KitEnd();
    HeadlessReset();
    stateHome.reset();
    if (!startedIn.empty()) std::filesystem::current_path(startedIn);
}

namespace {
void OnSleepScripted(void* context) {
    auto* script = static_cast<KeyScript*>(context);
    if (HeadlessAnyKeyDown()) {
        HeadlessReleaseAllKeys();
    } else if (script->next < script->presses.size()) {
        for (int code : script->presses[script->next])
            HeadlessSetKey(code, true);
        ++script->next;
    } else if (script->closeWhenDone) {
        HeadlessRequestClose();
    }
}
} // namespace

void InstallKeyScript(KeyScript* script) {
    HeadlessHooks hooks;
    hooks.context = script;
    hooks.onSleep = OnSleepScripted;
    hooks.onPresent = [](void* context) {
        auto* script = static_cast<KeyScript*>(context);
        if (script->onPresent) script->onPresent();
    };
    HeadlessSetHooks(hooks);
}

std::uint64_t BackBufferChecksum() {
    std::uint64_t sum = 1469598103934665603u; // FNV-1a over the pixels
    for (int y = 0; y < ScreenHeight; y += 2)
        for (int x = 0; x < ScreenWidth; x += 2)
            sum = (sum ^ BackBufferPixel565(x, y)) * 1099511628211u;
    return sum;
}
