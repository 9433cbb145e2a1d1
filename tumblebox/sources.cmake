# tumblebox's sources, listed once, as absolute paths, for every platform's
# build (tumblebox/CMakeLists.txt). The entry point is the platform's
# (main.cpp on the desktop, cmake/platforms/).

# The simulation: plain C++ with neither SDL nor GL.
set(tumblebox_sim_sources quaternion.cpp ball_state.cpp ball_physics.cpp frame_clock.cpp)
# The model import and the extent measured from it: Assimp alone.
set(tumblebox_model_sources model_import.cpp)
# Our image decoders: libpng and libjpeg-turbo, and GIF, BMP and TGA
# readers of our own.
set(tumblebox_decoder_sources
  decoders/image_formats.cpp
  decoders/library_decoder.cpp
  decoders/png_reader.cpp
  decoders/jpeg_reader.cpp
  decoders/gif_reader.cpp
  decoders/tga_reader.cpp
  decoders/bmp_reader.cpp)
# The decoder the program uses.
set(tumblebox_program_decoder_sources decoders/program_decoder.cpp)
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
