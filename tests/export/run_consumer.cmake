# Configures, builds and runs the consumer project; any failing step fails the test.
foreach(step
    "${CMAKE_COMMAND};-S;${SOURCE_DIR};-B;${BINARY_DIR};-G;Ninja;-DDorvo_DIR=${Dorvo_DIR}"
    "${CMAKE_COMMAND};--build;${BINARY_DIR}"
    "${BINARY_DIR}/consumer")
  execute_process(COMMAND ${step} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "step failed (${result}): ${step}")
  endif()
endforeach()
