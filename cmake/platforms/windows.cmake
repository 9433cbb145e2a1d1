# 64-bit Windows with mingw-w64 (cmake/toolchains/mingw-w64-x86_64.cmake):
# the two programs on the libraries windows/build-libraries made in
# DEMOS_MINGW_PREFIX, and a zip (`cpack` in the build directory) that runs on
# its own where unpacked. Their tests run natively, driving them under Wine
# (tests/windows_zip/ and the windows.* copies of the real-window tests).
# Each program carries its icon, version information and manifest. Included
# by DemosPlatform.cmake.

set(platform_hooks_source ${PROJECT_SOURCE_DIR}/shell/platform_windows.cpp)
set(platform_headers_dir ${PROJECT_SOURCE_DIR}/shell/desktop)
set(platform_layer "")
set(platform_forks OFF)
set(platform_names_libraries OFF)
set(tumblebox_entry ${PROJECT_SOURCE_DIR}/tumblebox/main.cpp)
set(spiralgrove_entry ${PROJECT_SOURCE_DIR}/spiralgrove/main.cpp)

foreach(asset pinchos.3ds pinchos.png tumblebox.ico spiralgrove.ico)
  if(NOT EXISTS "${DEMOS_WINDOWS_ASSETS}/${asset}")
    message(FATAL_ERROR "DEMOS_WINDOWS_ASSETS (${DEMOS_WINDOWS_ASSETS}) has no ${asset}: "
      "build the native targets pinchos_assets and windows_icons first (tools/run-windows does)")
  endif()
endforeach()

# Each program's icon, version information and manifest (windows/program.rc.in).
enable_language(RC)

# GCC's and mingw-w64's runtimes linked in, so that SDL.dll is the one DLL
# the programs bring; no time stamp in the PE header, so that one commit
# builds the same bytes.
add_link_options(-static LINKER:--no-insert-timestamp)
# Assimp's package names the static minizip and zlib it needs by name alone.
link_directories("${DEMOS_MINGW_PREFIX}/lib")

# Looked for at every configure, never kept: a prefix of another recipe
# must not leave its SDL.dll behind.
find_file(DEMOS_SDL_DLL SDL.dll PATH_SUFFIXES bin NO_CACHE REQUIRED)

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

# The descriptions Explorer shows for each program.
set(tumblebox_description "tumblebox: a model thrown into a pen, falling, bouncing and rolling")
set(spiralgrove_description "spiralgrove: a walk among a hundred twisting trees")

macro(add_platform_parts)
  # Windows programs without a console window of their own; started from a
  # console or under Wine they still write their messages to its stderr.
  set_target_properties(tumblebox spiralgrove PROPERTIES WIN32_EXECUTABLE ON)
  foreach(program_name tumblebox spiralgrove)
    set(program_icon "${DEMOS_WINDOWS_ASSETS}/${program_name}.ico")
    set(program_manifest "${PROJECT_SOURCE_DIR}/windows/demos.manifest")
    set(program_description "${${program_name}_description}")
    configure_file("${PROJECT_SOURCE_DIR}/windows/program.rc.in" "${CMAKE_BINARY_DIR}/resources/${program_name}.rc" @ONLY)
    target_sources(${program_name} PRIVATE "${CMAKE_BINARY_DIR}/resources/${program_name}.rc")
    # windres reads them itself, unseen by the build's scan of includes.
    set_source_files_properties("${CMAKE_BINARY_DIR}/resources/${program_name}.rc" PROPERTIES
      OBJECT_DEPENDS "${program_icon};${program_manifest}")
  endforeach()
  include(${PROJECT_SOURCE_DIR}/packaging/layout.cmake)
  include(${PROJECT_SOURCE_DIR}/windows/package.cmake)
endmacro()
