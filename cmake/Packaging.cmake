# Installing barnstorm the way Debian installs games, and its Debian package.
#
#   <prefix>/games/barnstorm                                the game
#   <prefix>/games/barnstorm-launcher                       what the menu entry starts (see below)
#   <prefix>/share/games/barnstorm/data/...                 pictures and music (data/en: English)
#   <prefix>/share/locale/<lang>/LC_MESSAGES/barnstorm.mo   translations of the game's texts
#   <prefix>/share/applications/<id>.desktop                the application-menu entry
#   <prefix>/share/metainfo/<id>.metainfo.xml               AppStream metadata for software centres
#   <prefix>/share/icons/hicolor/<size>/apps/barnstorm.png  the icon
#   <prefix>/share/man/man6/barnstorm*.6.gz                 the manual pages
#   <prefix>/share/doc/barnstorm/copyright                  who holds what, under which licence
#   <prefix>/share/doc/barnstorm/changelog.gz               the changes, in Debian's format
#
# Debian's games policy puts game programs in /usr/games and their data in /usr/share/games/<name>.
# The kit finds data/ relative to the working directory first, then in
# <exe dir>/../share/games/barnstorm/ (kit/core/paths.cpp), so these places are fixed here rather than
# taken from GNUInstallDirs.
#
# The game writes Log.txt into its working directory. barnstorm-launcher, which the menu entry runs,
# starts it in ${XDG_STATE_HOME:-~/.local/state}/barnstorm so that the log lands there.
#
# Everything belongs to the "game" component, and the package is made of that component only, so
# nothing else the build may come to install (tests, tools, benchmarks) ends up in it.

set(BARNSTORM_APP_ID io.github.barnstorm.Barnstorm)
set(BARNSTORM_BINDIR games)
set(BARNSTORM_SHAREDIR share)
set(BARNSTORM_DATADIR ${BARNSTORM_SHAREDIR}/games/barnstorm)
set(BARNSTORM_MANPAGES barnstorm.6 barnstorm-launcher.6)

# Manual pages and the changelog go in compressed to the highest level and without a time stamp,
# as Debian wants them. packaging/changelog is kept in Debian's format (dpkg-parsechangelog reads it);
# its newest entry is the version being packaged.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(compressed_docs "")
foreach(file ${BARNSTORM_MANPAGES} changelog)
  set(copy ${CMAKE_BINARY_DIR}/packaging/${file})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/${file} ${copy}
    COMMAND ${GZIP_EXECUTABLE} -9nf ${copy}
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${file}
    COMMENT "Compressing ${file}")
  list(APPEND compressed_docs ${copy}.gz)
endforeach()
add_custom_target(packaging-docs ALL DEPENDS ${compressed_docs})
set(compressed_manpages ${compressed_docs})
list(FILTER compressed_manpages INCLUDE REGEX "\\.6\\.gz$")

# Hardened as Debian builds its packages (dpkg-buildflags): checked string and memory calls where
# the sizes are known, and relocations resolved and made read-only before the game runs. Not under
# the sanitizers, which replace those calls with their own, and not unoptimised, where glibc cannot
# check them.
if(NOT BARNSTORM_SANITIZE)
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  target_link_options(barnstorm PRIVATE LINKER:-z,relro LINKER:-z,now)
endif()

install(TARGETS barnstorm RUNTIME DESTINATION ${BARNSTORM_BINDIR} COMPONENT game)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/packaging/barnstorm-launcher DESTINATION ${BARNSTORM_BINDIR} COMPONENT game)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${BARNSTORM_DATADIR}/data COMPONENT game)
install(DIRECTORY ${CMAKE_BINARY_DIR}/locale/ DESTINATION ${BARNSTORM_SHAREDIR}/locale COMPONENT game
  FILES_MATCHING PATTERN "barnstorm.mo")
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${BARNSTORM_APP_ID}.desktop
  DESTINATION ${BARNSTORM_SHAREDIR}/applications COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${BARNSTORM_APP_ID}.metainfo.xml
  DESTINATION ${BARNSTORM_SHAREDIR}/metainfo COMPONENT game)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/packaging/icons/hicolor
  DESTINATION ${BARNSTORM_SHAREDIR}/icons COMPONENT game FILES_MATCHING PATTERN "barnstorm.png")
install(FILES ${compressed_manpages} DESTINATION ${BARNSTORM_SHAREDIR}/man/man6 COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DESTINATION ${BARNSTORM_SHAREDIR}/doc/barnstorm COMPONENT game)

# The Debian package: `cpack -G DEB` in the build directory makes barnstorm_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME barnstorm)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The barnstorm developers")
set(CPACK_PACKAGE_CONTACT "Barnstorm developers <barnstorm@users.noreply.github.com>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "flee a storm-wrecked farm as a cow or a chicken")
# Lines of the long description stay under 80 characters, as Debian asks.
set(CPACK_PACKAGE_DESCRIPTION "A small 2D action game. A storm has broken the fence: play a cow or a
chicken and flee the farm, running right through wind and flying debris
(leaves, roof tiles, planks, stones), then keep away from the rancher's
sheepdog for 60 seconds. The cow is heavy and hard to blow about; the chicken
is light and can jump three times in the air. Played with the keyboard or a
joypad.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# build directory; project; component; directory inside the package
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};game;/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps (dpkg-dev) adds the libraries the executable links: SDL2, SDL2_ttf, vorbisfile,
# fontconfig and the C/C++ runtime. The font is found at run time through fontconfig, so it is named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic")

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/Log\\\\.txt$")

include(CPack)

if(BARNSTORM_TESTS)
  # Builds the package, installs it, starts the installed game under Xvfb and lints the desktop
  # files. It may install the package into the system while it runs, so it runs alone.
  add_test(NAME packaging
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/packaging/test_package.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  set_tests_properties(packaging PROPERTIES RUN_SERIAL TRUE TIMEOUT 300 LABELS packaging)
endif()
