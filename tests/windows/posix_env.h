// setenv and unsetenv for the tests built for Windows, whose C library has only _putenv_s: the tests
// change the environment the kit reads (the locale, the user's folders) as they do on Linux. Included
// into every test source of the Windows build by the compiler (-include), never by the game.
#pragma once

int setenv(const char* name, const char* value, int overwrite);
int unsetenv(const char* name);
