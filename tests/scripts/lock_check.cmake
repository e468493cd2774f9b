# Two runs of scripts/run-tests.sh in one checkout: while one holds the
# checkout's lock the other says so and, told not to wait or after its time to
# wait, gives up with a non-zero status before it builds anything. Runs a copy
# of the scripts in a folder of its own, so that it never waits for (or starts)
# a real run; flock(1) plays the first run.
# Settings: SOURCE_DIR, WORK_DIR.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(COPY "${SOURCE_DIR}/scripts" DESTINATION "${WORK_DIR}")
set(lock "${WORK_DIR}/.run-tests.lock")
set(script "${WORK_DIR}/scripts/run-tests.sh")

# second_run(<wait> <hold the lock?> <status var> <output var>)
function(second_run wait held status_var out_var)
  if(held)
    set(holder flock -n "${lock}")
  else()
    set(holder "")
  endif()
  execute_process(COMMAND ${holder} ${CMAKE_COMMAND} -E env BEAM_LOCK_WAIT=${wait} "${script}"
    WORKING_DIRECTORY "${WORK_DIR}" INPUT_FILE /dev/null TIMEOUT 30
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${status_var} "${status}" PARENT_SCOPE)
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# The lock free: the run takes it, records itself and goes on to the style
# checks (where this copy, outside a git checkout's sources, stops).
second_run(0 FALSE status out)
if(NOT out MATCHES "== style: clang-format" OR out MATCHES "Another scripts/run-tests.sh")
  message(FATAL_ERROR "With the lock free the run did not start (${status}):\n${out}")
endif()
file(READ "${lock}" record)
if(NOT record MATCHES "^pid [0-9]+, started ")
  message(FATAL_ERROR "The lock file does not name its holder: ${record}")
endif()

# The lock held, no waiting: says so and gives up at once.
second_run(0 TRUE status out)
if(status EQUAL 0 OR NOT out MATCHES "Another scripts/run-tests.sh \\(pid [0-9]+, started [^)]*\\) is running in this checkout"
   OR NOT out MATCHES "Not waiting" OR out MATCHES "== ")
  message(FATAL_ERROR "With the lock held the second run did not refuse (${status}):\n${out}")
endif()

# The lock held for longer than the second run waits: it waits, then gives up.
string(TIMESTAMP before "%s")
second_run(2 TRUE status out)
string(TIMESTAMP after "%s")
math(EXPR waited "${after} - ${before}")
if(status EQUAL 0 OR NOT out MATCHES "Waiting up to 2 s" OR NOT out MATCHES "giving up"
   OR out MATCHES "== " OR waited LESS 2)
  message(FATAL_ERROR "The second run did not wait 2 s and give up (${status}, ${waited} s):\n${out}")
endif()
