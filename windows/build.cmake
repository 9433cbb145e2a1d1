# The Windows build with mingw-w64 (cmake/toolchains/mingw-w64-x86_64.cmake):
# tumblebox.exe and spiralgrove.exe from the same sources as on Linux, on the
# libraries windows/build-libraries made in DEMOS_MINGW_PREFIX, and a zip
# (`cpack` in the build directory) that runs on its own where unpacked.
# Included from the top-level CMakeLists.txt, in its scope.

set(DEMOS_WINDOWS_ASSETS "" CACHE PATH
  "Directory holding pinchos.3ds and pinchos.png, made by a native build's pinchos_assets target")
if(NOT EXISTS "${DEMOS_WINDOWS_ASSETS}/pinchos.3ds" OR NOT EXISTS "${DEMOS_WINDOWS_ASSETS}/pinchos.png")
  message(FATAL_ERROR "DEMOS_WINDOWS_ASSETS (${DEMOS_WINDOWS_ASSETS}) has no pinchos.3ds and pinchos.png: "
    "build the native target pinchos_assets first (tools/run-windows does)")
endif()

# The same floating-point rules as on Linux: every single-precision rounding
# is part of the simulations' behaviour.
add_compile_options(-Wall -Wextra -Wpedantic -ffp-contract=off -fno-tree-vectorize)
if(DEMOS_WERROR)
  add_compile_options(-Werror)
endif()
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.)
# GCC's and mingw-w64's runtimes linked in, so that SDL.dll is the one DLL
# the programs bring; no time stamp in the PE header, so that one commit
# builds the same bytes.
add_link_options(-static LINKER:--no-insert-timestamp)

# Assimp's package names the static minizip and zlib it needs by name alone.
link_directories("${DEMOS_MINGW_PREFIX}/lib")

set(DEMOS_RUN_DIR "${CMAKE_BINARY_DIR}/run")

find_package(SDL REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(assimp CONFIG REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_file(DEMOS_SDL_DLL SDL.dll PATH_SUFFIXES bin REQUIRED)
# Our decoder: FreeImage has no part in the Windows build.
set(DEMOS_WITH_FREEIMAGE OFF)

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

add_subdirectory(shell)
add_subdirectory(tumblebox)
add_subdirectory(spiralgrove)
# Windows programs without a console window of their own; started from a
# console or under Wine they still write their messages to its stderr.
set_target_properties(tumblebox spiralgrove PROPERTIES WIN32_EXECUTABLE ON)

include(packaging/layout.cmake)
include(windows/package.cmake)
