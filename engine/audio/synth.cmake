# The sound synthesiser: text presets to samples to an in-memory WAV, and the mix's headroom rule.
# No SDL, so tests and tools can use it without an audio device. Included by engine/audio/CMakeLists.txt.
add_library(sky_synth STATIC ${CMAKE_CURRENT_LIST_DIR}/synth.cpp ${CMAKE_CURRENT_LIST_DIR}/wav.cpp
                             ${CMAKE_CURRENT_LIST_DIR}/headroom.cpp)
target_link_libraries(sky_synth PRIVATE sky_platform)  # compat.h
