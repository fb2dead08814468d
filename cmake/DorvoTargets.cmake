# Warnings are errors in our own targets only; third-party and generated code keep their own rules.
function(dorvo_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Werror
    -Wno-error=deprecated-declarations)
endfunction()

# dorvo_export(target [NAME exported-name]): the target joins the build tree's Dorvo package.
function(dorvo_export target)
  cmake_parse_arguments(ARG "" "NAME" "" ${ARGN})
  if(ARG_NAME)
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${ARG_NAME})
  endif()
  set_property(GLOBAL APPEND PROPERTY DORVO_EXPORTED_TARGETS ${target})
endfunction()

# dorvo_app_module(target): a static library of App's. The App shared library takes in all of its
# objects (so its public C++ API is exported), its QML plugin when it has one, its include
# directories and the third-party libraries it uses. Tests link dorvo_app, never the static
# library itself, so each object exists once per process.
function(dorvo_app_module target)
  set_property(GLOBAL APPEND PROPERTY DORVO_APP_MODULES ${target})
endfunction()
