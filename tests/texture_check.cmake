# Writes the beam's texture with make_beam_texture and compares it with the
# committed data/beam.png, byte for byte.
# Arguments: -DTOOL=<make_beam_texture> -DREFERENCE=<data/beam.png> -DOUTPUT=<file>
execute_process(COMMAND "${TOOL}" "${OUTPUT}" RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_beam_texture failed with status ${status}")
endif()
file(SHA256 "${OUTPUT}" written)
file(SHA256 "${REFERENCE}" committed)
if(NOT written STREQUAL committed)
  message(FATAL_ERROR "${REFERENCE} is not what make_beam_texture writes (see ${OUTPUT}); "
                      "run it and commit the result")
endif()
