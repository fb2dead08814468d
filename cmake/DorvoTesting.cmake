find_package(GTest REQUIRED)
include(GoogleTest)

# Every test runs headless; QML tests find our modules through the build's qml directory.
set(DORVO_TEST_ENV
  "QT_QPA_PLATFORM=offscreen"
  "QT_QUICK_BACKEND=software"
  "QT_QUICK_CONTROLS_STYLE=Basic"
  "QML_IMPORT_PATH=${CMAKE_BINARY_DIR}/qml"
  "TZ=UTC")

# Paths of the checkout and the build reach tests as run-time arguments, paths relative to the
# test's working directory, or a generated header that only the files needing them include; never
# as -D defines: a define with an absolute path changes the compile command of every object of the
# target between two clones, so ccache could not share them. Qt Test adds two such defines to
# everything that links it (QT_TESTCASE_BUILDDIR, QT_TESTCASE_SOURCEDIR); they serve only
# QFINDTESTDATA, which no test uses, so they are left out.
get_target_property(_dorvo_qttest_defines Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER _dorvo_qttest_defines EXCLUDE REGEX "^QT_TESTCASE_")
set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${_dorvo_qttest_defines}")

# dorvo_add_gtest(name SOURCES ... LIBS ... [WORKING_DIRECTORY dir]): one GoogleTest binary, its
# cases discovered by ctest (both run in WORKING_DIRECTORY, by default the binary directory). A
# module's tests link the module's own static library; only tests of QML views and of the whole
# App link dorvo_app.
function(dorvo_add_gtest name)
  cmake_parse_arguments(ARG "" "WORKING_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  dorvo_warnings(${name})
  target_link_libraries(${name} PRIVATE dorvo_test_support GTest::gtest ${ARG_LIBS})
  dorvo_precompile(${name})
  # NO_PRETTY_VALUES: a parameter that GoogleTest prints as raw bytes would put pointers, so a
  # different name on every run, into the test's name.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY}
    PROPERTIES ENVIRONMENT "${DORVO_TEST_ENV}" TIMEOUT 120)
endfunction()

# dorvo_add_quick_test(name SOURCE_DIR dir LIBS ...): a Qt Quick Test binary over the tst_*.qml in dir
# (passed as -input when the test runs).
function(dorvo_add_quick_test name)
  cmake_parse_arguments(ARG "" "SOURCE_DIR" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} $<TARGET_OBJECTS:dorvo_quick_test_main> ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE dorvo_app Qt6::QuickTest Qt6::Quick Qt6::QuickControls2 ${ARG_LIBS})
  dorvo_unity_options(${name})
  add_test(NAME ${name} COMMAND ${name} -import ${CMAKE_BINARY_DIR}/qml -input ${ARG_SOURCE_DIR})
  # A Quick test starts the whole App and runs for seconds: ctest starts these first so a
  # parallel run does not end on one of them.
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${DORVO_TEST_ENV}" TIMEOUT 180 COST 30)
endfunction()
