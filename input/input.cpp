#include "input/input.h"

#include "kit/kit.h"

#include <cstring>

namespace {

constexpr int InputSlots = 32; // slot i belongs to bit 1 << i
constexpr int KeysPerSlot = 2; // a keypad key and an arrow; a code of 0 or less is an empty place

// The keys that set each bit for joypad 1; built once, on the first query. No other joypad number
// has keys.
int keyMap[InputSlots][KeysPerSlot];

struct PadState {
    std::int32_t axisX;       // negative is left; 0 inside the dead zone
    std::int32_t axisY;       // negative is up
    std::uint8_t buttons[32]; // button N is down when buttons[N - 1] holds KeyDownBit
    std::uint32_t lastRead;   // MilliClock of the last read
};

constexpr int MouseAnyButton = ~0;

struct KeySnapshot {
    std::uint8_t keys[KeyCount];
    std::uint32_t lastRefresh;
    std::uint32_t lastEvents;
    bool valid;
};

KeySnapshot snapshot{};
bool refreshing = false; // the message pump a refresh runs may itself ask for a refresh
bool keyMapsBuilt = false;
PadState pads[MaxJoypads];
std::uint32_t padEvents[MaxJoypads];
bool padValid[MaxJoypads];
const StageCommandSource* commandSource = nullptr;

void BuildKeyMaps() {
    if (keyMapsBuilt) return;
    std::memset(keyMap, 0, sizeof keyMap);
    struct Binding {
        int bit;
        int first, second;
    };
    // Directions take the keypad key first and the arrow second.
    const Binding bindings[] = {
        {InputDown, KeyPad2, KeyDownArrow},
        {InputLeft, KeyPad4, KeyLeftArrow},
        {InputRight, KeyPad6, KeyRightArrow},
        {InputUp, KeyPad8, KeyUpArrow},
        {InputButton1, KeyZ, 0},
        {InputButton2, KeyX, 0},
        {InputButton3, KeyC, 0},
        {InputButton4, KeyA, 0},
        {InputButton5, KeyS, 0},
        {InputButton6, KeyD, 0},
        {InputButton7, KeyQ, 0},
        {InputButton8, KeyW, 0},
        {InputButton9, KeyEscape, 0},
        {InputButton10, KeySpace, 0},
    };
    for (const Binding& b : bindings) {
        int slot = 0;
        while ((1 << slot) != b.bit)
            ++slot;
        keyMap[slot][0] = b.first;
        keyMap[slot][1] = b.second;
    }
    keyMapsBuilt = true;
}

// Reads the keyboard at most once per millisecond unless it has sent events since; a failed read
// is retried once and otherwise leaves the last good state. A closing window keeps the old state.
void RefreshKeySnapshot() {
    if (refreshing) return;
    const std::uint32_t now = MilliClock();
    if (snapshot.valid && now == snapshot.lastRefresh && KeyboardEventCount() == snapshot.lastEvents) return;
    refreshing = true;
    PumpMessages();
    if (!IsWindowClosing()) {
        std::uint8_t keys[KeyCount];
        if (ReadKeyboard(keys) == 0 || ReadKeyboard(keys) == 0) {
            std::memcpy(snapshot.keys, keys, sizeof keys);
            snapshot.valid = true;
        }
    }
    snapshot.lastRefresh = now;
    snapshot.lastEvents = KeyboardEventCount();
    refreshing = false;
}

// The same rule for a joypad: index 0 is joypad 1.
const PadState& RefreshPad(int index) {
    PadState& pad = pads[index];
    const std::uint32_t now = MilliClock();
    const std::uint32_t events = JoypadEventCount(index + 1);
    if (padValid[index] && now == pad.lastRead && events == padEvents[index]) return pad;
    JoypadReading reading;
    if (ReadJoypad(index + 1, &reading) == 0 || ReadJoypad(index + 1, &reading) == 0) {
        pad.axisX = ScaleAxis(reading.axisX);
        pad.axisY = ScaleAxis(reading.axisY);
        for (int b = 0; b < 32; ++b)
            pad.buttons[b] = (reading.buttons >> b) & 1u ? KeyDownBit : 0;
        padValid[index] = true;
    } else if (GetJoypadCount() < index + 1 || JoypadEventCount(index + 1) != padEvents[index]) {
        // Unplugged: a joypad that is gone holds nothing down.
        pad = PadState{};
        padValid[index] = false;
    }
    pad.lastRead = now;
    padEvents[index] = events;
    return pad;
}

int PadBits(const PadState& pad) {
    int bits = 0;
    if (pad.axisX < 0) bits |= InputLeft;
    if (pad.axisX > 0) bits |= InputRight;
    if (pad.axisY < 0) bits |= InputUp;
    if (pad.axisY > 0) bits |= InputDown;
    for (int n = 1; n <= JoypadButtonsRead; ++n)
        if (pad.buttons[n - 1] & KeyDownBit) bits |= InputButtonBit(n);
    return bits;
}

int KeyboardBits(int mapIndex) {
    if (mapIndex != 0) return 0; // only joypad 1's map has keys
    int bits = 0;
    for (int slot = 0; slot < InputSlots; ++slot) {
        for (int place = 0; place < KeysPerSlot; ++place) {
            const int code = keyMap[slot][place];
            if (code > 0 && code < KeyCount && (snapshot.keys[code] & KeyDownBit)) {
                bits |= static_cast<int>(1u << slot);
                break;
            }
        }
    }
    return bits;
}

bool IsLockKey(int code) {
    return code == KeyCapsLock || code == KeyKana || code == KeyKanji;
}

} // namespace

int ScaleAxis(int raw) {
    constexpr int Travel = 32767;
    if (raw < -Travel) raw = -Travel;
    if (raw > Travel) raw = Travel;
    const int magnitude = raw < 0 ? -raw : raw;
    const int deadZone = Travel * DeadZonePerTenThousand / 10000;
    if (magnitude <= deadZone) return 0;
    // Past the dead zone the remaining travel spans 1 to 1000.
    int scaled = (magnitude - deadZone) * AxisRange / (Travel - deadZone);
    if (scaled < 1) scaled = 1;
    return raw < 0 ? -scaled : scaled;
}

namespace {
int ReadDevices(int source) {
    BuildKeyMaps();
    const bool withKeyboard = (source & InputKeyboardSource) != 0;
    const int pad = (source & ~InputKeyboardSource) - 1;
    const int count = GetJoypadCount();
    if ((pad < -1 || pad >= count) && count != 0 && !withKeyboard) return 0;
    int result = 0;
    if (pad >= 0 && pad < count && pad < MaxJoypads) result |= PadBits(RefreshPad(pad));
    if (withKeyboard) {
        RefreshKeySnapshot();
        const int mapIndex = (pad > 0 ? pad : 0);
        if (mapIndex < MaxJoypads) result |= KeyboardBits(mapIndex);
    }
    return result;
}
} // namespace

int ReadInputState(int source) {
    WaitForActiveWindow();
    return ReadDevices(source);
}

int IsKeyDown(int code) {
    WaitForActiveWindow();
    RefreshKeySnapshot();
    if (code < 0 || code >= KeyCount) return 0;
    return (snapshot.keys[code] & KeyDownBit) ? 1 : 0;
}

StageCommand ReadStageCommand() {
    StageCommand live{IsKeyDown(KeyEscape) != 0, 0};
    // A frame that quits reads nothing more, as the stage always did.
    if (!live.escape) live.input = ReadInputState(InputPad1WithKeyboard);
    return commandSource ? commandSource->next(live) : live;
}

void SetStageCommandSource(const StageCommandSource* source) {
    commandSource = source;
}

int CheckAnyInput() {
    WaitForActiveWindow();
    RefreshKeySnapshot();
    for (int code = 0; code < KeyCount; ++code)
        if (!IsLockKey(code) && (snapshot.keys[code] & KeyDownBit)) return code;
    const int count = GetJoypadCount();
    for (int n = 1; n <= count; ++n)
        if (ReadDevices(n) != 0) return -1;
    MouseReading mouse;
    if (ReadMouse(&mouse) == 0 && mouse.insideClientArea && IsWindowActive() &&
        (mouse.buttons & MouseAnyButton))
        return -1;
    return 0;
}

int WaitAnyKey() {
    if (commandSource && commandSource->replacesDevices)
        return PumpMessages() == 0 ? KeyEnter : 0; // a replay waits for nobody
    // Everything that counts must first be let go, so a key held from before does not end the wait.
    while (PumpMessages() == 0 && CheckAnyInput() != 0)
        SleepUntilInput();
    int pressed = 0;
    while (PumpMessages() == 0) {
        pressed = CheckAnyInput();
        if (pressed != 0) break;
        SleepUntilInput();
    }
    return IsWindowClosing() ? 0 : pressed;
}
