# Installs the three libraries, the public headers and a CMake package, so
# that a consumer can write find_package(Vantorel) and link Vantorel::Vantorel.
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
install(EXPORT VantorelTargets NAMESPACE Vantorel:: FILE VantorelConfig.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vantorel)
