# Runs RUNNER with ARGS and passes only when every test function passed, the run still failed and
# its output holds EXPECTED (a fixed string): the warning alone has to fail the run.
execute_process(COMMAND ${RUNNER} ${ARGS}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
message("${output}")
if(result EQUAL 0)
  message(FATAL_ERROR "The run passed; it should have failed on its warning.")
endif()
string(FIND "${output}" ", 0 failed," clean)
if(clean EQUAL -1)
  message(FATAL_ERROR "A test function failed; the fixture must fail on its warning alone.")
endif()
string(FIND "${output}" "${EXPECTED}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "The run failed (${result}) without the line: ${EXPECTED}")
endif()
