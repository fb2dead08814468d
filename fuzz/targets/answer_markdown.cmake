# The answer's markdown: prefixes of an answer through the normaliser, the incremental parser, the
# document builder, the citation tags and both copy conversions, streamed chunk by chunk and
# compared with a parse and a render from scratch. The sources join the target directly; they need
# Qt Core and Gui, md4c, RE2 and cmark-gfm.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui)
find_package(PkgConfig REQUIRED)
# md4c's CMake package also names its HTML library, which Debian ships separately: pkg-config instead.
pkg_check_modules(MD4C REQUIRED IMPORTED_TARGET md4c)
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
set(markdown_dir ${PROJECT_SOURCE_DIR}/platform/markdown)
set(answer_text_dir ${PROJECT_SOURCE_DIR}/app/features/chat/answer/text)
set(answer_view_dir ${PROJECT_SOURCE_DIR}/app/features/chat/answer/view)
set(answer_copy_dir ${PROJECT_SOURCE_DIR}/app/features/chat/answer/copy)
find_library(FUZZ_CMARK_GFM_LIBRARY cmark-gfm REQUIRED)
find_library(FUZZ_CMARK_GFM_EXTENSIONS_LIBRARY cmark-gfm-extensions REQUIRED)
find_path(FUZZ_CMARK_GFM_INCLUDE_DIR cmark-gfm-core-extensions.h REQUIRED)
add_executable(answer_markdown_fuzz
  ${CMAKE_CURRENT_LIST_DIR}/answer_markdown.cpp
  ${markdown_dir}/include/dorvo/markdown/answer_document.h
  ${markdown_dir}/src/markdown_parser.cpp
  ${markdown_dir}/src/entities.cpp
  ${markdown_dir}/src/formula_delimiters.cpp
  ${markdown_dir}/src/document_writer.cpp
  ${markdown_dir}/src/answer_document.cpp
  ${answer_text_dir}/src/normalize_answer_markdown.cpp
  ${answer_text_dir}/src/citation_tags.cpp
  ${answer_view_dir}/src/incremental_answer.cpp
  ${answer_copy_dir}/src/plain_text.cpp
  ${answer_copy_dir}/src/markdown_document.cpp)
set_target_properties(answer_markdown_fuzz PROPERTIES AUTOMOC ON)
target_include_directories(answer_markdown_fuzz PRIVATE
  ${markdown_dir}/include ${markdown_dir}/src ${answer_text_dir}/include ${answer_view_dir}/include
  ${answer_copy_dir}/include ${answer_copy_dir}/src ${FUZZ_CMARK_GFM_INCLUDE_DIR})
target_link_libraries(answer_markdown_fuzz PRIVATE Qt6::Gui PkgConfig::MD4C PkgConfig::RE2
  ${FUZZ_CMARK_GFM_EXTENSIONS_LIBRARY} ${FUZZ_CMARK_GFM_LIBRARY})
target_link_options(answer_markdown_fuzz PRIVATE -fsanitize=fuzzer)
dorvo_warnings(answer_markdown_fuzz)
