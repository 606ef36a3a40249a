// The game's version: what --version shows and every replay is written with.
#pragma once

// CMake's project version ("1.0.0").
extern const char* const GameVersion;
