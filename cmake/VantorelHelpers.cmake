# Compiler warnings for every target of the project: -Wall -Wextra, clean.
function(vantorel_warnings target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra)
  endif()
endfunction()

# Headers. A consumer of the libraries, in the build tree as after
# installation, sees only the public headers: they are copied into one folder
# of the build tree (and installed from the same list), while every source
# folder is on the include path of the library's own code and of the tests
# only, through the interface target vantorel_internal.
add_library(vantorel_internal INTERFACE)
set(VANTOREL_PUBLIC_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include)

# Makes FILES public: copied into the build tree's public folder (again
# whenever one changes) and recorded for installation.
function(vantorel_public_headers)
  foreach(file ${ARGN})
    get_filename_component(path ${file} ABSOLUTE)
    get_filename_component(name ${file} NAME)
    configure_file(${path} ${VANTOREL_PUBLIC_INCLUDE_DIR}/${name} COPYONLY)
    set_property(GLOBAL APPEND PROPERTY VANTOREL_PUBLIC_HEADERS ${path})
  endforeach()
endfunction()

# Puts the calling folder on the private include path.
function(vantorel_private_folder)
  target_include_directories(vantorel_internal INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# Called by each folder of lookups/: the folder is private, its BdD_*.h
# headers (one exported lookup class each) are public.
function(vantorel_lookup_subsystem)
  vantorel_private_folder()
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/BdD_*.h)
  vantorel_public_headers(${headers})
endfunction()

# vantorel_export_only(TARGET [CXX GLOB...] [C GLOB...]): on ELF platforms the
# shared library TARGET exports only the names that match one of the globs
# (C++ names as they read demangled, "BdD_*"; C names as they are), through
# a linker version script. The names are ours; what is exported among them
# is what the headers mark (the export macros). What the script keeps
# inside is the instances of the standard library's templates, which GCC
# gives default visibility whatever the build asks.
function(vantorel_export_only target)
  if(WIN32 OR APPLE)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "CXX;C")
  set(script "{\n  global:\n")
  if(arg_CXX)
    list(JOIN arg_CXX "; " globs)
    string(APPEND script "    extern \"C++\" { ${globs}; };\n")
  endif()
  foreach(glob ${arg_C})
    string(APPEND script "    ${glob};\n")
  endforeach()
  string(APPEND script "  local: *;\n};\n")
  set(file ${PROJECT_BINARY_DIR}/exports/${target}.map)
  file(CONFIGURE OUTPUT ${file} CONTENT "${script}")
  target_link_options(${target} PRIVATE "LINKER:--version-script=${file}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${file})
endfunction()

# vantorel_module_runtime(TARGET): a DLL (Windows) that gives back, when it
# is unloaded, what its own static copy of the compiler's runtime holds (see
# platform/ModuleRuntime.cc). The thread library's archive is linked in a
# copy whose calls of the heap and of the critical sections go to that file,
# which frees what the library still holds once the DLL has shut down: the
# copy is found first in the library path, under the name the compiler's
# driver links (-lpthread).
function(vantorel_module_runtime target)
  if(NOT WIN32)
    return()
  endif()
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform/ModuleRuntime.cc)
  set(folder ${PROJECT_BINARY_DIR}/thread-library)
  set(copy ${folder}/libpthread.a)
  if(NOT TARGET vantorel_thread_library)
    find_library(VANTOREL_THREAD_ARCHIVE NAMES libpthread.a REQUIRED)
    # The names as the compiler writes them: a leading underscore and, for
    # the system's functions, the size of their arguments on 32-bit x86.
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      set(c _)
      set(arguments @4)
    else()
      set(c "")
      set(arguments "")
    endif()
    set(renames)
    foreach(function malloc calloc realloc free strdup)
      string(SUBSTRING ${function} 0 1 first)
      string(TOUPPER ${first} first)
      string(SUBSTRING ${function} 1 -1 rest)
      list(APPEND renames --redefine-sym ${c}${function}=${c}VantorelThreadLibrary${first}${rest})
    endforeach()
    foreach(function InitializeCriticalSection DeleteCriticalSection)
      list(APPEND renames --redefine-sym
           __imp_${c}${function}${arguments}=__imp_${c}VantorelThreadLibrary${function}${arguments})
    endforeach()
    add_custom_command(
      OUTPUT ${copy}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${CMAKE_OBJCOPY} ${renames} ${VANTOREL_THREAD_ARCHIVE} ${copy}
      DEPENDS ${VANTOREL_THREAD_ARCHIVE}
      COMMENT "Thread library with its heap and critical sections recorded")
    add_custom_target(vantorel_thread_library DEPENDS ${copy})
  endif()
  add_dependencies(${target} vantorel_thread_library)
  target_link_directories(${target} PRIVATE ${folder})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${copy})
endfunction()
