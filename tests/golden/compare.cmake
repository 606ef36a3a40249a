# The golden stage traces: every NAME.keys here played by stage-sim must print NAME.trace byte for
# byte. A key stream's name gives the animal and the seed (cow-seed5-...: --character cow --seed 5).
# The traces were made by the stage as released and are the line no change may cross: a port, a
# compiler or a refactoring that moves one float of one frame fails here, and the message names the
# first line that differs.
#
#   cmake -DSTAGE_SIM=<program> [-DGOLDEN_DIR=<dir>] [-DEXTRAS=<arguments>] -P tests/golden/compare.cmake
#
# EXTRAS (a CMake list) is given to every run as well: "--ghost;REPLAY;--timer" plays each stream with
# a ghost and the timer drawn beside it, which must leave every trace as it is.
#
# STAGE_SIM is a command as a CMake list, so another platform's stage-sim runs the same comparison:
#   -DSTAGE_SIM=build/tools/stage-sim
#   "-DSTAGE_SIM=wine;build-windows/tools/stage-sim.exe"
#   "-DSTAGE_SIM=node;build-web/tools/stage-sim.js"
# Run it from a directory whose data/ holds the game's pictures (build/testrun), as stage-sim wants;
# the traces do not depend on them.
cmake_policy(SET CMP0007 NEW) # a trace's lines are list elements; none is empty but the last
if(NOT STAGE_SIM)
  message(FATAL_ERROR "STAGE_SIM is not set")
endif()
if(NOT GOLDEN_DIR)
  get_filename_component(GOLDEN_DIR ${CMAKE_CURRENT_LIST_FILE} DIRECTORY)
endif()

file(GLOB streams ${GOLDEN_DIR}/*.keys)
if(NOT streams)
  message(FATAL_ERROR "no key streams in ${GOLDEN_DIR}")
endif()
set(failed 0)
foreach(stream ${streams})
  get_filename_component(name ${stream} NAME_WE)
  if(NOT name MATCHES "^(cow|chicken)-seed([0-9]+)-")
    message(FATAL_ERROR "${name}.keys: the name must start with cow-seedN- or chicken-seedN-")
  endif()
  set(animal ${CMAKE_MATCH_1})
  set(seed ${CMAKE_MATCH_2})
  execute_process(COMMAND ${STAGE_SIM} --seed ${seed} --character ${animal} ${EXTRAS}
    INPUT_FILE ${stream} OUTPUT_VARIABLE got ERROR_VARIABLE err RESULT_VARIABLE code)
  file(READ ${GOLDEN_DIR}/${name}.trace want)
  if(NOT code EQUAL 0)
    message(SEND_ERROR "${name}: stage-sim exited with ${code}: ${err}")
    set(failed 1)
  elseif(NOT got STREQUAL want)
    # Name the first line that differs, and show both.
    string(REPLACE "\n" ";" got_lines "${got}")
    string(REPLACE "\n" ";" want_lines "${want}")
    list(LENGTH got_lines got_count)
    list(LENGTH want_lines want_count)
    set(line 0)
    while(line LESS got_count AND line LESS want_count)
      list(GET got_lines ${line} g)
      list(GET want_lines ${line} w)
      if(NOT g STREQUAL w)
        break()
      endif()
      math(EXPR line "${line} + 1")
    endwhile()
    set(g "(none)")
    set(w "(none)")
    if(line LESS got_count)
      list(GET got_lines ${line} g)
    endif()
    if(line LESS want_count)
      list(GET want_lines ${line} w)
    endif()
    math(EXPR shown "${line} + 1")
    message(SEND_ERROR "${name}: the trace differs from line ${shown} on (${got_count} lines, not ${want_count})\n"
                       "  want: ${w}\n  got:  ${g}")
    set(failed 1)
  else()
    message(STATUS "${name}: identical")
  endif()
endforeach()
