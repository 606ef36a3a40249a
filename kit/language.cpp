// The player's language: which catalogue the texts as written are looked up in.
#include "kit/kit_internal.h"

const char* Translate(const char* text) {
    return text;
}
