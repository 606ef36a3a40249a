# Cross-compiling for 64-bit Windows with Debian's MinGW-w64, posix-thread flavour (the game and its
# music decoder use std::thread, which the win32-thread flavour lacks).
# BARNSTORM_WINDOWS_PREFIX names the folder the pinned libraries were installed into
# (scripts/windows.sh builds them once into a cache outside the clone).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

# Handed on to try_compile projects, which see a fresh toolchain file run.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BARNSTORM_WINDOWS_PREFIX)
if(NOT BARNSTORM_WINDOWS_PREFIX AND DEFINED ENV{BARNSTORM_WINDOWS_PREFIX})
  set(BARNSTORM_WINDOWS_PREFIX $ENV{BARNSTORM_WINDOWS_PREFIX})
endif()

# Headers, libraries and packages come from MinGW's own sysroot and the pinned libraries only, never
# from the build machine's /usr; programs (pkg-config, msgfmt) come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET} ${BARNSTORM_WINDOWS_PREFIX})
set(CMAKE_PREFIX_PATH ${BARNSTORM_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
