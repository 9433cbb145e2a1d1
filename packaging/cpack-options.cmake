# Read by cpack as it starts, before it installs anything: the tools the
# package's dependencies are found with, and the time stamps it carries.

# Without dpkg-shlibdeps, or file, CPack would write a Debian package that
# depends on nothing and whose programs fail on a machine without the libraries.
set(needed_tools "")
if(CPACK_GENERATOR STREQUAL "DEB")
  set(needed_tools "dpkg-shlibdeps:dpkg-dev" "file:file")
endif()
foreach(tool_and_package IN LISTS needed_tools)
  string(REPLACE ":" ";" tool_and_package "${tool_and_package}")
  list(GET tool_and_package 0 tool)
  list(GET tool_and_package 1 package)
  # On the PATH, where the user would look for it.
  find_program(DEMOS_TOOL_${tool} "${tool}" NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH NO_CMAKE_SYSTEM_PATH)
  if(NOT DEMOS_TOOL_${tool})
    # One unwrapped line that says it all, then CMake's own error.
    message(NOTICE "${CPACK_PACKAGE_NAME}: cannot make the package: ${tool} is not installed "
      "(Debian package ${package}; tools/install-deps --run installs it), and without it the "
      "package would depend on none of the libraries its programs link")
    message(FATAL_ERROR "no package written")
  endif()
endforeach()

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
