# The game as a web page (emscripten; scripts/web.sh configures it): index.html with its .js, .wasm
# and .data, a static folder any web server serves as it is. No threads, so no special headers.

set(BARNSTORM_WEB_FONT "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf" CACHE FILEPATH
    "The font cut down to the game's glyphs and packed with the page")
# Debian's python3, which has fontTools (python3-fonttools), whatever python3 comes first on the PATH.
set(BARNSTORM_WEB_PYTHON "/usr/bin/python3" CACHE FILEPATH "A Python 3 with fontTools")

# Every text the game and the kit draw is written in their sources (a header's table too) or in a
# catalogue.
set(BARNSTORM_TEXT_SOURCES ${CMAKE_SOURCE_DIR}/po/*.po)
foreach(folder main menus stage input assets common kit kit/* kit/*/*)
  list(APPEND BARNSTORM_TEXT_SOURCES ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
endforeach()
file(GLOB BARNSTORM_TEXT_SOURCES CONFIGURE_DEPENDS ${BARNSTORM_TEXT_SOURCES})
set(web_font ${CMAKE_BINARY_DIR}/web-font/ipag-game.ttf)
add_custom_command(OUTPUT ${web_font}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/web-font
  COMMAND ${BARNSTORM_WEB_PYTHON} ${CMAKE_SOURCE_DIR}/web/subset_font.py ${BARNSTORM_WEB_FONT} ${web_font}
          ${BARNSTORM_TEXT_SOURCES}
  DEPENDS ${CMAKE_SOURCE_DIR}/web/subset_font.py ${BARNSTORM_WEB_FONT} ${BARNSTORM_TEXT_SOURCES} VERBATIM)
add_custom_target(web-font DEPENDS ${web_font})
add_dependencies(barnstorm web-font)

set_target_properties(barnstorm PROPERTIES OUTPUT_NAME index SUFFIX ".html")

# The music of the stage and the chase (3 MB of the data's 4 MB gzip) is not packed with the page:
# the page fetches it once the title shows (kit/os/web.js), so that the first frame waits only for
# the title's picture and music. scripts/web.sh serves the files beside the page.
set(BARNSTORM_WEB_LATE_FILES data/way.ogg data/boss.ogg)
set(web_late_list "")
set(web_late_excluded "")
foreach(file IN LISTS BARNSTORM_WEB_LATE_FILES)
  string(APPEND web_late_list "\"${file}\",")
  list(APPEND web_late_excluded "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/${file}")
endforeach()
set(web_late_js ${CMAKE_BINARY_DIR}/web-late-files.js)
file(CONFIGURE OUTPUT ${web_late_js} CONTENT "// Made by cmake/Web.cmake: the game's files the page fetches after its first frame.
var BarnstormLateFiles = [${web_late_list}];
")
set(web_page_inputs ${CMAKE_SOURCE_DIR}/web/shell.html ${CMAKE_SOURCE_DIR}/kit/os/web.js ${CMAKE_SOURCE_DIR}/web/sdl_js_deps.txt
    ${web_late_js})
set_property(TARGET barnstorm APPEND PROPERTY LINK_DEPENDS ${web_page_inputs})
file(GLOB_RECURSE web_data CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
set_property(TARGET barnstorm APPEND PROPERTY LINK_DEPENDS ${web_data} ${web_font} ${BARNSTORM_CATALOGUES})
target_link_options(barnstorm PRIVATE
  # The scenes and the stage wait in their own loops; Asyncify lets each wait hand the thread back
  # to the browser (kit/os/web.cpp).
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  # The page learns the game's exit status (a replay that did not play back as recorded).
  -sEXIT_RUNTIME=1
  # A game made afresh for each play (the page's "Play again"), as a process is: Barnstorm(module).
  -sMODULARIZE=1 -sEXPORT_NAME=Barnstorm -sENVIRONMENT=web
  # The page asks the game for the link to the last run (main/replay_link.cpp), and reaches its files.
  -sEXPORTED_FUNCTIONS=_main,_BarnstormRunLink
  -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency,ccall
  # What SDL asks for through EM_JS_DEPS, which this emscripten does not know (scripts/web_libs.sh);
  # named in a file, as the '$' of their names does not pass through the build's makefiles.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl_js_deps.txt
  "SHELL:--pre-js ${web_late_js}"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/kit/os/web.js"
  "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/web/shell.html"
  # Minifying the page crashes this emscripten's html-minifier.
  -sMINIFY_HTML=0
  # Options given twice are given once by CMake, unless each is whole.
  ${web_late_excluded}
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/locale@/locale"
  "SHELL:--preload-file ${web_font}@/fonts/ipag-game.ttf")

# stage-sim for node, on the files of the machine it runs on: the same traces as on the desktop.
# The wasm inside the .js: node 20 would fetch a separate one as a URL, which this emscripten cannot.
target_link_options(stage-sim PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sSINGLE_FILE=1)
