# Checks what a shared library exports against its list:
#   cmake -DLIBRARY=... -DLIST=... [-DDEF=...] -DCXXFILT=... (-DOBJDUMP=... | -DNM=...)
#         -P CheckExports.cmake
# LIST names the C++ and C functions the library may export, one a line,
# without parameter lists (# begins a comment); DEF, a module-definition
# file, names more (the C interface). The library must export exactly these
# names, each at least once: read with `objdump -p` from a DLL's export
# table, with `nm -D` from an ELF library's dynamic symbols, and demangled.
cmake_policy(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../capi/Run.cmake)

set(allowed "")
file(STRINGS ${LIST} lines)
foreach(line ${lines})
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" line)
  if(line)
    list(APPEND allowed "${line}")
  endif()
endforeach()
if(DEF)
  module_definition_names(c_interface ${DEF})
  list(APPEND allowed ${c_interface})
endif()

if(LIBRARY MATCHES "\\.dll$")
  run(table ${OBJDUMP} -p ${LIBRARY})
  # The table of names: "\t[   3] _ZN10BdD_Bureau11getVehiculeE..." after
  # its title, up to the next empty line.
  string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(\t[^\n]*\n)*" names "${table}")
  string(REGEX MATCHALL "\t\\[ *[0-9]+\\] [^\r\n]+" entries "${names}")
  list(TRANSFORM entries REPLACE "^\t\\[ *[0-9]+\\] " "")
else()
  # "0000000000012340 T _ZN10BdD_Bureau11getVehiculeE...": every defined
  # dynamic symbol, whatever its kind.
  run(table ${NM} -D --defined-only ${LIBRARY})
  string(REGEX MATCHALL "[^\r\n]+" entries "${table}")
  list(TRANSFORM entries REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "")
endif()
if(NOT entries)
  message(FATAL_ERROR "${LIBRARY} exports nothing (or its table could not be read)")
endif()

# Demangled, one a line in the order given, then cut before the parameters.
string(REPLACE ";" "\n" mangled "${entries}")
get_filename_component(name ${LIBRARY} NAME)
set(input ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports)
file(WRITE ${input} "${mangled}\n")
execute_process(COMMAND ${CXXFILT} INPUT_FILE ${input} OUTPUT_VARIABLE demangled
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${CXXFILT} failed (${result})")
endif()
string(REGEX MATCHALL "[^\r\n]+" demangled "${demangled}")
set(exported "")
foreach(symbol ${demangled})
  string(REGEX REPLACE "\\(.*" "" symbol "${symbol}")
  list(APPEND exported "${symbol}")
endforeach()

list(REMOVE_DUPLICATES allowed)
list(REMOVE_DUPLICATES exported)
set(extra ${exported})
list(REMOVE_ITEM extra ${allowed})
set(missing ${allowed})
list(REMOVE_ITEM missing ${exported})
if(extra OR missing)
  foreach(names extra missing)
    if(NOT ${names})
      set(${names} "(none)")
    endif()
    list(JOIN ${names} "\n    " ${names})
  endforeach()
  message(FATAL_ERROR "${name} does not export what ${LIST} lists:\n"
                      "  exported, not listed:\n    ${extra}\n"
                      "  listed, not exported:\n    ${missing}")
endif()
list(LENGTH exported count)
message(STATUS "${name}: the ${count} names listed, nothing else")
