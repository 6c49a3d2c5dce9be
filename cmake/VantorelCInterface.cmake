# The packaging of the C interface (include/VantorelC.h):
#   - lib/Vantorel.def, the module-definition file: every function the header
#     declares, written again whenever the header changes;
#   - on Windows, lib/Vantorel.lib, the import library in the format that
#     Microsoft's linker reads, made from it with llvm-dlltool, beside the
#     MinGW import library Vantorel.dll.a.
# Both are installed with the libraries (VANTOREL_INSTALL_LIBRARY_FILES).
#
#   vantorel_c_interface_packaging(${PROJECT_SOURCE_DIR}/include/VantorelC.h)
#   # VANTOREL_C_INTERFACE_DEF: the .def file; VANTOREL_C_INTERFACE_FUNCTIONS: the names

# The names of the functions that `header` declares: each declaration reads
# "VANTOREL_C_API <type> VANTOREL_CALL <name>(".
function(vantorel_c_interface_functions header out)
  file(READ ${header} text)
  string(REGEX MATCHALL "VANTOREL_CALL[ \t\r\n]+vantorel_[A-Za-z0-9_]+\\(" declarations "${text}")
  set(names "")
  foreach(declaration ${declarations})
    string(REGEX REPLACE "VANTOREL_CALL[ \t\r\n]+(vantorel_[A-Za-z0-9_]+)\\(" "\\1" name
                         "${declaration}")
    list(APPEND names ${name})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

function(vantorel_c_interface_packaging header)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
  vantorel_c_interface_functions(${header} names)
  list(LENGTH names count)
  if(count EQUAL 0)
    message(FATAL_ERROR "no function declared in ${header}")
  endif()
  list(JOIN names "\n  " exports)
  set(def ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}/Vantorel.def)
  file(CONFIGURE OUTPUT ${def} CONTENT "LIBRARY Vantorel.dll\nEXPORTS\n  ${exports}\n")
  set(VANTOREL_C_INTERFACE_DEF ${def} PARENT_SCOPE)
  set(VANTOREL_C_INTERFACE_FUNCTIONS ${names} PARENT_SCOPE)
  if(NOT WIN32)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY VANTOREL_INSTALL_LIBRARY_FILES ${def})

  option(VANTOREL_MSVC_IMPORT_LIBRARY
         "Make Vantorel.lib, the import library of Microsoft's linker (needs llvm-dlltool)" ON)
  if(NOT VANTOREL_MSVC_IMPORT_LIBRARY)
    return()
  endif()
  find_program(VANTOREL_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-16 llvm-dlltool-15
                                           llvm-dlltool-14)
  if(NOT VANTOREL_LLVM_DLLTOOL)
    message(FATAL_ERROR "llvm-dlltool not found: it makes Vantorel.lib (Debian package llvm, "
                        "which scripts/install-deps windows installs); "
                        "-DVANTOREL_MSVC_IMPORT_LIBRARY=OFF builds without it")
  endif()
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(machine i386)
  else()
    set(machine i386:x86-64)
  endif()
  set(lib ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}/Vantorel.lib)
  add_custom_command(OUTPUT ${lib}
                     COMMAND ${VANTOREL_LLVM_DLLTOOL} -m ${machine} -d ${def} -l ${lib}
                     DEPENDS ${def}
                     COMMENT "Import library of Microsoft's linker: Vantorel.lib")
  add_custom_target(vantorel_msvc_import_library ALL DEPENDS ${lib})
  set_property(GLOBAL APPEND PROPERTY VANTOREL_INSTALL_LIBRARY_FILES ${lib})
  set(VANTOREL_MSVC_IMPORT_LIBRARY_FILE ${lib} PARENT_SCOPE)
endfunction()
