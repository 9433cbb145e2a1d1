# The one place the build asks which platform it is for: Linux (posix),
# Windows with mingw-w64 (windows) or a web page with Emscripten (web). What
# differs on each stands in its own file, cmake/platforms/PLATFORM.cmake,
# which sets:
#   platform_hooks_source     shell/'s implementation of platform.h
#   platform_headers_dir      where the programs' platform_gl.h and platform_sdl.h are
#   platform_layer            a library those headers need, if any
#   platform_forks            whether a decoder may run in a child process (fork)
#   platform_names_libraries  whether it names SDL, GL, Assimp, libpng and
#                             libjpeg itself rather than have find_package look
#   tumblebox_entry, spiralgrove_entry   each program's main
# its own compile and link options, and add_platform_parts(), which adds
# what the platform builds beside the programs once they are declared.
if(EMSCRIPTEN)
  set(demos_platform web)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(demos_platform windows)
else()
  set(demos_platform posix)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/platforms/${demos_platform}.cmake)
