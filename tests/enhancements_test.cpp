// The game as written and its enhancements: each is off until its own setting turns it on, and
// as_written=1 turns every one off at once, giving back the player's choices when it is turned off.
#include "tests/test_support.h"

#include <gtest/gtest.h>

namespace {

using Enhancements = HeadlessTest;

TEST_F(Enhancements, EachIsOffUntilItsSettingSaysOneAndTheGameAsWrittenMasksThemAll) {
    struct Case {
        const char* value; // of the enhancement's own setting; null: absent
        const char* asWritten;
        bool on;
    };
    const Case cases[] = {
        {nullptr, nullptr, false}, {"1", nullptr, true},    {"0", nullptr, false},
        {"2", nullptr, false},     {"yes", nullptr, false}, {"1", "0", true},
        {"1", "1", false},         {"1", "x", true},        {nullptr, "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value ? c.value : "(absent)") + " / as_written " +
                     (c.asWritten ? c.asWritten : "(absent)"));
        ASSERT_EQ(SetSetting("ghost", c.value ? c.value : "absent"), 0);
        ASSERT_EQ(SetSetting(AsWrittenSetting, c.asWritten ? c.asWritten : "absent"), 0);
        EXPECT_EQ(EnhancementOn("ghost"), c.on);
    }
    EXPECT_FALSE(EnhancementOn(nullptr));
    EXPECT_FALSE(EnhancementOn("never_set"));
}

TEST_F(Enhancements, ALevelIsTheGameAsWrittensWhileAbsentOutOfRangeOrMasked) {
    EXPECT_EQ(EnhancementLevel("music_volume", 0, 10, 10), 10);
    ASSERT_EQ(SetSetting("music_volume", "4"), 0);
    EXPECT_EQ(EnhancementLevel("music_volume", 0, 10, 10), 4);
    ASSERT_EQ(SetSetting("music_volume", "11"), 0);
    EXPECT_EQ(EnhancementLevel("music_volume", 0, 10, 10), 10);
    ASSERT_EQ(SetSetting("music_volume", "0"), 0);
    ASSERT_EQ(SetSetting(AsWrittenSetting, "1"), 0);
    EXPECT_EQ(EnhancementLevel("music_volume", 0, 10, 10), 10);
    ASSERT_EQ(SetSetting(AsWrittenSetting, "0"), 0);
    EXPECT_EQ(EnhancementLevel("music_volume", 0, 10, 10), 0) << "the player's choice came back";
}

} // namespace
