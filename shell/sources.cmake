# The shell's sources, listed once: for the native build (shell/CMakeLists.txt)
# and the browser build (web/CMakeLists.txt), as absolute paths.
set(shell_random_sources random.cpp)
set(shell_video_sources video.cpp)
# The desktop's platform hooks (signals, the X display, the GL library kept
# loaded); a page has its own (web/shell_web.cpp).
set(shell_desktop_sources quit_signals.cpp lost_display.cpp gl_library.cpp)
foreach(sources IN ITEMS shell_random_sources shell_video_sources shell_desktop_sources)
  list(TRANSFORM ${sources} PREPEND "${CMAKE_CURRENT_LIST_DIR}/")
endforeach()
