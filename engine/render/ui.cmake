# The interface layer: canvas, rect anchors, texts, images, sliders, buttons. Included by the render
# module's CMakeLists.txt.
add_library(sky_ui
  ${CMAKE_CURRENT_LIST_DIR}/button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/canvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rect_transform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/slider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_kit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_pointer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_system.cpp)
target_link_libraries(sky_ui PUBLIC sky_render SDL2_ttf::SDL2_ttf)
