# Writes and installs beamnode.pc. The engine has no pkg-config file of its
# own on Debian, so its include folder and library go straight into Cflags and
# Libs. The prefix is found from the file's own place (${pcfiledir}), so the
# file stays right when the tree is installed with cmake --install --prefix.
set(BEAMNODE_PC_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
file(RELATIVE_PATH BEAMNODE_PC_PREFIX
  "${CMAKE_INSTALL_PREFIX}/${BEAMNODE_PC_DIR}" "${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "/$" "" BEAMNODE_PC_PREFIX "${BEAMNODE_PC_PREFIX}")

foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(BEAMNODE_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(BEAMNODE_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()

# The engine's folders, left out where the compiler looks anyway. Its headers
# come in as system headers (-isystem), as through the CMake package, so that
# their own warnings stay out of a game's build.
set(BEAMNODE_PC_ENGINE_CFLAGS "")
if(NOT Irrlicht_INCLUDE_DIR IN_LIST CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
  set(BEAMNODE_PC_ENGINE_CFLAGS "-isystem ${Irrlicht_INCLUDE_DIR}")
endif()
get_filename_component(_beamnode_engine_libdir "${Irrlicht_LIBRARY}" DIRECTORY)
set(BEAMNODE_PC_ENGINE_LIBS "-lIrrlicht")
if(NOT _beamnode_engine_libdir IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
  set(BEAMNODE_PC_ENGINE_LIBS "-L${_beamnode_engine_libdir} -lIrrlicht")
endif()

configure_file("${CMAKE_CURRENT_LIST_DIR}/beamnode.pc.in"
  "${CMAKE_CURRENT_BINARY_DIR}/beamnode.pc" @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/beamnode.pc" DESTINATION "${BEAMNODE_PC_DIR}")
