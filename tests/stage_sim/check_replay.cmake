# Checks stage-sim end to end: argument validation, the trace format, which input line a frame reads,
# and that a replay is exact. Run by CTest as: cmake -DSTAGE_SIM=<tool> -P check_replay.cmake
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


file(WRITE ${scratch}/empty.txt "")

# Bad arguments: a message naming the option (and its value), usage on stderr, exit 2, nothing run.
# (Each case: the arguments separated by commas, then what the message must say.)
set(bad_arguments
  "none" "--seed is missing"
  "--seed,42" "--character is missing"
  "--character,cow" "--seed is missing"
  "--seed,x,--character,cow" "--seed \"x\": not a number"
  "--seed,-1,--character,cow" "--seed \"-1\": not a number"
  "--seed,4294967296,--character,cow" "--seed \"4294967296\": not a number"
  "--seed,42,--character,dog" "--character \"dog\": not cow or chicken"
  "--seed,42,--character,cow,--frames,-1" "--frames \"-1\": not a number"
  "--seed,42,--character,cow,--frames,12x" "--frames \"12x\": not a number"
  "--seed,42,--character,cow,--frames" "--frames needs a value"
  "--seed,42,--seed,43,--character,cow" "--seed is given twice"
  "--seed,42,--character,cow,--speed,2" "unknown option \"--speed\""
  "--replay" "--replay needs a file"
  "--replay,a.replay,--seed,42" "--replay takes the seed"
  "--replay,a.replay,--replay,b.replay" "--replay is given twice")
while(bad_arguments)
  list(POP_FRONT bad_arguments arguments message)
  string(REPLACE "," " " shown "${arguments}")
  string(REPLACE "," ";" arguments "${arguments}")
  if(arguments STREQUAL "none")
    set(arguments "")
  endif()
  run_sim(${scratch}/empty.txt out code err ${arguments})
  string(FIND "${err}" "stage-sim: ${message}" said)
  if(NOT code EQUAL 2 OR said EQUAL -1 OR NOT err MATCHES "usage: stage-sim" OR NOT out STREQUAL "")
    message(SEND_ERROR "'stage-sim ${shown}': exit ${code}, stderr '${err}', stdout '${out}'")
  endif()
endwhile()

# --help: the usage on stdout, exit 0, whatever else is on the line.
run_sim(${scratch}/empty.txt out code err --seed x --help)
if(NOT code EQUAL 0 OR NOT out MATCHES "^usage: stage-sim" OR NOT err STREQUAL "")
  message(SEND_ERROR "--help: exit ${code}, stderr '${err}', stdout '${out}'")
endif()

# An endless input: the run reads what its frames need and stops after --frames. (The time limit only
# ends a hang; it is far above any run.)
execute_process(COMMAND yes 0x4 COMMAND ${STAGE_SIM} --seed 42 --character cow --frames 200
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE codes TIMEOUT 300)
string(REGEX MATCHALL "[^\n]+" trace "${out}")
list(LENGTH trace count)
if(NOT count EQUAL 201 OR NOT out MATCHES "F 200 [^\n]*\nend 4\n$")
  message(SEND_ERROR "endless input: ${count} lines (want 200 frames and the end line), status ${codes}: ${err}")
endif()

# A huge bad line is quoted only in part.
string(REPEAT "7" 1000000 huge)
file(WRITE ${scratch}/huge-line.txt "0\n0\n${huge}\n")
run_sim(${scratch}/huge-line.txt out code err --seed 42 --character cow)
string(LENGTH "${err}" err_length)
if(NOT code EQUAL 2 OR NOT err MATCHES "input line 3: \"7777" OR err_length GREATER 200)
  string(SUBSTRING "${err}" 0 300 shown)
  message(SEND_ERROR "a huge bad line: exit ${code}, ${err_length} bytes of stderr: '${shown}'")
endif()

# A bad input line stops the tool at the frame that would read it; the frames before it are printed.
foreach(bad "hello" "0x80000000" "escape 0x4" "-1")
  file(WRITE ${scratch}/bad-input.txt "0x4\n${bad}\n0x4\n")
  run_sim(${scratch}/bad-input.txt out code err --seed 42 --character cow)
  if(NOT code EQUAL 2 OR NOT err MATCHES "input line 2: \"" OR NOT out MATCHES "^F 1 [^\n]*\n$")
    message(SEND_ERROR "the bad line '${bad}': exit ${code}, stderr '${err}', stdout '${out}'")
  endif()
endforeach()

# Nothing held until line 182, then Right: the intro's 181 frames are presented, the 182nd frame
# (Elapsed > 3 s with input) reads line 182 and ends the intro unpresented, and the run's first frame,
# the 182nd presented, reads line 183 and steps right. The window closes after frame 185.
set(lines "")
foreach(i RANGE 1 181)
  string(APPEND lines "0\n")
endforeach()
foreach(i RANGE 182 190)
  string(APPEND lines "0x4\n")
endforeach()
file(WRITE ${scratch}/walk.txt "${lines}")
run_sim(${scratch}/walk.txt out code err --seed 42 --character cow --frames 185)
if(NOT code EQUAL 0)
  message(SEND_ERROR "walk: exit ${code}: ${err}")
endif()
string(REGEX MATCHALL "[^\n]+" trace "${out}")
list(LENGTH trace count)
if(NOT count EQUAL 186)
  message(SEND_ERROR "walk: ${count} lines, want 185 frames and the end line")
endif()
set(g "[-0-9.e+]+")
set(wanted
  0 "^F 1 0 300 0 0 0 20 0 0 0 ${g} 0 0 0 [0-9]+ ${g} ${g} - - -$"
  180 "^F 181 0 300 "
  181 "^F 182 1 306 0 0 0 20 1 0 0 "
  184 "^F 185 1 324 "
  185 "^end 4$")
while(wanted)
  list(POP_FRONT wanted index pattern)
  list(GET trace ${index} line)
  if(NOT line MATCHES "${pattern}")
    message(SEND_ERROR "walk: line ${index} '${line}' does not match '${pattern}'")
  endif()
endwhile()

# `escape` on line 186 ends the run in the frame that reads it, unpresented: 184 frames.
string(REGEX REPLACE "^((0\n)+(0x4\n)(0x4\n)(0x4\n)(0x4\n))0x4\n" "\\1escape\n" lines_quit "${lines}")
file(WRITE ${scratch}/quit.txt "${lines_quit}")
run_sim(${scratch}/quit.txt quit code err --seed 42 --character cow)
if(NOT code EQUAL 0 OR NOT quit MATCHES "\nF 184 1 318 [^\n]*\nend 4\n$")
  string(REGEX MATCH "[^\n]*\n[^\n]*\n$" quit_end "${quit}")
  message(SEND_ERROR "escape on line 186: exit ${code}, ${err}, the trace ends '${quit_end}'")
endif()

# The same seed and input replay exactly; another seed makes another storm.
run_sim(${scratch}/walk.txt again code err --seed 42 --character cow --frames 185)
if(NOT again STREQUAL out)
  message(SEND_ERROR "walk: a second replay differs")
endif()
run_sim(${scratch}/walk.txt other code err --seed 43 --character cow --frames 185)
if(other STREQUAL out)
  message(SEND_ERROR "walk: seeds 42 and 43 gave the same trace")
endif()

# --replay: a file that is not a replay is refused before anything runs.
file(WRITE ${scratch}/not-a.replay "0x4\n0x4\n")
run_sim(${scratch}/empty.txt out code err --replay ${scratch}/not-a.replay)
if(NOT code EQUAL 2 OR NOT err MATCHES "^stage-sim: .*not-a.replay: not a barnstorm replay, nor a link to a run\n$" OR NOT out STREQUAL "")
  message(SEND_ERROR "--replay of a bad file: exit ${code}, stderr '${err}', stdout '${out}'")
endif()

# The whole game the benchmark plays back, recorded in a window as the first game of a run (seed 2):
# its replay and its command lines fed to stage-sim with the seed give the same trace, to the ending.
if(REPLAY)
  run_sim(${scratch}/empty.txt replayed code err --replay ${REPLAY})
  if(NOT code EQUAL 0)
    message(SEND_ERROR "--replay ${REPLAY}: exit ${code}: ${err}")
  endif()
  file(STRINGS ${REPLAY} command_lines REGEX "^((0x)?[0-9a-fA-F]+|escape)$")
  list(JOIN command_lines "\n" command_text)
  file(WRITE ${scratch}/whole-game.txt "${command_text}\n")
  run_sim(${scratch}/whole-game.txt simulated code err --seed 2 --character cow)
  if(NOT replayed STREQUAL simulated)
    message(SEND_ERROR "--replay ${REPLAY} and its command lines with seed 2 give different traces")
  endif()
  if(NOT replayed MATCHES "\nF [0-9]+ 3 [^\n]*\nend 0\n$")
    message(SEND_ERROR "--replay ${REPLAY} does not end with the boss run's ending")
  endif()
  # With a ghost of the same game and the timer drawn beside it, the very same trace; a ghost whose
  # replay does not play back as recorded is refused before anything runs.
  run_sim(${scratch}/empty.txt with_extras code err --replay ${REPLAY} --ghost ${REPLAY} --timer)
  if(NOT code EQUAL 0 OR NOT with_extras STREQUAL replayed)
    message(SEND_ERROR "--replay ${REPLAY} with a ghost and the timer: exit ${code}, ${err}, another trace")
  endif()
  file(READ ${REPLAY} replay_text)
  # Its first command taken out, and its count kept honest: the file reads, but runs out of commands.
  string(FIND "${replay_text}" "\n0x14\n" first)
  math(EXPR after "${first} + 5")
  string(SUBSTRING "${replay_text}" 0 ${first} head)
  string(SUBSTRING "${replay_text}" ${after} -1 tail)
  string(REGEX REPLACE "end ending [0-9]+" "end ending 5582" cut_text "${head}${tail}")
  file(WRITE ${scratch}/cut.replay "${cut_text}")
  run_sim(${scratch}/empty.txt none code err --replay ${REPLAY} --ghost ${scratch}/cut.replay)
  if(NOT code EQUAL 2 OR NOT err MATCHES "^stage-sim: --ghost: .*cut.replay does not play back as recorded \\(" OR
     NOT none STREQUAL "")
    message(SEND_ERROR "a ghost that does not play back: exit ${code}, stderr '${err}', stdout '${none}'")
  endif()
endif()

# A trace that cannot be written whole, to a full disk (/dev/full) or into a file-size limit reached
# midway, is said on stderr with exit 1, never taken for the whole trace. (A Windows program under
# Wine, -DWINDOWS_PROGRAM=ON, words the reason its own way; a file-size limit would end Wine itself.)
find_program(PRLIMIT prlimit)
set(full_cases "/dev/full" "No space left on device")
if(WINDOWS_PROGRAM)
  set(full_cases "/dev/full" "[^)]+")
elseif(PRLIMIT)
  list(APPEND full_cases "${scratch}/limited.txt" "File too large")
endif()
while(full_cases)
  list(POP_FRONT full_cases target reason)
  set(wrap "")
  if(target MATCHES "limited")
    set(wrap ${PRLIMIT} --fsize=65536)
  endif()
  execute_process(COMMAND ${wrap} ${STAGE_SIM} --seed 42 --character cow --frames 3000
    INPUT_FILE ${scratch}/empty.txt OUTPUT_FILE ${target} ERROR_VARIABLE err RESULT_VARIABLE code)
  if(NOT code STREQUAL "1" OR NOT err MATCHES "^stage-sim: the trace could not be written whole \\(${reason}\\)\n$")
    message(SEND_ERROR "a trace into ${target}: exit ${code}, stderr '${err}'")
  endif()
endwhile()

# A replay as large as a replay may be plays in the same small memory as a short one: its commands
# are read from the file as they are played, never held all at once (8 million commands here). The
# animal is told to leave at once (escape) so that the stage ends after a few thousand frames instead
# of standing through 8 million; the playback is then told of as not as recorded, exit 1.
find_program(TIME_PROGRAM time PATHS /usr/bin NO_DEFAULT_PATH)
if(TIME_PROGRAM AND REPLAY)
  file(STRINGS ${REPLAY} header REGEX "^[a-z]")
  list(FILTER header EXCLUDE REGEX "^(end |escape)")
  list(JOIN header "\n" header_text)
  set(peaks "")
  foreach(count 3 8000000)
    math(EXPR rest "${count} - 1")
    string(REPEAT "0\n" ${rest} body)
    string(PREPEND body "escape\n")
    file(WRITE ${scratch}/many-${count}.replay "${header_text}\n${body}end died ${count}\n")
    set(body "")
    execute_process(COMMAND ${TIME_PROGRAM} -f "peak %M" ${STAGE_SIM} --replay ${scratch}/many-${count}.replay
      OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE code)
    if(NOT err MATCHES "peak ([0-9]+)" OR NOT err MATCHES "did not play back as recorded")
      message(SEND_ERROR "a replay of ${count} commands: exit ${code}, stderr '${err}'")
    endif()
    string(REGEX MATCH "peak ([0-9]+)" peak "${err}")
    list(APPEND peaks ${CMAKE_MATCH_1})
  endforeach()
  list(GET peaks 0 small)
  list(GET peaks 1 large)
  math(EXPR grown "${large} - ${small}")
  if(grown GREATER 32768)
    message(SEND_ERROR "8 million commands took ${grown} kB more than 3 (peaks ${small} and ${large} kB)")
  endif()
  file(REMOVE ${scratch}/many-8000000.replay)
endif()
