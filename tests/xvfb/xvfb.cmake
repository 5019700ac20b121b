# The drawing routines against a real 8-bit server (Xvfb through Xlib),
# included from tests/CMakeLists.txt after the test programs are defined.
# The Xlib side is compiled apart: its headers and the server's define
# the same protocol names differently.
find_package(X11 REQUIRED)
add_library(em8_xvfb_reference STATIC ${CMAKE_CURRENT_SOURCE_DIR}/xvfb/xvfb_screen.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/xvfb/shape_table.cpp)
target_include_directories(em8_xvfb_reference PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(em8_xvfb_reference PRIVATE ${EM8_WARNINGS})
target_link_libraries(em8_xvfb_reference PUBLIC X11::X11)
target_link_libraries(mi_against_xvfb PRIVATE em8_xvfb_reference)
