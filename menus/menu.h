// What the title and the character select share: a menu of two entries, each pass of it one picture
// and one key press.
#pragma once

// How long a menu's picture stands before the wait for a key press begins.
constexpr int MenuRetracesAfterPicture = 10;

// A two-entry menu: the cursor's value on each entry, and the InputState bits that move it from one
// entry to the other.
struct TwoEntryMenu {
    int first, second;
    int towardsSecond, towardsFirst;
};

enum class MenuAnswer {
    Again,   // the cursor moved or stayed: draw the menu again
    Confirm, // button 1: the entry under the cursor is chosen
    Escape,  // Escape was down
    Closing, // the window began to close
};

// One pass of a menu, called by the title and the character select once they have drawn it: presents
// the picture, waits MenuRetracesAfterPicture retraces and then for a key press, and answers the
// press. Button 1 wins over a direction pressed with it; a direction moves the cursor one entry.
MenuAnswer MenuStep(const TwoEntryMenu& menu, int* cursor);
