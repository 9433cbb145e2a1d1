# Run by cpack once the files are in place, before it writes the zip: every
# file and folder gets the release's time stamp (SOURCE_DATE_EPOCH, which
# cpack-options.cmake sets), so that one commit zips to the same bytes.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
if(staged)
  execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" ${staged} "${CPACK_TEMPORARY_INSTALL_DIRECTORY}"
    RESULT_VARIABLE touched)
  if(NOT touched EQUAL 0)
    message(FATAL_ERROR "could not set the zip's time stamps")
  endif()
endif()
