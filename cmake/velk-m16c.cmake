# CMake toolchain file for the M16C toolchain driven by velk:
#
#   cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE=<prefix>/share/velk/cmake/velk-m16c.cmake <source dir>
#
# (Unix Makefiles work the same way.) velk is the C, C++ and assembly
# compiler and the linker; the executables are the locator's output files.
# Cache variables:
#   VELK                the control program (default: the installed velk
#                       of this file's tree, else velk along PATH)
#   VELKBIN             the directory of the tools; empty: velk's own
#                       default (VELKBIN of the environment, else velk's
#                       directory). Configure stops when a tool is not there.
#   VELK_MEMORY_MODEL   s (small, the default) or l (large): -Ms or -Ml on
#                       every compile and link
#   VELK_CPU            the processor, -C<cpu> on every compile and link;
#                       empty: none
#   VELK_OUTPUT_FORMAT  the locator output: srec (default, ".sre"), ihex
#                       (".hex"), ieee or tiof (".abs")
#
# Beside this file: the compile and link rules, velk-m16c-rules.cmake, which
# CMake reads after its own defaults for each language; the tools' names,
# velk-m16c-tools.cmake; and what CMake knows of each compiler (the language
# levels), Compiler/VELK-<language>.cmake.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR m16c)

# Installed, this file is in <prefix>/share/velk/cmake with velk in
# <prefix>/bin, or in cmake\ beside velk.exe in the Windows tree.
find_program(VELK velk HINTS "${CMAKE_CURRENT_LIST_DIR}/../../../bin" "${CMAKE_CURRENT_LIST_DIR}/.."
             DOC "velk, the control program of the M16C toolchain")
if(NOT VELK)
  message(FATAL_ERROR "velk-m16c: velk not found; give its file with -DVELK=<path>")
endif()
set(VELKBIN "" CACHE PATH "the directory of the M16C tools (empty: velk's default)")
set(VELK_MEMORY_MODEL s CACHE STRING "memory model: s (small) or l (large)")
set_property(CACHE VELK_MEMORY_MODEL PROPERTY STRINGS s l)
set(VELK_CPU "" CACHE STRING "processor for -C<cpu> (empty: none)")
set(VELK_OUTPUT_FORMAT srec CACHE STRING "locator output format: srec, ihex, ieee or tiof")
set_property(CACHE VELK_OUTPUT_FORMAT PROPERTY STRINGS srec ihex ieee tiof)
if(NOT VELK_MEMORY_MODEL MATCHES "^[sl]$")
  message(FATAL_ERROR "velk-m16c: VELK_MEMORY_MODEL is s or l, not '${VELK_MEMORY_MODEL}'")
endif()
if(NOT VELK_OUTPUT_FORMAT MATCHES "^(srec|ihex|ieee|tiof)$")
  message(FATAL_ERROR
    "velk-m16c: VELK_OUTPUT_FORMAT is srec, ihex, ieee or tiof, not '${VELK_OUTPUT_FORMAT}'")
endif()

# The tools must be where velk will look for them: in VELKBIN when it is
# given, else in VELKBIN of the environment, else beside velk. Configure
# stops here when one is missing, rather than the first build with
# "cannot execute command".
if(VELKBIN)
  set(_velk_tool_dir "${VELKBIN}")
  set(_velk_tool_dir_named "VELKBIN")
elseif(NOT "$ENV{VELKBIN}" MATCHES "^[ \t]*$")
  string(STRIP "$ENV{VELKBIN}" _velk_tool_dir)
  set(_velk_tool_dir_named "VELKBIN of the environment")
else()
  get_filename_component(_velk_tool_dir "${VELK}" DIRECTORY)
  set(_velk_tool_dir_named "velk's own directory, as VELKBIN is not set")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/velk-m16c-tools.cmake")
set(_velk_missing_tools "")
foreach(entry IN LISTS VELK_TOOLS)
  string(REGEX REPLACE "^.*=" "" tool "${entry}")
  if(CMAKE_HOST_WIN32)
    string(APPEND tool .exe)
  endif()
  if(NOT EXISTS "${_velk_tool_dir}/${tool}" OR IS_DIRECTORY "${_velk_tool_dir}/${tool}")
    list(APPEND _velk_missing_tools ${tool})
  endif()
endforeach()
if(NOT IS_DIRECTORY "${_velk_tool_dir}")
  message(FATAL_ERROR "velk-m16c: velk would not find the M16C tools: "
    "${_velk_tool_dir} (${_velk_tool_dir_named}) is no directory. "
    "Name the tools' directory with -DVELKBIN=<directory>.")
elseif(_velk_missing_tools)
  list(JOIN _velk_missing_tools ", " _velk_missing_tools)
  message(FATAL_ERROR "velk-m16c: velk would not find the M16C tools: "
    "${_velk_tool_dir} (${_velk_tool_dir_named}) has no ${_velk_missing_tools}. "
    "Name the tools' directory with -DVELKBIN=<directory>.")
endif()

# velk is named for every language, and CMake is told what it is: left to
# identify it, CMake would compile its probe through the tools, and with
# tools built on a host compiler it would take velk for that compiler and
# give it that compiler's options. Nothing is compiled to test it either.
# What CMake then knows of the compiler (the language levels, the assembly
# sources) is in Compiler/VELK-<language>.cmake beside this file, which
# CMake looks up along CMAKE_MODULE_PATH.
foreach(lang IN ITEMS C CXX ASM)
  set(CMAKE_${lang}_COMPILER "${VELK}")
  set(CMAKE_${lang}_COMPILER_ID VELK)
  set(CMAKE_${lang}_COMPILER_ID_RUN TRUE)
  set(CMAKE_${lang}_COMPILER_FORCED TRUE)
endforeach()
list(APPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}")
set(CMAKE_USER_MAKE_RULES_OVERRIDE "${CMAKE_CURRENT_LIST_DIR}/velk-m16c-rules.cmake")

# A check that builds a test program (try_compile) builds it the same way.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES
     VELK VELKBIN VELK_MEMORY_MODEL VELK_CPU VELK_OUTPUT_FORMAT)
