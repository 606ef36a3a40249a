// The player's language and its catalogue (language.cpp); the choice is public (kit/kit.h).
#pragma once

#include <cstddef>

// Called by KitInit right after Log.txt opens (before anything is loaded): logs the choice and, for
// English, reads the catalogue and looks for the English pictures. LanguageShutdown: by KitEnd.
void LanguageInit();
void LanguageShutdown();
// Called by image loading, for a picture "data/NAME" while English pictures are in use: writes
// "data/en/NAME" to buffer.
bool EnglishPicturePath(const char* path, char* buffer, size_t size);
