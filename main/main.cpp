/*
 * Lets HandleCommandLine settle the command line first; only on StartGame does it print a link,
 * play a replay or run the game, in that order of preference.
 */
#include "kit/kit.h"
#include "main/game.h"
#include "main/options.h"
#include "main/replay_link.h"

#include <cstdio>

int main(int argc, char** argv) {
    KitPrepareProcess();
    GameOptions options;
    const int exitCode = HandleCommandLine(argc, argv, &options, stdout, stderr);
    if (exitCode != StartGame) return exitCode;
    if (!options.linkFile.empty()) return PrintRunLink(options.linkFile.c_str(), stdout, stderr);
    if (!options.replayFile.empty()) return PlayReplayFile(options);
    return RunGame(options);
}
