# The shell's sources, listed once, as absolute paths. Its platform hooks
# (platform.h) are one file per platform, which the platform's own file in
# cmake/platforms/ names (platform_hooks_source).
set(shell_random_sources random.cpp)
set(shell_video_sources video.cpp)
set(shell_start_up_failure_sources start_up_failure.cpp)
foreach(sources IN ITEMS shell_random_sources shell_video_sources shell_start_up_failure_sources)
  list(TRANSFORM ${sources} PREPEND "${CMAKE_CURRENT_LIST_DIR}/")
endforeach()
