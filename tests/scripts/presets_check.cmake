# The presets of CMakePresets.json give every option a run depends on, and
# their test steps fail when they find no tests:
# - a build folder configured with the opposite options (as an old run, or the
#   demo's preset, leaves it) is configured by each preset to its own options
#   and then has tests;
# - each workflow preset run on a project without tests fails, where a plain
#   ctest says "No tests were found!!!" and exits 0.
# Settings: SOURCE_DIR, WORK_DIR, GENERATOR.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")

include("${CMAKE_CURRENT_LIST_DIR}/../support/RunChecked.cmake")

# preset | the stale folder's options, each the opposite of the preset's
set(stale_default -DCMAKE_BUILD_TYPE=Debug -DBEAM_BUILD_TESTS=OFF -DBEAM_BUILD_BENCHMARKS=OFF
  -DBEAM_SANITIZE=ON -DBUILD_SHARED_LIBS=ON)
set(stale_asan -DCMAKE_BUILD_TYPE=Release -DBEAM_BUILD_TESTS=OFF -DBEAM_BUILD_BENCHMARKS=ON
  -DBEAM_SANITIZE=OFF -DBUILD_SHARED_LIBS=ON)
set(want_default "CMAKE_BUILD_TYPE:STRING=RelWithDebInfo;BEAM_BUILD_TESTS:BOOL=ON"
  "BEAM_BUILD_BENCHMARKS:BOOL=ON;BEAM_SANITIZE:BOOL=OFF;BUILD_SHARED_LIBS:BOOL=OFF")
set(want_asan "CMAKE_BUILD_TYPE:STRING=Debug;BEAM_BUILD_TESTS:BOOL=ON"
  "BEAM_BUILD_BENCHMARKS:BOOL=OFF;BEAM_SANITIZE:BOOL=ON;BUILD_SHARED_LIBS:BOOL=OFF")

foreach(preset default asan)
  set(build "${WORK_DIR}/stale-${preset}")
  run("Configuring a stale folder" DIR "${SOURCE_DIR}" COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}"
    -B "${build}" -G "${GENERATOR}" ${stale_${preset}})
  run("Configuring it with the preset ${preset}" DIR "${SOURCE_DIR}"
    COMMAND ${CMAKE_COMMAND} --preset ${preset} -B "${build}")
  file(STRINGS "${build}/CMakeCache.txt" cache REGEX "^(CMAKE_BUILD_TYPE|BEAM_[A-Z_]+|BUILD_SHARED_LIBS):")
  foreach(entry IN LISTS want_${preset})
    if(NOT entry IN_LIST cache)
      list(JOIN cache "\n  " got)
      message(FATAL_ERROR "The preset ${preset} left the stale folder without ${entry}:\n  ${got}")
    endif()
  endforeach()
  run("Listing the tests" OUTPUT tests COMMAND ${CMAKE_CTEST_COMMAND} --test-dir "${build}" -N)
  if(NOT tests MATCHES "Total Tests: [1-9]")
    message(FATAL_ERROR "After the preset ${preset} the stale folder has no tests:\n${tests}")
  endif()
endforeach()

# A project without tests, with this project's presets.
set(empty "${WORK_DIR}/no-tests")
file(MAKE_DIRECTORY "${empty}")
file(COPY "${SOURCE_DIR}/CMakePresets.json" DESTINATION "${empty}")
file(WRITE "${empty}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(NoTests LANGUAGES NONE)
enable_testing()
")
foreach(preset default asan)
  execute_process(COMMAND ${CMAKE_COMMAND} --workflow --preset ${preset}
    WORKING_DIRECTORY "${empty}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(status EQUAL 0 OR NOT out MATCHES "No tests were found")
    message(FATAL_ERROR
      "The workflow preset ${preset} did not fail on a project without tests (${status}):\n${out}")
  endif()
endforeach()
