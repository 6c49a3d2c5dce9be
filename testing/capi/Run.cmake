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
