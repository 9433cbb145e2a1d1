# spiralgrove's sources, listed once, as absolute paths, for every platform's
# build (spiralgrove/CMakeLists.txt). The entry point is the platform's
# (main.cpp on the desktop, cmake/platforms/).

# The walker and the tree field: plain C++ with neither SDL nor GL.
set(spiralgrove_sim_sources walker.cpp tree_field.cpp)
# Start-up, loop and drawing: SDL and GL.
set(spiralgrove_app_sources program.cpp forest_renderer.cpp)
foreach(sources IN ITEMS spiralgrove_sim_sources spiralgrove_app_sources)
  list(TRANSFORM ${sources} PREPEND "${CMAKE_CURRENT_LIST_DIR}/")
endforeach()
