# GoogleTest, and vantorel_add_test(NAME SOURCES...), which builds one test
# program and registers it with CTest.
#
# A native build uses the installed GoogleTest (find_package). A cross build
# compiles it from the sources of Debian's googletest package
# (VANTOREL_GTEST_SOURCE_DIR), with the project's own compiler, so nothing is
# downloaded; the test programs then run under CMAKE_CROSSCOMPILING_EMULATOR.
enable_testing()
if(CMAKE_CROSSCOMPILING)
  set(VANTOREL_GTEST_SOURCE_DIR /usr/src/googletest
      CACHE PATH "GoogleTest sources for the cross build")
  if(NOT EXISTS ${VANTOREL_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest sources in ${VANTOREL_GTEST_SOURCE_DIR} "
                        "(scripts/install-deps windows installs them)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "Install GoogleTest with the project")
  add_subdirectory(${VANTOREL_GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()

# One test program linking `harness`, registered with CTest.
function(vantorel_test_program name harness)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE ${harness} GTest::gtest GTest::gtest_main)
  vantorel_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
endfunction()

# vantorel_add_engine_test(NAME SOURCES...): the same for a test of the
# engine or the set-up reader, which links those libraries and their harness
# only, not the lookup library.
function(vantorel_add_engine_test name)
  vantorel_test_program(${name} vantorel_engine_testing ${ARGN})
endfunction()

function(vantorel_add_test name)
  vantorel_test_program(${name} vantorel_testing ${ARGN})
endfunction()

# vantorel_allocations_counted(TARGET): lets testing/ProcessMemory.cc,
# compiled into TARGET, count the allocations, where no sanitizer's allocator
# keeps its own counts.
function(vantorel_allocations_counted target)
  if(NOT VANTOREL_SANITIZE)
    target_compile_definitions(${target} PRIVATE VANTOREL_ALLOCATIONS_COUNTED)
  endif()
endfunction()
