// The switch between the game as written and the player's enhancements: each enhancement is its own
// setting, and as_written masks them all without touching them, so turning it off again gives back
// every choice the player had made.
#include "kit/kit.h"

namespace {

bool AsWritten() {
    return GetSettingNumber(AsWrittenSetting, 0, 1, 0) == 1;
}

} // namespace

bool EnhancementOn(const char* key) {
    return key && !AsWritten() && GetSettingNumber(key, 0, 1, 0) == 1;
}

int EnhancementLevel(const char* key, int min, int max, int asWritten) {
    if (!key || AsWritten()) return asWritten;
    return GetSettingNumber(key, min, max, asWritten);
}
