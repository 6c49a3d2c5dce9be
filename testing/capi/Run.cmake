# run(OUT COMMAND...): runs the command; OUT receives its standard output.
# A command that fails stops the script with both of its outputs.
function(run out)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}):\n${output}${error}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

# module_definition_names(OUT DEF): the names that the module-definition
# file DEF exports (the lines after EXPORTS).
function(module_definition_names out def)
  file(STRINGS ${def} lines)
  set(names "")
  set(in_exports OFF)
  foreach(line ${lines})
    string(STRIP "${line}" line)
    if(in_exports AND line)
      list(APPEND names ${line})
    endif()
    if(line STREQUAL "EXPORTS")
      set(in_exports ON)
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()
