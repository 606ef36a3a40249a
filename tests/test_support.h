// Shared set-up for tests that run game code on the headless platform.
#pragma once

#include "kit/kit.h"
#include "kit/platform/headless/headless.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

// Starts the headless kit before each test, in a working directory of the test's own with data/
// linked in, XDG_CONFIG_HOME in config/ there and XDG_STATE_HOME in state/, and ends it after; every
// scripted device starts idle.
class HeadlessTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    std::optional<StateHomeIn> stateHome;
};

#include <functional>
#include <vector>

// Plays a player who presses one chord of keys each time the game sleeps waiting for input, and lets
// go of it at the game's next sleep (the release phase of the following any-key wait). When the
// script runs out the window is closed, so a game that waits for more input ends instead of hanging.
struct KeyScript {
    std::vector<std::vector<int>> presses;
    size_t next = 0;
    bool closeWhenDone = true;
    std::function<void()> onPresent; // called after every presented frame
};
void InstallKeyScript(KeyScript* script);

// What the back buffer holds, as a checksum of every other pixel of every other row: two frames
// drawn alike have the same, and a frame drawn otherwise (a picture moved, a fade one step off) not.
std::uint64_t BackBufferChecksum();
