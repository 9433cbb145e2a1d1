# CPack's settings for the Debian package: `cpack -G DEB` in the build
# directory writes one .deb of everything `cmake --install` puts in place.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "${DEMOS_PACKAGE_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${DEMOS_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DEMOS_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two small OpenGL demos: a rolling model and a twisting forest")
set(CPACK_PACKAGE_DESCRIPTION
  "Two desktop 3D demos drawn with fixed-function OpenGL in a 640x480 SDL 1.2
window. tumblebox throws a textured model into a pen, where it falls,
bounces and rolls; space throws it again. spiralgrove lets you walk with
the arrow keys among a hundred randomly coloured trees of seven twisting
triangles.")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
# The libraries the programs link, as dpkg-shlibdeps finds them; cpack
# refuses to package without it (cpack-options.cmake) or when it finds
# nothing (check-depends.cmake).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/cpack-options.cmake")
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/check-depends.cmake")
set(CPACK_DEMOS_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_DEMOS_RELEASE_EPOCH "${DEMOS_RELEASE_EPOCH}")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
# Every install rule is in the default component; naming it makes cpack's
# install list its files in install_manifest_Unspecified.txt, so that
# install_manifest.txt keeps what `cmake --install` put in place.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
