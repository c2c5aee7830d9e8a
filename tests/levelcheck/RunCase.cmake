# Runs levelcheck on one file and checks its exit status and report.
#   -DLEVELCHECK=<program> -DARGS=<arguments, ;-separated>
#   -DSTATUS=<expected exit status> -DEXPECT=<regular expression for the report>
execute_process(COMMAND ${LEVELCHECK} ${ARGS}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT "${status}" STREQUAL "${STATUS}")
  message(FATAL_ERROR "levelcheck exited with '${status}', expected ${STATUS}")
endif()
if(DEFINED EXPECT AND NOT "${out}${err}" MATCHES "${EXPECT}")
  message(FATAL_ERROR "the report does not say: ${EXPECT}")
endif()
