# The Xlib side of the drawing routines' comparison with a real 8-bit
# server (Xvfb), included from tests/CMakeLists.txt; server/ links it.
add_library(em8_xvfb_reference STATIC ${CMAKE_CURRENT_SOURCE_DIR}/xvfb/xvfb_screen.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/xvfb/shape_table.cpp)
target_include_directories(em8_xvfb_reference PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(em8_xvfb_reference PRIVATE ${EM8_WARNINGS})
target_link_libraries(em8_xvfb_reference PUBLIC X11::X11)
