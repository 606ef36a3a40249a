#include "main/game.h"

#include "assets/assets.h"
#include "kit/kit.h"
#include "menus/character_select.h"
#include "menus/title.h"
#include "stage/stage_loop.h"

#include <ctime>

int Character = Chicken;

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

int RunGame() {
    ChangeWindowMode(1);
    if (KitInit() != 0) return -1;
    // Two starts in the same second play the same storm; that is the game's only seed.
    SeedRandom(
        static_cast<int>(static_cast<unsigned>(static_cast<long long>(std::time(nullptr)) & 0xffffffffu)));
    LoadAssets();
    RunSceneSequence(Title);
    KitEnd();
    return 0;
}
