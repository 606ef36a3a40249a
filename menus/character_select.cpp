#include "menus/character_select.h"

#include "assets/assets.h"
#include "common/game_state.h"
#include "input/input.h"
#include "kit/kit.h"
#include "menus/menu.h"

namespace {

struct Point {
    int x, y;
};

constexpr Point HeadingAt{320, 75};
constexpr Point PortraitAt[CharacterCount] = {{550, 175}, {90, 175}}; // by Character: cow right, chicken left
constexpr Point ActionAt{530, 400};
constexpr Point InfoFrameAt{140, 350};
constexpr Point InfoTextAt{165, 395};
// The choice follows the side pushed towards: the chicken stands left, the cow right.
constexpr TwoEntryMenu SelectMenu{Cow, Chicken, InputLeft, InputRight};
// The keys, small, below the chosen animal's panel (which ends at y = 445), left of its picture
// (which starts at x = 440).
constexpr int HintTextSize = 14;
constexpr int HintY = 454;
constexpr int HintRight = 440;
constexpr int HintGrey = 200;

void DrawCentred(Point at, ImageHandle image) {
    DrawImageRotated(at.x, at.y, 1.0, 0.0, image, 1, 0);
}

// Drawn in this order so that the frame lies over its portrait and the text over its panel.
void DrawSelect() {
    ClearScreen();
    DrawCentred(HeadingAt, CharacterSelectImage);
    DrawCentred(PortraitAt[Chicken], PortraitImages[Chicken]);
    DrawCentred(ActionAt, SelectActionImages[Character]);
    DrawCentred(PortraitAt[Cow], PortraitImages[Cow]);
    DrawCentred(PortraitAt[Character == Cow ? Cow : Chicken], SelectFrameImage);
    DrawCentred(InfoFrameAt, InfoFrameImages[Character]);
    DrawCentred(InfoTextAt, InfoTextImages[Character]);
    SetTextSize(HintTextSize);
    // TRANSLATORS: the select screen's keys, below the info panel and left of the animal's picture, in
    // 14-pixel text: at most 440 pixels, about 62 Latin letters.
    const char* hint = Translate("左右キー：選ぶ　Ｚ：決定　Esc：終了　Ｐ：ポーズ　Ｍ：音楽");
    DrawText((HintRight - GetTextWidth(hint)) / 2, HintY, hint, MakeColour(HintGrey, HintGrey, HintGrey), 0);
}

} // namespace

int RunCharacterSelect() {
    SetClearColour(0, 0, 0);
    if (PumpMessages() != 0) return Stage;
    for (;;) {
        DrawSelect();
        switch (MenuStep(SelectMenu, &Character)) {
        case MenuAnswer::Again:
            break;
        case MenuAnswer::Confirm:
        case MenuAnswer::Closing:
            return Stage;
        case MenuAnswer::Escape:
            return Quit;
        }
    }
}
