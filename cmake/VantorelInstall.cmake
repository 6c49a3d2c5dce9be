# Installs the three libraries, the public headers, a CMake package and a
# pkg-config file, so that a consumer can write find_package(Vantorel 0.1) and
# link Vantorel::Vantorel, or use `pkg-config --cflags --libs vantorel`.

# The names a consumer links, the same in the build tree (add_subdirectory)
# as after installation (find_package).
add_library(Vantorel::Vantorel ALIAS Vantorel)
add_library(Vantorel::KelBD48F ALIAS KelBD48F)
add_library(Vantorel::Keldial ALIAS Keldial)

# Shared libraries carry the project version; the SONAME changes with the
# minor version while it is 0.x (the Windows DLLs keep their fixed names).
if(NOT WIN32)
  set_target_properties(Vantorel KelBD48F Keldial PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
endif()

option(VANTOREL_INSTALL "Generate the install rules" ${VANTOREL_TOP_LEVEL})
if(NOT VANTOREL_INSTALL)
  return()
endif()

include(GNUInstallDirs)
set(VANTOREL_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/vantorel)
foreach(library Vantorel KelBD48F Keldial)
  target_include_directories(${library} INTERFACE $<INSTALL_INTERFACE:${VANTOREL_INSTALL_INCLUDEDIR}>)
endforeach()

# The installed Vantorel finds the two engine libraries beside itself.
if(NOT WIN32 AND NOT APPLE)
  set_target_properties(Vantorel PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()

install(TARGETS Vantorel KelBD48F Keldial EXPORT VantorelTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The public headers, as the build tree's consumers see them.
get_property(public_headers GLOBAL PROPERTY VANTOREL_PUBLIC_HEADERS)
install(FILES ${public_headers} DESTINATION ${VANTOREL_INSTALL_INCLUDEDIR})
# Files beside the libraries: on Windows the C interface's .def file and the
# import library of Microsoft's linker (VantorelCInterface.cmake).
get_property(library_files GLOBAL PROPERTY VANTOREL_INSTALL_LIBRARY_FILES)
if(library_files)
  install(FILES ${library_files} DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
install(EXPORT VantorelTargets NAMESPACE Vantorel:: FILE VantorelConfig.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vantorel)
# 0.x: a consumer asking for 0.1 takes any 0.1.z, and no other minor version.
include(CMakePackageConfigHelpers)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VantorelConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VantorelConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vantorel)

# The pkg-config file finds the prefix from its own place, so the
# installation can move.
set(pc_up "")
string(REPLACE "/" ";" pc_parts "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
foreach(part ${pc_parts})
  string(APPEND pc_up "../")
endforeach()
string(REGEX REPLACE "/$" "" VANTOREL_PC_PREFIX_FROM_PCFILEDIR "${pc_up}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/vantorel.pc.in ${PROJECT_BINARY_DIR}/vantorel.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vantorel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The package seen from outside: the version file, pkg-config, and the tree
# as a subproject.
if(VANTOREL_BUILD_TESTS AND NOT CMAKE_CROSSCOMPILING)
  find_program(VANTOREL_PKG_CONFIG NAMES pkg-config pkgconf)
  add_test(NAME vantorel_package_test
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
                   -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                   -DWORK_DIR=${PROJECT_BINARY_DIR}/package-test
                   -DVERSION=${PROJECT_VERSION} -DLIBDIR=${CMAKE_INSTALL_LIBDIR}
                   -DPKG_CONFIG=${VANTOREL_PKG_CONFIG} -DCXX=${CMAKE_CXX_COMPILER}
                   -DSANITIZE=${VANTOREL_SANITIZE}
                   -P ${CMAKE_CURRENT_LIST_DIR}/package-test/PackageTest.cmake)
endif()
