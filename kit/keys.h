// Every key of a PC keyboard, once. A key is its DirectInput scan code, which the game's key maps,
// its InputState and its replays speak on every platform; its name, which settings.conf's bindings
// and the menus write (the identifier below: "Z", "LeftArrow", "Pad8"); and the SDL scancode the SDL
// platform reads it from (the part after SDL_SCANCODE_, spelt out only in kit/platform/sdl, so that
// nothing above the kit sees SDL). The list gives KeyEscape, KeyZ, KeyLeftArrow, ... to the game, the
// names to KeyName and KeyNamed (kit/core/keys.cpp), and the SDL key table (keycodes.cpp).
// A key the game should know of is one line here.
#pragma once

#include <string_view>

// KIT_KEYS(KEY) calls KEY(Identifier, code, SdlScancode) for every key, in the order of the codes.
#define KIT_KEYS(KEY)                                                                                        \
    KEY(Escape, 0x01, ESCAPE)                                                                                \
    KEY(1, 0x02, 1)                                                                                          \
    KEY(2, 0x03, 2)                                                                                          \
    KEY(3, 0x04, 3)                                                                                          \
    KEY(4, 0x05, 4)                                                                                          \
    KEY(5, 0x06, 5)                                                                                          \
    KEY(6, 0x07, 6)                                                                                          \
    KEY(7, 0x08, 7)                                                                                          \
    KEY(8, 0x09, 8)                                                                                          \
    KEY(9, 0x0A, 9)                                                                                          \
    KEY(0, 0x0B, 0)                                                                                          \
    KEY(Minus, 0x0C, MINUS)                                                                                  \
    KEY(Equals, 0x0D, EQUALS)                                                                                \
    KEY(Backspace, 0x0E, BACKSPACE)                                                                          \
    KEY(Tab, 0x0F, TAB)                                                                                      \
    KEY(Q, 0x10, Q)                                                                                          \
    KEY(W, 0x11, W)                                                                                          \
    KEY(E, 0x12, E)                                                                                          \
    KEY(R, 0x13, R)                                                                                          \
    KEY(T, 0x14, T)                                                                                          \
    KEY(Y, 0x15, Y)                                                                                          \
    KEY(U, 0x16, U)                                                                                          \
    KEY(I, 0x17, I)                                                                                          \
    KEY(O, 0x18, O)                                                                                          \
    KEY(P, 0x19, P)                                                                                          \
    KEY(LeftBracket, 0x1A, LEFTBRACKET)                                                                      \
    KEY(RightBracket, 0x1B, RIGHTBRACKET)                                                                    \
    KEY(Enter, 0x1C, RETURN)                                                                                 \
    KEY(LeftCtrl, 0x1D, LCTRL)                                                                               \
    KEY(A, 0x1E, A)                                                                                          \
    KEY(S, 0x1F, S)                                                                                          \
    KEY(D, 0x20, D)                                                                                          \
    KEY(F, 0x21, F)                                                                                          \
    KEY(G, 0x22, G)                                                                                          \
    KEY(H, 0x23, H)                                                                                          \
    KEY(J, 0x24, J)                                                                                          \
    KEY(K, 0x25, K)                                                                                          \
    KEY(L, 0x26, L)                                                                                          \
    KEY(Semicolon, 0x27, SEMICOLON)                                                                          \
    KEY(Apostrophe, 0x28, APOSTROPHE)                                                                        \
    KEY(Backquote, 0x29, GRAVE)                                                                              \
    KEY(LeftShift, 0x2A, LSHIFT)                                                                             \
    KEY(Backslash, 0x2B, BACKSLASH)                                                                          \
    KEY(Z, 0x2C, Z)                                                                                          \
    KEY(X, 0x2D, X)                                                                                          \
    KEY(C, 0x2E, C)                                                                                          \
    KEY(V, 0x2F, V)                                                                                          \
    KEY(B, 0x30, B)                                                                                          \
    KEY(N, 0x31, N)                                                                                          \
    KEY(M, 0x32, M)                                                                                          \
    KEY(Comma, 0x33, COMMA)                                                                                  \
    KEY(Period, 0x34, PERIOD)                                                                                \
    KEY(Slash, 0x35, SLASH)                                                                                  \
    KEY(RightShift, 0x36, RSHIFT)                                                                            \
    KEY(PadMultiply, 0x37, KP_MULTIPLY)                                                                      \
    KEY(LeftAlt, 0x38, LALT)                                                                                 \
    KEY(Space, 0x39, SPACE)                                                                                  \
    KEY(CapsLock, 0x3A, CAPSLOCK)                                                                            \
    KEY(F1, 0x3B, F1)                                                                                        \
    KEY(F2, 0x3C, F2)                                                                                        \
    KEY(F3, 0x3D, F3)                                                                                        \
    KEY(F4, 0x3E, F4)                                                                                        \
    KEY(F5, 0x3F, F5)                                                                                        \
    KEY(F6, 0x40, F6)                                                                                        \
    KEY(F7, 0x41, F7)                                                                                        \
    KEY(F8, 0x42, F8)                                                                                        \
    KEY(F9, 0x43, F9)                                                                                        \
    KEY(F10, 0x44, F10)                                                                                      \
    KEY(NumLock, 0x45, NUMLOCKCLEAR)                                                                         \
    KEY(ScrollLock, 0x46, SCROLLLOCK)                                                                        \
    KEY(Pad7, 0x47, KP_7)                                                                                    \
    KEY(Pad8, 0x48, KP_8)                                                                                    \
    KEY(Pad9, 0x49, KP_9)                                                                                    \
    KEY(PadMinus, 0x4A, KP_MINUS)                                                                            \
    KEY(Pad4, 0x4B, KP_4)                                                                                    \
    KEY(Pad5, 0x4C, KP_5)                                                                                    \
    KEY(Pad6, 0x4D, KP_6)                                                                                    \
    KEY(PadPlus, 0x4E, KP_PLUS)                                                                              \
    KEY(Pad1, 0x4F, KP_1)                                                                                    \
    KEY(Pad2, 0x50, KP_2)                                                                                    \
    KEY(Pad3, 0x51, KP_3)                                                                                    \
    KEY(Pad0, 0x52, KP_0)                                                                                    \
    KEY(PadPeriod, 0x53, KP_PERIOD)                                                                          \
    KEY(NonUsBackslash, 0x56, NONUSBACKSLASH)                                                                \
    KEY(F11, 0x57, F11)                                                                                      \
    KEY(F12, 0x58, F12)                                                                                      \
    KEY(F13, 0x64, F13)                                                                                      \
    KEY(F14, 0x65, F14)                                                                                      \
    KEY(F15, 0x66, F15)                                                                                      \
    KEY(Kana, 0x70, INTERNATIONAL2)                                                                          \
    KEY(Ro, 0x73, INTERNATIONAL1)                                                                            \
    KEY(Convert, 0x79, INTERNATIONAL4)                                                                       \
    KEY(NoConvert, 0x7B, INTERNATIONAL5)                                                                     \
    KEY(Yen, 0x7D, INTERNATIONAL3)                                                                           \
    KEY(PadEquals, 0x8D, KP_EQUALS)                                                                          \
    KEY(PreviousTrack, 0x90, AUDIOPREV)                                                                      \
    KEY(Kanji, 0x94, LANG5) /* Zenkaku/Hankaku; keycodes.cpp says where X11 puts it */                       \
    KEY(Stop, 0x95, STOP)                                                                                    \
    KEY(NextTrack, 0x99, AUDIONEXT)                                                                          \
    KEY(PadEnter, 0x9C, KP_ENTER)                                                                            \
    KEY(RightCtrl, 0x9D, RCTRL)                                                                              \
    KEY(Mute, 0xA0, MUTE)                                                                                    \
    KEY(Calculator, 0xA1, CALCULATOR)                                                                        \
    KEY(PlayPause, 0xA2, AUDIOPLAY)                                                                          \
    KEY(MediaStop, 0xA4, AUDIOSTOP)                                                                          \
    KEY(VolumeDown, 0xAE, VOLUMEDOWN)                                                                        \
    KEY(VolumeUp, 0xB0, VOLUMEUP)                                                                            \
    KEY(WebHome, 0xB2, AC_HOME)                                                                              \
    KEY(PadComma, 0xB3, KP_COMMA)                                                                            \
    KEY(PadDivide, 0xB5, KP_DIVIDE)                                                                          \
    KEY(PrintScreen, 0xB7, PRINTSCREEN)                                                                      \
    KEY(RightAlt, 0xB8, RALT)                                                                                \
    KEY(Pause, 0xC5, PAUSE)                                                                                  \
    KEY(Home, 0xC7, HOME)                                                                                    \
    KEY(UpArrow, 0xC8, UP)                                                                                   \
    KEY(PageUp, 0xC9, PAGEUP)                                                                                \
    KEY(LeftArrow, 0xCB, LEFT)                                                                               \
    KEY(RightArrow, 0xCD, RIGHT)                                                                             \
    KEY(End, 0xCF, END)                                                                                      \
    KEY(DownArrow, 0xD0, DOWN)                                                                               \
    KEY(PageDown, 0xD1, PAGEDOWN)                                                                            \
    KEY(Insert, 0xD2, INSERT)                                                                                \
    KEY(Delete, 0xD3, DELETE)                                                                                \
    KEY(LeftWindows, 0xDB, LGUI)                                                                             \
    KEY(RightWindows, 0xDC, RGUI)                                                                            \
    KEY(Menu, 0xDD, APPLICATION)                                                                             \
    KEY(Power, 0xDE, POWER)                                                                                  \
    KEY(Sleep, 0xDF, SLEEP)                                                                                  \
    KEY(WebSearch, 0xE5, AC_SEARCH)                                                                          \
    KEY(WebFavourites, 0xE6, AC_BOOKMARKS)                                                                   \
    KEY(WebRefresh, 0xE7, AC_REFRESH)                                                                        \
    KEY(WebStop, 0xE8, AC_STOP)                                                                              \
    KEY(WebForward, 0xE9, AC_FORWARD)                                                                        \
    KEY(WebBack, 0xEA, AC_BACK)                                                                              \
    KEY(MyComputer, 0xEB, COMPUTER)                                                                          \
    KEY(Mail, 0xEC, MAIL)                                                                                    \
    KEY(MediaSelect, 0xED, MEDIASELECT)

// Codes run from 1 to KeyCount - 1; 0 is no key.
constexpr int KeyCount = 256;

// Pasting Key in front is what lets the digit rows work: 1 is no identifier, but Key1 is. The
// third argument is dropped, so the SDL names need no declaration here and no SDL header is
// included. The semicolon belongs to the macro because the rows of the list have no separator
// between them. A constexpr at namespace scope has internal linkage, so any number of source files
// can include this header without their definitions clashing at link time.
#define KIT_KEY_CODE(identifier, code, sdl) constexpr int Key##identifier = code;
KIT_KEYS(KIT_KEY_CODE)
#undef KIT_KEY_CODE

// A key's name ("LeftArrow"), null for a code that is no key. Called by the menus and the settings.
const char* KeyName(int code);
// The code of the key with that name, exactly as KeyName spells it; 0 when no key has it.
int KeyNamed(std::string_view name);
