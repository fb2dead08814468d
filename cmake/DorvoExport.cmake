# Exports App's libraries from the build tree, so another CMake project can
# find_package(Dorvo CONFIG) with Dorvo_DIR pointing at this build and link Dorvo::app.
get_property(_dorvo_exported GLOBAL PROPERTY DORVO_EXPORTED_TARGETS)
if(_dorvo_exported)
  export(TARGETS ${_dorvo_exported} NAMESPACE Dorvo:: FILE ${CMAKE_BINARY_DIR}/DorvoTargets.cmake)
  include(CMakePackageConfigHelpers)
  string(REPLACE ";" " " DORVO_QT_COMPONENTS_SPACED "${DORVO_QT_COMPONENTS}")
  string(REPLACE ";" " " DORVO_QCORO_COMPONENTS_SPACED "${DORVO_QCORO_COMPONENTS}")
  configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/DorvoConfig.cmake.in
    ${CMAKE_BINARY_DIR}/DorvoConfig.cmake
    INSTALL_DESTINATION ${CMAKE_BINARY_DIR}
    NO_SET_AND_CHECK_MACRO NO_CHECK_REQUIRED_COMPONENTS_MACRO)
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/DorvoConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
endif()
