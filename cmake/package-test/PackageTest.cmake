# Installs the build tree into a fresh prefix and checks the package as a
# consumer sees it: find_package by version, the pkg-config file (a program
# built with its flags alone), the shared libraries' version, and the tree
# as a subproject giving the same target names.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DVERSION=... -DLIBDIR=...
#         -DPKG_CONFIG=... -DCXX=... [-DSANITIZE=...] -P PackageTest.cmake
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}):\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
set(here ${CMAKE_CURRENT_LIST_DIR})

run(${CMAKE_COMMAND} -S ${here} -B ${WORK_DIR}/found -DCMAKE_PREFIX_PATH=${prefix}
    -DEXPECTED_VERSION=${VERSION})
run(${CMAKE_COMMAND} -S ${here} -B ${WORK_DIR}/subproject -DVANTOREL_SOURCE_DIR=${SOURCE_DIR})

string(REPLACE "." ";" parts ${VERSION})
list(GET parts 0 major)
list(GET parts 1 minor)
if(NOT EXISTS ${prefix}/${LIBDIR}/libVantorel.so.${major}.${minor})
  message(FATAL_ERROR "no libVantorel.so.${major}.${minor} in ${prefix}/${LIBDIR}")
endif()

if(PKG_CONFIG)
  set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
  run(${PKG_CONFIG} --modversion vantorel)
  if(NOT output STREQUAL VERSION)
    message(FATAL_ERROR "pkg-config gives version ${output}, expected ${VERSION}")
  endif()
  run(${PKG_CONFIG} --cflags --libs vantorel)
  separate_arguments(flags UNIX_COMMAND "${output}")
  if(SANITIZE)
    list(APPEND flags -fsanitize=${SANITIZE})
  endif()
  run(${CXX} -std=c++17 ${SOURCE_DIR}/testing/consumer/Consumer.cc ${flags}
      -Wl,-rpath,${prefix}/${LIBDIR} -o ${WORK_DIR}/consumer)
  run(${WORK_DIR}/consumer)
endif()
file(REMOVE_RECURSE ${WORK_DIR})
