# Runs mkwad twice into fresh files and checks that the archives match.
#   -DMKWAD=<program> -DASSETS=<assets dir> -DOUT=<scratch dir>
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
foreach(run a b)
  execute_process(COMMAND ${MKWAD} ${ASSETS} ${OUT}/${run}.wad RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "mkwad run ${run} failed")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/a.wad ${OUT}/b.wad RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "two mkwad runs gave different archives")
endif()
