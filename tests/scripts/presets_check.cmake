# The presets of CMakePresets.json give every option a run depends on, and
# their test steps fail when they find no tests:
# - a build folder configured with the opposite options and the default
#   compiler (as an old run, or the demo's preset, leaves it) is configured by
#   the preset of each workflow preset that runs tests to its own options and
#   compiler, and then has tests;
# - each such workflow preset run on a project without tests fails, where a
#   plain ctest says "No tests were found!!!" and exits 0.
# Settings: SOURCE_DIR, WORK_DIR, GENERATOR.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")

include("${CMAKE_CURRENT_LIST_DIR}/../support/RunChecked.cmake")

# The presets that a workflow preset configures, each with its own options
# (the cache variables that name a build type, a library kind or one of ours),
# read from CMakePresets.json so that a new preset is checked as well.
file(READ "${SOURCE_DIR}/CMakePresets.json" presets_json)
string(JSON workflow_count LENGTH "${presets_json}" workflowPresets)
string(JSON configure_count LENGTH "${presets_json}" configurePresets)
set(workflows "")
set(checked "")
math(EXPR last_workflow "${workflow_count} - 1")
math(EXPR last_configure "${configure_count} - 1")
foreach(w RANGE ${last_workflow})
  string(JSON workflow GET "${presets_json}" workflowPresets ${w} name)
  string(JSON preset GET "${presets_json}" workflowPresets ${w} steps 0 name)
  # Only the workflows that run tests: a test step must find some.
  string(JSON steps LENGTH "${presets_json}" workflowPresets ${w} steps)
  math(EXPR last_step "${steps} - 1")
  set(tests_step OFF)
  foreach(k RANGE ${last_step})
    string(JSON type GET "${presets_json}" workflowPresets ${w} steps ${k} type)
    if(type STREQUAL "test")
      set(tests_step ON)
    endif()
  endforeach()
  if(NOT tests_step)
    continue()
  endif()
  list(APPEND workflows "${workflow}")
  list(APPEND checked "${preset}")
  set(variables "{}")
  foreach(c RANGE ${last_configure})
    string(JSON name GET "${presets_json}" configurePresets ${c} name)
    if(name STREQUAL preset)
      string(JSON variables ERROR_VARIABLE inherited
        GET "${presets_json}" configurePresets ${c} cacheVariables)
      if(inherited)
        message(FATAL_ERROR "The preset ${preset} gives no options of its own: every preset a "
          "workflow runs tests of names each option, so that a stale folder cannot change it")
      endif()
    endif()
  endforeach()
  # The stale folder holds the opposite of each option: OFF for ON, another
  # build type.
  set(stale_${preset} "")
  set(want_${preset} "")
  set(compiler_${preset} "")
  string(JSON variable_count LENGTH "${variables}")
  math(EXPR last_variable "${variable_count} - 1")
  foreach(v RANGE ${last_variable})
    string(JSON variable MEMBER "${variables}" ${v})
    string(JSON value GET "${variables}" "${variable}")
    if(value STREQUAL "ON" OR value STREQUAL "OFF")
      list(APPEND want_${preset} "${variable}:BOOL=${value}")
      if(value STREQUAL "ON")
        list(APPEND stale_${preset} "-D${variable}=OFF")
      else()
        list(APPEND stale_${preset} "-D${variable}=ON")
      endif()
    elseif(variable STREQUAL "CMAKE_CXX_COMPILER")
      # The stale folder has the preset's compiler: CMake deletes the cache
      # of a folder whose compiler changes and configures it with the
      # project's defaults, the preset's values lost (a second configure
      # would set them), so a folder of another compiler is another build.
      set(compiler_${preset} "${value}")
      list(APPEND stale_${preset} "-D${variable}=${value}")
    elseif(variable STREQUAL "CMAKE_BUILD_TYPE")
      list(APPEND want_${preset} "${variable}:STRING=${value}")
      if(value STREQUAL "Debug")
        list(APPEND stale_${preset} "-D${variable}=Release")
      else()
        list(APPEND stale_${preset} "-D${variable}=Debug")
      endif()
    endif()
  endforeach()
  if(NOT want_${preset} MATCHES "BEAM_BUILD_(TESTS|FUZZERS):BOOL=ON")
    message(FATAL_ERROR "The workflow preset ${workflow} configures ${preset}, which builds no tests")
  endif()
endforeach()

foreach(preset IN LISTS checked)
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
  if(compiler_${preset})
    file(STRINGS "${build}/CMakeCache.txt" compiler REGEX "^CMAKE_CXX_COMPILER:")
    string(REGEX REPLACE "^[^=]*=" "" compiler "${compiler}")
    get_filename_component(got "${compiler}" NAME)
    get_filename_component(want "${compiler_${preset}}" NAME)
    if(NOT got STREQUAL want)
      message(FATAL_ERROR "The preset ${preset} left the stale folder with the compiler ${compiler}")
    endif()
  endif()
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
foreach(preset IN LISTS workflows)
  execute_process(COMMAND ${CMAKE_COMMAND} --workflow --preset ${preset}
    WORKING_DIRECTORY "${empty}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(status EQUAL 0 OR NOT out MATCHES "No tests were found")
    message(FATAL_ERROR
      "The workflow preset ${preset} did not fail on a project without tests (${status}):\n${out}")
  endif()
endforeach()
