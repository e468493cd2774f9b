# run(<what> [OUTPUT <var>] [DIR <folder>] COMMAND <command>...): runs the
# command (in folder when given) and stops the script with its output when it
# fails; OUTPUT takes what it printed. Included by the CMake scripts that the
# package and test-command checks run with cmake -P.
function(run what)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "OUTPUT;DIR" "COMMAND")
  execute_process(COMMAND ${arg_COMMAND} WORKING_DIRECTORY "${arg_DIR}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    list(JOIN arg_COMMAND " " line)
    message(FATAL_ERROR "${what} failed (${status}):\n  ${line}\n${out}")
  endif()
  if(arg_OUTPUT)
    set(${arg_OUTPUT} "${out}" PARENT_SCOPE)
  endif()
endfunction()
