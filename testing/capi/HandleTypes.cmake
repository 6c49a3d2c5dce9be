# The handle types of the C interface are distinct: WrongHandle.c, which
# passes a BdD_Bureau handle to a BdD_JDD function, does not compile as C
# (C99, -pedantic-errors) nor as C++, and compiles once the handle is cast.
#   cmake -DCC=... -DCXX=... -DINCLUDE_DIR=... -DSOURCE=... -P HandleTypes.cmake
foreach(language c c++)
  if(language STREQUAL "c")
    set(compile ${CC} -std=c99 -pedantic-errors)
  else()
    set(compile ${CXX} -x c++ -std=c++17)
  endif()
  list(APPEND compile -fsyntax-only -I${INCLUDE_DIR} ${SOURCE})
  execute_process(COMMAND ${compile} RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(result EQUAL 0)
    message(FATAL_ERROR "as ${language}, a BdD_Bureau handle was taken for a BdD_JDD handle")
  endif()
  execute_process(COMMAND ${compile} -DWITH_CAST RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "as ${language}, the cast handle did not compile:\n${error}")
  endif()
endforeach()
