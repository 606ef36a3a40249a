// The display the player sees the game in: a window of some scale or the whole screen. Chosen at
// start-up from the command line, else the settings, else what the game asks for; switched while
// playing by the kit's own keys; remembered in the settings as the player's last choice.
#include "kit/core/display.h"
#include "kit/core/files.h"
#include "kit/core/log.h"
#include "kit/core/platform.h"
#include "kit/kit.h"

#include <cstring>
#include <string>

namespace {

constexpr const char* DisplayKey = "display";
constexpr const char* ScaleKey = "scale";
// Our own art, as a BMP with alpha that SDL reads without an image library.
constexpr const char* IconPath = "data/icon.bmp";

int chosenDisplay = DisplayAsSaved;
int chosenScale = 0;
DisplayMode current;

void SetWindowIcon() {
    char resolved[MaxPathLength];
    SDL_Surface* icon = SDL_LoadBMP(ResolveGamePath(IconPath, resolved, sizeof resolved));
    if (!icon) {
        LogFileFailure(IconPath, "window icon \"%s\" could not be loaded: %s", IconPath, SDL_GetError());
        return;
    }
    PlatformSetIcon(icon);
    SDL_FreeSurface(icon);
}

void SaveDisplay(bool fullscreen) {
    SetSetting(DisplayKey, fullscreen ? "fullscreen" : "window");
}

} // namespace

void ChooseDisplay(int display, int scale) {
    chosenDisplay = display;
    chosenScale = scale;
}

DisplayMode StartingDisplay(bool gameWantsWindow) {
    DisplayMode mode;
    const char* saved = GetSetting(DisplayKey, "");
    if (chosenDisplay != DisplayAsSaved) {
        mode.fullscreen = chosenDisplay == DisplayFullscreen;
    } else if (std::strcmp(saved, "fullscreen") == 0 || std::strcmp(saved, "window") == 0) {
        mode.fullscreen = std::strcmp(saved, "fullscreen") == 0;
    } else {
        if (*saved) LogLine("settings: display=%s is neither window nor fullscreen; ignored", saved);
        mode.fullscreen = !gameWantsWindow;
    }
    mode.scale = chosenScale;
    if (mode.scale <= 0) {
        mode.scale = GetSettingNumber(ScaleKey, 1, MaxWindowScale, 0);
        if (mode.scale == 0) {
            if (*GetSetting(ScaleKey, ""))
                LogLine("settings: scale=%s is not 1 to %d; ignored", GetSetting(ScaleKey, ""),
                        MaxWindowScale);
            mode.scale = 1;
        }
    }
    return mode;
}

void DisplayStarted(const DisplayMode& mode) {
    current = mode;
    SetWindowIcon();
    LogLine("display: %s, window scale %d", mode.fullscreen ? "fullscreen" : "window", mode.scale);
    // What the player asked for on the command line is their latest choice.
    if (chosenDisplay != DisplayAsSaved) SaveDisplay(mode.fullscreen);
    if (chosenScale > 0) SetSetting(ScaleKey, std::to_string(mode.scale).c_str());
}

void ToggleFullscreen() {
    DisplayMode next = current;
    next.fullscreen = !current.fullscreen;
    PlatformSetDisplay(&next);
    current = next;
    LogLine("display: %s", current.fullscreen ? "fullscreen" : "window");
    SaveDisplay(current.fullscreen);
}
