// The settings file's loading (settings.cpp); reading and writing entries is public (kit/kit.h).
#pragma once

// Reads the settings file afresh (KitInit does, once Log.txt is open to tell of a broken one).
void SettingsLoad();
