# A web page, with Emscripten's toolchain (preset web): both programs with
# a thin entry each (web/*_web.cpp) and the GL and SDL layer of web/, on
# Emscripten's own SDL 1.2 and GL emulation and on tumblebox's libraries as
# web/build-libraries installs them in DEMOS_WEB_PREFIX; the model and its
# texture from DEMOS_WEB_ASSETS (preset web-assets). Included by
# DemosPlatform.cmake.

set(platform_hooks_source ${PROJECT_SOURCE_DIR}/shell/platform_web.cpp)
set(platform_headers_dir ${PROJECT_SOURCE_DIR}/web)
set(platform_layer web_layer)
set(platform_forks OFF)
set(platform_names_libraries ON)
set(tumblebox_entry ${PROJECT_SOURCE_DIR}/web/tumblebox_web.cpp)
set(spiralgrove_entry ${PROJECT_SOURCE_DIR}/web/spiralgrove_web.cpp)

foreach(needed ${DEMOS_WEB_PREFIX}/lib/libassimp.a ${DEMOS_WEB_ASSETS}/pinchos.3ds)
  if(NOT EXISTS ${needed})
    message(FATAL_ERROR "The browser build needs ${needed}: tools/run-web builds the libraries and the model first")
  endif()
endforeach()

# Emscripten's own SDL 1.2, asked for by name: since 3.1.5x its headers are
# on the include path only then (before, it was the default).
add_compile_options(-sUSE_SDL=1)
# The pages and the programs sit together at the top of the build directory.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
set(DEMOS_RUN_DIR ${CMAKE_BINARY_DIR})

# The libraries under the names find_package gives them elsewhere. SDL and
# GL come with Emscripten, through the options above and the programs' link
# options (web/CMakeLists.txt); the others are web/build-libraries' static
# archives, named by path (its Assimp package asks for a draco left out).
set(SDL_INCLUDE_DIR "")
set(SDL_LIBRARY "")
add_library(OpenGL::GL INTERFACE IMPORTED)
add_library(OpenGL::GLU INTERFACE IMPORTED)
add_library(assimp::assimp INTERFACE IMPORTED)
target_include_directories(assimp::assimp INTERFACE ${DEMOS_WEB_PREFIX}/include)
target_link_libraries(assimp::assimp INTERFACE ${DEMOS_WEB_PREFIX}/lib/libassimp.a
  ${DEMOS_WEB_PREFIX}/lib/libminizip.a ${DEMOS_WEB_PREFIX}/lib/libz.a)
# Debian 13's Assimp reads XML with a separate pugixml (web/build-libraries).
if(EXISTS ${DEMOS_WEB_PREFIX}/lib/libpugixml.a)
  target_link_libraries(assimp::assimp INTERFACE ${DEMOS_WEB_PREFIX}/lib/libpugixml.a)
endif()
add_library(PNG::PNG INTERFACE IMPORTED)
target_include_directories(PNG::PNG INTERFACE ${DEMOS_WEB_PREFIX}/include)
target_link_libraries(PNG::PNG INTERFACE ${DEMOS_WEB_PREFIX}/lib/libpng16.a ${DEMOS_WEB_PREFIX}/lib/libz.a)
add_library(JPEG::JPEG INTERFACE IMPORTED)
target_include_directories(JPEG::JPEG INTERFACE ${DEMOS_WEB_PREFIX}/include)
target_link_libraries(JPEG::JPEG INTERFACE ${DEMOS_WEB_PREFIX}/lib/libjpeg.a)

# The model and its texture are packed into the page's data file from
# DEMOS_WEB_ASSETS, made by the native build (preset web-assets).
add_custom_target(pinchos_assets)

macro(add_platform_parts)
  add_subdirectory(web)
endmacro()
