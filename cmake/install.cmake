# What `cmake --install` puts under the prefix:
#   bin/em8run
#   lib/libem8.so.1            the module; its public header include/em8/em8to24.h
#   lib/libem8server.so.1      the substitute server, as a host for programs
#                              (C++20); headers include/em8/server/
#   lib/pkgconfig/em8.pc, em8-server.pc
#   lib/cmake/em8/             find_package(em8): em8::module, em8::server
# Nothing installed names the prefix: the pc files and the CMake package find
# it from where they lie, so the tree can be installed or moved anywhere.
include(CMakePackageConfigHelpers)

install(TARGETS em8 EXPORT em8Targets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT module
        INCLUDES DESTINATION ${EM8_INSTALL_INCLUDEDIR})
install(TARGETS em8server EXPORT em8Targets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT server)

# The module's header and the host records, declarations and services it
# needs: no unprefixed macro among them.
install(FILES em8to24.h DESTINATION ${EM8_INSTALL_INCLUDEDIR} COMPONENT module)
install(FILES host/types.h host/drawable.h host/gc.h host/colormap.h host/module_needs.h
        DESTINATION ${EM8_INSTALL_INCLUDEDIR}/host COMPONENT module)
# The substitute server's interface, with the host's own constants and the
# services only the server offers (its programs use the host's names).
install(FILES host/constants.h host/font.h host/services.h
        DESTINATION ${EM8_INSTALL_INCLUDEDIR}/host COMPONENT server)
# Its interface is every header at the top of server/ (server.h and those it
# includes); the layers' own headers are in the subfolders and stay private.
file(GLOB EM8_SERVER_PUBLIC_HEADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/server/*.h)
install(FILES ${EM8_SERVER_PUBLIC_HEADERS} tools/host_wiring.h
        DESTINATION ${EM8_INSTALL_INCLUDEDIR}/server COMPONENT server)

# pkg-config files whose prefix is found from their own directory.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  message(FATAL_ERROR "CMAKE_INSTALL_LIBDIR and CMAKE_INSTALL_INCLUDEDIR must be relative "
                      "to the prefix, so that the installed tree can move")
endif()
file(RELATIVE_PATH EM8_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
foreach(pc em8 em8-server)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in ${CMAKE_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

# The CMake package.
set(EM8_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/em8)
install(EXPORT em8Targets NAMESPACE em8:: DESTINATION ${EM8_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/em8Config.cmake.in
                              ${CMAKE_BINARY_DIR}/em8Config.cmake
                              INSTALL_DESTINATION ${EM8_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/em8ConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/em8Config.cmake ${CMAKE_BINARY_DIR}/em8ConfigVersion.cmake
        DESTINATION ${EM8_CMAKE_DIR})
