# One step of the package checks, run by ctest as
#   cmake -DSTEP=<step> -DKIND=static|shared -D<setting>=... -P package_check.cmake
# Settings: SOURCE_DIR (this project), CONSUMER_DIR (the game), WORK_DIR (a
# folder for prefixes and builds), BUILD_DIR, CONFIG and BUILD_KIND (the build
# under test: static, shared, or none when its objects carry the sanitizers),
# GENERATOR, CXX, LIBDIR and INCLUDEDIR (as installed), HEADERS (file names),
# ENGINE_INCLUDE_DIR (the engine's headers).
#
# Steps:
#   install        the library into WORK_DIR/<kind>: from the build under test
#                  when it is of that kind, else from a build of the library
#                  alone (no demo, examples, tests or benchmarks; no X11,
#                  GoogleTest, Google Benchmark or OpenGL); checks the
#                  installed files
#   find_package   the game finds the installed package, builds and runs
#   pkg_config     the game is compiled with pkg-config's flags and runs
#   add_subdirectory  the game adds the source tree: the library alone, its
#                  public headers only on the game's include path
#   no_demo        the installed library and headers hold nothing of the demo
cmake_minimum_required(VERSION 3.25)

set(prefix "${WORK_DIR}/${KIND}")
string(REPLACE "," ";" HEADERS "${HEADERS}")

include("${CMAKE_CURRENT_LIST_DIR}/../support/RunChecked.cmake")

# None of the packages that only the tests, the benchmarks and the demo's
# window tools need: the library and a game using it must build without them.
set(only_the_engine -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_DISABLE_FIND_PACKAGE_OpenGL=ON)

# configure(<build> <source> <cache settings>...): a fresh build folder, with
# a query for CMake's file API, which expect_targets and expect_includes read.
function(configure build source)
  file(REMOVE_RECURSE "${build}")
  file(WRITE "${build}/.cmake/api/v1/query/codemodel-v2" "")
  run("Configuring ${source}" COMMAND ${CMAKE_COMMAND} -S "${source}" -B "${build}"
    -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX}" ${ARGN})
endfunction()

# codemodel(<build> <variable>): the build's code model from CMake's file API.
function(codemodel build variable)
  file(GLOB index "${build}/.cmake/api/v1/reply/index-*.json")
  file(READ "${index}" json)
  string(JSON file GET "${json}" reply codemodel-v2 jsonFile)
  file(READ "${build}/.cmake/api/v1/reply/${file}" json)
  set(${variable} "${json}" PARENT_SCOPE)
endfunction()

# expect_targets(<build> <target>...): the build has exactly these targets.
function(expect_targets build)
  codemodel("${build}" json)
  string(JSON count LENGTH "${json}" configurations 0 targets)
  set(targets "")
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON name GET "${json}" configurations 0 targets ${i} name)
    list(APPEND targets "${name}")
  endforeach()
  list(SORT targets)
  set(expected ${ARGN})
  list(SORT expected)
  if(NOT targets STREQUAL expected)
    message(FATAL_ERROR "The build in ${build} has the targets ${targets}, not just ${expected}")
  endif()
endfunction()

# expect_includes(<build> <target> <folder>): the target is compiled with
# folder as its only include folder besides system ones (the engine's).
function(expect_includes build target folder)
  codemodel("${build}" json)
  string(JSON count LENGTH "${json}" configurations 0 targets)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON name GET "${json}" configurations 0 targets ${i} name)
    if(name STREQUAL target)
      string(JSON file GET "${json}" configurations 0 targets ${i} jsonFile)
    endif()
  endforeach()
  file(READ "${build}/.cmake/api/v1/reply/${file}" json)
  set(plain "")
  set(system "")
  string(JSON groups LENGTH "${json}" compileGroups)
  math(EXPR last_group "${groups} - 1")
  foreach(g RANGE ${last_group})
    string(JSON includes ERROR_VARIABLE none LENGTH "${json}" compileGroups ${g} includes)
    if(none)
      continue()
    endif()
    math(EXPR last_include "${includes} - 1")
    foreach(k RANGE ${last_include})
      string(JSON path GET "${json}" compileGroups ${g} includes ${k} path)
      string(JSON is_system ERROR_VARIABLE plain_one GET "${json}" compileGroups ${g} includes ${k} isSystem)
      if(is_system STREQUAL "ON" OR is_system STREQUAL "true")
        list(APPEND system "${path}")
      else()
        list(APPEND plain "${path}")
      endif()
    endforeach()
  endforeach()
  if(NOT plain STREQUAL folder)
    message(FATAL_ERROR "${target} is compiled with the include folders ${plain}, not just ${folder}")
  endif()
  if(NOT system)
    message(FATAL_ERROR "${target} has no system include folder: the engine's headers are not system headers")
  endif()
endfunction()

function(build_and_run_game build)
  run("Building the game" COMMAND ${CMAKE_COMMAND} --build "${build}" --parallel 2)
  run_game("${build}/game")
endfunction()

function(run_game program)
  run("Running the game" OUTPUT out
    COMMAND ${CMAKE_COMMAND} -E env "LD_LIBRARY_PATH=${prefix}/${LIBDIR}" "${program}")
  if(NOT out MATCHES "beam drawn")
    message(FATAL_ERROR "The game did not draw its beam:\n${out}")
  endif()
  message(STATUS "${out}")
endfunction()

# The files under the prefix are exactly those of one library install.
function(expect_installed)
  if(KIND STREQUAL "shared")
    set(libraries libbeamnode.so libbeamnode.so.1 libbeamnode.so.1.0)
  else()
    set(libraries libbeamnode.a)
  endif()
  set(expected "")
  foreach(header IN LISTS HEADERS)
    list(APPEND expected "${INCLUDEDIR}/beamnode/${header}")
  endforeach()
  foreach(library IN LISTS libraries)
    list(APPEND expected "${LIBDIR}/${library}")
  endforeach()
  string(TOLOWER "${CONFIG}" config)
  if(config STREQUAL "")
    set(config noconfig)
  endif()
  foreach(file BeamNodeConfig.cmake BeamNodeConfigVersion.cmake BeamNodeTargets.cmake
               BeamNodeTargets-${config}.cmake FindIrrlicht.cmake)
    list(APPEND expected "${LIBDIR}/cmake/BeamNode/${file}")
  endforeach()
  list(APPEND expected "${LIBDIR}/pkgconfig/beamnode.pc" "${DATADIR}/beamnode/beam.png")
  list(SORT expected)

  file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${prefix}" "${prefix}/*")
  list(SORT installed)
  if(NOT installed STREQUAL expected)
    list(JOIN installed "\n  " got)
    list(JOIN expected "\n  " want)
    message(FATAL_ERROR "Installed:\n  ${got}\nexpected:\n  ${want}")
  endif()
endfunction()

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE "${prefix}")
  if(KIND STREQUAL BUILD_KIND)
    # What a person gets from cmake --install on the build under test.
    set(build "${BUILD_DIR}")
  else()
    # A build of the library alone, as a distribution would make it.
    set(CONFIG Release)
    set(build "${WORK_DIR}/${KIND}-build")
    if(KIND STREQUAL "shared")
      set(shared ON)
    else()
      set(shared OFF)
    endif()
    # Configured with the X11 headers, GoogleTest, Google Benchmark and
    # OpenGL hidden: the library alone needs only the engine.
    configure("${build}" "${SOURCE_DIR}" -DCMAKE_BUILD_TYPE=${CONFIG} -DBUILD_SHARED_LIBS=${shared}
      -DBEAM_BUILD_TESTS=OFF -DBEAM_BUILD_BENCHMARKS=OFF -DBEAM_BUILD_DEMO=OFF
      -DBEAM_BUILD_EXAMPLES=OFF -DBEAM_SANITIZE=OFF ${only_the_engine}
      "-DCMAKE_INSTALL_LIBDIR=${LIBDIR}" "-DCMAKE_INSTALL_INCLUDEDIR=${INCLUDEDIR}")
    expect_targets("${build}" beamnode)
    run("Building the ${KIND} library" COMMAND ${CMAKE_COMMAND} --build "${build}" --parallel 4)
  endif()
  run("Installing" COMMAND ${CMAKE_COMMAND} --install "${build}" --config "${CONFIG}"
    --prefix "${prefix}")
  expect_installed()
  if(KIND STREQUAL "shared")
    run("Reading the library's header" OUTPUT dynamic
      COMMAND readelf -d "${prefix}/${LIBDIR}/libbeamnode.so.1.0")
    if(NOT dynamic MATCHES "Library soname: \\[libbeamnode\\.so\\.1\\]")
      message(FATAL_ERROR "libbeamnode.so.1.0 is not named libbeamnode.so.1:\n${dynamic}")
    endif()
  endif()

elseif(STEP STREQUAL "find_package")
  set(build "${WORK_DIR}/find-package-${KIND}")
  # Only the prefix may provide the package: no package registry, no system folders.
  configure("${build}" "${CONSUMER_DIR}" -DGAME_BEAM_FROM=find_package -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_PREFIX_PATH=${prefix}" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF)
  file(STRINGS "${build}/CMakeCache.txt" found REGEX "^BeamNode_DIR:")
  if(NOT found STREQUAL "BeamNode_DIR:PATH=${prefix}/${LIBDIR}/cmake/BeamNode")
    message(FATAL_ERROR "The package came from elsewhere: ${found}")
  endif()
  build_and_run_game("${build}")
  if(KIND STREQUAL "shared")
    run("Reading the game's header" OUTPUT dynamic COMMAND readelf -d "${build}/game")
    if(NOT dynamic MATCHES "libbeamnode\\.so\\.1")
      message(FATAL_ERROR "The game does not load libbeamnode.so.1:\n${dynamic}")
    endif()
  endif()

elseif(STEP STREQUAL "pkg_config")
  set(build "${WORK_DIR}/pkg-config-${KIND}")
  file(REMOVE_RECURSE "${build}")
  file(MAKE_DIRECTORY "${build}")
  set(ENV{PKG_CONFIG_PATH} "${prefix}/${LIBDIR}/pkgconfig")
  run("pkg-config --cflags" OUTPUT cflags COMMAND pkg-config --cflags beamnode)
  # The engine's headers are system headers: their warnings stay out of the game's build.
  if(cflags MATCHES "-I[ ]*${ENGINE_INCLUDE_DIR}( |\n|$)")
    message(FATAL_ERROR "beamnode.pc gives the engine's headers as plain headers: ${cflags}")
  endif()
  run("pkg-config --libs" OUTPUT libs COMMAND pkg-config --libs beamnode)
  separate_arguments(cflags UNIX_COMMAND "${cflags}")
  separate_arguments(libs UNIX_COMMAND "${libs}")
  run("Compiling the game with pkg-config's flags" COMMAND "${CXX}" -std=c++17
    ${cflags} "${CONSUMER_DIR}/game.cpp" -o "${build}/game" ${libs})
  run_game("${build}/game")

elseif(STEP STREQUAL "add_subdirectory")
  set(build "${WORK_DIR}/add-subdirectory")
  # The game has none of the test or window packages: the library must need none.
  configure("${build}" "${CONSUMER_DIR}" -DGAME_BEAM_FROM=add_subdirectory
    "-DGAME_BEAM_SOURCE_DIR=${SOURCE_DIR}" ${only_the_engine})
  # Only the game and the library are targets, and the game sees only the
  # library's public headers (the engine's as system headers).
  expect_targets("${build}" beamnode game)
  expect_includes("${build}" game "${SOURCE_DIR}/beamnode/include")

  # The game's cache keeps its own settings: no build type, no options of ours.
  file(STRINGS "${build}/CMakeCache.txt" cache)
  foreach(entry IN LISTS cache)
    if(entry MATCHES "^CMAKE_BUILD_TYPE:STRING=." OR entry MATCHES "^BEAM_[A-Z_]+:")
      message(FATAL_ERROR "The library set the game's cache entry ${entry}")
    endif()
  endforeach()

  # The game lands in its own build folder (no output folder set for it) and runs.
  build_and_run_game("${build}")

  run("Listing the game's tests" OUTPUT tests COMMAND ${CMAKE_CTEST_COMMAND} --test-dir "${build}" -N)
  if(NOT tests MATCHES "Total Tests: 0")
    message(FATAL_ERROR "The library registered tests in the game's build:\n${tests}")
  endif()

elseif(STEP STREQUAL "no_demo")
  foreach(kind static shared)
    set(prefix "${WORK_DIR}/${kind}")
    if(kind STREQUAL "shared")
      set(library "${prefix}/${LIBDIR}/libbeamnode.so")
      set(dynamic --dynamic)
    else()
      set(library "${prefix}/${LIBDIR}/libbeamnode.a")
      set(dynamic "")
    endif()
    run("Listing the symbols of ${library}" OUTPUT symbols
      COMMAND nm -C --defined-only ${dynamic} "${library}")
    if(NOT symbols MATCHES "irr::scene::CBeamSceneNode::setLine\\(")
      message(FATAL_ERROR "${library} does not define the beam node:\n${symbols}")
    endif()
    if(symbols MATCHES "irr::demo::")
      string(REGEX MATCHALL "[^\n]*irr::demo::[^\n]*" demo "${symbols}")
      list(JOIN demo "\n  " demo)
      message(FATAL_ERROR "${library} holds the demo's code:\n  ${demo}")
    endif()
    file(GLOB headers "${prefix}/${INCLUDEDIR}/beamnode/*")
    foreach(header IN LISTS headers)
      file(READ "${header}" text)
      if(text MATCHES "#include[ \t]*[\"<]Demo\\.h|namespace demo|demo::")
        message(FATAL_ERROR "${header} names the demo")
      endif()
    endforeach()
  endforeach()

else()
  message(FATAL_ERROR "Unknown step '${STEP}'")
endif()
