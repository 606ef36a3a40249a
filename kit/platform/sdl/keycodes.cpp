// Physical keys (SDL scancodes, which follow key position, not layout) to the DirectInput scan codes
// the input layer speaks, from the one list of keys (kit/keys.h). Every key a PC keyboard has gets
// its code, so the any-key wait sees them all.
#include "kit/platform/sdl/keycodes.h"
#include "kit/keys.h"

namespace {

struct KeyCode {
    SDL_Scancode scancode;
    int code;
};

#define KIT_KEY_SCANCODE(identifier, code, sdl) {SDL_SCANCODE_##sdl, code},
constexpr KeyCode Table[] = {KIT_KEYS(KIT_KEY_SCANCODE)};
#undef KIT_KEY_SCANCODE

// On X11 a Japanese keyboard's Zenkaku/Hankaku (kanji) key is X keycode 49, the place where a US
// keyboard has its backquote, so SDL names it GRAVE. Only the layout tells them apart: the key's
// keysym (Zenkaku_Hankaku, or Kanji) is no character and none SDL knows, which SDL reports as the key
// code of an unknown scancode (SDL 2.26 under Xvfb with the jp layout: 0x40000000, where us gives
// '`' and fr '²'). A German layout's dead circumflex at that place reads the same and is taken
// for the kanji key too: the any-key wait skips that one key for a German player, who has all the
// others.
constexpr SDL_Keycode NoSymbol = SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_UNKNOWN);

} // namespace

int DirectInputCodeOf(const SDL_Keysym& key) {
    static int codes[SDL_NUM_SCANCODES];
    static bool built = false;
    if (!built) {
        for (const KeyCode& entry : Table)
            codes[entry.scancode] = entry.code;
        built = true;
    }
    if (key.scancode == SDL_SCANCODE_GRAVE && key.sym == NoSymbol) return KeyKanji;
    return key.scancode >= 0 && key.scancode < SDL_NUM_SCANCODES ? codes[key.scancode] : 0;
}
