/*
 * Moves a stage game between the live globals and a SavedStage. SaveStage and RestoreStage copy
 * and leave their source as it was; ExchangeStage trades the two sides, so a second exchange with
 * the same record brings the first game back. State added to one of the three belongs in the
 * others too, or a resumed game would mix two games.
 */
#include "stage/stage_save.h"

#include <utility>

void SaveStage(SavedStage* save) {
    save->player = Player;
    save->debris = DebrisArray;
    save->dogs = SheepdogList;
    save->character = Character;
    save->stageMode = StageMode;
    save->wind = WindSpeed;
    save->cameraX = CameraX;
    save->invincible = InvincibleFrames;
    save->fade = FadeCounter;
    save->elapsed = Elapsed;
    save->game = StageGame;
    // With the generator's state put back, later frames draw the same spawns and winds again.
    GetRandomState(&save->random);
    // PlayFrame sets brightness only during a fade or at a mode's end, so a game restored with
    // FadeCounter 0 would otherwise keep the dimness of the one it replaces.
    GetDrawBrightness(&save->brightness[0], &save->brightness[1], &save->brightness[2]);
}

void RestoreStage(const SavedStage& save) {
    Player = save.player;
    DebrisArray = save.debris;
    SheepdogList = save.dogs;
    Character = save.character;
    StageMode = save.stageMode;
    WindSpeed = save.wind;
    CameraX = save.cameraX;
    InvincibleFrames = save.invincible;
    FadeCounter = save.fade;
    Elapsed = save.elapsed;
    StageGame = save.game;
    SetRandomState(&save.random);
    SetDrawBrightness(save.brightness[0], save.brightness[1], save.brightness[2]);
}

void ExchangeStage(SavedStage* save) {
    std::swap(Player, save->player);
    DebrisArray.swap(save->debris);
    // Trades the nodes without copying a dog; a reference held to a live dog then refers to one on
    // the saved side.
    SheepdogList.swap(save->dogs);
    std::swap(Character, save->character);
    std::swap(StageMode, save->stageMode);
    std::swap(WindSpeed, save->wind);
    std::swap(CameraX, save->cameraX);
    std::swap(InvincibleFrames, save->invincible);
    std::swap(FadeCounter, save->fade);
    std::swap(Elapsed, save->elapsed);
    std::swap(StageGame, save->game);
    // The live state is read out before the saved one overwrites it, since the generator can't be
    // swapped in place.
    RandomState live;
    GetRandomState(&live);
    SetRandomState(&save->random);
    save->random = live;
    // Same order as for the generator: a live fade at 100 leaves 155 in the record.
    int brightness[3];
    GetDrawBrightness(&brightness[0], &brightness[1], &brightness[2]);
    SetDrawBrightness(save->brightness[0], save->brightness[1], save->brightness[2]);
    for (int i = 0; i < 3; ++i)
        save->brightness[i] = brightness[i];
}
