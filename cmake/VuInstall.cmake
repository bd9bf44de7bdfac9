# What a user of the libraries needs: the three shared libraries with their
# sonames and development links, the public headers, the error description
# files, a pkg-config file per library and a CMake package file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VU_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/vu3710)
# The pkg-config files find the prefix from their own place, so the install
# can be moved (or made with --prefix).
file(RELATIVE_PATH VU_PC_TO_PREFIX /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)

foreach(lib vu3710api vuscope3710 vuscope3710_aux)
  target_include_directories(${lib} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  install(TARGETS ${lib} EXPORT vu3710Targets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development)
  set(VU_PC_NAME ${lib})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/vu3710.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/${lib}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${lib}.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/include/vuStatus.h ${PROJECT_SOURCE_DIR}/include/vu3710API.h
  ${PROJECT_SOURCE_DIR}/include/vuDavuv3710Attributes.h ${PROJECT_SOURCE_DIR}/include/vuscope3710Attributes.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
# The error description files: src/support/CMakeLists.txt, beside the lookup.

install(EXPORT vu3710Targets NAMESPACE vu3710:: DESTINATION ${VU_INSTALL_CMAKEDIR}
  COMPONENT development)
file(WRITE ${PROJECT_BINARY_DIR}/vu3710Config.cmake
  "include(\${CMAKE_CURRENT_LIST_DIR}/vu3710Targets.cmake)\n")
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vu3710ConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vu3710Config.cmake
  ${PROJECT_BINARY_DIR}/vu3710ConfigVersion.cmake
  DESTINATION ${VU_INSTALL_CMAKEDIR} COMPONENT development)
