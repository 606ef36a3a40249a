// The keys' names, from the one list of keys (kit/keys.h). Called by the menus and the settings.
#include "kit/keys.h"

namespace {

struct NamedKey {
    int code;
    const char* name;
};
#define KIT_KEY_NAME(identifier, code, sdl) {code, #identifier},
constexpr NamedKey NamedKeys[] = {KIT_KEYS(KIT_KEY_NAME)};
#undef KIT_KEY_NAME

} // namespace

const char* KeyName(int code) {
    for (const NamedKey& key : NamedKeys)
        if (key.code == code) return key.name;
    return nullptr;
}

int KeyNamed(std::string_view name) {
    for (const NamedKey& key : NamedKeys)
        if (name == key.name) return key.code;
    return 0;
}
