/*
 * Turns one key press into a menu answer; the cursor lives with the caller, which redraws between
 * passes.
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
    if (input & InputButton1) {
        PlayEffect(EffectMenuConfirm);
        return MenuAnswer::Confirm;
    }
    const int was = *cursor;
    if (*cursor == menu.first) {
        if (input & menu.towardsSecond) *cursor = menu.second;
    } else if (*cursor == menu.second) {
        if (input & menu.towardsFirst) *cursor = menu.first;
    }
    // A push towards the entry already under the cursor changes nothing, so it stays silent.
    if (*cursor != was) PlayEffect(EffectMenuMove);
    // Escape and button 1 have returned by now, so their answers win over Closing.
    return PumpMessages() != 0 ? MenuAnswer::Closing : MenuAnswer::Again;
}
