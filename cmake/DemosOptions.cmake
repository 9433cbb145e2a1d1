# Every DEMOS_* setting a build may be configured with, in one place: the
# presets (CMakePresets.json) set these, and so may a hand-made build.

option(DEMOS_WERROR "Treat compiler warnings as errors" OFF)
option(DEMOS_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(DEMOS_FUZZ "Build the model fuzzers with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(DEMOS_BUILD_TESTS "Build the test suites" ON)
option(DEMOS_BUILD_BENCH "Build the benchmarks" ON)

# Texture images: our decoder on Debian's image libraries is always built;
# FreeImage, leaving Debian, is used where it is found unless turned off
# (neither mingw-w64's tree nor Emscripten's has it).
find_package(FreeImage)
option(DEMOS_WITH_FREEIMAGE "tumblebox decodes its texture with FreeImage (ours otherwise)" ${FreeImage_FOUND})

# Debian's libsdl1.2-compat (SDL 1.2 over SDL 2), as tools/fetch-sdl12-compat
# unpacks it: when set, every real-window test also runs against it.
set(DEMOS_SDL12_COMPAT_DIR "" CACHE PATH "Directory holding libsdl1.2-compat's libSDL-1.2.so.0")

# The browser build (preset web), made with Emscripten's toolchain from
# tumblebox's libraries as web/build-libraries installs them.
set(DEMOS_WEB_PREFIX "" CACHE PATH "Where web/build-libraries installed tumblebox's libraries")
set(DEMOS_WEB_ASSETS "" CACHE PATH "The directory holding pinchos.3ds and pinchos.png")

# The browser build's tests (label web), only when asked for (preset web-tests).
option(DEMOS_WEB_TESTS "Build and run the browser build's tests (needs the web preset's build)" OFF)
set(DEMOS_WEB_PAGES "${CMAKE_SOURCE_DIR}/build-web/demos" CACHE PATH "The built pages (tools/run-web)")
# Debian's python3, beside Debian's python3-selenium, and not a python3 that
# comes first on PATH from elsewhere (pyenv, a virtual environment).
set(DEMOS_WEB_PYTHON "/usr/bin/python3" CACHE FILEPATH "The Python that runs the page checks")

# The Windows build (preset windows, cmake/toolchains/mingw-w64-x86_64.cmake):
# the libraries windows/build-libraries made (the toolchain file reads this
# setting, or the variable of the same name in the environment), and the
# model and texture a native build's pinchos_assets made (preset
# windows-assets).
set(DEMOS_MINGW_PREFIX "$ENV{DEMOS_MINGW_PREFIX}" CACHE PATH "Where windows/build-libraries installed the libraries")
set(DEMOS_WINDOWS_ASSETS "" CACHE PATH
  "Directory holding pinchos.3ds and pinchos.png, made by a native build's pinchos_assets target")

# The Windows build's zip under Wine (label windows), only when asked for
# (preset windows-tests, tools/run-windows --test).
option(DEMOS_WINDOWS_TESTS "Run the Windows build's zip under Wine (needs tools/run-windows's build)" OFF)
set(DEMOS_WINDOWS_DIR "" CACHE PATH "The unpacked Windows zip's folder, holding tumblebox.exe")
set(DEMOS_WINDOWS_BUILD "" CACHE PATH "The Windows build directory that wrote the zip")
