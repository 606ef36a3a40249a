# Checks stage-sim end to end: argument validation, the trace format, which input line a frame reads,
# and that a replay is exact. Run by CTest as: cmake -DSTAGE_SIM=<tool> -P stage_sim_check.cmake
if(NOT STAGE_SIM)
  message(FATAL_ERROR "STAGE_SIM is not set")
endif()
set(scratch ${CMAKE_CURRENT_BINARY_DIR}/stage-sim-check)
file(MAKE_DIRECTORY ${scratch})

function(run_sim input_file out_var code_var err_var)
  execute_process(COMMAND ${STAGE_SIM} ${ARGN} INPUT_FILE ${input_file}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${code_var} "${code}" PARENT_SCOPE)
  set(${err_var} "${err}" PARENT_SCOPE)
endfunction()

function(expect condition message)
  if(NOT ${condition})
    message(SEND_ERROR "${message}")
  endif()
endfunction()

file(WRITE ${scratch}/empty.txt "")

# Bad arguments: usage on stderr, exit 2, nothing run.
set(bad_arguments
  ""
  "--seed;42"
  "--character;cow"
  "--seed;x;--character;cow"
  "--seed;-1;--character;cow"
  "--seed;4294967296;--character;cow"
  "--seed;42;--character;dog"
  "--seed;42;--character;cow;--frames;-1"
  "--seed;42;--character;cow;--frames;12x"
  "--seed;42;--character;cow;--frames"
  "--seed;42;--seed;43;--character;cow"
  "--seed;42;--character;cow;--speed;2")
foreach(arguments IN LISTS bad_arguments)
  string(REPLACE ";" " " shown "${arguments}")
  string(REPLACE "," ";" arguments "${arguments}")
  run_sim(${scratch}/empty.txt out code err ${arguments})
  if(NOT code EQUAL 2 OR NOT err MATCHES "usage: stage-sim" OR NOT out STREQUAL "")
    message(SEND_ERROR "'stage-sim ${shown}': exit ${code}, stderr '${err}', stdout '${out}'")
  endif()
endforeach()

# A bad input line stops the tool before it prints anything.
file(WRITE ${scratch}/bad-input.txt "0x4\n0x1000\n")
run_sim(${scratch}/bad-input.txt out code err --seed 42 --character cow)
if(NOT code EQUAL 2 OR NOT err MATCHES "input line 2" OR NOT out STREQUAL "")
  message(SEND_ERROR "Escape in the input: exit ${code}, stderr '${err}', stdout '${out}'")
endif()

# Nothing held until line 182, then Right: the intro's 181 frames are presented, the 182nd frame
# (Elapsed > 3 s with input) ends the intro unpresented, and the run's first frame, the 182nd
# presented, reads line 182 and steps right. The window closes after frame 185.
set(lines "")
foreach(i RANGE 1 181)
  string(APPEND lines "0\n")
endforeach()
foreach(i RANGE 182 190)
  string(APPEND lines "0x4\n")
endforeach()
file(WRITE ${scratch}/walk.txt "${lines}")
run_sim(${scratch}/walk.txt out code err --seed 42 --character cow --frames 185)
expect("code EQUAL 0" "walk: exit ${code}: ${err}")
string(REGEX MATCHALL "[^\n]+" trace "${out}")
list(LENGTH trace count)
expect("count EQUAL 186" "walk: ${count} lines, want 185 frames and the end line")
list(GET trace 0 first)
set(g "[-0-9.e+]+")
expect("first MATCHES \"^F 1 0 300 0 0 0 20 0 0 0 ${g} 0 0 0 [0-9]+ ${g} ${g} - - -$\""
  "walk: first line '${first}'")
list(GET trace 180 intro_last)
list(GET trace 181 run_first)
list(GET trace 184 run_fourth)
list(GET trace 185 last)
expect("intro_last MATCHES \"^F 181 0 300 \"" "walk: line 181 '${intro_last}'")
expect("run_first MATCHES \"^F 182 1 306 0 0 0 20 1 0 0 \"" "walk: line 182 '${run_first}'")
expect("run_fourth MATCHES \"^F 185 1 324 \"" "walk: line 185 '${run_fourth}'")
expect("last STREQUAL \"end 4\"" "walk: last line '${last}'")

# The same seed and input replay exactly; another seed makes another storm.
run_sim(${scratch}/walk.txt again code err --seed 42 --character cow --frames 185)
expect("again STREQUAL out" "walk: a second replay differs")
run_sim(${scratch}/walk.txt other code err --seed 43 --character cow --frames 185)
expect("NOT other STREQUAL out" "walk: seeds 42 and 43 gave the same trace")
