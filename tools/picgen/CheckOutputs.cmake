# Runs the picture generator (GENERATOR) into a scratch copy of the project's layout (OUT) and
# fails unless every file it writes (the pictures, the runtime's resource pictures and the
# byte arrays of runtime/Resources.cpp) is byte for byte the one kept in the project (ROOT).
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/textures ${OUT}/runtime/resources)
execute_process(COMMAND ${GENERATOR} ${OUT} RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "brimsel_picgen failed (${status})")
endif()
file(GLOB_RECURSE written RELATIVE ${OUT} ${OUT}/*)
list(LENGTH written count)
if(count EQUAL 0)
  message(FATAL_ERROR "brimsel_picgen wrote nothing")
endif()
foreach(name ${written})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${name} ${ROOT}/${name}
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${name} is not what brimsel_picgen writes; regenerate it with "
                        "brimsel_picgen <source>")
  endif()
endforeach()
message(STATUS "${count} files as brimsel_picgen writes them")
