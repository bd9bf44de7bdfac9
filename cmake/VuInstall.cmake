# What a user of the libraries needs: the three shared libraries with their
# sonames and development links, the public headers, the error description
# files, a pkg-config file per library and a CMake package file; and the
# platform stand-ins the device library links, where the platform's own
# libraries were not given.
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

# The platform libraries the device library links (FPGA interface, device
# utility, reconfigurable-I/O server). Where this tree built stand-ins for them,
# they are installed as the component "simulation" in a folder of their own,
# which only the device library searches (its RUNPATH): a machine without the
# platform links and runs simulated sessions against the install alone. The
# folders of the platform's own libraries come first in that RUNPATH, so where
# the platform is installed its libraries are the ones loaded (and
# LD_LIBRARY_PATH still comes before both).
set(VU_INSTALL_PLATFORM_STAND_IN_DIR ${CMAKE_INSTALL_LIBDIR}/vu3710api/platform)
set(VU_PLATFORM_LIBRARY_DIRS "" CACHE STRING
  "Folders of the platform's libraries, searched by the installed device library before its
  stand-ins (default: the folders of the configured platform libraries, else /usr/local/lib
  and the system's library folders)")
set(vu_platform_dirs ${VU_PLATFORM_LIBRARY_DIRS})
set(vu_stand_ins "")
foreach(platform_lib VuFpga vu3710u VuTarnSrv)
  string(TOUPPER ${platform_lib} upper)
  if(VU_PLATFORM_${upper}_LIBRARY)
    get_filename_component(dir ${VU_PLATFORM_${upper}_LIBRARY} DIRECTORY)
    if(NOT VU_PLATFORM_LIBRARY_DIRS)
      list(APPEND vu_platform_dirs ${dir})
    endif()
  else()
    list(APPEND vu_stand_ins ${platform_lib})
  endif()
endforeach()
if(vu_stand_ins)
  if(NOT vu_platform_dirs)
    set(vu_platform_dirs /usr/local/lib)
    if(CMAKE_LIBRARY_ARCHITECTURE)
      list(APPEND vu_platform_dirs /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
    endif()
    list(APPEND vu_platform_dirs /usr/lib64 /usr/lib)
  endif()
  # The FPGA interface's stand-in runs on the board model, its own library.
  if("VuFpga" IN_LIST vu_stand_ins AND TARGET vufpgamodel)
    list(APPEND vu_stand_ins vufpgamodel)
  endif()
  # The stand-ins' fork handlers' library, which each of them links.
  list(APPEND vu_stand_ins vustandinfork)
  foreach(stand_in IN LISTS vu_stand_ins)
    set_target_properties(${stand_in} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${stand_in}
      LIBRARY DESTINATION ${VU_INSTALL_PLATFORM_STAND_IN_DIR} COMPONENT simulation NAMELINK_SKIP)
  endforeach()
  file(RELATIVE_PATH libdir_to_stand_ins ${CMAKE_INSTALL_FULL_LIBDIR}
    ${CMAKE_INSTALL_PREFIX}/${VU_INSTALL_PLATFORM_STAND_IN_DIR})
  list(APPEND vu_platform_dirs "$ORIGIN/${libdir_to_stand_ins}")
endif()
list(REMOVE_DUPLICATES vu_platform_dirs)
set_target_properties(vu3710api PROPERTIES INSTALL_RPATH "${vu_platform_dirs}")

# The driver library finds the device and auxiliary libraries beside it, and
# the platform libraries it links (IVI engine, system configuration) in the
# platform's folders: those of the configured libraries and
# VU_PLATFORM_LIBRARY_DIRS, else the system's. These stand-ins are never
# installed: a machine runs the installed driver on the platform's own.
set(vu_driver_runpath "$ORIGIN")
foreach(platform_lib IVI VUSYSAPI)
  if(VU_PLATFORM_${platform_lib}_LIBRARY)
    get_filename_component(dir ${VU_PLATFORM_${platform_lib}_LIBRARY} DIRECTORY)
    list(APPEND vu_driver_runpath ${dir})
  endif()
endforeach()
list(APPEND vu_driver_runpath ${VU_PLATFORM_LIBRARY_DIRS})
list(REMOVE_DUPLICATES vu_driver_runpath)
set_target_properties(vuscope3710 PROPERTIES INSTALL_RPATH "${vu_driver_runpath}")

install(FILES ${PROJECT_SOURCE_DIR}/include/vuStatus.h ${PROJECT_SOURCE_DIR}/include/vu3710API.h
  ${PROJECT_SOURCE_DIR}/include/vuDavuv3710Attributes.h ${PROJECT_SOURCE_DIR}/include/vuscope3710Attributes.h
  ${PROJECT_SOURCE_DIR}/include/vuDavuv3710_aux.h ${PROJECT_SOURCE_DIR}/include/vuDavuv3710.h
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
