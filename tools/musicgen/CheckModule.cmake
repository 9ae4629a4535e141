# Runs the music generator (GENERATOR) into a scratch folder (OUT) and fails unless the module it
# writes is byte for byte the one kept in the project (MODULE).
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${GENERATOR} ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "brimsel_musicgen failed (${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/brimsel.xm ${MODULE}
                RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "music/brimsel.xm is not what brimsel_musicgen writes; regenerate it")
endif()
