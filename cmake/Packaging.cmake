# Installing barnstorm the way Debian installs games, and its Debian package.
#
#   <prefix>/games/barnstorm                                the game
#   <prefix>/games/barnstorm-launcher                       what the menu entry starts (see below)
#   <prefix>/share/games/barnstorm/data/...                 pictures and music
#   <prefix>/share/applications/<id>.desktop                the application-menu entry
#   <prefix>/share/metainfo/<id>.metainfo.xml               AppStream metadata for software centres
#   <prefix>/share/icons/hicolor/<size>/apps/barnstorm.png  the icon
#   <prefix>/share/man/man6/barnstorm*.6.gz                 the manual pages
#   <prefix>/share/doc/barnstorm/copyright                  the licence
#
# Debian's games policy puts game programs in /usr/games and their data in /usr/share/games/<name>.
# The kit finds data/ relative to the working directory first, then in
# <exe dir>/../share/games/barnstorm/ (kit/paths.cpp), so these places are fixed here rather than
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

# Manual pages go in compressed to the highest level and without a time stamp, as Debian wants them.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(compressed_manpages "")
foreach(page ${BARNSTORM_MANPAGES})
  set(copy ${CMAKE_BINARY_DIR}/packaging/${page})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/${page} ${copy}
    COMMAND ${GZIP_EXECUTABLE} -9nf ${copy}
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${page}
    COMMENT "Compressing the manual page ${page}")
  list(APPEND compressed_manpages ${copy}.gz)
endforeach()
add_custom_target(manpages ALL DEPENDS ${compressed_manpages})

install(TARGETS barnstorm RUNTIME DESTINATION ${BARNSTORM_BINDIR} COMPONENT game)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/packaging/barnstorm-launcher DESTINATION ${BARNSTORM_BINDIR} COMPONENT game)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${BARNSTORM_DATADIR}/data COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${BARNSTORM_APP_ID}.desktop
  DESTINATION ${BARNSTORM_SHAREDIR}/applications COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${BARNSTORM_APP_ID}.metainfo.xml
  DESTINATION ${BARNSTORM_SHAREDIR}/metainfo COMPONENT game)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/packaging/icons/hicolor
  DESTINATION ${BARNSTORM_SHAREDIR}/icons COMPONENT game FILES_MATCHING PATTERN "barnstorm.png")
install(FILES ${compressed_manpages} DESTINATION ${BARNSTORM_SHAREDIR}/man/man6 COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${BARNSTORM_SHAREDIR}/doc/barnstorm
  RENAME copyright COMPONENT game)

# The Debian package: `cpack -G DEB` in the build directory makes barnstorm_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME barnstorm)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The barnstorm developers")
set(CPACK_PACKAGE_CONTACT "The barnstorm developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "flee a storm-wrecked farm as a cow or a chicken")
set(CPACK_PACKAGE_DESCRIPTION
  "A small 2D action game. A storm has broken the fence: play a cow or a chicken and flee the
farm, running through wind and flying debris, then keep away from the rancher's sheepdog.")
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
