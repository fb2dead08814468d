# What our shared libraries (App's and the engine's) map into the client. On the machines the
# client runs on a mapped library ends up resident nearly in whole once it is used, so every byte
# of their loaded segments counts towards the client's memory, the symbol tables as much as code.

# dorvo_hide_inlines(dir): every library of the tree (static, object and shared) compiles its inline
# functions and template members with hidden visibility. Each object of App's static modules ends
# up in App's library, where the exported dorvo::* names otherwise took in every inline function
# and template member of our namespace that an object kept out of line: some 5,000 of the 17,600
# names in the dynamic symbol table, with their strings and hashes, and a look-up each when the
# library loads. A program that calls such a function gets its own copy, as it does for any other
# inline function. What still crosses the library's border works as before: the static locals
# of inline functions keep their one shared instance (the compiler leaves them visible), and no
# code of ours compares the address of an inline function taken in another library (connects and
# disconnects by member pointer name signals, which moc defines out of line). Programs keep the
# compiler's default: nothing loads them, and their objects stay shared with other checkouts'
# builds through ccache.
function(dorvo_hide_inlines dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$")
      set_target_properties(${target} PROPERTIES VISIBILITY_INLINES_HIDDEN ON)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    dorvo_hide_inlines(${subdir})
  endforeach()
endfunction()
