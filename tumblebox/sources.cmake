# tumblebox's sources, listed once: for the native build
# (tumblebox/CMakeLists.txt) and the browser build (web/CMakeLists.txt), as
# absolute paths. The entry point is each build's own (main.cpp natively).

# The simulation: plain C++ with neither SDL nor GL.
set(tumblebox_sim_sources quaternion.cpp ball_state.cpp ball_physics.cpp frame_clock.cpp)
# The model import and the extent measured from it: Assimp alone.
set(tumblebox_model_sources model_import.cpp)
# Our image decoders: libpng, libjpeg-turbo, stb_image (TGA), and GIF and
# BMP readers of our own.
set(tumblebox_decoder_sources
  image_formats.cpp
  library_decoder.cpp
  png_reader.cpp
  jpeg_reader.cpp
  gif_reader.cpp
  stb_reader.cpp
  bmp_reader.cpp)
# The decoder the program uses.
set(tumblebox_program_decoder_sources program_decoder.cpp)
# Start-up, loop and drawing: SDL and GL.
set(tumblebox_app_sources
  program.cpp
  scene_renderer.cpp
  texture_loader.cpp
  texture_file.cpp
  bgr_scaling.cpp)
foreach(sources IN ITEMS tumblebox_sim_sources tumblebox_model_sources tumblebox_decoder_sources
                         tumblebox_program_decoder_sources tumblebox_app_sources)
  list(TRANSFORM ${sources} PREPEND "${CMAKE_CURRENT_LIST_DIR}/")
endforeach()
