#include "main/game.h"

int main(int, char**) {
    return RunGame();
}
