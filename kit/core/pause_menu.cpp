// The kit's pause menu: Resume, Options, the pages another part of the program adds, Quit; the
// options and the controls; and the one-line question before quitting. While any of it is open the
// game stands still exactly as it does paused (the overlays' hold): no frame of the game's, no input
// reaching it, the music on. Everything is drawn on the kit's own picture, the dimmed frame, and
// every text goes through the catalogue.
#include "kit/core/pause_menu.h"
#include "kit/core/audio.h"
#include "kit/core/controls.h"
#include "kit/core/display.h"
#include "kit/core/draw.h"
#include "kit/core/menu_list.h"
#include "kit/core/platform.h"
#include "kit/core/scaling.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- What the pages hold -----------------------------------------------------------------------

enum class Screen { Closed, Menu, Question };
enum class PageKind { First, Options, Controls, Lines };

enum class Id {
    Resume,
    Options,
    AddedPage,
    Quit,
    MusicVolume,
    EffectsVolume,
    WindowScale,
    Fullscreen,
    Scaling,
    Language,
    Controls,
    AskQuit,
    AddedSwitch,
    AsWritten,
    Back,
    ColumnTitles,
    Binding,
    EnterAndSpace,
    RestoreDefaults,
    Line,
};

struct Entry {
    Id id;
    int index = 0;               // which added page or switch, which input
    const char* label = nullptr; // as written, translated when drawn
    std::string line;            // a line's own text, translated already
};

struct Page {
    PageKind kind;
    int index = 0; // an added page's number
    std::vector<Entry> entries;
    MenuList list;
};

constexpr int MaxAdded = 8;
struct AddedSwitch {
    const char* setting;
    const char* label;
};
struct AddedPage {
    const char* label;
    std::string (*text)();
};
AddedSwitch addedSwitches[MaxAdded];
int addedSwitchCount = 0;
AddedPage addedPages[MaxAdded];
int addedPageCount = 0;

Screen screen = Screen::Closed;
std::vector<Page> pages; // open, the first page at the bottom
int column = 0;          // on a row of bindings: 0 and 1 the keys, 2 the pad button
bool changed = false;
// The whole screen as the last picture of the menu showed it: a page fills it or leaves it by itself
// too (its own button, the browser's Escape), and the options then show it anew.
bool fullscreenShown = false;

constexpr int PadColumn = KeysPerControl;
constexpr int Columns = KeysPerControl + 1;

// A key capture: "press the key now" for one place of one input.
struct Capture {
    bool on = false;
    int input = 0;
    int column = 0;
    bool refused = false; // the last key pressed may not be bound: said in the hint
};
Capture capture;

// The settings the options write.
constexpr const char* MusicVolumeSetting = "music_volume";
constexpr const char* EffectsVolumeSetting = "effects_volume";
constexpr const char* AskQuitSetting = "ask_quit";
constexpr const char* EnterAndSpaceSetting = "confirm_enter_space";
constexpr const char* LanguageSetting = "language";
constexpr int MaxVolume = 10;
constexpr int MaxMenuScale = 8;

// ---- Layout --------------------------------------------------------------------------------------
// One panel over the dimmed frame; the texts at sizes the kit's font keeps legible at scale 1.
// The panel is as tall as its page needs, up to the whole picture but for a margin, and centred.
constexpr int PanelWidth = 560, FirstPanelWidth = 480, MostPanelHeight = 440;
constexpr int TitleSize = 24, TitleTop = 12;
constexpr int EntrySize = 16, RowHeight = 22, RowsBelowTop = 52, VisibleRows = 15;
constexpr int HintSize = 14, HintAbove = 28;
constexpr int LabelInset = 32, ValueInset = 32;
constexpr int CellX[Columns] = {264, 368, 472}; // on the controls page, whose panel is PanelWidth
constexpr int CellWidth = 96;
constexpr SDL_Colour White{255, 255, 255, 255}, Grey{150, 150, 150, 255}, Gold{255, 220, 120, 255};
constexpr Uint8 PanelRGB[3] = {16, 22, 40}, BorderGrey = 200, CursorRGB[3] = {54, 84, 150};
constexpr Uint8 CellRGB[3] = {90, 130, 210};

// ---- Pads and the mouse, read while the game stands still --------------------------------------
// The stick counts past the game's own dead zone (35 % of its travel); a direction held repeats.
constexpr int StickThreshold = 32767 * 35 / 100;
constexpr std::uint32_t RepeatAfterMs = 400, RepeatEveryMs = 110;
constexpr std::uint32_t SouthButton = 1u;     // button 1: the pad's jump as written, confirms
constexpr std::uint32_t EastButton = 1u << 1; // button 2: backs out of a page

struct PadSeen {
    bool attached = false;
    std::uint32_t buttons = 0;
    int dx = 0, dy = 0;
    std::uint32_t movedAt = 0;
    bool repeating = false;
};
PadSeen padsSeen[MaxJoypads + 1];
MouseReading mouseSeen{};
std::uint32_t clicksSeen = 0; // the platform's count of presses of the left button, when last read

// A new display (the whole screen or the window, another window scale or scaling) moves the picture
// under a pointer that stands still, and the pointer then reads as over another entry: that is no
// move of the player's. For as long as a window takes to settle (a window manager answers late), the
// pointer's place is only noted; a click still counts.
constexpr std::uint32_t DisplaySettlesMs = 500;
struct PointerMapping {
    bool fullscreen = false;
    int scale = 0, scaling = 0;
    bool operator!=(const PointerMapping& other) const {
        return fullscreen != other.fullscreen || scale != other.scale || scaling != other.scaling;
    }
};
PointerMapping mappingSeen;
std::uint32_t displayChangedAt = 0;
bool displaySettling = false;

// What the menu leaves held when it closes, read as released until it is.
struct Held {
    std::uint32_t buttons = 0;
    bool x = false, y = false;
};
Held heldFromMenu[MaxJoypads + 1];
int mouseHeldFromMenu = 0;

// ---- Values ----------------------------------------------------------------------------------------

bool SettingOn(const char* setting) {
    return GetSettingNumber(setting, 0, 1, 0) == 1;
}

bool AsWrittenOn() {
    return SettingOn(AsWrittenSetting);
}

void SetSwitch(const char* setting, bool on) {
    SetSetting(setting, on ? "1" : "0");
}

int MusicVolume() {
    return GetSettingNumber(MusicVolumeSetting, 0, MaxVolume, MaxVolume);
}

// The music as the options have it: the player's volume, full in the game as written.
void ApplyMusicVolume() {
    SetMusicVolume(EnhancementLevel(MusicVolumeSetting, 0, MaxVolume, FullMusicVolume));
}

// A translated text with {1} and {2} filled in by numbers: never a format the catalogue could make
// printf read.
std::string Filled(const char* text, int first, int second = 0) {
    std::string out = text;
    for (const auto& [mark, value] : {std::pair{"{1}", first}, std::pair{"{2}", second}}) {
        const size_t at = out.find(mark);
        if (at != std::string::npos) out.replace(at, 3, std::to_string(value));
    }
    return out;
}

const char* OnOff(bool on) {
    // TRANSLATORS: the value of a switch in the pause menu's options.
    return on ? Translate("オン") : Translate("オフ");
}

// The language as the player will have it at the next start: the one chosen in the options, else
// the one in use.
std::string NextLanguage() {
    const char* chosen = GetSetting(LanguageSetting, "");
    if (std::strcmp(chosen, "ja") == 0 || std::strcmp(chosen, "en") == 0) return chosen;
    return GetLanguage();
}

// A key as the controls page shows it: the arrows, the keypad and Space in the player's language,
// every other key by its name.
std::string KeyLabel(int code) {
    if (code == 0) return "-";
    switch (code) {
    case KeyLeftArrow:
        // TRANSLATORS: the arrow keys on the controls page, in 16-pixel text, at most 12 letters.
        return Translate("←");
    case KeyRightArrow:
        return Translate("→");
    case KeyUpArrow:
        return Translate("↑");
    case KeyDownArrow:
        return Translate("↓");
    case KeySpace:
        // TRANSLATORS: the space bar on the controls page.
        return Translate("スペース");
    default:
        break;
    }
    const char* name = KeyName(code);
    if (!name) return "?";
    if (std::strncmp(name, "Pad", 3) == 0 && name[3] >= '0' && name[3] <= '9' && name[4] == '\0')
        // TRANSLATORS: a keypad key on the controls page; {1} is its digit. At most 12 letters.
        return Filled(Translate("テンキー{1}"), name[3] - '0');
    return name;
}

std::string PadLabel(int button) {
    // TRANSLATORS: a pad's button on the controls page; {1} is its number. At most 12 letters.
    return button == 0 ? "-" : Filled(Translate("ボタン{1}"), button);
}

// TRANSLATORS: the controls page's inputs, at most 22 letters at 16 pixels.
constexpr const char* InputLabels[ControlInputs] = {
    TranslateLater("左"),
    TranslateLater("右"),
    TranslateLater("上"),
    TranslateLater("下"),
    TranslateLater("ジャンプ・決定"),
};

// Whether an entry is masked by the game as written (drawn grey; its choice kept for later).
bool Masked(const Entry& entry) {
    if (!AsWrittenOn()) return false;
    switch (entry.id) {
    case Id::MusicVolume:
    case Id::EffectsVolume:
    case Id::AskQuit:
    case Id::AddedSwitch:
    case Id::Controls:
    case Id::Binding:
    case Id::EnterAndSpace:
        return true;
    default:
        return false;
    }
}

// The value shown right of an entry's label ("" for none).
std::string ValueOf(const Entry& entry) {
    switch (entry.id) {
    case Id::MusicVolume:
        return std::to_string(MusicVolume());
    case Id::EffectsVolume:
        return std::to_string(GetSettingNumber(EffectsVolumeSetting, 0, MaxVolume, 0));
    case Id::WindowScale: {
        const int wished = CurrentDisplay().scale;
        if (CurrentDisplay().fullscreen || WindowScaleInUse() == wished)
            // TRANSLATORS: the window's scale in the options; {1} is the number of times 640x480.
            return Filled(Translate("{1}倍"), wished);
        // TRANSLATORS: the same, when the desktop has room for a smaller window only ({2} times).
        return Filled(Translate("{1}倍（この画面では{2}倍）"), wished, WindowScaleInUse());
    }
    case Id::Fullscreen:
        return OnOff(CurrentDisplay().fullscreen);
    case Id::Scaling:
        // TRANSLATORS: how the picture fills a larger screen: whole multiples, or the whole height.
        return ScalingOf(CurrentDisplay()) == Scaling::Fit ? Translate("画面に合わせる")
                                                           : Translate("整数倍");
    case Id::Language: {
        // Each language by its own name, whatever the language in use.
        std::string value = NextLanguage() == "en" ? "English" : "日本語";
        // TRANSLATORS: after the language chosen, when the game will show it only once started again.
        if (NextLanguage() != GetLanguage()) value += std::string(" ") + Translate("（次の起動から）");
        return value;
    }
    case Id::AskQuit:
        return OnOff(SettingOn(AskQuitSetting));
    case Id::AddedSwitch:
        return OnOff(SettingOn(addedSwitches[entry.index].setting));
    case Id::AsWritten:
        return OnOff(AsWrittenOn());
    case Id::EnterAndSpace:
        return OnOff(SettingOn(EnterAndSpaceSetting));
    default:
        return "";
    }
}

// ---- Pages -----------------------------------------------------------------------------------------

Entry Make(Id id, const char* label, int index = 0) {
    Entry entry{id, index, label, ""};
    return entry;
}

std::vector<Entry> EntriesOf(PageKind kind, int index) {
    std::vector<Entry> entries;
    switch (kind) {
    case PageKind::First:
        // TRANSLATORS: the pause menu's first page, at most 30 letters at 16 pixels.
        entries.push_back(Make(Id::Resume, TranslateLater("ゲームに戻る")));
        entries.push_back(Make(Id::Options, TranslateLater("設定")));
        for (int i = 0; i < addedPageCount; ++i)
            entries.push_back(Make(Id::AddedPage, addedPages[i].label, i));
        entries.push_back(Make(Id::Quit, TranslateLater("ゲームを終了する")));
        break;
    case PageKind::Options:
        // TRANSLATORS: the options, each at most 30 letters at 16 pixels (its value is on the right).
        entries.push_back(Make(Id::MusicVolume, TranslateLater("音楽の音量")));
        entries.push_back(Make(Id::EffectsVolume, TranslateLater("効果音の音量")));
        // A page sizes the picture itself, as large as the browser's window allows, sharp: the
        // window's scale and the scaling are the desktop's.
        if (!DisplayInPage()) entries.push_back(Make(Id::WindowScale, TranslateLater("ウィンドウの大きさ")));
        entries.push_back(Make(Id::Fullscreen, TranslateLater("全画面")));
        if (!DisplayInPage()) entries.push_back(Make(Id::Scaling, TranslateLater("拡大のしかた")));
        entries.push_back(Make(Id::Language, TranslateLater("言語")));
        entries.push_back(Make(Id::Controls, TranslateLater("操作の設定")));
        entries.push_back(Make(Id::AskQuit, TranslateLater("終了する前に確かめる")));
        for (int i = 0; i < addedSwitchCount; ++i)
            entries.push_back(Make(Id::AddedSwitch, addedSwitches[i].label, i));
        entries.push_back(Make(Id::AsWritten, TranslateLater("元のままのゲーム")));
        entries.push_back(Make(Id::Back, TranslateLater("戻る")));
        break;
    case PageKind::Controls:
        entries.push_back(Make(Id::ColumnTitles, nullptr));
        for (int input = 0; input < ControlInputs; ++input)
            entries.push_back(Make(Id::Binding, InputLabels[input], input));
        // TRANSLATORS: on the controls page, at most 30 letters at 16 pixels.
        entries.push_back(Make(Id::EnterAndSpace, TranslateLater("EnterとSpaceでも決定")));
        entries.push_back(Make(Id::RestoreDefaults, TranslateLater("元の操作に戻す")));
        entries.push_back(Make(Id::Back, TranslateLater("戻る")));
        break;
    case PageKind::Lines: {
        const std::string text = addedPages[index].text ? addedPages[index].text() : "";
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            Entry line = Make(Id::Line, nullptr);
            line.line = text.substr(start, end - start);
            entries.push_back(line);
            start = end + 1;
        }
        entries.push_back(Make(Id::Back, TranslateLater("戻る")));
        break;
    }
    }
    return entries;
}

Page& Top() {
    return pages.back();
}

bool Choosable(int entry) {
    return pages.empty() || entry < 0 || entry >= static_cast<int>(Top().entries.size()) ||
           Top().entries[static_cast<size_t>(entry)].id != Id::ColumnTitles;
}

void OpenPage(PageKind kind, int index = 0) {
    Page page{kind, index, EntriesOf(kind, index), MenuList{}};
    pages.push_back(std::move(page));
    // A page of lines is only read: it opens on its way back, the one thing to do there. Its lines
    // still take the cursor, so that a page longer than the panel scrolls.
    const int count = static_cast<int>(Top().entries.size());
    ResetMenuList(&Top().list, count, VisibleRows, kind == PageKind::Lines ? count - 1 : 0, Choosable);
    column = 0;
    changed = true;
}

void Close() {
    screen = Screen::Closed;
    pages.clear();
    capture = Capture{};
    changed = true;
}

void Back() {
    if (pages.size() <= 1) {
        Close();
        return;
    }
    pages.pop_back();
    column = 0;
    changed = true;
}

const Entry& Chosen() {
    return Top().entries[static_cast<size_t>(Top().list.cursor)];
}

void Quit() {
    LogLine("quit from the pause menu");
    Close();
    PlatformRequestClose();
}

// Left and right: a level steps (and stops at its ends), a switch or a choice changes, and on a row
// of bindings the place moves.
void Adjust(const Entry& entry, int step) {
    switch (entry.id) {
    case Id::MusicVolume:
        SetSetting(MusicVolumeSetting,
                   std::to_string(std::clamp(MusicVolume() + step, 0, MaxVolume)).c_str());
        ApplyMusicVolume();
        break;
    case Id::EffectsVolume:
        SetSetting(EffectsVolumeSetting,
                   std::to_string(std::clamp(GetSettingNumber(EffectsVolumeSetting, 0, MaxVolume, 0) + step,
                                             0, MaxVolume))
                       .c_str());
        PlayEffect(EffectMenuConfirm); // the new level, heard
        break;
    case Id::WindowScale:
        SetWindowScale(std::clamp(CurrentDisplay().scale + step, 1, MaxMenuScale));
        break;
    case Id::Fullscreen:
        ToggleFullscreen();
        break;
    case Id::Scaling:
        SetScaling(ScalingOf(CurrentDisplay()) == Scaling::Fit ? ScalingWhole : ScalingFit);
        break;
    case Id::Language:
        SetSetting(LanguageSetting, NextLanguage() == "en" ? "ja" : "en");
        break;
    case Id::AskQuit:
        SetSwitch(AskQuitSetting, !SettingOn(AskQuitSetting));
        break;
    case Id::AddedSwitch:
        SetSwitch(addedSwitches[entry.index].setting, !SettingOn(addedSwitches[entry.index].setting));
        break;
    case Id::AsWritten:
        SetSwitch(AsWrittenSetting, !AsWrittenOn());
        LogLine(AsWrittenOn() ? "the game as written: every enhancement off"
                              : "the player's enhancements on");
        ApplyMusicVolume();
        break;
    case Id::EnterAndSpace:
        SetSwitch(EnterAndSpaceSetting, !SettingOn(EnterAndSpaceSetting));
        break;
    case Id::Binding:
        column = (column + step + Columns) % Columns;
        break;
    default:
        return;
    }
    changed = true;
}

// Z, Enter, Space, the pad's south button or a click: the entry under the cursor is chosen.
void Activate(const Entry& entry) {
    // A choice sounds (the effects volume's own entry sounds at its new level instead).
    if (entry.id != Id::Line && entry.id != Id::ColumnTitles && entry.id != Id::EffectsVolume)
        PlayEffect(EffectMenuConfirm);
    switch (entry.id) {
    case Id::Resume:
        Close();
        return;
    case Id::Options:
        OpenPage(PageKind::Options);
        return;
    case Id::AddedPage:
        OpenPage(PageKind::Lines, entry.index);
        return;
    case Id::Quit:
        Quit();
        return;
    case Id::Controls:
        OpenPage(PageKind::Controls);
        return;
    case Id::Back:
        Back();
        return;
    case Id::Binding:
        capture = Capture{true, entry.index, column, false};
        changed = true;
        return;
    case Id::RestoreDefaults:
        RestoreDefaultControls();
        LogLine("controls: as written again");
        changed = true;
        return;
    case Id::MusicVolume:
    case Id::EffectsVolume:
    case Id::WindowScale: {
        // A level chosen steps up, round from its top to its bottom.
        const int now = entry.id == Id::MusicVolume ? MusicVolume()
                        : entry.id == Id::EffectsVolume
                            ? GetSettingNumber(EffectsVolumeSetting, 0, MaxVolume, 0)
                            : CurrentDisplay().scale;
        const int top = entry.id == Id::WindowScale ? MaxMenuScale : MaxVolume;
        const int bottom = entry.id == Id::WindowScale ? 1 : 0;
        Adjust(entry, now >= top ? bottom - now : 1);
        return;
    }
    case Id::Line:
    case Id::ColumnTitles:
        return;
    default:
        Adjust(entry, 1);
        return;
    }
}

void MoveCursor(int step) {
    const int was = Top().list.cursor;
    MoveMenuCursor(&Top().list, step, Choosable);
    if (Top().list.cursor != was) PlayEffect(EffectMenuMove);
    changed = true;
}

// ---- Capturing a key or a pad button --------------------------------------------------------------

void EndCapture() {
    capture = Capture{};
    changed = true;
}

void CaptureKey(int code) {
    if (code == KeyEscape) {
        EndCapture();
        return;
    }
    if (capture.column == PadColumn || !KeyMayBeBound(code)) {
        // A pad's place waits for a pad button; a key of the kit's own cannot be taken.
        capture.refused = capture.column != PadColumn;
        changed = true;
        return;
    }
    BindControlKey(capture.input, capture.column, code);
    LogLine("controls: %s bound to %s", KeyName(code), ControlName(capture.input));
    EndCapture();
}

void CapturePadButton(int button) {
    if (capture.column != PadColumn) return;
    BindControlPadButton(capture.input, button);
    LogLine("controls: pad button %d bound to %s", button, ControlName(capture.input));
    EndCapture();
}

// ---- The keys the menu answers to -------------------------------------------------------------------

enum class Action { None, Up, Down, Left, Right, Confirm, Back };

// The menu's own keys, and the player's bindings of the game's inputs as well.
Action ActionOfKey(int code) {
    switch (code) {
    case KeyUpArrow:
    case KeyPad8:
        return Action::Up;
    case KeyDownArrow:
    case KeyPad2:
        return Action::Down;
    case KeyLeftArrow:
    case KeyPad4:
        return Action::Left;
    case KeyRightArrow:
    case KeyPad6:
        return Action::Right;
    case KeyZ:
    case KeyEnter:
    case KeyPadEnter:
    case KeySpace:
        return Action::Confirm;
    case KeyEscape:
        return Action::Back;
    default:
        break;
    }
    switch (ControlOfKey(code)) {
    case ControlUp:
        return Action::Up;
    case ControlDown:
        return Action::Down;
    case ControlLeft:
        return Action::Left;
    case ControlRight:
        return Action::Right;
    case ControlJump:
        return Action::Confirm;
    default:
        return Action::None;
    }
}

void Act(Action action) {
    if (screen != Screen::Menu || pages.empty()) return;
    switch (action) {
    case Action::Up:
        MoveCursor(-1);
        break;
    case Action::Down:
        MoveCursor(1);
        break;
    case Action::Left:
        Adjust(Chosen(), -1);
        break;
    case Action::Right:
        Adjust(Chosen(), 1);
        break;
    case Action::Confirm:
        // On a page of lines, Z or Enter on a line does what its last entry does: back.
        Activate(Chosen().id == Id::Line ? Top().entries.back() : Chosen());
        break;
    case Action::Back:
        Back();
        break;
    case Action::None:
        break;
    }
}

// The question: Z or Enter quits, anything else plays on.
void Answer(bool quit) {
    if (screen != Screen::Question) return;
    if (quit) {
        LogLine("quit, as asked");
        Close();
        PlatformRequestClose();
    } else {
        Close();
    }
}

// ---- Drawing -----------------------------------------------------------------------------------------

// Where a page's panel and its rows lie.
struct Layout {
    SDL_Rect panel;
    int rowsTop;
    int hintY;
};

Layout LayoutOf(const Page& page) {
    const int rows = std::min(page.list.count, VisibleRows);
    const int width = page.kind == PageKind::First ? FirstPanelWidth : PanelWidth;
    const int height = std::min(RowsBelowTop + rows * RowHeight + HintAbove + 16, MostPanelHeight);
    const SDL_Rect panel{(ScreenWidth - width) / 2, (ScreenHeight - height) / 2, width, height};
    return Layout{panel, panel.y + RowsBelowTop, panel.y + panel.h - HintAbove};
}

// What the last picture of the menu drew, for tests: each text and its box, and the panel.
std::vector<PauseMenuText> textsDrawn;
SDL_Rect panelDrawn{0, 0, 0, 0};

void Text(SDL_Surface* on, int size, int x, int y, const char* text, SDL_Colour colour) {
    DrawTextOn(on, size, x, y, text, colour);
    textsDrawn.push_back(PauseMenuText{text, SDL_Rect{x, y, TextWidth(size, text), size}});
}

void Fill(SDL_Surface* on, const SDL_Rect& box, const Uint8 rgb[3]) {
    SDL_FillRect(on, &box, SDL_MapRGB(on->format, rgb[0], rgb[1], rgb[2]));
}

void DrawPanel(SDL_Surface* on, const SDL_Rect& panel) {
    panelDrawn = panel;
    const Uint8 border[3] = {BorderGrey, BorderGrey, BorderGrey};
    Fill(on, panel, border);
    Fill(on, SDL_Rect{panel.x + 1, panel.y + 1, panel.w - 2, panel.h - 2}, PanelRGB);
}

void DrawCentred(SDL_Surface* on, int size, int y, const char* text, SDL_Colour colour) {
    Text(on, size, (ScreenWidth - TextWidth(size, text)) / 2, y, text, colour);
}

void DrawRight(SDL_Surface* on, int size, int right, int y, const std::string& text, SDL_Colour colour) {
    Text(on, size, right - TextWidth(size, text.c_str()), y, text.c_str(), colour);
}

const char* PageTitle(const Page& page) {
    switch (page.kind) {
    case PageKind::First:
        // TRANSLATORS: the pause menu's titles, in 24-pixel text (about 60 letters fit).
        return Translate("ポーズ中");
    case PageKind::Options:
        return Translate("設定");
    case PageKind::Controls:
        return Translate("操作の設定");
    case PageKind::Lines:
        return Translate(addedPages[page.index].label);
    }
    return "";
}

const char* Hint() {
    if (capture.on && capture.refused)
        // TRANSLATORS: the pause menu's hint line, in 14-pixel text: at most 76 letters.
        return Translate("Ｐ・Pause・Ｍ・F11・Altはウィンドウのキーなので使えません");
    if (capture.on && capture.column == PadColumn)
        return Translate("使うパッドのボタンを押してください（Escで取り消し）");
    if (capture.on) return Translate("使うキーを押してください（Escで取り消し）");
    if (!pages.empty() && Masked(Chosen())) return Translate("元のままのゲームがオンの間は使われません");
    if (!pages.empty() && Top().kind == PageKind::Controls && Chosen().id == Id::Binding)
        return Translate("←→：キー1・キー2・パッド　Ｚ・Enter：変える　Esc：戻る");
    if (!pages.empty() && Top().kind == PageKind::First)
        return Translate("↑↓：選ぶ　Ｚ・Enter：決定　Esc・Ｐ：再開");
    if (!pages.empty() && Top().kind == PageKind::Lines)
        return Translate("↑↓：見る　Ｚ・Enter・Esc：戻る　Ｐ：再開");
    return Translate("↑↓：選ぶ　←→：変える　Ｚ・Enter：決定　Esc：戻る　Ｐ：再開");
}

void DrawBindingRow(SDL_Surface* on, const Entry& entry, int y, bool chosen) {
    const ControlBinding binding = ControlBindingOf(entry.index);
    for (int c = 0; c < Columns; ++c) {
        const bool here = chosen && c == column;
        if (here) Fill(on, SDL_Rect{CellX[c] - 4, y - 3, CellWidth, RowHeight}, CellRGB);
        std::string text = c == PadColumn ? PadLabel(binding.padButton) : KeyLabel(binding.keys[c]);
        // TRANSLATORS: in the place being set on the controls page, at most 12 letters.
        if (here && capture.on) text = Translate("？");
        Text(on, EntrySize, CellX[c], y, text.c_str(), Masked(entry) ? Grey : White);
    }
}

void DrawColumnTitles(SDL_Surface* on, int y) {
    // TRANSLATORS: the controls page's column titles, at most 12 letters each.
    const char* titles[Columns] = {Translate("キー1"), Translate("キー2"), Translate("パッド")};
    for (int c = 0; c < Columns; ++c)
        Text(on, EntrySize, CellX[c], y, titles[c], Gold);
}

void DrawMenu(SDL_Surface* on) {
    fullscreenShown = CurrentDisplay().fullscreen;
    const Page& page = Top();
    const Layout layout = LayoutOf(page);
    const SDL_Rect& panel = layout.panel;
    DrawPanel(on, panel);
    DrawCentred(on, TitleSize, panel.y + TitleTop, PageTitle(page), Gold);
    for (int row = 0; row < VisibleRows; ++row) {
        const int at = page.list.top + row;
        if (at >= page.list.count) break;
        const Entry& entry = page.entries[static_cast<size_t>(at)];
        const int y = layout.rowsTop + row * RowHeight;
        const bool chosen = at == page.list.cursor;
        if (chosen && entry.id != Id::Binding)
            Fill(on, SDL_Rect{panel.x + 8, y - 3, panel.w - 16, RowHeight}, CursorRGB);
        if (chosen && entry.id == Id::Binding)
            Fill(on, SDL_Rect{panel.x + 8, y - 3, CellX[0] - panel.x - 16, RowHeight}, CursorRGB);
        const SDL_Colour colour = Masked(entry) ? Grey : White;
        if (entry.id == Id::ColumnTitles) {
            DrawColumnTitles(on, y);
            continue;
        }
        const char* label = entry.id == Id::Line ? entry.line.c_str() : Translate(entry.label);
        Text(on, EntrySize, panel.x + LabelInset, y, label, colour);
        if (entry.id == Id::Binding) {
            DrawBindingRow(on, entry, y, chosen);
            continue;
        }
        std::string value = ValueOf(entry);
        if (value.empty()) continue;
        if (chosen) value = "< " + value + " >";
        DrawRight(on, EntrySize, panel.x + panel.w - ValueInset, y, value, colour);
    }
    const int right = panel.x + panel.w - 8;
    if (MenuListMoreAbove(page.list)) DrawRight(on, EntrySize, right, layout.rowsTop - RowHeight, "▲", Grey);
    if (MenuListMoreBelow(page.list))
        DrawRight(on, EntrySize, right, layout.rowsTop + VisibleRows * RowHeight, "▼", Grey);
    DrawCentred(on, HintSize, layout.hintY, Hint(), capture.refused ? Gold : White);
}

void DrawQuestion(SDL_Surface* on) {
    // TRANSLATORS: the one-line question before quitting, in 16-pixel text: at most 76 letters.
    const char* question = Translate("ゲームを終了しますか？　Ｚ・Enter：終了する　ほかのキー：続ける");
    const int width = TextWidth(EntrySize, question);
    DrawPanel(on, SDL_Rect{(ScreenWidth - width) / 2 - 16, ScreenHeight / 2 - 20, width + 32, 40});
    DrawCentred(on, EntrySize, ScreenHeight / 2 - EntrySize / 2, question, White);
}

// ---- The mouse -------------------------------------------------------------------------------------

// The entry (and, on a row of bindings, the place) under the picture's point, -1 for none.
int EntryAt(int x, int y, int* place) {
    if (pages.empty()) return -1;
    const Layout layout = LayoutOf(Top());
    if (x < layout.panel.x || x >= layout.panel.x + layout.panel.w || y < layout.rowsTop - 3) return -1;
    const int row = (y - (layout.rowsTop - 3)) / RowHeight;
    const int at = Top().list.top + row;
    if (row >= VisibleRows || at >= Top().list.count) return -1;
    *place = -1;
    for (int c = 0; c < Columns; ++c)
        if (x >= CellX[c] - 4 && x < CellX[c] - 4 + CellWidth) *place = c;
    return at;
}

void PollMouse() {
    MouseReading mouse{};
    if (PlatformReadMouse(&mouse) != 0) return;
    const std::uint32_t now = PlatformMillis();
    const PointerMapping mapping{CurrentDisplay().fullscreen, WindowScaleInUse(), CurrentDisplay().scaling};
    if (mapping != mappingSeen) {
        mappingSeen = mapping;
        displayChangedAt = now;
        displaySettling = true;
    }
    if (displaySettling && now - displayChangedAt >= DisplaySettlesMs) displaySettling = false;
    const bool moved = !displaySettling && (mouse.x != mouseSeen.x || mouse.y != mouseSeen.y);
    // A press since the last reading, even one let go again already (a quick click, a tap).
    const std::uint32_t clicks = PlatformMouseClicks();
    const bool clicked = clicks != clicksSeen || ((mouse.buttons & 1) && !(mouseSeen.buttons & 1));
    clicksSeen = clicks;
    mouseSeen = mouse;
    if (!mouse.insideClientArea || (!moved && !clicked)) return;
    if (screen == Screen::Question) {
        if (clicked) Answer(false);
        return;
    }
    if (capture.on) {
        if (clicked) EndCapture(); // a click elsewhere gives up the capture
        return;
    }
    int place = -1;
    const int at = EntryAt(mouse.x, mouse.y, &place);
    if (at < 0 || !PointMenuCursor(&Top().list, at, Choosable)) return;
    if (Chosen().id == Id::Binding && place >= 0) column = place;
    changed = true;
    if (clicked) Activate(Chosen());
}

// ---- Pads ----------------------------------------------------------------------------------------------

int Direction(int axis) {
    return axis < -StickThreshold ? -1 : (axis > StickThreshold ? 1 : 0);
}

// The lowest button pressed since the last reading (1 to MaxBoundPadButton), 0 for none.
int NewButton(std::uint32_t now, std::uint32_t before) {
    const std::uint32_t pressed = now & ~before;
    for (int button = 1; button <= MaxBoundPadButton; ++button)
        if (pressed & (1u << (button - 1))) return button;
    return 0;
}

void PollPad(int number) {
    PadSeen& seen = padsSeen[number];
    JoypadReading reading{};
    if (!PlatformJoypadAttached(number) || PlatformReadJoypad(number, &reading) != 0) {
        seen = PadSeen{};
        return;
    }
    if (!seen.attached) { // plugged in while the menu is open: only what changes from now counts
        seen = PadSeen{true, reading.buttons, Direction(reading.axisX), Direction(reading.axisY), 0, false};
        return;
    }
    const int button = NewButton(reading.buttons, seen.buttons);
    const std::uint32_t pressed = reading.buttons & ~seen.buttons;
    seen.buttons = reading.buttons;
    const int dx = Direction(reading.axisX), dy = Direction(reading.axisY);
    const std::uint32_t now = PlatformMillis();
    const bool newDirection = (dx != seen.dx || dy != seen.dy) && (dx != 0 || dy != 0);
    const bool repeat = (dx != 0 || dy != 0) && !newDirection &&
                        now - seen.movedAt >= (seen.repeating ? RepeatEveryMs : RepeatAfterMs);
    seen.dx = dx;
    seen.dy = dy;
    if (newDirection || repeat) {
        seen.repeating = repeat;
        seen.movedAt = now;
    }
    if (screen == Screen::Question) {
        if (pressed & SouthButton)
            Answer(true);
        else if (button != 0 || newDirection)
            Answer(false);
        return;
    }
    if (capture.on) {
        if (button != 0) CapturePadButton(button);
        return;
    }
    const int jump = ControlBindingOf(ControlJump).padButton;
    if ((pressed & SouthButton) || (jump > 0 && (pressed & (1u << (jump - 1))))) {
        Act(Action::Confirm);
    } else if (pressed & EastButton) {
        Act(Action::Back);
    } else if (newDirection || repeat) {
        Act(dy < 0 ? Action::Up : dy > 0 ? Action::Down : dx < 0 ? Action::Left : Action::Right);
    }
}

} // namespace

// ---- The kit's side ----------------------------------------------------------------------------------

namespace {
// An entry added by another part: the one with the same key (a switch's setting, a page's label) is
// replaced, else it is added while there is room.
template <typename Added>
int AddEntry(Added* added, int* count, const Added& entry, const char* Added::*key) {
    for (int i = 0; i < *count; ++i)
        if (std::strcmp(added[i].*key, entry.*key) == 0) {
            added[i] = entry;
            return 0;
        }
    if (*count == MaxAdded) return -1;
    added[(*count)++] = entry;
    return 0;
}
} // namespace

int AddMenuSwitch(const char* setting, const char* label) {
    if (!setting || !label) return -1;
    return AddEntry(addedSwitches, &addedSwitchCount, AddedSwitch{setting, label}, &AddedSwitch::setting);
}

void PauseMenuForgetAdded() {
    addedSwitchCount = 0;
    addedPageCount = 0;
}

int AddMenuPage(const char* label, std::string (*text)()) {
    if (!label || !text) return -1;
    return AddEntry(addedPages, &addedPageCount, AddedPage{label, text}, &AddedPage::label);
}

bool KitHolding() {
    return screen != Screen::Closed;
}

void TogglePauseMenu() {
    if (capture.on) {
        EndCapture();
    } else if (screen != Screen::Closed) {
        Close();
    } else {
        screen = Screen::Menu;
        OpenPage(PageKind::First);
    }
}

bool AskBeforeQuitting() {
    if (screen != Screen::Closed || !EnhancementOn(AskQuitSetting)) return false;
    screen = Screen::Question;
    changed = true;
    return true;
}

bool CapturingKey() {
    return screen == Screen::Menu && capture.on;
}

void PauseMenuKey(int code, bool repeat) {
    if (screen == Screen::Question) {
        if (!repeat) Answer(code == KeyZ || code == KeyEnter || code == KeyPadEnter);
        return;
    }
    if (screen != Screen::Menu) return;
    if (capture.on) {
        if (!repeat) CaptureKey(code);
        return;
    }
    const Action action = ActionOfKey(code);
    // A held key repeats its move, never its choice.
    if (repeat && action != Action::Up && action != Action::Down && action != Action::Left &&
        action != Action::Right)
        return;
    Act(action);
}

void PauseMenuHoldStarts() {
    for (int n = 1; n <= MaxJoypads; ++n) {
        JoypadReading reading{};
        padsSeen[n] = PadSeen{};
        if (PlatformJoypadAttached(n) && PlatformReadJoypad(n, &reading) == 0)
            padsSeen[n] =
                PadSeen{true, reading.buttons, Direction(reading.axisX), Direction(reading.axisY), 0, false};
    }
    mouseSeen = MouseReading{};
    PlatformReadMouse(&mouseSeen);
    clicksSeen = PlatformMouseClicks();
    mappingSeen = PointerMapping{CurrentDisplay().fullscreen, WindowScaleInUse(), CurrentDisplay().scaling};
    displaySettling = false;
}

void PollPauseMenu() {
    if (screen == Screen::Menu && CurrentDisplay().fullscreen != fullscreenShown) changed = true;
    for (int n = 1; n <= MaxJoypads && screen != Screen::Closed; ++n)
        PollPad(n);
    if (screen != Screen::Closed) PollMouse();
}

void PauseMenuHoldEnds() {
    for (int n = 1; n <= MaxJoypads; ++n) {
        JoypadReading reading{};
        heldFromMenu[n] = Held{};
        if (!PlatformJoypadAttached(n) || PlatformReadJoypad(n, &reading) != 0) continue;
        heldFromMenu[n] = Held{reading.buttons, Direction(reading.axisX) != 0, Direction(reading.axisY) != 0};
    }
    MouseReading mouse{};
    mouseHeldFromMenu = PlatformReadMouse(&mouse) == 0 ? mouse.buttons : 0;
}

void MaskHeldFromMenu(int pad, JoypadReading* reading) {
    if (pad < 1 || pad > MaxJoypads) return;
    Held& held = heldFromMenu[pad];
    held.buttons &= reading->buttons; // a button let go is the game's again
    reading->buttons &= ~held.buttons;
    held.x = held.x && Direction(reading->axisX) != 0;
    held.y = held.y && Direction(reading->axisY) != 0;
    if (held.x) reading->axisX = 0;
    if (held.y) reading->axisY = 0;
}

void MaskHeldFromMenu(MouseReading* reading) {
    mouseHeldFromMenu &= reading->buttons;
    reading->buttons &= ~mouseHeldFromMenu;
}

bool TakePauseMenuChange() {
    const bool was = changed;
    changed = false;
    return was;
}

void DrawPauseMenu(SDL_Surface* on) {
    textsDrawn.clear();
    panelDrawn = SDL_Rect{0, 0, 0, 0};
    if (screen == Screen::Question)
        DrawQuestion(on);
    else if (screen == Screen::Menu && !pages.empty())
        DrawMenu(on);
}

void PauseMenuStart() {
    screen = Screen::Closed;
    pages.clear();
    capture = Capture{};
    changed = false;
    for (Held& held : heldFromMenu)
        held = Held{};
    mouseHeldFromMenu = 0;
    clicksSeen = PlatformMouseClicks();
    mappingSeen = PointerMapping{CurrentDisplay().fullscreen, WindowScaleInUse(), CurrentDisplay().scaling};
    displaySettling = false;
    ControlsLoad();
    ApplyMusicVolume();
}

const char* PauseMenuPage() {
    if (screen == Screen::Question) return "question";
    if (screen == Screen::Closed || pages.empty()) return "";
    switch (Top().kind) {
    case PageKind::First:
        return "first";
    case PageKind::Options:
        return "options";
    case PageKind::Controls:
        return "controls";
    case PageKind::Lines:
        return "lines";
    }
    return "";
}

const char* PauseMenuCursor() {
    if (screen != Screen::Menu || pages.empty()) return "";
    const Entry& entry = Chosen();
    return entry.id == Id::Line ? entry.line.c_str() : entry.label ? entry.label : "";
}

const std::vector<PauseMenuText>& PauseMenuTexts() {
    return textsDrawn;
}

SDL_Rect PauseMenuPanel() {
    return panelDrawn;
}

SDL_Point PauseMenuEntryPoint(const char* label) {
    if (screen != Screen::Menu || pages.empty() || !label) return SDL_Point{-1, -1};
    const Layout layout = LayoutOf(Top());
    for (int row = 0; row < VisibleRows && Top().list.top + row < Top().list.count; ++row) {
        const Entry& entry = Top().entries[static_cast<size_t>(Top().list.top + row)];
        const char* written = entry.id == Id::Line ? entry.line.c_str() : entry.label;
        if (written && std::strcmp(written, label) == 0)
            return SDL_Point{layout.panel.x + layout.panel.w / 2,
                             layout.rowsTop + row * RowHeight + EntrySize / 2};
    }
    return SDL_Point{-1, -1};
}
