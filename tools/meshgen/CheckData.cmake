# Runs the generator (GENERATOR) into a scratch folder (OUT) and fails unless every file it
# writes is byte for byte the one kept in the project (DATA).
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${GENERATOR} ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "brimsel_meshgen failed (${status})")
endif()
foreach(name SpongeMesh.cpp PanelMeshes.cpp EndMesh.cpp)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${name} ${DATA}/${name}
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "data/${name} is not what brimsel_meshgen writes; regenerate it")
  endif()
endforeach()
