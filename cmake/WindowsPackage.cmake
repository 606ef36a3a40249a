# The Windows zip: `cmake --build build-windows --target windows-zip` packs
#
#   barnstorm-VERSION-windows-x86_64/
#     barnstorm.exe                          the game, stripped; needs only Windows' own DLLs
#     data/                                  pictures and music (data/en: English)
#     locale/<lang>/LC_MESSAGES/barnstorm.mo translations, found beside the .exe
#     fonts/ipag.ttf                         IPAGothic, for a Windows without MS Gothic
#     README.txt                             keys, options, where settings, replays and Log.txt go
#     LICENSE.txt                            the game's licence
#     licenses/                              the licence of everything linked in or shipped
#
# into <build>/barnstorm-VERSION-windows-x86_64.zip, and copies stage-sim.exe beside it (a developer
# tool, not for players). Text files get Windows line ends so that Notepad shows them whole.

set(BARNSTORM_IPA_FONT /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf CACHE FILEPATH
  "IPAGothic, the font shipped for a Windows without MS Gothic (Debian's fonts-ipafont-gothic)")
set(BARNSTORM_IPA_FONT_DOCS /usr/share/doc/fonts-ipafont-gothic CACHE PATH
  "Where fonts-ipafont-gothic keeps its licence and readme")
set(BARNSTORM_MINGW_DOCS /usr/share/doc CACHE PATH
  "Where Debian keeps the licences of the MinGW-w64 runtime and of GCC's runtime libraries")
foreach(file ${BARNSTORM_IPA_FONT} ${BARNSTORM_IPA_FONT_DOCS}/copyright)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing: install fonts-ipafont-gothic")
  endif()
endforeach()

set(zip_name barnstorm-${PROJECT_VERSION}-windows-x86_64)
set(zip_root ${CMAKE_BINARY_DIR}/package/${zip_name})
set(zip_file ${CMAKE_BINARY_DIR}/${zip_name}.zip)
find_program(ZIP_EXECUTABLE zip REQUIRED)

file(GLOB_RECURSE data_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
add_custom_command(OUTPUT ${zip_file}
  COMMAND ${CMAKE_COMMAND}
    -DROOT=${zip_root} -DZIP=${zip_file} -DZIP_EXECUTABLE=${ZIP_EXECUTABLE}
    -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DBINARY_DIR=${CMAKE_BINARY_DIR}
    -DGAME=$<TARGET_FILE:barnstorm> -DSTRIP=${CMAKE_STRIP}
    -DLIBRARIES=${BARNSTORM_WINDOWS_PREFIX}
    -DIPA_FONT=${BARNSTORM_IPA_FONT} -DIPA_FONT_DOCS=${BARNSTORM_IPA_FONT_DOCS}
    -DMINGW_DOCS=${BARNSTORM_MINGW_DOCS}
    -P ${CMAKE_SOURCE_DIR}/cmake/pack_windows_zip.cmake
  DEPENDS barnstorm catalogues ${CMAKE_SOURCE_DIR}/cmake/pack_windows_zip.cmake
    ${CMAKE_SOURCE_DIR}/packaging/windows/README.txt ${CMAKE_SOURCE_DIR}/LICENSE ${data_files}
  COMMENT "Packing ${zip_name}.zip"
  VERBATIM)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/stage-sim.exe
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:stage-sim> ${CMAKE_BINARY_DIR}/stage-sim.exe
  DEPENDS stage-sim VERBATIM)
add_custom_target(windows-zip ALL DEPENDS ${zip_file} ${CMAKE_BINARY_DIR}/stage-sim.exe)
