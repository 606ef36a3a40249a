/*
 * Shows the picture its caller has drawn, blocks for a key and moves the caller's cursor in place;
 * callers redraw and call again while the answer is Again.
 */
#include "menus/menu.h"

#include "input/input.h"
#include "kit/kit.h"

MenuAnswer MenuStep(const TwoEntryMenu& menu, int* cursor) {
    PresentFrame();
    WaitRetrace(MenuRetracesAfterPicture);
    WaitAnyKey();
    if (IsKeyDown(KeyEscape)) return MenuAnswer::Escape;
    const int input = ReadInputState(InputPad1WithKeyboard);
    if (input & InputButton1) return MenuAnswer::Confirm;
    // With both directions down, the else allows one move, not there and back.
    if (*cursor == menu.first) {
        if (input & menu.towardsSecond) *cursor = menu.second;
    } else if (*cursor == menu.second) {
        if (input & menu.towardsFirst) *cursor = menu.first;
    }
    // Reached only without Escape or button 1, so those answers win over Closing.
    return PumpMessages() != 0 ? MenuAnswer::Closing : MenuAnswer::Again;
}
