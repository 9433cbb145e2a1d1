# Run by cpack after it wrote the package: a package whose Depends is empty
# installs anywhere and then cannot start its programs, so it is removed and
# packaging fails.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
foreach(package_file IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND dpkg-deb --field "${package_file}" Depends
    OUTPUT_VARIABLE depends OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR depends STREQUAL "")
    file(REMOVE "${package_file}")
    get_filename_component(name "${package_file}" NAME)
    message(NOTICE "${CPACK_PACKAGE_NAME}: cannot make the package: dpkg-shlibdeps found none of the "
      "libraries its programs link, so ${name} would depend on nothing; it was removed")
    message(FATAL_ERROR "no package written")
  endif()
endforeach()
