# Runs the text check on two tables and passes only when it fails with the expected reason.
execute_process(
  COMMAND ${COMMAND} ${SCRIPT} --table ${FIRST} --table ${SECOND}
  RESULT_VARIABLE result
  ERROR_VARIABLE errors)
if(result EQUAL 0)
  message(FATAL_ERROR "the text check accepted broken tables ${FIRST} ${SECOND}")
endif()
string(FIND "${errors}" "${EXPECTED}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "the text check failed for another reason than \"${EXPECTED}\":\n${errors}")
endif()
message(STATUS "rejected as expected: ${errors}")
