find_package(GTest REQUIRED)
include(GoogleTest)

# Every test runs headless; QML tests find our modules through the build's qml directory.
set(DORVO_TEST_ENV
  "QT_QPA_PLATFORM=offscreen"
  "QT_QUICK_BACKEND=software"
  "QT_QUICK_CONTROLS_STYLE=Basic"
  "QML_IMPORT_PATH=${CMAKE_BINARY_DIR}/qml"
  "TZ=UTC")

# dorvo_add_gtest(name SOURCES ... LIBS ...): one GoogleTest binary, its cases discovered by ctest.
function(dorvo_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  dorvo_warnings(${name})
  target_link_libraries(${name} PRIVATE dorvo_test_support GTest::gtest ${ARG_LIBS})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "${DORVO_TEST_ENV}" TIMEOUT 120)
endfunction()

# dorvo_add_quick_test(name SOURCE_DIR dir LIBS ...): a Qt Quick Test binary over the tst_*.qml in dir.
function(dorvo_add_quick_test name)
  cmake_parse_arguments(ARG "" "SOURCE_DIR" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${CMAKE_SOURCE_DIR}/tests/support/quick_test_main.cpp ${ARG_SOURCES})
  target_compile_definitions(${name} PRIVATE
    QUICK_TEST_SOURCE_DIR="${ARG_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE dorvo_app Qt6::QuickTest Qt6::Quick Qt6::QuickControls2 ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name} -import ${CMAKE_BINARY_DIR}/qml)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${DORVO_TEST_ENV}" TIMEOUT 180)
endfunction()
