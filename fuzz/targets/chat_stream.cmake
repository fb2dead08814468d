# The answer stream's text stages and decoder (Qt Core and the API serialization only): bytes cut
# where the input says against the same bytes whole.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core)
set(chat_stream_dir ${PROJECT_SOURCE_DIR}/app/features/chat/stream)
add_executable(chat_stream_fuzz
  ${CMAKE_CURRENT_LIST_DIR}/chat_stream.cpp
  ${chat_stream_dir}/src/chat_stream_decoder.cpp
  ${chat_stream_dir}/src/content_event_shortcut.cpp
  ${chat_stream_dir}/src/chat_stream_pipeline.cpp
  ${chat_stream_dir}/src/sse_event_parser.cpp
  ${chat_stream_dir}/src/utf8_check.cpp)
target_include_directories(chat_stream_fuzz PRIVATE ${chat_stream_dir}/include ${chat_stream_dir}/src)
target_link_libraries(chat_stream_fuzz PRIVATE dorvo_api_serialization Qt6::Core)
target_link_options(chat_stream_fuzz PRIVATE -fsanitize=fuzzer)
dorvo_warnings(chat_stream_fuzz)
