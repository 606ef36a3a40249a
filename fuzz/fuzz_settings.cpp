// Fuzzes the settings reader and the save that merges with the file on disk: the input is
// settings.conf as the game finds it at start-up; the kit reads it, answers a few keys, and saves a
// change, which reads the file again and writes it back with the one key changed.
#include "fuzz_support.h"

#include "kit/core/settings.h"
#include "kit/kit.h"

#include <cstdlib>
#include <string>

#include <sys/stat.h>

namespace {
std::string settingsFile;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzKit();
    const std::string config = std::string(FuzzDirectory()) + "/config";
    mkdir(config.c_str(), 0700);
    mkdir((config + "/barnstorm").c_str(), 0700);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    settingsFile = config + "/barnstorm/settings.conf";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteInput(data, size, settingsFile.c_str());
    SettingsLoad();
    GetSetting("display", nullptr);
    GetSettingNumber("scale", 1, 64, 1);
    const bool muted = GetSettingNumber("mute", 0, 1, 0) == 1;
    SetSetting("mute", muted ? "0" : "1");
    SettingsLoad();
    return 0;
}
