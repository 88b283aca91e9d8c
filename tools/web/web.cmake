# The browser build's settings, run at the end of project() (CMAKE_PROJECT_INCLUDE), with
# emscripten's toolchain. SKY_WEB_DEPS is the prefix tools/web/build-deps.sh installed the libraries
# into; they are found there and nowhere else, and linked as the .a files they are (emscripten's
# own ports would be fetched from the network).
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "tools/web/web.cmake is for emscripten's toolchain (emcmake cmake)")
endif()
if(NOT SKY_WEB_DEPS OR NOT EXISTS "${SKY_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "SKY_WEB_DEPS must name the libraries' prefix (tools/web/build-deps.sh makes it)")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${SKY_WEB_DEPS}")
list(PREPEND CMAKE_PREFIX_PATH "${SKY_WEB_DEPS}")

# Threads need shared memory, and every object must be built for it; exceptions are caught
# (the driver and the scene errors use them), which emscripten leaves off by default. They are
# WebAssembly's own (every current browser has them): smaller and faster than emulated ones.
add_compile_options(-pthread -fwasm-exceptions)
# This clang's coroutines stand on libc++'s experimental header (engine/platform/compat.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-pthread -fwasm-exceptions)

# SDL2_image reads PNG with its own stb code, yet its package file still asks for libpng.
if(NOT TARGET PNG::PNG)
  add_library(PNG::PNG INTERFACE IMPORTED)
endif()
# The static builds name their targets with -static; the game links the plain names.
foreach(lib SDL2_ttf SDL2_mixer SDL2_image)
  find_package(${lib} CONFIG REQUIRED)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    target_link_libraries(${lib}::${lib} INTERFACE ${lib}::${lib}-static)
  endif()
endforeach()
