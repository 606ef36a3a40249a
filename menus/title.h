// The title screen: the title picture, a two-entry menu (start, end) with a cursor, and the title
// music looping. It moves one step per key press.
#pragma once

// The scene function of Title. Returns CharacterSelect to start a game (also when the window is
// closing, so that the sequence follows the chain to Quit without drawing), or Quit.
int RunTitle();
