# spiralgrove's sources, listed once: for the native build
# (spiralgrove/CMakeLists.txt) and the browser build (web/CMakeLists.txt), as
# absolute paths. The entry point is each build's own (main.cpp natively).

# The walker and the tree field: plain C++ with neither SDL nor GL.
set(spiralgrove_sim_sources walker.cpp tree_field.cpp)
# Start-up, loop and drawing: SDL and GL.
set(spiralgrove_app_sources program.cpp forest_renderer.cpp)
foreach(sources IN ITEMS spiralgrove_sim_sources spiralgrove_app_sources)
  list(TRANSFORM ${sources} PREPEND "${CMAKE_CURRENT_LIST_DIR}/")
endforeach()
