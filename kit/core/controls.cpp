// The player's controls and their translation. Bindings are kept as the player wrote them (or the
// menu did): keys.left=LeftArrow,Pad4 and pad.jump=1 (key names as kit/keys.h spells them), one line
// an input, "none" for an empty place; a line that is missing or that names no key this game can
// bind is the game as written.
#include "kit/core/controls.h"
#include "kit/core/log.h"

#include <cstring>
#include <string>

namespace {

struct AsWritten {
    const char* name; // the input in settings.conf: keys.NAME, pad.NAME
    int reads;        // the code a bound key reads as: the input's own key as written
    ControlBinding binding;
};
// The arrows first: a key bound to a direction reads as its arrow.
constexpr AsWritten Inputs[ControlInputs] = {
    {"left", KeyLeftArrow, {{KeyLeftArrow, KeyPad4}, 0}},
    {"right", KeyRightArrow, {{KeyRightArrow, KeyPad6}, 0}},
    {"up", KeyUpArrow, {{KeyUpArrow, KeyPad8}, 0}},
    {"down", KeyDownArrow, {{KeyDownArrow, KeyPad2}, 0}},
    {"jump", KeyZ, {{KeyZ, 0}, 1}},
};
constexpr int PadButtonAsWritten = 1; // the pad's jump: the south face button

ControlBinding bindings[ControlInputs];

bool Same(const ControlBinding& a, const ControlBinding& b) {
    return a.keys[0] == b.keys[0] && a.keys[1] == b.keys[1] && a.padButton == b.padButton;
}

std::string Setting(const char* kind, int input) {
    return std::string(kind) + "." + Inputs[input].name;
}

// "LeftArrow,Pad4": up to two keys that may be bound, or "none"; false for anything else.
bool ParseKeys(const char* text, int keys[KeysPerControl]) {
    int parsed[KeysPerControl] = {0, 0};
    if (std::strcmp(text, "none") != 0) {
        const std::string value = text;
        size_t start = 0;
        for (int slot = 0;; ++slot) {
            const size_t comma = value.find(',', start);
            std::string name =
                value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            name.erase(0, name.find_first_not_of(' ')); // "X, Space" as written by hand
            name.erase(name.find_last_not_of(' ') + 1);
            const int code = KeyNamed(name.c_str());
            if (slot >= KeysPerControl || !KeyMayBeBound(code)) return false;
            parsed[slot] = code;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (parsed[0] == parsed[1]) return false;
    }
    keys[0] = parsed[0];
    keys[1] = parsed[1];
    return true;
}

std::string KeysText(const int keys[KeysPerControl]) {
    std::string text;
    for (int slot = 0; slot < KeysPerControl; ++slot) {
        if (keys[slot] == 0) continue;
        if (!text.empty()) text += ',';
        text += KeyName(keys[slot]);
    }
    return text.empty() ? "none" : text;
}

void Save(int input) {
    SetSetting(Setting("keys", input).c_str(), KeysText(bindings[input].keys).c_str());
    const int button = bindings[input].padButton;
    SetSetting(Setting("pad", input).c_str(), button == 0 ? "none" : std::to_string(button).c_str());
}

// No key stands for two inputs, nor twice for one: a file written by hand that binds one twice keeps
// it where it comes first.
void DropDoubles() {
    for (int input = 0; input < ControlInputs; ++input)
        for (int slot = 0; slot < KeysPerControl; ++slot) {
            int& code = bindings[input].keys[slot];
            for (int earlier = 0; code != 0 && earlier <= input; ++earlier)
                for (int s = 0; s < KeysPerControl && !(earlier == input && s >= slot); ++s)
                    if (bindings[earlier].keys[s] == code) code = 0;
        }
    for (int input = 0; input < ControlInputs; ++input)
        for (int earlier = 0; earlier < input; ++earlier)
            if (bindings[input].padButton != 0 && bindings[earlier].padButton == bindings[input].padButton)
                bindings[input].padButton = 0;
}

// Whether the player's bindings are in force: they differ from the game as written, and the game
// as written is not asked for.
bool bindingsChanged = false;

bool GameAsWritten() {
    return GetSettingNumber(AsWrittenSetting, 0, 1, 0) == 1;
}

void NoteChanged() {
    bindingsChanged = false;
    for (int input = 0; input < ControlInputs; ++input)
        bindingsChanged = bindingsChanged || !Same(bindings[input], Inputs[input].binding);
}

bool AsWrittenKey(int code) {
    for (const AsWritten& input : Inputs)
        for (int key : input.binding.keys)
            if (key != 0 && key == code) return true;
    return false;
}

// The code a key bound to an input reads as: its own where it is one of that input's keys as
// written (keypad 4 on left stays keypad 4), else the input's key as written.
int ReadsAs(int input, int code) {
    for (int key : Inputs[input].binding.keys)
        if (key == code) return code;
    return Inputs[input].reads;
}

} // namespace

const char* ControlName(int input) {
    return input >= 0 && input < ControlInputs ? Inputs[input].name : "";
}

ControlBinding DefaultControlBinding(int input) {
    return input >= 0 && input < ControlInputs ? Inputs[input].binding : ControlBinding{{0, 0}, 0};
}

ControlBinding ControlBindingOf(int input) {
    return input >= 0 && input < ControlInputs ? bindings[input] : ControlBinding{{0, 0}, 0};
}

bool KeyMayBeBound(int code) {
    if (code <= 0 || code >= KeyCount || !KeyName(code)) return false;
    for (int kept :
         {KeyEscape, KeyP, KeyPause, KeyM, KeyF11, KeyLeftAlt, KeyRightAlt, KeyCapsLock, KeyKana, KeyKanji})
        if (code == kept) return false;
    return true;
}

void ControlsLoad() {
    for (int input = 0; input < ControlInputs; ++input) {
        bindings[input] = Inputs[input].binding;
        const std::string keys = Setting("keys", input), pad = Setting("pad", input);
        const char* keysText = GetSetting(keys.c_str(), nullptr);
        if (keysText && !ParseKeys(keysText, bindings[input].keys))
            LogLine("settings: %s=%s names no keys this game can bind; as written", keys.c_str(),
                    QuotedText(keysText).c_str());
        const char* padText = GetSetting(pad.c_str(), nullptr);
        if (padText && std::strcmp(padText, "none") == 0) {
            bindings[input].padButton = 0;
        } else if (padText) {
            const int button = GetSettingNumber(pad.c_str(), 1, MaxBoundPadButton, 0);
            if (button == 0)
                LogLine("settings: %s=%s is not a pad button from 1 to %d; as written", pad.c_str(),
                        QuotedText(padText).c_str(), MaxBoundPadButton);
            else
                bindings[input].padButton = button;
        }
    }
    DropDoubles();
    NoteChanged();
}

int BindControlKey(int input, int slot, int code) {
    if (input < 0 || input >= ControlInputs || slot < 0 || slot >= KeysPerControl || !KeyMayBeBound(code))
        return -1;
    const int replaced = bindings[input].keys[slot];
    for (int other = 0; other < ControlInputs; ++other)
        for (int s = 0; s < KeysPerControl; ++s)
            if (bindings[other].keys[s] == code && !(other == input && s == slot)) {
                bindings[other].keys[s] = replaced;
                if (other != input) Save(other);
            }
    bindings[input].keys[slot] = code;
    Save(input);
    NoteChanged();
    return 0;
}

int BindControlPadButton(int input, int button) {
    if (input < 0 || input >= ControlInputs || button < 1 || button > MaxBoundPadButton) return -1;
    const int replaced = bindings[input].padButton;
    for (int other = 0; other < ControlInputs; ++other)
        if (other != input && bindings[other].padButton == button) {
            bindings[other].padButton = replaced;
            Save(other);
        }
    bindings[input].padButton = button;
    Save(input);
    NoteChanged();
    return 0;
}

void RestoreDefaultControls() {
    for (int input = 0; input < ControlInputs; ++input) {
        bindings[input] = Inputs[input].binding;
        Save(input);
    }
    NoteChanged();
}

int ControlOfKey(int code) {
    for (int input = 0; input < ControlInputs; ++input)
        for (int key : bindings[input].keys)
            if (key != 0 && key == code) return input;
    return -1;
}

void TranslateKeyboard(std::uint8_t keys[KeyCount]) {
    const bool enterAndSpace = EnhancementOn("confirm_enter_space");
    if ((!bindingsChanged && !enterAndSpace) || GameAsWritten()) return;
    std::uint8_t pressed[KeyCount];
    std::memcpy(pressed, keys, KeyCount);
    // The keys as written and every key bound stand for nothing of their own; then each key bound
    // and down reads as what it stands for.
    for (int code = 0; code < KeyCount; ++code)
        if (AsWrittenKey(code) || ControlOfKey(code) >= 0) keys[code] = 0;
    for (int input = 0; input < ControlInputs; ++input)
        for (int code : bindings[input].keys)
            if (code != 0 && (pressed[code] & KeyDownBit)) keys[ReadsAs(input, code)] = KeyDownBit;
    if (!enterAndSpace) return;
    for (int code : {KeyEnter, KeySpace})
        if (ControlOfKey(code) < 0 && (pressed[code] & KeyDownBit)) {
            keys[code] = 0;
            keys[Inputs[ControlJump].reads] = KeyDownBit;
        }
}

namespace {
constexpr int FullTilt = 32767;
std::uint32_t ButtonBit(int button) {
    return button >= 1 && button <= 32 ? 1u << (button - 1) : 0u;
}
} // namespace

void TranslateJoypad(JoypadReading* reading) {
    bool padChanged = false;
    for (int input = 0; input < ControlInputs; ++input)
        padChanged = padChanged || bindings[input].padButton != Inputs[input].binding.padButton;
    if (!padChanged || GameAsWritten()) return;
    const std::uint32_t raw = reading->buttons;
    std::uint32_t buttons = raw & ~ButtonBit(PadButtonAsWritten);
    for (int input = 0; input < ControlInputs; ++input)
        buttons &= ~ButtonBit(bindings[input].padButton);
    auto held = [&](int input) { return (raw & ButtonBit(bindings[input].padButton)) != 0; };
    if (held(ControlJump)) buttons |= ButtonBit(PadButtonAsWritten);
    if (held(ControlLeft) != held(ControlRight)) reading->axisX = held(ControlLeft) ? -FullTilt : FullTilt;
    if (held(ControlUp) != held(ControlDown)) reading->axisY = held(ControlUp) ? -FullTilt : FullTilt;
    reading->buttons = buttons;
}
