# GoogleTest, and vantorel_add_test(NAME SOURCES...), which builds one test
# program and registers it with CTest.
enable_testing()
find_package(GTest REQUIRED)

function(vantorel_add_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE vantorel_testing GTest::gtest GTest::gtest_main)
  vantorel_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
endfunction()
