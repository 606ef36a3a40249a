// The display the player sees the game in: a window of some scale or the whole screen. Chosen at
// start-up from the command line, else the settings, else what the game asks for; switched while
// playing by the kit's own keys; remembered in the settings as the player's last choice.
#include "kit/core/display.h"
#include "kit/core/draw.h"
#include "kit/core/log.h"
#include "kit/core/platform.h"
#include "kit/core/scaling.h"
#include "kit/kit.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr const char* DisplayKey = "display";
constexpr const char* ScaleKey = "scale";
constexpr const char* ScalingKey = "scaling";
// Our own art, as a BMP with alpha that SDL reads without an image library.
constexpr const char* IconPath = "data/icon.bmp";

int chosenDisplay = DisplayAsSaved;
int chosenScale = 0;
int chosenScaling = ScalingAsSaved;
DisplayMode current;
// The window scale the player asked for (on the command line, else saved): a desktop too small for it
// lowers the window's, never this, so a larger desktop later gets it back.
int wishedScale = 1;

void SetWindowIcon() {
    SDL_Surface* icon = LoadGameBmp(IconPath, "window icon");
    if (!icon) return;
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

void ChooseScaling(int scaling) {
    chosenScaling = scaling == ScalingWhole || scaling == ScalingFit ? scaling : ScalingAsSaved;
}

Scaling ScalingOf(const DisplayMode& mode) {
    if (mode.scaling == ScalingByDisplay) return mode.fullscreen ? Scaling::Fit : Scaling::Whole;
    return mode.scaling == ScalingFit ? Scaling::Fit : Scaling::Whole;
}

int ScaleThatFits(int scale, int width, int height) {
    if (width <= 0 || height <= 0) return scale;
    return std::max(1, std::min(scale, std::min(width / ScreenWidth, height / ScreenHeight)));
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
    wishedScale = mode.scale;
    mode.scaling = chosenScaling;
    if (mode.scaling == ScalingAsSaved) {
        const char* scaling = GetSetting(ScalingKey, "");
        if (std::strcmp(scaling, "whole") == 0)
            mode.scaling = ScalingWhole;
        else if (std::strcmp(scaling, "fit") == 0)
            mode.scaling = ScalingFit;
        else if (*scaling)
            LogLine("settings: scaling=%s is neither whole nor fit; ignored", scaling);
    }
    return mode;
}

void DisplayStarted(const DisplayMode& mode) {
    current = mode;
    SetWindowIcon();
    LogLine("display: %s, window scale %d, %s scaling", mode.fullscreen ? "fullscreen" : "window", mode.scale,
            ScalingOf(mode) == Scaling::Fit ? "fit" : "whole");
    // What the player asked for on the command line is their latest choice: the scale as asked, even
    // where this desktop lowered it.
    if (chosenDisplay != DisplayAsSaved) SaveDisplay(mode.fullscreen);
    if (chosenScale > 0) SetSetting(ScaleKey, std::to_string(chosenScale).c_str());
    if (chosenScaling != ScalingAsSaved)
        SetSetting(ScalingKey, chosenScaling == ScalingFit ? "fit" : "whole");
}

void ToggleFullscreen() {
    DisplayMode next = current;
    // A page fills the screen, or leaves it, by its own button and the browser's keys too: the switch
    // is from what it does now. It is not remembered: a page fills the screen only on a click or a
    // key of the player's, never as it opens.
    const bool page = PlatformInPage();
    next.fullscreen = !(page ? PlatformPageFillsScreen() : current.fullscreen);
    next.scale = wishedScale; // back in the window, the scale asked for, if the desktop has room now
    PlatformSetDisplay(&next);
    current = next;
    LogLine("display: %s", current.fullscreen ? "fullscreen" : "window");
    if (!page) SaveDisplay(current.fullscreen);
}

bool DisplayInPage() {
    return PlatformInPage();
}

DisplayMode CurrentDisplay() {
    DisplayMode mode = current;
    mode.scale = wishedScale;
    if (PlatformInPage()) mode.fullscreen = PlatformPageFillsScreen();
    return mode;
}

int WindowScaleInUse() {
    return current.scale;
}

void SetWindowScale(int scale) {
    if (scale < 1 || scale > MaxWindowScale) return;
    wishedScale = scale;
    SetSetting(ScaleKey, std::to_string(scale).c_str());
    if (current.fullscreen) return; // the window gets it when the game goes back to one
    DisplayMode next = current;
    next.scale = scale;
    PlatformSetDisplay(&next);
    current = next;
    LogLine("display: window scale %d", current.scale);
}

void SetScaling(int scaling) {
    if (scaling != ScalingWhole && scaling != ScalingFit) return;
    current.scaling = scaling;
    SetSetting(ScalingKey, scaling == ScalingFit ? "fit" : "whole");
    DisplayMode next = current;
    next.scale = current.fullscreen ? current.scale : wishedScale;
    PlatformSetDisplay(&next);
    current = next;
    LogLine("display: %s scaling", scaling == ScalingFit ? "fit" : "whole");
}
