// The kit's pause menu: its list wraps on every page; it is driven by keys, pads and the mouse on the
// title, the select screen and mid-run while the game stands still exactly as paused; every option is
// saved at once, applied where it can be and back after a restart; a remapped key or pad button
// reaches the game as the bit it stands for, so a replay recorded with remapped keys plays back to the
// same trace; "ask before quitting" quits on Z and plays on otherwise; and "the game as written"
// gives the frames and sound of a game with no settings at all. Every text fits its panel in both
// languages.
#include "input/input.h"
#include "kit/core/audio.h"
#include "kit/core/controls.h"
#include "kit/core/core.h"
#include "kit/core/menu_list.h"
#include "kit/core/pause_menu.h"
#include "kit/core/platform.h"
#include "kit/platform/headless/headless.h"
#include "main/replay.h"
#include "stage/debris.h"
#include "stage/player.h"
#include "stage/stage_loop.h"
#include "tests/reliability/game_driver.h"
#include "tests/test_support.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---- The list ----------------------------------------------------------------------------------

bool NotTheFirst(int entry) {
    return entry != 0;
}

TEST(MenuListTest, TheCursorWrapsBothWaysSkipsWhatCannotBeChosenAndStaysInView) {
    MenuList list;
    ResetMenuList(&list, 20, 5, 0, nullptr);
    MoveMenuCursor(&list, -1, nullptr);
    EXPECT_EQ(list.cursor, 19);
    EXPECT_EQ(list.top, 15) << "the last five in view";
    EXPECT_TRUE(MenuListMoreAbove(list));
    EXPECT_FALSE(MenuListMoreBelow(list));
    MoveMenuCursor(&list, 1, nullptr);
    EXPECT_EQ(list.cursor, 0);
    EXPECT_EQ(list.top, 0);
    MoveMenuCursor(&list, 7, nullptr);
    EXPECT_EQ(list.cursor, 7);
    EXPECT_EQ(list.top, 3);

    ResetMenuList(&list, 4, 10, 0, NotTheFirst);
    EXPECT_EQ(list.cursor, 1) << "the first entry cannot take the cursor";
    MoveMenuCursor(&list, -1, NotTheFirst);
    EXPECT_EQ(list.cursor, 3) << "wrapped past the entry that cannot be chosen";
    MoveMenuCursor(&list, 1, NotTheFirst);
    EXPECT_EQ(list.cursor, 1);
    EXPECT_FALSE(PointMenuCursor(&list, 0, NotTheFirst));
    EXPECT_TRUE(PointMenuCursor(&list, 2, NotTheFirst));
    EXPECT_EQ(list.cursor, 2);
    EXPECT_FALSE(PointMenuCursor(&list, 4, NotTheFirst));

    ResetMenuList(&list, 0, 5, 0, nullptr);
    MoveMenuCursor(&list, 1, nullptr);
    EXPECT_EQ(list.cursor, 0);
}

// ---- Driving the menu ----------------------------------------------------------------------------

void Press(int key) {
    HeadlessSetKey(key, true);
    HeadlessSetKey(key, false);
}

// Moves the cursor down to the entry of that label (as written) on the page open.
bool ChooseEntry(const char* label) {
    for (int i = 0; i < 40; ++i) {
        if (std::strcmp(PauseMenuCursor(), label) == 0) return true;
        Press(KeyDownArrow);
    }
    ADD_FAILURE() << "no entry " << label << " on the page " << PauseMenuPage();
    return false;
}

void ChooseAndConfirm(const char* label) {
    if (ChooseEntry(label)) Press(KeyZ);
}

// The labels as written.
constexpr const char* Resume = "ゲームに戻る";
constexpr const char* OptionsEntry = "設定";
constexpr const char* QuitEntry = "ゲームを終了する";
constexpr const char* MusicVolume = "音楽の音量";
constexpr const char* EffectsVolume = "効果音の音量";
constexpr const char* WindowScale = "ウィンドウの大きさ";
constexpr const char* FullScreen = "全画面";
constexpr const char* ScalingEntry = "拡大のしかた";
constexpr const char* LanguageEntry = "言語";
constexpr const char* ControlsEntry = "操作の設定";
constexpr const char* AskQuit = "終了する前に確かめる";
constexpr const char* AsWritten = "元のままのゲーム";
constexpr const char* Back = "戻る";
constexpr const char* JumpRow = "ジャンプ・決定";
constexpr const char* RightRow = "右";
constexpr const char* EnterAndSpace = "EnterとSpaceでも決定";
constexpr const char* RestoreDefaults = "元の操作に戻す";

using PauseMenu = HeadlessTest;

TEST_F(PauseMenu, KeysWalkThePagesTheCursorWrapsAndNoKeyReachesTheGame) {
    EXPECT_STREQ(PauseMenuPage(), "");
    HeadlessSetKey(KeyP, true);
    EXPECT_STREQ(PauseMenuPage(), "first");
    EXPECT_STREQ(PauseMenuCursor(), Resume);
    HeadlessSetKey(KeyZ, true);
    EXPECT_STREQ(PauseMenuPage(), "") << "Z on Resume plays on";
    EXPECT_EQ(ReadInputState(InputPad1WithKeyboard), 0) << "the Z that chose Resume reached the game";
    HeadlessSetKey(KeyZ, false);
    HeadlessSetKey(KeyP, false);

    Press(KeyPause);
    Press(KeyUpArrow);
    EXPECT_STREQ(PauseMenuCursor(), QuitEntry) << "the cursor wraps from the first entry to the last";
    Press(KeyDownArrow);
    EXPECT_STREQ(PauseMenuCursor(), Resume) << "and from the last back to the first";
    ChooseAndConfirm(OptionsEntry);
    EXPECT_STREQ(PauseMenuPage(), "options");
    Press(KeyUpArrow);
    EXPECT_STREQ(PauseMenuCursor(), Back);
    Press(KeyEnter);
    EXPECT_STREQ(PauseMenuPage(), "first") << "Back";
    ChooseAndConfirm(OptionsEntry);
    ChooseAndConfirm(ControlsEntry);
    EXPECT_STREQ(PauseMenuPage(), "controls");
    Press(KeyUpArrow);
    EXPECT_STREQ(PauseMenuCursor(), Back) << "the column titles never take the cursor";
    Press(KeyDownArrow);
    EXPECT_STREQ(PauseMenuCursor(), "左");
    Press(KeyEscape);
    EXPECT_STREQ(PauseMenuPage(), "options") << "Escape goes back a page";
    Press(KeyEscape);
    Press(KeyEscape);
    EXPECT_STREQ(PauseMenuPage(), "") << "and resumes from the first page";
    Press(KeyP);
    ChooseAndConfirm(OptionsEntry);
    Press(KeyP);
    EXPECT_STREQ(PauseMenuPage(), "") << "P resumes from any page";
    EXPECT_FALSE(HeadlessAnyKeyDown());
    EXPECT_EQ(ReadInputState(InputPad1WithKeyboard), 0);
}

JoypadReading Pad(std::uint32_t buttons, int x = 0, int y = 0) {
    return JoypadReading{x, y, buttons};
}

// A pad's move: set, looked at by the menu, let go, looked at again.
void PadPress(const JoypadReading& held) {
    HeadlessSetJoypad(1, held);
    PollPauseMenu();
    HeadlessSetJoypad(1, Pad(0));
    PollPauseMenu();
}

TEST_F(PauseMenu, APadMovesWithItsStickConfirmsWithItsSouthButtonAndWhatItHoldsReachesNoGame) {
    HeadlessSetJoypad(1, Pad(0));
    PadStartPressed();
    PauseMenuHoldStarts();
    EXPECT_STREQ(PauseMenuPage(), "first");
    PadPress(Pad(0, 0, 32767));
    EXPECT_STREQ(PauseMenuCursor(), OptionsEntry);
    PadPress(Pad(0, 0, -32767));
    PadPress(Pad(0, 0, -32767));
    EXPECT_STREQ(PauseMenuCursor(), QuitEntry) << "wraps";
    PadPress(Pad(0, 0, 32767));
    PadPress(Pad(0, 0, 32767));
    PadPress(Pad(1));
    EXPECT_STREQ(PauseMenuPage(), "options");
    PadPress(Pad(1u << 1));
    EXPECT_STREQ(PauseMenuPage(), "first") << "the east button backs out";
    EXPECT_STREQ(PauseMenuCursor(), OptionsEntry);
    // A stick held moves once, then repeats after a while.
    HeadlessSetJoypad(1, Pad(0, 0, 32767));
    PollPauseMenu();
    PollPauseMenu();
    EXPECT_STREQ(PauseMenuCursor(), QuitEntry);
    SleepMilliseconds(450);
    PollPauseMenu();
    ASSERT_STREQ(PauseMenuCursor(), Resume);
    HeadlessSetJoypad(1, Pad(0));
    PollPauseMenu();
    // Resume chosen with the south button, still held as the game goes on.
    HeadlessSetJoypad(1, Pad(1));
    PollPauseMenu();
    EXPECT_STREQ(PauseMenuPage(), "");
    PauseMenuHoldEnds();
    EXPECT_EQ(ReadInputState(InputPad1WithKeyboard), 0) << "the button that resumed jumps";
    HeadlessSetJoypad(1, Pad(0));
    EXPECT_EQ(ReadInputState(InputPad1WithKeyboard), 0);
    HeadlessSetJoypad(1, Pad(1));
    EXPECT_EQ(ReadInputState(InputPad1WithKeyboard), InputButton1) << "pressed again, it is the game's";
}

void Click(SDL_Point at) {
    HeadlessSetMousePosition(at.x, at.y);
    PollPauseMenu();
    HeadlessSetMouse(1, true);
    PollPauseMenu();
    HeadlessSetMouse(0, true);
    PollPauseMenu();
}

TEST_F(PauseMenu, TheMouseChoosesWhatItPointsAtAndClicks) {
    HeadlessSetMousePosition(5, 5);
    Press(KeyP);
    PauseMenuHoldStarts();
    const SDL_Point quit = PauseMenuEntryPoint(QuitEntry);
    ASSERT_GE(quit.x, 0);
    HeadlessSetMousePosition(quit.x, quit.y);
    PollPauseMenu();
    EXPECT_STREQ(PauseMenuCursor(), QuitEntry) << "the pointer moves the cursor";
    Click(PauseMenuEntryPoint(OptionsEntry));
    EXPECT_STREQ(PauseMenuPage(), "options");
    Click(PauseMenuEntryPoint(AskQuit));
    EXPECT_EQ(GetSettingNumber("ask_quit", 0, 1, 0), 1) << "a click changes a switch";
    Click(PauseMenuEntryPoint(Back));
    Click(PauseMenuEntryPoint(Resume));
    EXPECT_STREQ(PauseMenuPage(), "");
    EXPECT_FALSE(IsWindowClosing());
    Press(KeyP);
    Click(PauseMenuEntryPoint(QuitEntry));
    EXPECT_TRUE(IsWindowClosing()) << "Quit closes the window, as closing it does";
}

// A press let go before the menu reads the mouse again (a quick click, a touchpad's tap) is a click
// all the same, once; a press held over several readings is one click too.
TEST_F(PauseMenu, AQuickClickOrATapIsAClick) {
    HeadlessSetMousePosition(5, 5);
    Press(KeyP);
    PauseMenuHoldStarts();
    const SDL_Point options = PauseMenuEntryPoint(OptionsEntry);
    HeadlessSetMousePosition(options.x, options.y);
    PollPauseMenu();
    HeadlessSetMouse(1, true);
    HeadlessSetMouse(0, true);
    PollPauseMenu();
    EXPECT_STREQ(PauseMenuPage(), "options") << "the tap chose Options";
    const SDL_Point ask = PauseMenuEntryPoint(AskQuit);
    HeadlessSetMousePosition(ask.x, ask.y);
    PollPauseMenu();
    HeadlessSetMouse(1, true);
    for (int i = 0; i < 5; ++i)
        PollPauseMenu();
    HeadlessSetMouse(0, true);
    PollPauseMenu();
    PollPauseMenu();
    EXPECT_EQ(GetSettingNumber("ask_quit", 0, 1, 0), 1) << "held over several readings, one click";
}

// The whole screen or the window, another scale or scaling chosen with the keys moves the picture
// under a pointer that stands still, and the pointer reads as over another entry: the cursor stays
// where the keys put it, and the next key changes what it changed. Once the window has settled, a move
// of the pointer's is followed again.
TEST_F(PauseMenu, ANewDisplayUnderAStillPointerLeavesTheCursorWhereTheKeysPutIt) {
    Press(KeyP);
    PauseMenuHoldStarts();
    ChooseAndConfirm(OptionsEntry);
    const SDL_Point back = PauseMenuEntryPoint(Back);
    for (const char* entry : {WindowScale, ScalingEntry, FullScreen, FullScreen}) {
        SCOPED_TRACE(entry);
        HeadlessSetMousePosition(5, 5);
        PollPauseMenu();
        ChooseEntry(entry);
        Press(KeyRightArrow);
        // The pointer has not moved; the picture under it has (as the real platform reads it).
        HeadlessSetMousePosition(back.x, back.y);
        PollPauseMenu();
        PlatformSleep(100);
        HeadlessSetMousePosition(back.x, back.y + 1);
        PollPauseMenu();
        EXPECT_STREQ(PauseMenuCursor(), entry);
        PlatformSleep(1000);
        PollPauseMenu();
        EXPECT_STREQ(PauseMenuCursor(), entry) << "a pointer standing still is no move";
    }
    HeadlessSetMousePosition(back.x, back.y);
    PollPauseMenu();
    EXPECT_STREQ(PauseMenuCursor(), Back) << "the pointer moved, settled";
}

// ---- Options -------------------------------------------------------------------------------------

void Restart(const char* language = "ja") {
    KitEnd();
    SetLanguage(language);
    ASSERT_EQ(KitInit(), 0);
}

// Starts the kit again with settings.conf holding these lines.
void StartWithSettings(const std::string& lines) {
    KitEnd();
    const fs::path folder = fs::path(std::getenv("XDG_CONFIG_HOME")) / "barnstorm";
    fs::create_directories(folder);
    WriteFile((folder / "settings.conf").string(), lines);
    ASSERT_EQ(KitInit(), 0);
}

void Step(const char* label, int key, int times = 1) {
    if (!ChooseEntry(label)) return;
    for (int i = 0; i < times; ++i)
        Press(key);
}

TEST_F(PauseMenu, EveryOptionIsSavedAtOnceAppliedAndBackAfterARestart) {
    HeadlessSetDesktop(2560, 1600, 2560, 1560);
    Restart();
    Press(KeyP);
    ChooseAndConfirm(OptionsEntry);
    Step(MusicVolume, KeyLeftArrow, 3);
    Step(EffectsVolume, KeyRightArrow, 4);
    Step(WindowScale, KeyRightArrow, 2);
    EXPECT_EQ(HeadlessWindowScale(), 3) << "the window takes its scale at once";
    Step(ScalingEntry, KeyRightArrow);
    Step(FullScreen, KeyRightArrow);
    EXPECT_TRUE(HeadlessFullscreen());
    Step(LanguageEntry, KeyRightArrow);
    Step(AskQuit, KeyZ);
    ChooseAndConfirm(ControlsEntry);
    ChooseEntry(JumpRow);
    Press(KeyLeftArrow); // round from the first key to the pad's button
    Press(KeyZ);
    HeadlessSetJoypad(1, Pad(0));
    PauseMenuHoldStarts();
    HeadlessSetJoypad(1, Pad(1u << 3));
    PollPauseMenu();
    HeadlessSetJoypad(1, Pad(0));
    Press(KeyRightArrow); // the first key
    Press(KeyZ);
    Press(KeyX);
    ChooseEntry(RightRow); // rows keep the place: the second key is one step on
    Press(KeyRightArrow);
    Press(KeyZ);
    Press(KeyD);
    Step(EnterAndSpace, KeyZ);
    Press(KeyEscape);
    Step(AsWritten, KeyZ);
    Press(KeyP);

    struct Saved {
        const char* key;
        const char* value;
    };
    const Saved saved[] = {
        {"music_volume", "7"}, {"effects_volume", "4"},      {"scale", "3"},
        {"scaling", "fit"},    {"display", "fullscreen"},    {"language", "en"},
        {"ask_quit", "1"},     {"keys.jump", "X"},           {"keys.right", "RightArrow,D"},
        {"pad.jump", "4"},     {"confirm_enter_space", "1"}, {"as_written", "1"},
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "as saved" : "after a restart");
        for (const Saved& s : saved)
            EXPECT_STREQ(GetSetting(s.key, "(absent)"), s.value) << s.key;
        EXPECT_TRUE(HeadlessFullscreen());
        if (round == 1) {
            EXPECT_STREQ(GetLanguage(), "en") << "the language chosen, at the next start";
            EXPECT_EQ(ControlBindingOf(ControlJump).keys[0], KeyX);
            EXPECT_EQ(ControlBindingOf(ControlJump).padButton, 4);
            EXPECT_EQ(ControlBindingOf(ControlRight).keys[1], KeyD);
        }
        Restart(nullptr);
    }
    Press(KeyF11);
    EXPECT_EQ(HeadlessWindowScale(), 3) << "out of full screen, the window at the scale chosen";
}

// The options' value of the whole screen, as the menu draws it now ("" where the cursor is elsewhere).
std::string FullScreenShown() {
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormat(0, ScreenWidth, ScreenHeight, 16, SDL_PIXELFORMAT_RGB565);
    if (!picture) return "";
    DrawPauseMenu(picture);
    SDL_FreeSurface(picture);
    const std::string on = std::string("< ") + Translate("オン") + " >",
                      off = std::string("< ") + Translate("オフ") + " >";
    for (const PauseMenuText& text : PauseMenuTexts())
        if (text.text == on || text.text == off) return text.text == on ? "on" : "off";
    return "";
}

// In a page (the browser's) the picture is the page's to size, as large as the browser's window
// allows: the options offer no window scale and no scaling. The whole screen is the page's as it is
// now, whether the options, the page's own button or the browser's Escape put it there, and it is
// not remembered: a page fills the screen only when the player asks.
TEST_F(PauseMenu, InAPageTheWholeScreenIsThePagesAsItIsNowAndThereIsNoWindowToScale) {
    HeadlessSetPage(true);
    Restart();
    Press(KeyP);
    ChooseAndConfirm(OptionsEntry);
    std::vector<std::string> labels;
    const std::string first = PauseMenuCursor();
    do {
        labels.emplace_back(PauseMenuCursor());
        Press(KeyDownArrow);
    } while (PauseMenuCursor() != first && labels.size() < 40);
    for (const char* desktopOnly : {WindowScale, ScalingEntry})
        EXPECT_EQ(std::count(labels.begin(), labels.end(), desktopOnly), 0)
            << desktopOnly << " offered in a page";
    EXPECT_EQ(std::count(labels.begin(), labels.end(), FullScreen), 1);

    ChooseEntry(FullScreen);
    EXPECT_EQ(FullScreenShown(), "off");
    Press(KeyRightArrow);
    EXPECT_TRUE(HeadlessPageFillsScreen()) << "the page was asked to fill the screen";
    PollPauseMenu();
    TakePauseMenuChange();
    EXPECT_EQ(FullScreenShown(), "on");
    // The browser's Escape: the page leaves the screen by itself, and the options show it at once.
    HeadlessSetPageFillsScreen(false);
    PollPauseMenu();
    EXPECT_TRUE(TakePauseMenuChange()) << "the menu is not drawn anew";
    EXPECT_EQ(FullScreenShown(), "off");
    // The page's own button, then the options: the switch is from what the page does now.
    HeadlessSetPageFillsScreen(true);
    PollPauseMenu();
    EXPECT_TRUE(TakePauseMenuChange());
    EXPECT_EQ(FullScreenShown(), "on");
    Press(KeyZ);
    EXPECT_FALSE(HeadlessPageFillsScreen()) << "the options asked the page to fill a screen it filled";
    EXPECT_STREQ(GetSetting("display", "(absent)"), "(absent)") << "a page's whole screen was remembered";
    EXPECT_EQ(HeadlessWindowScale(), 1);
}

// ---- The controls --------------------------------------------------------------------------------

int InputOf(int key) {
    HeadlessSetKey(key, true);
    const int input = ReadInputState(InputPad1WithKeyboard);
    HeadlessSetKey(key, false);
    return input;
}

int InputOfPad(std::uint32_t buttons) {
    HeadlessSetJoypad(1, Pad(buttons));
    const int input = ReadInputState(InputPad1WithKeyboard);
    HeadlessSetJoypad(1, Pad(0));
    return input;
}

TEST_F(PauseMenu, AKeyBoundReadsAsTheKeyItStandsForSwappedNeverDoubled) {
    struct Bind {
        int input, slot, key;
    };
    // Jump takes X; Left takes the right arrow, which Right gets the left arrow for; a key moved within
    // its own input swaps places.
    for (const Bind& b :
         {Bind{ControlJump, 0, KeyX}, Bind{ControlLeft, 0, KeyRightArrow}, Bind{ControlDown, 0, KeyPad2}})
        ASSERT_EQ(BindControlKey(b.input, b.slot, b.key), 0);
    EXPECT_EQ(ControlBindingOf(ControlRight).keys[0], KeyLeftArrow);
    EXPECT_EQ(ControlBindingOf(ControlDown).keys[0], KeyPad2);
    EXPECT_EQ(ControlBindingOf(ControlDown).keys[1], KeyDownArrow);
    struct Reads {
        int key, input;
    };
    for (const Reads& r :
         {Reads{KeyX, InputButton1}, Reads{KeyZ, 0}, Reads{KeyRightArrow, InputLeft},
          Reads{KeyLeftArrow, InputRight}, Reads{KeyPad4, InputLeft}, Reads{KeyPad2, InputDown},
          Reads{KeyC, InputButton3}, Reads{KeySpace, InputButton10}, Reads{KeyEnter, 0}})
        EXPECT_EQ(InputOf(r.key), r.input) << KeyName(r.key);
    for (int kitKey :
         {KeyP, KeyPause, KeyM, KeyF11, KeyLeftAlt, KeyRightAlt, KeyEscape, KeyCapsLock, KeyKanji})
        EXPECT_EQ(BindControlKey(ControlJump, 1, kitKey), -1) << KeyName(kitKey);
    // The keypad's Enter is the kit's only with an Alt held: alone it may jump, and AltGr with it
    // still switches the display without a jump reaching the game.
    ASSERT_EQ(BindControlKey(ControlJump, 1, KeyPadEnter), 0);
    EXPECT_EQ(InputOf(KeyPadEnter), InputButton1);
    const bool fullscreen = HeadlessFullscreen();
    HeadlessSetKey(KeyRightAlt, true);
    EXPECT_EQ(InputOf(KeyPadEnter), 0) << "AltGr+keypad Enter jumped";
    HeadlessSetKey(KeyRightAlt, false);
    EXPECT_NE(HeadlessFullscreen(), fullscreen) << "AltGr+keypad Enter did not switch the display";

    ASSERT_EQ(SetSetting("confirm_enter_space", "1"), 0);
    EXPECT_EQ(InputOf(KeyEnter), InputButton1);
    EXPECT_EQ(InputOf(KeySpace), InputButton1);
    ASSERT_EQ(SetSetting("as_written", "1"), 0);
    for (const Reads& r :
         {Reads{KeyX, InputButton2}, Reads{KeyZ, InputButton1}, Reads{KeyRightArrow, InputRight},
          Reads{KeyEnter, 0}, Reads{KeyPadEnter, 0}, Reads{KeySpace, InputButton10}})
        EXPECT_EQ(InputOf(r.key), r.input) << KeyName(r.key) << " in the game as written";
    ASSERT_EQ(SetSetting("as_written", "0"), 0);
    RestoreDefaultControls();
    EXPECT_EQ(InputOf(KeyZ), InputButton1);
    EXPECT_STREQ(GetSetting("keys.jump", ""), "Z");
}

// settings.conf's bindings as a player might write them by hand: what names keys that may be bound
// is taken, anything else leaves that input as written (and says so in Log.txt), and a key named for
// two inputs stays with the first.
TEST_F(PauseMenu, BindingsWrittenByHandAreReadOrLeftAsWritten) {
    struct Case {
        const char* lines;
        int input;
        ControlBinding binding;
    };
    const ControlBinding jumpAsWritten{{KeyZ, 0}, 1};
    const Case cases[] = {
        {"keys.jump=X, Space\n", ControlJump, {{KeyX, KeySpace}, 1}},
        {"keys.jump=none\npad.jump=none\n", ControlJump, {{0, 0}, 0}},
        {"keys.jump=Z,Z\n", ControlJump, jumpAsWritten},
        {"keys.jump=X,C,V\n", ControlJump, jumpAsWritten},
        {"keys.jump=P\n", ControlJump, jumpAsWritten},
        {"keys.jump=Escape\n", ControlJump, jumpAsWritten},
        {"keys.jump=Nope\n", ControlJump, jumpAsWritten},
        {"pad.jump=25\n", ControlJump, jumpAsWritten},
        {"pad.jump=0\n", ControlJump, jumpAsWritten},
        {"pad.jump=4\n", ControlJump, {{KeyZ, 0}, 4}},
        {"keys.left=Z\n", ControlJump, {{0, 0}, 1}},
        {"keys.left=Z\n", ControlLeft, {{KeyZ, 0}, 0}},
        {"pad.left=1\n", ControlJump, {{KeyZ, 0}, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        StartWithSettings(c.lines);
        const ControlBinding read = ControlBindingOf(c.input);
        EXPECT_EQ(read.keys[0], c.binding.keys[0]);
        EXPECT_EQ(read.keys[1], c.binding.keys[1]);
        EXPECT_EQ(read.padButton, c.binding.padButton);
    }
}

TEST_F(PauseMenu, APadButtonBoundReadsAsTheButtonOrDirectionItStandsFor) {
    ASSERT_EQ(BindControlPadButton(ControlJump, 3), 0);
    ASSERT_EQ(BindControlPadButton(ControlLeft, 5), 0);
    EXPECT_EQ(InputOfPad(1u << 2), InputButton1);
    EXPECT_EQ(InputOfPad(1u << 0), 0) << "the south button stands for nothing now";
    EXPECT_EQ(InputOfPad(1u << 4), InputLeft);
    EXPECT_EQ(InputOfPad(1u << 1), InputButton2) << "a button bound to nothing keeps its number";
    ASSERT_EQ(BindControlPadButton(ControlLeft, 3), 0);
    EXPECT_EQ(ControlBindingOf(ControlJump).padButton, 5) << "swapped, never doubled";
    ASSERT_EQ(SetSetting("as_written", "1"), 0);
    EXPECT_EQ(InputOfPad(1u << 0), InputButton1);
    EXPECT_EQ(InputOfPad(1u << 2), InputButton3);
}

TEST_F(PauseMenu, AKeyCaptureTakesTheNextKeyRefusesTheKitsOwnAndEscapeCancels) {
    Press(KeyP);
    ChooseAndConfirm(OptionsEntry);
    ChooseAndConfirm(ControlsEntry);
    ChooseEntry(JumpRow);
    Press(KeyZ);
    EXPECT_TRUE(CapturingKey());
    for (int kitKey : {KeyP, KeyM, KeyF11, KeyPause}) {
        Press(kitKey);
        EXPECT_TRUE(CapturingKey()) << KeyName(kitKey) << " was taken";
    }
    EXPECT_FALSE(MusicMuted()) << "M muted the music during the capture";
    Press(KeyEscape);
    EXPECT_FALSE(CapturingKey());
    EXPECT_EQ(ControlBindingOf(ControlJump).keys[0], KeyZ) << "cancelled";
    EXPECT_STREQ(PauseMenuPage(), "controls");
    Press(KeyZ);
    Press(KeyC);
    EXPECT_EQ(ControlBindingOf(ControlJump).keys[0], KeyC);
    ChooseAndConfirm(RestoreDefaults);
    EXPECT_EQ(ControlBindingOf(ControlJump).keys[0], KeyZ);
}

// ---- In a whole game -------------------------------------------------------------------------------

class PauseMenuInAGame : public GameInScratchDirectory {
  protected:
    // settings.conf as a player might have left it, read by the next game played.
    void Settings(const std::string& lines) {
        fs::create_directories(directory / "config" / "barnstorm");
        WriteFile((directory / "config" / "barnstorm" / "settings.conf").string(), lines);
    }
    fs::path ReplayDir() const { return directory / "state" / "barnstorm" / "replays"; }
};

bool SameFrame(const FrameRecord& a, const FrameRecord& b) {
    return a.phase == b.phase && a.x == b.x && a.y == b.y && a.hitPoints == b.hitPoints &&
           a.debris == b.debris && a.elapsed == b.elapsed && a.fade == b.fade;
}

// Every frame of a game as in another: the same phases frame for frame, and every frame of the stage
// the same (the title and the select screen show the animal of the game before).
void ExpectSameFrames(const GameRun& game, const GameRun& reference, size_t upTo = SIZE_MAX) {
    for (size_t i = 0; i < reference.frames.size() && i < game.frames.size() && i < upTo; ++i) {
        const FrameRecord& a = game.frames[i];
        const FrameRecord& b = reference.frames[i];
        const bool menu = b.phase == GamePhase::Title || b.phase == GamePhase::Select;
        ASSERT_TRUE(menu ? a.phase == b.phase : SameFrame(a, b))
            << "frame " << i << " differs (" << PhaseName(a.phase) << ", " << PhaseName(b.phase) << ")";
    }
    if (upTo == SIZE_MAX) {
        ASSERT_EQ(game.frames.size(), reference.frames.size());
    }
}

std::vector<std::uint16_t> BackBufferSample() {
    std::vector<std::uint16_t> sample;
    for (int y = 0; y < ScreenHeight; y += 4)
        for (int x = 0; x < ScreenWidth; x += 4)
            sample.push_back(BackBufferPixel565(x, y));
    return sample;
}

enum class Device { Keys, Pad, Mouse };

// One pump's worth of a player at the menu, by device: each step is a press or a release.
using Steps = std::vector<std::function<void()>>;

std::function<void()> Hold(int key, bool down) {
    return [key, down] { HeadlessSetKey(key, down); };
}
std::function<void()> PadHolds(std::uint32_t buttons, int y = 0) {
    return [buttons, y] { HeadlessSetJoypad(1, Pad(buttons, 0, y)); };
}
std::function<void()> MouseAt(const char* label, int buttons) {
    return [label, buttons] {
        const SDL_Point at = PauseMenuEntryPoint(label);
        HeadlessSetMousePosition(at.x, at.y);
        HeadlessSetMouse(buttons, true);
    };
}

// Options, the music one step down, back, and Resume: by keys, by pad or by mouse.
Steps VisitOptions(Device device) {
    switch (device) {
    case Device::Keys:
        return {Hold(KeyDownArrow, true), Hold(KeyDownArrow, false), Hold(KeyEnter, true),
                Hold(KeyEnter, false),    Hold(KeyLeftArrow, true),  Hold(KeyLeftArrow, false),
                Hold(KeyEscape, true),    Hold(KeyEscape, false),    Hold(KeyUpArrow, true),
                Hold(KeyUpArrow, false),  Hold(KeyZ, true)};
    case Device::Pad:
        return {PadHolds(0, 32767),
                PadHolds(0),
                PadHolds(1),
                PadHolds(0),
                [] { HeadlessSetJoypad(1, Pad(0, -32767, 0)); },
                PadHolds(0),
                PadHolds(1u << 1),
                PadHolds(0),
                PadHolds(0, -32767),
                PadHolds(0),
                PadHolds(1)};
    case Device::Mouse:
        return {MouseAt(OptionsEntry, 0), MouseAt(OptionsEntry, 1),  MouseAt(OptionsEntry, 0),
                Hold(KeyLeftArrow, true), Hold(KeyLeftArrow, false), MouseAt(Back, 0),
                MouseAt(Back, 1),         MouseAt(Back, 0),          MouseAt(Resume, 0),
                MouseAt(Resume, 1)};
    }
    return {};
}

void Open(Device device) {
    if (device == Device::Pad)
        PadStartPressed();
    else
        Press(KeyP);
}

// The menu opened on the title, on the select screen and in the middle of the stage run, by each
// device: while it is open no frame is presented, nothing of the game's moves and its back buffer
// stays as it was, the music goes on, and afterwards the game plays frame for frame as one the menu
// never opened in.
TEST_F(PauseMenuInAGame, OnTheTitleTheSelectScreenAndMidRunByKeysPadAndMouseTheGameStandsStill) {
    const PlayPlan plan = WinningPlan(Cow);
    const GameRun reference = PlayWholeGame(plan);
    ASSERT_TRUE(reference.won);
    for (Device device : {Device::Keys, Device::Pad, Device::Mouse}) {
        SCOPED_TRACE(device == Device::Keys ? "keys" : device == Device::Pad ? "pad" : "mouse");
        Settings("");
        int visits = 0, runFrames = 0, presentedWhileOpen = 0, movedWhileOpen = 0, drawnWhileOpen = 0;
        int musicChangedWhileOpen = 0, releaseZAfter = -1;
        size_t step = 0;
        bool open = false;
        Steps steps;
        PlayerRecord heldPlayer{};
        std::vector<std::uint16_t> heldBack;
        std::string heldMusic;
        std::vector<std::string> pagesSeen;
        const GameRun game = PlayWholeGame(plan, [&](GameEvent event, GamePhase now) {
            if (device == Device::Pad && GetJoypadCount() == 0) HeadlessSetJoypad(1, Pad(0));
            // Mid-run, the Z that chose Resume is held on for ten frames: a key pressed at the menu
            // never reaches the game, whenever it is let go.
            if (releaseZAfter >= 0 && event == GameEvent::Present && --releaseZAfter == 0)
                HeadlessSetKey(KeyZ, false);
            if (open) {
                presentedWhileOpen += event == GameEvent::Present;
                movedWhileOpen += std::memcmp(&heldPlayer, &Player, sizeof Player) != 0;
                musicChangedWhileOpen += heldMusic != HeadlessLastAudioPath();
                if (!KitHolding()) {
                    open = false;
                    drawnWhileOpen += BackBufferSample() != heldBack;
                    // Everything the player used at the menu let go (the stage's key stays held).
                    for (int key : {KeyDownArrow, KeyUpArrow, KeyLeftArrow, KeyEnter, KeyEscape})
                        HeadlessSetKey(key, false);
                    releaseZAfter = -1;
                    if (visits == 3 && device == Device::Keys)
                        releaseZAfter = 10;
                    else
                        HeadlessSetKey(KeyZ, false);
                    HeadlessSetJoypad(1, Pad(0));
                    HeadlessSetMouse(0, true);
                    return false;
                }
                if (event != GameEvent::Pump) return false;
                if (step == steps.size()) {
                    ADD_FAILURE() << "the menu is still open, on the page " << PauseMenuPage();
                    return true;
                }
                if (pagesSeen.empty() || pagesSeen.back() != PauseMenuPage())
                    pagesSeen.push_back(PauseMenuPage());
                steps[step++]();
                return false;
            }
            if (event != GameEvent::Present) return false;
            if (now == GamePhase::StageRun) ++runFrames;
            const bool due = (visits == 0 && now == GamePhase::Title) ||
                             (visits == 1 && now == GamePhase::Select) || (visits == 2 && runFrames == 100);
            if (!due) return false;
            ++visits;
            open = true;
            step = 0;
            steps = VisitOptions(device);
            heldPlayer = Player;
            heldBack = BackBufferSample();
            heldMusic = HeadlessLastAudioPath();
            Open(device);
            return false;
        });
        EXPECT_EQ(visits, 3);
        EXPECT_EQ(presentedWhileOpen, 0);
        EXPECT_EQ(movedWhileOpen, 0);
        EXPECT_EQ(drawnWhileOpen, 0) << "the menu drew into the game's back buffer";
        EXPECT_EQ(musicChangedWhileOpen, 0);
        EXPECT_EQ(pagesSeen, (std::vector<std::string>{"first", "options", "first", "options", "first",
                                                       "options", "first"}));
        EXPECT_TRUE(game.won);
        ExpectSameFrames(game, reference);
        const std::string saved =
            ReadWholeFile((directory / "config" / "barnstorm" / "settings.conf").string());
        EXPECT_NE(saved.find("music_volume=7"), std::string::npos) << saved;
    }
}

// Escape mid-run with "ask before quitting" on: the question, and a key other than Z or Enter plays on
// as if Escape had never been pressed; the second time Z quits, the window closing as when the player
// closes it. Without the option Escape quits at once, as written, the game as written on or not.
TEST_F(PauseMenuInAGame, AskingBeforeQuittingQuitsOnZAndPlaysOnOtherwise) {
    const PlayPlan plan = WinningPlan(Cow);
    const GameRun reference = PlayWholeGame(plan);
    struct Case {
        const char* settings;
        bool asked;
    };
    for (const Case c :
         {Case{"ask_quit=1\n", true}, Case{"ask_quit=1\nas_written=1\n", false}, Case{"", false}}) {
        SCOPED_TRACE(c.settings);
        Settings(c.settings);
        int runFrames = 0, questions = 0, pumpsAsked = 0, presentedWhileAsked = 0;
        const GameRun game = PlayWholeGame(plan, [&](GameEvent event, GamePhase now) {
            if (KitHolding()) {
                presentedWhileAsked += event == GameEvent::Present;
                if (event != GameEvent::Pump) return false;
                EXPECT_STREQ(PauseMenuPage(), "question");
                if (++pumpsAsked == 1) ++questions;
                if (pumpsAsked == 20) HeadlessSetKey(questions == 1 ? KeyX : KeyZ, true);
                return false;
            }
            if (pumpsAsked > 0) { // answered
                pumpsAsked = 0;
                HeadlessSetKey(KeyX, false);
                HeadlessSetKey(KeyZ, false);
            }
            if (event != GameEvent::Present || now != GamePhase::StageRun) return false;
            ++runFrames;
            if (runFrames == 200 || runFrames == 400) HeadlessSetKey(KeyEscape, true);
            if (runFrames == 201 || runFrames == 401) HeadlessSetKey(KeyEscape, false);
            return false;
        });
        EXPECT_EQ(presentedWhileAsked, 0);
        EXPECT_EQ(questions, c.asked ? 2 : 0);
        EXPECT_EQ(game.result, 0);
        EXPECT_FALSE(game.won);
        EXPECT_EQ(runFrames, c.asked ? 400 : 200) << "the game ended at the Escape that quit";
        ExpectSameFrames(game, reference, game.frames.size());
    }
}

// Every enhancement of the menu chosen, and the game as written on: the very frames of a game with no
// settings file, played with the keys as written (Escape quitting at once at the end), and nothing
// shown over them.
constexpr const char* EverythingChosen = "ask_quit=1\nconfirm_enter_space=1\nkeys.jump=X\nkeys.right=D\n"
                                         "pad.jump=3\nmusic_volume=2\neffects_volume=9\nprogress=1\n"
                                         "results=1\nghost=1\ntimer=1\n";

TEST_F(PauseMenuInAGame, TheGameAsWrittenPlaysTheFramesOfAGameWithNoSettings) {
    const PlayPlan plan = WinningPlan(Chicken);
    const GameRun reference = PlayWholeGame(plan);
    ASSERT_TRUE(reference.won);
    Settings(std::string(EverythingChosen) + "as_written=1\n");
    int extras = 0;
    const GameRun game = PlayWholeGame(plan, [&](GameEvent event, GamePhase) {
        if (event == GameEvent::Present)
            for (int y = 0; y < ScreenHeight; y += 4)
                for (int x = 0; x < ScreenWidth; x += 4)
                    extras += HeadlessShownPixel565(x, y) != BackBufferPixel565(x, y);
        return false;
    });
    EXPECT_TRUE(game.won);
    ExpectSameFrames(game, reference);
    EXPECT_EQ(extras, 0) << "something was drawn over the game's frames";
}

// What the music mixes to, from a while into the title's.
std::vector<std::int16_t> TitleMusic() {
    PlayAudioFile("data/title.ogg", PlayLoop);
    HeadlessWaitForMusic();
    std::vector<std::int16_t> skipped(2 * 44100), samples(2 * 4096);
    HeadlessPullAudio(skipped.data(), 44100);
    HeadlessPullAudio(samples.data(), 4096);
    StopMusic();
    return samples;
}

TEST_F(PauseMenu, TheMusicVolumeScalesTheMusicAndTheGameAsWrittenPlaysItAsWritten) {
    const std::vector<std::int16_t> asWritten = TitleMusic();
    StartWithSettings(std::string(EverythingChosen) + "as_written=1\n");
    EXPECT_EQ(TitleMusic(), asWritten) << "the game as written sounds as with no settings";
    StartWithSettings(EverythingChosen);
    const std::vector<std::int16_t> quieter = TitleMusic();
    long loud = 0, quiet = 0;
    for (size_t i = 0; i < asWritten.size(); ++i) {
        loud += std::abs(asWritten[i]);
        quiet += std::abs(quieter[i]);
    }
    ASSERT_GT(loud, 0);
    EXPECT_NEAR(static_cast<double>(quiet) / static_cast<double>(loud), 0.2, 0.01) << "music_volume=2";
}

// A game played with the keys bound elsewhere (D to run, X to jump and confirm) is the game played
// with the keys as written, frame for frame, and the replay it recorded plays back to the same frames
// on a kit that never heard of the bindings.
TEST_F(PauseMenuInAGame, AGamePlayedWithRemappedKeysReplaysFrameForFrame) {
    const PlayPlan plan = WinningPlan(Cow);
    const GameRun reference = PlayWholeGame(plan);
    ASSERT_TRUE(reference.won);
    fs::remove_all(ReplayDir());
    Settings("keys.jump=X\nkeys.right=D\nkeys.left=A\n");
    PlayPlan remapped = plan;
    for (int& key : remapped.stageKeys)
        if (key == KeyRightArrow) key = KeyD;
    remapped.menuChords = {{KeyX}, {KeyD}, {KeyX}};
    remapped.afterStage = {{KeyC}, {KeyEscape}};
    const GameRun game = PlayWholeGame(remapped);
    EXPECT_TRUE(game.won);
    ExpectSameFrames(game, reference);

    Settings("");
    std::vector<fs::path> replays;
    for (const auto& entry : fs::directory_iterator(ReplayDir()))
        if (entry.path().extension() == ".replay") replays.push_back(entry.path());
    ASSERT_EQ(replays.size(), 1u);
    Replay replay;
    std::string error;
    ASSERT_TRUE(ReadReplayFile(replays[0].string().c_str(), &replay, &error)) << error;
    std::vector<FrameRecord> played;
    static std::vector<FrameRecord>* out = nullptr;
    out = &played;
    ASSERT_EQ(KitInit(), 0);
    Player = PlayerRecord{};
    RestoreStageStart(replay);
    HeadlessHooks hooks;
    hooks.onPresent = [](void*) {
        out->push_back(FrameRecord{GamePhase::StageRun, Player.x, Player.y, Player.hitPoints, FadeCounter,
                                   static_cast<int>(DebrisArray.size()), Elapsed});
    };
    HeadlessSetHooks(hooks);
    StartReplayPlayback(&replay);
    if (RunStage() == BossStage) RunBossStage();
    const ReplayPlaybackResult result = StopReplayPlayback();
    KitEnd();
    HeadlessReset();
    EXPECT_FALSE(result.diverged);
    std::vector<FrameRecord> stage;
    for (const FrameRecord& f : game.frames)
        if (f.phase != GamePhase::Title && f.phase != GamePhase::Select && f.phase != GamePhase::AfterStage)
            stage.push_back(f);
    ASSERT_EQ(played.size(), stage.size());
    for (size_t i = 0; i < stage.size(); ++i) {
        played[i].phase = stage[i].phase;
        ASSERT_TRUE(SameFrame(played[i], stage[i])) << "frame " << i;
    }
}

// ---- What another part adds, and what every page shows --------------------------------------------

std::string RecordLines() {
    return "Cow: 3 games, 1 goal\nChicken: 0 games";
}

TEST_F(PauseMenu, AnotherPartsSwitchAndPageOfLinesAreInTheMenu) {
    ASSERT_EQ(AddMenuSwitch("menu_test_switch", TranslateLater("テスト用スイッチ")), 0);
    ASSERT_EQ(AddMenuPage(TranslateLater("テスト用ページ"), RecordLines), 0);
    ASSERT_EQ(AddMenuSwitch("menu_test_switch", TranslateLater("テスト用スイッチ")), 0) << "once is enough";
    Press(KeyP);
    ChooseAndConfirm("テスト用ページ");
    EXPECT_STREQ(PauseMenuPage(), "lines");
    // A page that is only read opens on its way back, and its hint offers nothing to change or choose.
    EXPECT_STREQ(PauseMenuCursor(), Back);
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormat(0, ScreenWidth, ScreenHeight, 16, SDL_PIXELFORMAT_RGB565);
    ASSERT_NE(picture, nullptr);
    DrawPauseMenu(picture);
    SDL_FreeSurface(picture);
    const std::vector<PauseMenuText>& texts = PauseMenuTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().text, Translate("↑↓：見る　Ｚ・Enter・Esc：戻る　Ｐ：再開"))
        << "the hint, drawn last";
    Press(KeyUpArrow);
    Press(KeyUpArrow);
    EXPECT_STREQ(PauseMenuCursor(), "Cow: 3 games, 1 goal") << "its lines scroll under the cursor";
    Press(KeyZ);
    EXPECT_STREQ(PauseMenuPage(), "first") << "Z on a line goes back too";
    EXPECT_STREQ(PauseMenuCursor(), "テスト用ページ");
    ChooseAndConfirm(OptionsEntry);
    int switches = 0;
    const std::string first = PauseMenuCursor();
    do {
        switches += std::strcmp(PauseMenuCursor(), "テスト用スイッチ") == 0;
        Press(KeyDownArrow);
    } while (PauseMenuCursor() != first);
    EXPECT_EQ(switches, 1) << "the switch is listed once";
    Step("テスト用スイッチ", KeyZ);
    EXPECT_TRUE(EnhancementOn("menu_test_switch"));
    Step(AsWritten, KeyZ);
    EXPECT_FALSE(EnhancementOn("menu_test_switch")) << "the game as written turns it off";
    Step(AsWritten, KeyZ);
    EXPECT_TRUE(EnhancementOn("menu_test_switch")) << "and gives it back";
}

// Every page, the question and a key capture, in both languages, with the longest values they show:
// every text lies inside its panel, and no two texts of a row overlap.
TEST_F(PauseMenu, EveryTextFitsItsPanelInBothLanguages) {
    AddMenuSwitch("menu_test_switch", TranslateLater("テスト用スイッチ"));
    AddMenuPage(TranslateLater("テスト用ページ"), RecordLines);
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormat(0, ScreenWidth, ScreenHeight, 16, SDL_PIXELFORMAT_RGB565);
    ASSERT_NE(picture, nullptr);
    // The longest values: a scale the desktop cannot take, a language for the next start.
    HeadlessSetDesktop(1366, 768, 1366, 728);
    for (const char* language : {"ja", "en"}) {
        SCOPED_TRACE(language);
        ASSERT_EQ(SetSetting("scale", "8"), 0);
        ASSERT_EQ(SetSetting("language", std::strcmp(language, "ja") == 0 ? "en" : "ja"), 0);
        ASSERT_EQ(BindControlKey(ControlLeft, 1, KeyWebFavourites), 0);
        Restart(language);
        int pictures = 0;
        auto check = [&](const char* what) {
            SCOPED_TRACE(what);
            DrawPauseMenu(picture);
            ++pictures;
            const SDL_Rect panel = PauseMenuPanel();
            ASSERT_GT(panel.w, 0);
            const std::vector<PauseMenuText>& texts = PauseMenuTexts();
            ASSERT_FALSE(texts.empty());
            for (size_t i = 0; i < texts.size(); ++i) {
                const SDL_Rect& box = texts[i].box;
                EXPECT_TRUE(box.x >= panel.x && box.y >= panel.y && box.x + box.w <= panel.x + panel.w &&
                            box.y + box.h <= panel.y + panel.h)
                    << texts[i].text << " lies outside its panel";
                for (size_t j = 0; j < i; ++j) {
                    SDL_Rect overlap;
                    EXPECT_FALSE(SDL_IntersectRect(&box, &texts[j].box, &overlap))
                        << texts[i].text << " runs into " << texts[j].text;
                }
            }
        };
        Press(KeyP);
        check("the first page");
        ChooseAndConfirm("テスト用ページ");
        check("a page of lines");
        Press(KeyEscape);
        ChooseAndConfirm(OptionsEntry);
        for (int i = 0; i < 16; ++i, Press(KeyDownArrow))
            check(PauseMenuCursor()); // each entry chosen: its value between < and >
        ChooseAndConfirm(ControlsEntry);
        for (int i = 0; i < 10; ++i, Press(KeyDownArrow))
            check(PauseMenuCursor());
        ChooseEntry("左");
        Press(KeyRightArrow);
        Press(KeyZ);
        check("a key capture");
        Press(KeyP);
        check("a key refused");
        Press(KeyEscape);
        Press(KeyP);
        ASSERT_EQ(SetSetting("ask_quit", "1"), 0);
        Press(KeyEscape);
        EXPECT_STREQ(PauseMenuPage(), "question");
        check("the question");
        Press(KeyX);
        EXPECT_GT(pictures, 25);
    }
    SDL_FreeSurface(picture);
}

} // namespace
