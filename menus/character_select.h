// The character select: the chicken's portrait on the left, the cow's on the right, a frame over the
// chosen one, and the chosen animal's panel and picture below. Writes the global Character.
#pragma once

// The scene function of CharacterSelect. Returns Stage to play the animal now in Character (also
// when the window is closing, so the sequence follows the chain to Quit), or Quit.
int RunCharacterSelect();
