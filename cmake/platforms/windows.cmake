# 64-bit Windows with mingw-w64 (cmake/toolchains/mingw-w64-x86_64.cmake):
# the two programs on the libraries windows/build-libraries made in
# DEMOS_MINGW_PREFIX, and a zip (`cpack` in the build directory) that runs on
# its own where unpacked. Their tests run natively, driving them under Wine
# (tests/windows_zip/ and the windows.* copies of the real-window tests).
# Included by DemosPlatform.cmake.

set(platform_hooks_source ${PROJECT_SOURCE_DIR}/shell/platform_windows.cpp)
set(platform_headers_dir ${PROJECT_SOURCE_DIR}/shell/desktop)
set(platform_layer "")
set(platform_forks OFF)
set(platform_names_libraries OFF)
set(tumblebox_entry ${PROJECT_SOURCE_DIR}/tumblebox/main.cpp)
set(spiralgrove_entry ${PROJECT_SOURCE_DIR}/spiralgrove/main.cpp)

if(NOT EXISTS "${DEMOS_WINDOWS_ASSETS}/pinchos.3ds" OR NOT EXISTS "${DEMOS_WINDOWS_ASSETS}/pinchos.png")
  message(FATAL_ERROR "DEMOS_WINDOWS_ASSETS (${DEMOS_WINDOWS_ASSETS}) has no pinchos.3ds and pinchos.png: "
    "build the native target pinchos_assets first (tools/run-windows does)")
endif()

# GCC's and mingw-w64's runtimes linked in, so that SDL.dll is the one DLL
# the programs bring; no time stamp in the PE header, so that one commit
# builds the same bytes.
add_link_options(-static LINKER:--no-insert-timestamp)
# Assimp's package names the static minizip and zlib it needs by name alone.
link_directories("${DEMOS_MINGW_PREFIX}/lib")

find_file(DEMOS_SDL_DLL SDL.dll PATH_SUFFIXES bin REQUIRED)

# The model and its texture, made natively, beside the programs.
add_custom_command(
  OUTPUT "${DEMOS_RUN_DIR}/pinchos.3ds" "${DEMOS_RUN_DIR}/pinchos.png" "${DEMOS_RUN_DIR}/SDL.dll"
  COMMAND "${CMAKE_COMMAND}" -E copy "${DEMOS_WINDOWS_ASSETS}/pinchos.3ds" "${DEMOS_WINDOWS_ASSETS}/pinchos.png"
    "${DEMOS_SDL_DLL}" "${DEMOS_RUN_DIR}/"
  DEPENDS "${DEMOS_WINDOWS_ASSETS}/pinchos.3ds" "${DEMOS_WINDOWS_ASSETS}/pinchos.png" "${DEMOS_SDL_DLL}"
  COMMENT "Copying the model, its texture and SDL.dll into ${DEMOS_RUN_DIR}"
  VERBATIM)
add_custom_target(pinchos_assets ALL
  DEPENDS "${DEMOS_RUN_DIR}/pinchos.3ds" "${DEMOS_RUN_DIR}/pinchos.png" "${DEMOS_RUN_DIR}/SDL.dll")

macro(add_platform_parts)
  # Windows programs without a console window of their own; started from a
  # console or under Wine they still write their messages to its stderr.
  set_target_properties(tumblebox spiralgrove PROPERTIES WIN32_EXECUTABLE ON)
  include(${PROJECT_SOURCE_DIR}/packaging/layout.cmake)
  include(${PROJECT_SOURCE_DIR}/windows/package.cmake)
endmacro()
