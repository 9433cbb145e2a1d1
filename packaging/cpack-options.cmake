# Read by cpack as it starts (the Windows zip), before it installs anything:
# the time stamps the package carries.

# Every time stamp in the package is the last commit's, so that one commit
# gives the same bytes wherever and whenever it is packaged. A
# SOURCE_DATE_EPOCH already set is the caller's choice; outside a git
# checkout the release date stands in.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_DEMOS_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE git_status ERROR_QUIET)
  if(NOT git_status EQUAL 0 OR NOT commit_time MATCHES "^[0-9]+$")
    set(commit_time "${CPACK_DEMOS_RELEASE_EPOCH}")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
endif()
