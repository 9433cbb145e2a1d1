# Linux: the programs with their tests, benchmarks, asset tools and install
# rules (the Debian package is debian/'s), hardened as Debian builds packages. Included by DemosPlatform.cmake.

set(platform_hooks_source ${PROJECT_SOURCE_DIR}/shell/platform_posix.cpp)
set(platform_headers_dir ${PROJECT_SOURCE_DIR}/shell/desktop)
set(platform_layer "")
set(platform_forks ON)
set(platform_names_libraries OFF)
set(tumblebox_entry ${PROJECT_SOURCE_DIR}/tumblebox/main.cpp)
set(spiralgrove_entry ${PROJECT_SOURCE_DIR}/spiralgrove/main.cpp)

include(Hardening)
if(DEMOS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(DEMOS_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "DEMOS_FUZZ needs clang, for libFuzzer")
  endif()
  # Our code carries libFuzzer's coverage instrumentation; Assimp and
  # FreeImage, from Debian, do not.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

macro(add_platform_parts)
  add_subdirectory(assets)
  # The harness drives the real programs for the tests, the pictures and the
  # benchmarks; an install-only build needs none of them.
  if(DEMOS_BUILD_TESTS OR DEMOS_BUILD_BENCH)
    add_subdirectory(harness)
    add_subdirectory(tools)
  endif()
  include(${PROJECT_SOURCE_DIR}/packaging/layout.cmake)
  add_subdirectory(packaging)

  if(DEMOS_BUILD_TESTS)
    find_package(GTest REQUIRED)
    enable_testing()
    add_subdirectory(tests)
  endif()
  if(DEMOS_BUILD_BENCH)
    add_subdirectory(bench)
  endif()
endmacro()
