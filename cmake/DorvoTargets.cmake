# Warnings are errors in our own targets only; third-party and generated code keep their own rules.
function(dorvo_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Werror
    -Wno-error=deprecated-declarations)
  dorvo_unity_options(${target})
endfunction()

# In a unity batch every source is an included file, and g++ then reports each type that uses a
# file's anonymous namespace (a test fixture, a coroutine frame, a lambda's capture) as if a header
# declared it (-Wsubobject-linkage); a batch is one translation unit, so that cannot happen there.
function(dorvo_unity_options target)
  target_compile_options(${target} PRIVATE
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<BOOL:$<TARGET_PROPERTY:UNITY_BUILD>>>:-Wno-subobject-linkage>)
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
# directories and the third-party libraries it uses. A test links either dorvo_app (tests of QML
# views and of the whole App) or the module's own static library, never both, so each object
# exists once per process.
function(dorvo_app_module target)
  set_property(GLOBAL APPEND PROPERTY DORVO_APP_MODULES ${target})
  dorvo_precompile(${target})
endfunction()

# Precompiled headers for the heavy third-party headers (nlohmann/json, Qt Core and Network,
# QCoro), when DORVO_PCH is on.
set(DORVO_PCH_JSON <nlohmann/json.hpp>)
set(DORVO_PCH_QT <QtCore/QObject> <QtCore/QString> <QtCore/QByteArray> <QtCore/QVariant> <QtCore/QPointer>
  <QtCore/QTimer>)
set(DORVO_PCH_QT_NETWORK <QtNetwork/QNetworkAccessManager> <QtNetwork/QNetworkReply> <QtNetwork/QNetworkRequest>)
set(DORVO_PCH_QCORO <QCoroTask>)
set(DORVO_PCH_QCORO_NETWORK <QCoroNetworkReply>)

# dorvo_precompile(target): precompiles the heavy headers of what the target links.
function(dorvo_precompile target)
  if(NOT DORVO_PCH)
    return()
  endif()
  get_target_property(libs ${target} LINK_LIBRARIES)
  set(closure)
  # Direct libraries and the interface of our own ones, so a test of the API client gets the
  # Qt and JSON headers that the client's headers pull in.
  foreach(lib IN LISTS libs)
    list(APPEND closure ${lib})
    if(TARGET ${lib})
      get_target_property(imported ${lib} IMPORTED)
      if(NOT imported)
        get_target_property(interface ${lib} INTERFACE_LINK_LIBRARIES)
        if(interface)
          list(APPEND closure ${interface})
        endif()
      endif()
    endif()
  endforeach()
  # Only Qt targets: a JSON-only library (the API model and codecs) is dominated by code
  # generation, and its precompiled header cost more than it saved.
  if(NOT closure MATCHES "Qt6::")
    return()
  endif()
  set(headers ${DORVO_PCH_QT})
  if(closure MATCHES "nlohmann_json|dorvo_api_")
    list(APPEND headers ${DORVO_PCH_JSON})
  endif()
  if(closure MATCHES "Qt6::Network|dorvo_http|dorvo_api_client")
    list(APPEND headers ${DORVO_PCH_QT_NETWORK})
  endif()
  if(closure MATCHES "QCoro6::")
    list(APPEND headers ${DORVO_PCH_QCORO})
  endif()
  if(closure MATCHES "QCoro6::Network|dorvo_http|dorvo_api_client")
    list(APPEND headers ${DORVO_PCH_QCORO_NETWORK})
  endif()
  if(headers)
    target_precompile_headers(${target} PRIVATE ${headers})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # ccache hashes the precompiled header only when the preprocessed output names it.
      target_compile_options(${target} PRIVATE -fpch-preprocess)
    endif()
  endif()
endfunction()

# dorvo_targets_of_tree(dir out): every target defined in dir and the directories below it.
function(dorvo_targets_of_tree dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    dorvo_targets_of_tree(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# dorvo_skip_needless_autogen(): AUTOMOC and AUTOUIC off on every target of the tree that has
# nothing for moc. Each target with them on gets an autogen step (moc's predefined macros from the
# compiler, a scan of its sources) and a mocs_compilation.cpp to compile, even when both come out
# empty: Qt's generated object libraries (a QML module's resources, its plugin's init and its
# cache loader) never need moc, and neither does a library or test without Q_OBJECT, Q_GADGET or
# Q_NAMESPACE in its sources or the headers beside them. A target with a generated or
# out-of-tree source (a QML plugin's class, a generated texts class) keeps them.
function(dorvo_skip_needless_autogen dir)
  dorvo_targets_of_tree(${dir} targets)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(NOT automoc)
      continue()
    endif()
    if(target MATCHES "_resources_[0-9]+$|plugin_init$|_qmlcache$")
      set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
      continue()
    endif()
    get_target_property(uri ${target} QT_QML_MODULE_URI)
    if(uri)
      # qt_add_qml_module reads the module's types from moc's output.
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(needs_moc FALSE)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<TARGET_OBJECTS:")
        # Objects compiled (and moc'ed) by their own target.
        continue()
      endif()
      if(source MATCHES "^\\$<")
        set(needs_moc TRUE)
        break()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
      cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${path} in_tree)
      cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${path} in_build)
      if(NOT in_tree OR in_build OR NOT EXISTS ${path})
        set(needs_moc TRUE)
        break()
      endif()
      cmake_path(REPLACE_EXTENSION path LAST_ONLY .h OUTPUT_VARIABLE header)
      foreach(file IN ITEMS ${path} ${header})
        if(EXISTS ${file})
          file(STRINGS ${file} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|moc_[A-Za-z0-9_]+\\.cpp|\\.moc\"")
          if(hits)
            set(needs_moc TRUE)
            break()
          endif()
        endif()
      endforeach()
      if(needs_moc)
        break()
      endif()
    endforeach()
    if(NOT needs_moc)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
    endif()
  endforeach()
endfunction()

# dorvo_drop_missing_moc_json(target): Qt 6.4 lists the moc outputs that make up a QML module's
# type information, and for a header whose moc output a source includes (see the top-level
# CMakeLists.txt) it names both the included file and the one it would have had in
# mocs_compilation.cpp, which is never written: moc then fails on a clean build. The list drops
# the names of files that do not exist, right after Qt writes it.
function(dorvo_drop_missing_moc_json target)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(list ${binary_dir}/meta_types/${target}_json_file_list.txt)
  if(CMAKE_GENERATOR MATCHES "Ninja")
    add_custom_command(OUTPUT ${list} APPEND
      COMMAND ${CMAKE_COMMAND} -DLIST=${list} -P ${CMAKE_SOURCE_DIR}/cmake/drop_missing_files.cmake)
  endif()
endfunction()
