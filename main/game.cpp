#include "main/game.h"

#include "assets/assets.h"
#include "kit/kit.h"
#include "menus/character_select.h"
#include "menus/title.h"
#include "stage/stage_loop.h"

#include <cstdint>
#include <ctime>

void RunSceneSequence(int first) {
    int scene = first;
    while (scene != Quit) {
        switch (scene) {
        case Title:
            scene = RunTitle();
            break;
        case CharacterSelect:
            scene = RunCharacterSelect();
            break;
        case Stage:
            scene = RunStage();
            break;
        case BossStage:
            scene = RunBossStage();
            break;
        default:
            RaiseDebugBreak();
            return; // nothing could ever change the value: looping on it would hang the program
        }
    }
}

namespace {
int KitDisplayOf(DisplayChoice choice) {
    switch (choice) {
    case DisplayChoice::Window:
        return DisplayWindow;
    case DisplayChoice::Fullscreen:
        return DisplayFullscreen;
    default:
        return DisplayAsSaved;
    }
}
} // namespace

int RunGame(const GameOptions& options) {
    ChangeWindowMode(1);
    ChooseDisplay(KitDisplayOf(options.display), options.scale);
    SetLanguage(options.language.c_str());
    if (KitInit() != 0) return -1;
    // Two starts in the same second play the same storm: without --seed, that is the game's seed.
    const std::uint32_t seed =
        options.seedGiven
            ? options.seed
            : static_cast<std::uint32_t>(static_cast<long long>(std::time(nullptr)) & 0xffffffffu);
    LogLine("seed %u (%s)", static_cast<unsigned>(seed),
            options.seedGiven ? "given with --seed" : "from the clock");
    SeedRandom(static_cast<int>(seed));
    LoadAssets();
    RunSceneSequence(Title);
    KitEnd();
    return 0;
}
