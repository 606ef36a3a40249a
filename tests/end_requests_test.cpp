// What the system sends to end the game only asks it to end: the request is kept for the SDL
// platform's pump, which closes the window's way (tests/window/test_endings.sh plays that through, a
// signal mid-stage). Here the OS layer itself: each signal arrives as a request named for Log.txt, and
// the process goes on. (Windows' console events cannot be sent under Wine, whose consoles refuse
// GenerateConsoleCtrlEvent: they are left untested there.)
#include "kit/os/os.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <utility>

namespace {

TEST(EndRequests, WhatEndsAProcessByDefaultAsksTheGameToEndInstead) {
    ASSERT_EQ(OsEndRequested(), nullptr) << "a test program the kit never caught a request for";
    OsCatchEndRequests();
    for (const auto& [number, name] : {std::pair{SIGUSR2, "SIGUSR2"}, std::pair{SIGHUP, "SIGHUP"},
                                       std::pair{SIGQUIT, "SIGQUIT"}, std::pair{SIGALRM, "SIGALRM"}}) {
        ASSERT_EQ(std::raise(number), 0);
        const char* request = OsEndRequested();
        ASSERT_NE(request, nullptr) << name;
        EXPECT_EQ(std::string(request), name);
    }
}

} // namespace
