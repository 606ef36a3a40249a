// The one list of keys: the codes the game, its maps and the kit's own keys name, and the names the
// settings and the menus write.
#include "kit/kit.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The codes are what the game's maps, the kit's keys and the input layer have always spoken: a slip
// in the list would move a key under the player's fingers.
TEST(Keys, TheGamesAndTheKitsKeysKeepTheirCodesAndNames) {
    struct Case {
        int key;
        int code;
        const char* name;
    };
    const Case cases[] = {
        {KeyEscape, 0x01, "Escape"},
        {KeyQ, 0x10, "Q"},
        {KeyW, 0x11, "W"},
        {KeyP, 0x19, "P"},
        {KeyEnter, 0x1C, "Enter"},
        {KeyA, 0x1E, "A"},
        {KeyS, 0x1F, "S"},
        {KeyD, 0x20, "D"},
        {KeyBackquote, 0x29, "Backquote"},
        {KeyZ, 0x2C, "Z"},
        {KeyX, 0x2D, "X"},
        {KeyC, 0x2E, "C"},
        {KeyM, 0x32, "M"},
        {KeyLeftAlt, 0x38, "LeftAlt"},
        {KeySpace, 0x39, "Space"},
        {KeyCapsLock, 0x3A, "CapsLock"},
        {KeyPad8, 0x48, "Pad8"},
        {KeyPad4, 0x4B, "Pad4"},
        {KeyPad6, 0x4D, "Pad6"},
        {KeyPad2, 0x50, "Pad2"},
        {KeyF11, 0x57, "F11"},
        {KeyKana, 0x70, "Kana"},
        {KeyKanji, 0x94, "Kanji"},
        {KeyPadEnter, 0x9C, "PadEnter"},
        {KeyRightAlt, 0xB8, "RightAlt"},
        {KeyPause, 0xC5, "Pause"},
        {KeyUpArrow, 0xC8, "UpArrow"},
        {KeyLeftArrow, 0xCB, "LeftArrow"},
        {KeyRightArrow, 0xCD, "RightArrow"},
        {KeyDownArrow, 0xD0, "DownArrow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.key, c.code);
        ASSERT_NE(KeyName(c.code), nullptr);
        EXPECT_STREQ(KeyName(c.code), c.name);
        EXPECT_EQ(KeyNamed(c.name), c.code);
    }
}

TEST(Keys, EveryCodeHasOneNameAndEveryNameOneCode) {
    std::set<std::string> names;
    int keys = 0;
    for (int code = 0; code < KeyCount; ++code) {
        const char* name = KeyName(code);
        if (!name) continue;
        ++keys;
        EXPECT_NE(code, 0) << "0 is no key";
        EXPECT_TRUE(names.insert(name).second) << name << " names two keys";
        EXPECT_EQ(KeyNamed(name), code) << name;
    }
    EXPECT_GT(keys, 100) << "every key of a PC keyboard";
}

TEST(Keys, WhatNamesNoKeyIsNone) {
    EXPECT_EQ(KeyName(0), nullptr);
    EXPECT_EQ(KeyName(0x54), nullptr); // a gap among DirectInput's codes
    EXPECT_EQ(KeyName(-1), nullptr);
    EXPECT_EQ(KeyName(KeyCount), nullptr);
    for (const char* name : {"", "z", "left", "LeftArrow ", "Key", "0x2C"})
        EXPECT_EQ(KeyNamed(name), 0) << '"' << name << '"';
}

} // namespace
