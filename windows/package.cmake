# The Windows zip: `cpack` in the build directory writes
# demos3d-VERSION-windows-x86_64.zip, one folder holding both programs,
# SDL.dll, the model and its texture (read from the working directory,
# which a double-click sets to the program's folder), the licence and a
# text on the keys. Its time stamps are the last commit's.

install(TARGETS tumblebox spiralgrove RUNTIME DESTINATION .)
install(FILES "${DEMOS_SDL_DLL}" "${DEMOS_RUN_DIR}/pinchos.3ds" "${DEMOS_RUN_DIR}/pinchos.png" DESTINATION .)
# Notepad's line ends.
foreach(text IN ITEMS LICENSE README)
  if(text STREQUAL "LICENSE")
    set(text_source "${PROJECT_SOURCE_DIR}/LICENSE")
  else()
    set(text_source "${PROJECT_SOURCE_DIR}/windows/README.txt")
  endif()
  configure_file("${text_source}" "${CMAKE_BINARY_DIR}/zip/${text}.txt" NEWLINE_STYLE CRLF)
  install(FILES "${CMAKE_BINARY_DIR}/zip/${text}.txt" DESTINATION .)
endforeach()

set(CPACK_GENERATOR "ZIP")
set(CPACK_PACKAGE_NAME "${PROJECT_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_FILE_NAME "${PROJECT_NAME}-${PROJECT_VERSION}-windows-x86_64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
# The release's time stamps (cpack-options.cmake), given to every file
# before the zip is written (stamp-files.cmake).
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/packaging/cpack-options.cmake")
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/windows/stamp-files.cmake")
set(CPACK_DEMOS_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_DEMOS_RELEASE_EPOCH "${DEMOS_RELEASE_EPOCH}")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
