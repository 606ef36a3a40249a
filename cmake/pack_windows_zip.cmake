# Packs the Windows zip (see WindowsPackage.cmake); run as a script by the windows-zip target.
foreach(variable ROOT ZIP ZIP_EXECUTABLE SOURCE_DIR BINARY_DIR GAME STRIP LIBRARIES IPA_FONT IPA_FONT_DOCS MINGW_DOCS)
  if(NOT ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${ROOT})
file(REMOVE ${ZIP})
file(MAKE_DIRECTORY ${ROOT}/licenses ${ROOT}/fonts)

execute_process(COMMAND ${STRIP} -o ${ROOT}/barnstorm.exe ${GAME} COMMAND_ERROR_IS_FATAL ANY)
file(COPY ${SOURCE_DIR}/data DESTINATION ${ROOT})
file(COPY ${BINARY_DIR}/locale DESTINATION ${ROOT})
file(COPY ${IPA_FONT} DESTINATION ${ROOT}/fonts)

# Text for Notepad: Windows line ends.
function(copy_text from to)
  file(READ ${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${to} "${text}")
endfunction()

copy_text(${SOURCE_DIR}/packaging/windows/README.txt ${ROOT}/README.txt)
copy_text(${SOURCE_DIR}/LICENSE ${ROOT}/LICENSE.txt)

# Linked in: SDL2, SDL2_ttf, FreeType, Ogg, Vorbis (their files, from the pinned archives), the
# MinGW-w64 runtime and winpthreads, and GCC's libgcc and libstdc++ (GPL with the runtime exception).
# Shipped: IPAGothic (the IPA Font License asks for its text beside the font).
file(GLOB library_dirs LIST_DIRECTORIES true ${LIBRARIES}/licenses/*)
foreach(dir ${library_dirs})
  get_filename_component(name ${dir} NAME)
  file(GLOB texts ${dir}/*)
  foreach(text ${texts})
    get_filename_component(base ${text} NAME_WE)
    copy_text(${text} ${ROOT}/licenses/${name}-${base}.txt)
  endforeach()
endforeach()
copy_text(${IPA_FONT_DOCS}/copyright ${ROOT}/licenses/IPAGothic-copyright.txt)
if(EXISTS ${IPA_FONT_DOCS}/Readme_IPAfont00303.txt)
  copy_text(${IPA_FONT_DOCS}/Readme_IPAfont00303.txt ${ROOT}/licenses/IPAGothic-Readme.txt)
endif()
foreach(pair "mingw-w64-common/copyright;mingw-w64-runtime" "gcc-mingw-w64-base/copyright;gcc-runtime")
  list(GET pair 0 from)
  list(GET pair 1 to)
  if(NOT EXISTS ${MINGW_DOCS}/${from})
    message(FATAL_ERROR "${MINGW_DOCS}/${from} is missing")
  endif()
  copy_text(${MINGW_DOCS}/${from} ${ROOT}/licenses/${to}-copyright.txt)
endforeach()

# Files in a fixed order and without extra attributes, so that the same tree packs the same zip.
get_filename_component(parent ${ROOT} DIRECTORY)
get_filename_component(top ${ROOT} NAME)
file(GLOB_RECURSE entries RELATIVE ${parent} ${ROOT}/*)
list(SORT entries)
execute_process(COMMAND ${ZIP_EXECUTABLE} -X -9 -q ${ZIP} ${entries}
  WORKING_DIRECTORY ${parent} COMMAND_ERROR_IS_FATAL ANY)
