// The input layer on scripted devices: key maps, joypad axes and buttons, the any-key wait.
#include "input/input.h"
#include "test_support.h"

namespace {

// Scripts keys, joypads, the mouse and the window through the Headless calls, then checks what the
// input layer makes of them. A device keeps the state it was given until a later call changes it,
// so the steps within a test build on one another. The any-key wait blocks its caller, so RunWait
// changes the devices from a hook that runs inside the wait. The inactive-window test does the
// same from the message pump.
class Input : public HeadlessTest {};

// Bit n of the mask is button n + 1, so 1u << 23 is button 24. A positive y points down, a
// negative one up.
JoypadReading Pad(int x, int y, std::uint32_t buttons = 0) {
    return JoypadReading{x, y, buttons};
}

TEST_F(Input, KeysSetTheirBits) {
    struct Case {
        std::vector<int> keys;
        int expected;
    };
    const Case cases[] = {
        {{KeyPad2}, InputDown},
        {{KeyDownArrow}, InputDown},
        {{KeyPad2, KeyDownArrow}, InputDown},
        {{KeyUpArrow, KeyDownArrow}, InputUp | InputDown}, // keys are independent, unlike a stick
        {{KeyLeftArrow, KeyRightArrow}, InputLeft | InputRight},
        {{KeyPad4}, InputLeft},
        {{KeyPad6}, InputRight},
        {{KeyPad8}, InputUp},
        {{KeyZ}, InputButton1},
        {{KeyX}, InputButton2},
        {{KeyC}, InputButton3},
        {{KeyA}, InputButton4},
        {{KeyS}, InputButton5},
        {{KeyD}, InputButton6},
        {{KeyQ}, InputButton7},
        {{KeyW}, InputButton8},
        {{KeyEscape}, InputButton9},
        {{KeySpace}, InputButton10},
        {{KeyEnter}, 0},
        {{0x12 /* E */}, 0},
        {{0x2F /* V */}, 0},
        {{}, 0},
    };
    for (const Case& c : cases) {
        // Keys stay down until released: without this the KeyPad4 case would still see the down
        // keys of the cases before it.
        HeadlessReleaseAllKeys();
        for (int k : c.keys)
            HeadlessSetKey(k, true);
        EXPECT_EQ(ReadInputState(InputPad1WithKeyboard), c.expected)
            << "first key " << (c.keys.empty() ? 0 : c.keys[0]);
    }
    HeadlessReleaseAllKeys();
    HeadlessSetKey(KeyEscape, true);
    EXPECT_EQ(IsKeyDown(KeyEscape), 1);
    EXPECT_EQ(IsKeyDown(KeyZ), 0);
}

TEST_F(Input, AxesHaveARangeAndADeadZone) {
    struct Case {
        int raw, scaled;
    };
    // 35 % of 32767 is 11468: up to there the stick reads the centre.
    const Case cases[] = {{0, 0},       {11468, 0},    {-11468, 0},    {11469, 1},
                          {-11469, -1}, {32767, 1000}, {-32768, -1000}};
    // The first raw step past the dead zone already reads 1, not 0. Both ends read a full 1000,
    // although the negative side reaches one raw step further.
    for (const Case& c : cases)
        EXPECT_EQ(ScaleAxis(c.raw), c.scaled) << c.raw;
}

TEST_F(Input, JoypadSetsDirectionsAndButtons) {
    HeadlessSetJoypad(1, Pad(30000, -30000));
    EXPECT_EQ(ReadInputState(InputPad1WithKeyboard), InputRight | InputUp) << "a diagonal sets two bits";
    HeadlessSetJoypad(1, Pad(11000, -11000));
    EXPECT_EQ(ReadInputState(InputPad1WithKeyboard), 0) << "inside the dead zone";
    // Read as plain 1, without the keyboard flag: bits 0 and 23 come back as buttons 1 and 24.
    HeadlessSetJoypad(1, Pad(-20000, 20000, 1u << 0 | 1u << 23));
    EXPECT_EQ(ReadInputState(1), InputLeft | InputDown | InputButton1 | InputButtonBit(24));
    // The stick is centred as well, so a bit set by button 25 would be the only thing to show.
    HeadlessSetJoypad(1, Pad(0, 0, 1u << 24)); // button 25
    EXPECT_EQ(ReadInputState(InputPad1WithKeyboard), 0);
    HeadlessSetKey(KeyZ, true);
    EXPECT_EQ(ReadInputState(InputPad1WithKeyboard), InputButton1) << "pad and keyboard together";
    // KeyZ is still held here, so a zero proves that the keyboard was not mixed in.
    EXPECT_EQ(ReadInputState(5), 0) << "a joypad beyond the count, without the keyboard";
    EXPECT_EQ(ReadInputState(5 | InputKeyboardSource), 0) << "joypad 5 has no keys mapped";
}

TEST_F(Input, PlugsAndUnplugsWithoutRenumbering) {
    EXPECT_EQ(HeadlessAttachJoypad(Pad(0, 0)), 1);
    EXPECT_EQ(HeadlessAttachJoypad(Pad(0, 0, 1)), 2);
    EXPECT_EQ(ReadInputState(2), InputButton1);
    HeadlessSetJoypad(1, Pad(32767, 0));
    EXPECT_EQ(ReadInputState(InputPad1WithKeyboard), InputRight);
    // Pad 1 was held fully right until now, so a stale reading would show up as InputRight.
    HeadlessUnplugJoypad(1);
    EXPECT_EQ(ReadInputState(InputPad1WithKeyboard), 0) << "a removed pad holds nothing down";
    EXPECT_EQ(ReadInputState(2), InputButton1) << "the other pad keeps its number";
    EXPECT_EQ(HeadlessAttachJoypad(Pad(0, 32767)), 1) << "a new pad takes the free number";
    EXPECT_EQ(ReadInputState(InputPad1WithKeyboard), InputDown);
}

TEST_F(Input, KeyboardReadFailureKeepsTheLastGoodState) {
    HeadlessSetKey(KeyZ, true);
    EXPECT_EQ(ReadInputState(InputPad1WithKeyboard), InputButton1);
    HeadlessFailKeyboardReads(1); // one failure: the retry succeeds
    // Pressed after the last good read: its bit can only appear if the retry really read the
    // keyboard instead of returning the kept state.
    HeadlessSetKey(KeyX, true);
    EXPECT_EQ(ReadInputState(InputPad1WithKeyboard), InputButton1 | InputButton2);
    HeadlessFailKeyboardReads(2); // both fail: the last good state stays
    // The release happens while both reads fail, so button 1 is still reported along with button
    // 2.
    HeadlessSetKey(KeyZ, false);
    EXPECT_EQ(ReadInputState(InputPad1WithKeyboard), InputButton1 | InputButton2);
}

struct Wait {
    // The code of the key that ended the wait, -1 for a mouse click or the joypad, 0 when the
    // window was closed.
    int result;
    int sleeps;
};

// Runs WaitAnyKey with an onSleep hook that acts on the n-th sleep.
template <typename Step> Wait RunWait(Step step) {
    struct Context {
        Step step;
        int sleeps = 0;
    } context{step};
    HeadlessHooks hooks;
    hooks.context = &context;
    // The hook captures nothing; its step and its counter reach it through the context pointer.
    hooks.onSleep = [](void* c) {
        auto* ctx = static_cast<Context*>(c);
        // Counted up before the call, so the step sees 1 on the first sleep.
        ctx->step(++ctx->sleeps);
    };
    HeadlessSetHooks(hooks);
    const int result = WaitAnyKey();
    // The hooks point at the local context, so they are taken out before it goes out of scope.
    HeadlessSetHooks(HeadlessHooks{});
    return Wait{result, context.sleeps};
}

TEST_F(Input, AnyKeyWaitNeedsAReleaseThenAPress) {
    // Held before the wait starts, so it must not count as the press. It goes up on sleep 5, and
    // only the new key on sleep 9 ends the wait.
    HeadlessSetKey(KeyZ, true);
    const Wait wait = RunWait([](int sleep) {
        if (sleep == 5) HeadlessSetKey(KeyZ, false);
        if (sleep == 9) HeadlessSetKey(KeyEnter, true);
    });
    EXPECT_EQ(wait.result, KeyEnter) << "a key that sets no bit ends the wait too";
    EXPECT_EQ(wait.sleeps, 9);
}

TEST_F(Input, AnyKeyWaitIgnoresLockKeysAndOutsideClicks) {
    const Wait wait = RunWait([](int sleep) {
        // All of these stay on from sleep 1, so a wait that took notice of one would end well
        // before sleep 6.
        if (sleep == 1) {
            HeadlessSetKey(KeyCapsLock, true);
            HeadlessSetKey(KeyKana, true);
            HeadlessSetKey(KeyKanji, true);
            HeadlessSetMouse(1, false);
            HeadlessSetJoypad(1, Pad(0, 0, 1u << 24)); // button 25
        }
        if (sleep == 6) HeadlessSetMouse(1, true);
    });
    EXPECT_EQ(wait.result, -1) << "a click inside the window";
    EXPECT_EQ(wait.sleeps, 6);

    // Lets go of the button from the first wait, so that the stick is what ends the second one.
    HeadlessSetMouse(0, true);
    const Wait pad = RunWait([](int sleep) {
        if (sleep == 2) HeadlessSetJoypad(1, Pad(-32768, 0));
    });
    EXPECT_EQ(pad.result, -1) << "a stick past the dead zone";
}

TEST_F(Input, ClosingTheWindowEndsTheWaitWithZero) {
    const Wait wait = RunWait([](int sleep) {
        if (sleep == 3) HeadlessRequestClose();
    });
    EXPECT_EQ(wait.result, 0);
    EXPECT_EQ(PumpMessages(), -1);
    EXPECT_EQ(PumpMessages(), -1) << "and on every later call";
}

TEST_F(Input, QueriesStandStillWhileTheWindowIsInactive) {
    struct Context {
        int pumps = 0;
    } context;
    HeadlessHooks hooks;
    hooks.context = &context;
    hooks.onPump = [](void* c) {
        // ReadInputState does not return while the window is inactive, so the pump it runs is the
        // place to make the window active again, here on the 50th call.
        if (++static_cast<Context*>(c)->pumps == 50) HeadlessSetActive(true);
    };
    HeadlessSetHooks(hooks);
    HeadlessSetKey(KeyZ, true);
    HeadlessSetActive(false);
    EXPECT_EQ(ReadInputState(InputPad1WithKeyboard), InputButton1);
    EXPECT_GE(context.pumps, 50) << "the query returned only once the window was active";
    // Log.txt says when the game stood still and when it went on, once each.
    KitEnd();
    const std::string log = ReadWholeFile("Log.txt");
    for (const char* said : {"the window is inactive: the game stands still until it is active again",
                             "the window is active again"}) {
        const std::size_t at = log.find(said);
        EXPECT_NE(at, std::string::npos) << said << " in:\n" << log;
        // Searching on from one character past the first hit finds a second copy. If there was no
        // hit, npos + 1 wraps to 0 and the search simply fails again.
        EXPECT_EQ(log.find(said, at + 1), std::string::npos) << said << " twice in:\n" << log;
    }
}

} // namespace
