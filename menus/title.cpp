#include "menus/title.h"

#include "assets/assets.h"
#include "common/game_state.h"
#include "input/input.h"
#include "kit/kit.h"
#include "menus/menu.h"

namespace {

constexpr int StartEntry = 0;
constexpr int EndEntry = 1;
constexpr int TitleX = 70, TitleY = 60;
constexpr int EntryX = 240;
constexpr int EntryY[] = {350, 400};
constexpr int CollarX = 430, CollarY = 300;
constexpr int CursorX = 200; // 40 pixels left of the entry it points at
constexpr TwoEntryMenu TitleMenu{StartEntry, EndEntry, InputDown, InputUp};
// The keys, small, in the free strip below the collar and the menu signs (which end at y = 450).
constexpr int HintTextSize = 14;
constexpr int HintY = 460;
constexpr int HintGrey = 200;

void DrawTitle(int cursor) {
    ClearScreen();
    DrawImage(TitleX, TitleY, TitleImage, 1);
    DrawImage(EntryX, EntryY[StartEntry], StartImage, 1);
    DrawImage(EntryX, EntryY[EndEntry], EndImage, 1);
    DrawImage(CollarX, CollarY, TitleCollarImage, 1);
    DrawImage(CursorX, EntryY[cursor], ChooseIconImage, 1);
    SetTextSize(HintTextSize);
    // TRANSLATORS: the title's keys, centred along the bottom edge in 14-pixel text (a Latin letter is
    // 7 pixels wide, so the line has room for about 90).
    const char* hint = Translate("上下キー：選ぶ　Ｚ：決定　Esc：終了　Ｐ：ポーズ・設定　Ｍ：音楽");
    DrawText((ScreenWidth - GetTextWidth(hint)) / 2, HintY, hint, MakeColour(HintGrey, HintGrey, HintGrey),
             0);
}

} // namespace

int RunTitle() {
    SetClearColour(0, 0, 0);
    PlayAudioFile("data/title.ogg", PlayLoop);
    int cursor = StartEntry;
    if (PumpMessages() != 0) return CharacterSelect;
    for (;;) {
        DrawTitle(cursor);
        switch (MenuStep(TitleMenu, &cursor)) {
        case MenuAnswer::Again:
            break;
        case MenuAnswer::Confirm:
            return cursor == StartEntry ? CharacterSelect : Quit;
        case MenuAnswer::Escape:
            return Quit;
        case MenuAnswer::Closing:
            return CharacterSelect;
        }
    }
}
