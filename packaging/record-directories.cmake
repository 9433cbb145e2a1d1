# Run by `cmake --install` before any file is put in place: lists in
# DEMOS_RECORD_LIST the directories of the install that are not there yet,
# deepest first, as the installed system sees them (without DESTDIR), so
# that the README's removal can take away what the install made and leave
# what was there before. The package's own directories are always listed.
# A reinstall into the same tree keeps what the first install made, where
# it is still there: DEMOS_RECORD_LIST.tree names the tree the list is of.
# cpack's install (a named component, into its own staging tree) is not
# recorded. Set before it is included:
#   DEMOS_RECORD_LIST          the list's file, in the build tree
#   DEMOS_RECORD_OWN           the package's own directories, under the prefix
#   DEMOS_RECORD_DESTINATIONS  every other directory files go to, under the prefix
#   DEMOS_RECORD_ICON_TREE     the icon tree installed as a whole, and
#   DEMOS_RECORD_ICON_DIR      where it goes, under the prefix
if(CMAKE_INSTALL_COMPONENT)
  return()
endif()

set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(destinations ${DEMOS_RECORD_OWN} ${DEMOS_RECORD_DESTINATIONS} "${DEMOS_RECORD_ICON_DIR}")
file(GLOB_RECURSE icon_entries LIST_DIRECTORIES true RELATIVE "${DEMOS_RECORD_ICON_TREE}" "${DEMOS_RECORD_ICON_TREE}/*")
foreach(entry IN LISTS icon_entries)
  if(IS_DIRECTORY "${DEMOS_RECORD_ICON_TREE}/${entry}")
    list(APPEND destinations "${DEMOS_RECORD_ICON_DIR}/${entry}")
  endif()
endforeach()

set(made "")
foreach(own IN LISTS DEMOS_RECORD_OWN)
  list(APPEND made "${CMAKE_INSTALL_PREFIX}/${own}")
endforeach()
# Each destination and its parents up to the prefix, where missing.
foreach(directory IN LISTS destinations)
  while(NOT directory STREQUAL "" AND NOT directory STREQUAL ".")
    if(NOT IS_DIRECTORY "${root}/${directory}")
      list(APPEND made "${CMAKE_INSTALL_PREFIX}/${directory}")
    endif()
    get_filename_component(directory "${directory}" DIRECTORY)
  endwhile()
endforeach()
set(tree_file "${DEMOS_RECORD_LIST}.tree")
set(tree_before "")
if(EXISTS "${tree_file}")
  file(READ "${tree_file}" tree_before)
endif()
if(tree_before STREQUAL "${root}\n" AND EXISTS "${DEMOS_RECORD_LIST}")
  file(STRINGS "${DEMOS_RECORD_LIST}" listed_before)
  foreach(directory IN LISTS listed_before)
    if(IS_DIRECTORY "$ENV{DESTDIR}${directory}")
      list(APPEND made "${directory}")
    endif()
  endforeach()
endif()

# Sorted, a directory comes before what is in it: reversed, after.
list(REMOVE_DUPLICATES made)
list(SORT made)
list(REVERSE made)
list(JOIN made "\n" lines)
if(NOT lines STREQUAL "")
  string(APPEND lines "\n")
endif()
file(WRITE "${DEMOS_RECORD_LIST}" "${lines}")
file(WRITE "${tree_file}" "${root}\n")
