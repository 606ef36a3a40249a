// The clock the SDL platform paces its frames by: where it reads the time and how it waits. The game
// runs on the OS's own (steady_clock, OsWaitUntil); the platform's tests put a counted clock in its
// place, to see every wait the platform asks for (a frame's, a menu's wait for a key, a pause's) and
// how long each lasts.
#pragma once

#include <chrono>

struct PacingClock {
    std::chrono::steady_clock::time_point (*now)();
    // Handles the messages waiting (pump), then sleeps until due.
    void (*waitUntil)(std::chrono::steady_clock::time_point due, void (*pump)());
};

// Puts clock in place of the OS's (null: the OS's again). The platform keeps the pointer.
void SetPacingClock(const PacingClock* clock);
