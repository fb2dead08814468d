# cmake -DLIST=<file> -P drop_missing_files.cmake: removes the lines of a file list that name no
# existing file (see dorvo_drop_missing_moc_json in DorvoTargets.cmake).
file(STRINGS "${LIST}" entries)
set(kept "")
foreach(entry IN LISTS entries)
  if(EXISTS "${entry}")
    string(APPEND kept "${entry}\n")
  endif()
endforeach()
file(READ "${LIST}" old)
if(NOT old STREQUAL kept)
  file(WRITE "${LIST}" "${kept}")
endif()
