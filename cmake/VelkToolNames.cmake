# The programs of the toolchain's tools, one entry per tool of VELK_TOOLS
# (velk-m16c-tools.cmake, which the toolchain file reads too): the role it
# plays (the engine's tool type, TOOL_<ROLE>) and its program name. Everything
# in velk's build that names the tools takes the names from here:
#  - VELK_TOOL_NAMES: the eight names, in this order (the stand-in's and the
#    demonstration tools' copies);
#  - velk_tool_name(<role> <variable>): the name of one role (the benchmarks'
#    tool directories);
#  - the header velk_tool_names.h of the interface target velk_tool_names:
#    VELK_TOOL_<ROLE> for each name and VELK_TOOL_NAME_LIST, every name as a
#    string literal, for the target's program names, the stand-in, the
#    demonstration tools and the end-to-end harness;
#  - tool-names.txt in the build tree, a line "<role> <name>" for each tool,
#    for the package tests.
include(${CMAKE_CURRENT_LIST_DIR}/velk-m16c-tools.cmake)

set(VELK_TOOL_NAMES "")
set(VELK_TOOL_DEFINES "")
set(name_literals "")
set(VELK_TOOL_LINES "")
foreach(entry IN LISTS VELK_TOOLS)
  string(REPLACE "=" ";" pair ${entry})
  list(GET pair 0 role)
  list(GET pair 1 name)
  list(APPEND VELK_TOOL_NAMES ${name})
  set(VELK_TOOL_NAME_${role} ${name})
  string(TOUPPER ${role} role_macro)
  string(APPEND VELK_TOOL_DEFINES "#define VELK_TOOL_${role_macro} \"${name}\"\n")
  list(APPEND name_literals "\"${name}\"")
  string(APPEND VELK_TOOL_LINES "${role} ${name}\n")
endforeach()
list(JOIN name_literals ", " VELK_TOOL_NAME_LITERALS)

function(velk_tool_name role variable)
  if(NOT DEFINED VELK_TOOL_NAME_${role})
    message(FATAL_ERROR "velk_tool_name: no tool plays the role ${role}")
  endif()
  set(${variable} ${VELK_TOOL_NAME_${role}} PARENT_SCOPE)
endfunction()

configure_file(${CMAKE_CURRENT_LIST_DIR}/velk_tool_names.h.in
               ${CMAKE_BINARY_DIR}/generated/velk_tool_names.h @ONLY)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/tool-names.txt CONTENT "@VELK_TOOL_LINES@" @ONLY)
add_library(velk_tool_names INTERFACE)
target_include_directories(velk_tool_names INTERFACE ${CMAKE_BINARY_DIR}/generated)
