# A program built with another std::string than the library's meets the
# library through the C interface only:
#   1. CONSUMER (HeaderOnlyConsumer.cc over the C interface, built with
#      -D_GLIBCXX_USE_CXX11_ABI=0, every symbol exported and every inline
#      function kept) exports none of the classes' names, binds to the
#      library's C functions alone, and its own classes' symbols are none of
#      the library's: neither side can bind to the other's classes;
#   2. the same source against the exported classes, with the same
#      std::string, does not link: the classes' names differ by their
#      std::string, which is what the test relies on;
#   3. the same source against the exported classes with the library's own
#      std::string links and passes, so that 2 fails for that reason alone.
#   cmake -DCONSUMER=... -DSOURCE=... -DCXX=... -DNM=... -DINCLUDE_DIR=... -DLIBRARY=...
#         -DDATABASE=... -DWORK_DIR=... [-DSANITIZE=...] -P AbiIndependence.cmake
cmake_policy(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/Run.cmake)

# The symbol names that `nm` lists, one per line ("<address> T <name>").
function(symbols out)
  run(output ${NM} ${ARGN})
  string(REGEX REPLACE "[^\n]* ([^ \n]+)\n" "\\1;" names "${output}")
  set(${out} ${names} PARENT_SCOPE)
endfunction()

set(faults "")
# 1. The symbols of the program.
symbols(exported -D --defined-only ${CONSUMER})
foreach(name ${exported})
  if(name MATCHES "BdD_|Requete_BdD|antorel")
    list(APPEND faults "the program exports ${name}")
  endif()
endforeach()
symbols(imported -D --undefined-only ${CONSUMER})
set(c_functions 0)
foreach(name ${imported})
  if(name MATCHES "^vantorel_[A-Za-z0-9_]+$")
    math(EXPR c_functions "${c_functions} + 1")
  elseif(name MATCHES "BdD_|Requete_BdD|antorel")
    list(APPEND faults "the program binds to ${name}")
  endif()
endforeach()
if(c_functions EQUAL 0)
  list(APPEND faults "the program calls no function of the C interface")
endif()
symbols(own --defined-only ${CONSUMER})
symbols(library -D --defined-only ${LIBRARY})
set(classes 0)
foreach(name ${own})
  if(name MATCHES "^_ZN16vantorel_classes10BdD_Bureau11getVehicule")
    math(EXPR classes "${classes} + 1")
  endif()
  if(name MATCHES "BdD_|Requete_BdD")
    list(FIND library ${name} index)
    if(NOT index EQUAL -1)
      list(APPEND faults "the program and the library both define ${name}")
    endif()
  endif()
endforeach()
if(classes EQUAL 0)
  list(APPEND faults "no vantorel_classes::BdD_Bureau::getVehicule in the program")
endif()
if(faults)
  string(REPLACE ";" "\n  " faults "${faults}")
  message(FATAL_ERROR "${CONSUMER}:\n  ${faults}")
endif()

# 2 and 3. The same source against the exported classes.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
get_filename_component(library_dir ${LIBRARY} DIRECTORY)
set(build ${CXX} -std=c++17 -I${INCLUDE_DIR} ${SOURCE} -L${library_dir} -lVantorel
          -Wl,-rpath,${library_dir})
if(SANITIZE)
  list(APPEND build -fsanitize=${SANITIZE})
endif()
execute_process(COMMAND ${build} -D_GLIBCXX_USE_CXX11_ABI=0 -o ${WORK_DIR}/old-string
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "with the old std::string the exported classes linked")
endif()
if(NOT output MATCHES "undefined reference to `BdD_")
  message(FATAL_ERROR "with the old std::string the exported classes failed otherwise:\n${output}")
endif()
run(output ${build} -o ${WORK_DIR}/library-string)
run(output ${WORK_DIR}/library-string ${DATABASE})
file(REMOVE_RECURSE ${WORK_DIR})
