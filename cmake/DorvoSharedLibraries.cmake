# What our shared libraries (App's and the engine's) map into the client. On the machines the
# client runs on, a mapped library ends up resident nearly in whole once it is used, so every byte
# of their loaded segments counts towards the client's memory, the symbol and relocation tables
# as much as the code. App's modules are also compiled for size (app/CMakeLists.txt says why).
# Measured and left out, as each saved less than 0.1 MB of App's 12 MB: -ffunction-sections
# -fdata-sections with --gc-sections (the exported API keeps nearly all code alive), the linker's
# -O1/-O2 (hash table sizing, string tail merging), -Os for the QML plugins' own code, and
# --hash-style=gnu (already the only hash table).
include_guard(GLOBAL)
include(CheckCXXSourceCompiles)

# dorvo_shrink_shared_libraries(dir): applies the options below to the tree under dir.
function(dorvo_shrink_shared_libraries dir)
  dorvo_hide_inlines(${dir})
  if(TARGET dorvo_app)
    dorvo_pack_relocations(dorvo_app)
    dorvo_bind_at_load(dorvo_app)
  endif()
endfunction()

# dorvo_bind_at_load(target): the shared library resolves every function it calls while it loads
# (about a millisecond for App) instead of at each first call. Its relocation and symbol tables are
# then read only while it loads, and the Runner gives their pages (1.3 MiB for App) back to the
# kernel once App runs.
function(dorvo_bind_at_load target)
  target_link_options(${target} PRIVATE "LINKER:-z,now")
endfunction()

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
  dorvo_targets_of_tree(${dir} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$")
      set_target_properties(${target} PROPERTIES VISIBILITY_INLINES_HIDDEN ON)
    endif()
  endforeach()
endfunction()

# dorvo_pack_relocations(target): the shared library's relative relocations (a pointer to its
# own data or code each: virtual tables, meta-objects, the compiled QML's tables) are packed into
# a bitmap. For App that is 0.7 MB of relocation entries turned into 0.3 MB, all of it resident
# as long as the client runs. It takes glibc 2.36 to load such a library (the library says so in
# its version needs, so an older one refuses it by name) and a linker that writes it: lld 14
# cannot, GNU ld can since 2.38, so the library is linked with GNU ld when lld cannot do it
# (a few seconds more for App's link).
function(dorvo_pack_relocations target)
  set(linkers "")
  if(DORVO_USE_LLD AND DORVO_LLD)
    list(APPEND linkers lld)
  endif()
  list(APPEND linkers bfd)
  foreach(linker IN LISTS linkers)
    # An older GNU ld only warns about an option it does not know.
    set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=${linker} LINKER:--fatal-warnings
        LINKER:-z,pack-relative-relocs)
    check_cxx_source_compiles("int main() { return 0; }" DORVO_PACKS_RELOCATIONS_${linker})
    if(DORVO_PACKS_RELOCATIONS_${linker})
      # The last -fuse-ld wins over the one every target gets.
      target_link_options(${target} PRIVATE -fuse-ld=${linker} "LINKER:-z,pack-relative-relocs")
      return()
    endif()
  endforeach()
endfunction()
