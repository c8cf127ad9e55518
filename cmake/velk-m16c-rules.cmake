# The compile and link rules of the velk toolchain file (velk-m16c.cmake),
# read by CMake for each language after its own defaults.
#
# Objects are ".obj"; an executable is the locator's output, with that
# format's extension; the memory model and processor reach every compile and
# link. Each compile also writes its make rule (--dependency_file), which
# Ninja and the makefiles read to know the headers an object depends on.
# Objects are named after the whole source name, extension kept (a.cpp:
# a.cpp.obj), so that no two sources of one target share an object (crc.c
# and crc.s: crc.c.obj and crc.s.obj). velk compiles each into the target's
# object directory and keeps everything else it makes for the source beside
# the object, named after it (a.cpp.ti, the template information of a C++
# source; a.cpp.obj.d, the make rule); a link finds the template information
# of each object beside it. A link of C++ gets -c++ (a C++ build: the muncher
# runs) and -cp (the pre-linker runs) also for objects that have none.

set(_velk_run "\"<CMAKE_C_COMPILER>\"")
if(VELKBIN)
  set(_velk_run "\"${CMAKE_COMMAND}\" -E env \"VELKBIN=${VELKBIN}\" \"<CMAKE_C_COMPILER>\"")
endif()
set(_velk_target_words "-M${VELK_MEMORY_MODEL}")
if(VELK_CPU)
  string(APPEND _velk_target_words " -C${VELK_CPU}")
endif()
set(_velk_suffix_srec .sre)
set(_velk_suffix_ihex .hex)
set(_velk_suffix_ieee .abs)
set(_velk_suffix_tiof .abs)
set(CMAKE_EXECUTABLE_SUFFIX ${_velk_suffix_${VELK_OUTPUT_FORMAT}})

foreach(lang IN ITEMS C CXX ASM)
  string(REPLACE "<CMAKE_C_COMPILER>" "<CMAKE_${lang}_COMPILER>" _velk "${_velk_run}")
  set(CMAKE_${lang}_OUTPUT_EXTENSION .obj)
  set(CMAKE_INCLUDE_FLAG_${lang} "-I")
  set(CMAKE_${lang}_DEFINE_FLAG "-D")
  set(CMAKE_${lang}_COMPILE_OBJECT
      "${_velk} <DEFINES> <INCLUDES> ${_velk_target_words} <FLAGS> -c -o <OBJECT> <SOURCE>")
  set(CMAKE_DEPFILE_FLAGS_${lang} "--dependency_file <DEP_FILE>")
  set(CMAKE_${lang}_DEPFILE_FORMAT gcc)
  set(CMAKE_${lang}_DEPENDS_USE_COMPILER TRUE)
  # A long compile or link line goes into a response file, which CMake
  # writes with the quoting of the GCC family and velk reads as @file.
  set(CMAKE_${lang}_RESPONSE_FILE_FLAG "@")
  set(CMAKE_${lang}_RESPONSE_FILE_LINK_FLAG "@")
  set(_velk_link "${_velk} ${_velk_target_words} <FLAGS> <CMAKE_${lang}_LINK_FLAGS> <LINK_FLAGS>")
  string(APPEND _velk_link " -${VELK_OUTPUT_FORMAT} -o <TARGET> <OBJECTS> <LINK_LIBRARIES>")
  if(lang STREQUAL "CXX")
    string(APPEND _velk_link " -c++ -cp")
  endif()
  set(CMAKE_${lang}_LINK_EXECUTABLE "${_velk_link}")
  set(CMAKE_${lang}_FLAGS_DEBUG_INIT "-g")
  set(CMAKE_${lang}_FLAGS_RELEASE_INIT "-O")
  set(CMAKE_${lang}_FLAGS_MINSIZEREL_INIT "-O")
  set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO_INIT "-O -g")
endforeach()

# Once the whole project is read, every target is checked for what the
# toolchain cannot give, with a word on what to do instead.
#
# It has no librarian and no shared objects: a library of those kinds ends
# the configuration.
function(_velk_check_library target directory)
  get_target_property(type ${target} TYPE)
  if(type MATCHES "^(STATIC|SHARED|MODULE)_LIBRARY$")
    message(FATAL_ERROR
      "velk-m16c: ${target} (in ${directory}) is a ${type}, but the M16C toolchain has no "
      "librarian and no shared objects: make it an OBJECT library "
      "(add_library(${target} OBJECT ...)) and link it into the executable with "
      "target_link_libraries, which links its objects.")
  endif()
endfunction()

# Its compilers implement the language levels of Compiler/VELK-<lang>.cmake
# (those with a <lang><level>_STANDARD_COMPILE_OPTION). A <lang>_STANDARD
# beyond them ends the configuration when it is required; otherwise CMake
# lets it fall back to the level the compiler has, and says so here.
function(_velk_check_language_level target directory lang)
  get_target_property(level ${target} ${lang}_STANDARD)
  if(NOT level OR DEFINED CMAKE_${lang}${level}_STANDARD_COMPILE_OPTION)
    return()
  endif()
  set(name_C "C")
  set(name_CXX "C++")
  set(compiler_C "C compiler balk")
  set(compiler_CXX "C++ front end fenk")
  set(has "velk's ${compiler_${lang}} implements ${name_${lang}}${CMAKE_${lang}_STANDARD_DEFAULT} only")
  get_target_property(required ${target} ${lang}_STANDARD_REQUIRED)
  if(required)
    message(FATAL_ERROR "velk-m16c: ${target} (in ${directory}) requires ${name_${lang}}${level} "
                        "(${lang}_STANDARD ${level}, ${lang}_STANDARD_REQUIRED), but ${has}.")
  endif()
  message(STATUS "velk-m16c: ${target} (in ${directory}) asks for ${name_${lang}}${level} "
                 "(${lang}_STANDARD ${level}), but ${has}: as ${lang}_STANDARD_REQUIRED is off, "
                 "it is compiled as ${name_${lang}}${CMAKE_${lang}_STANDARD_DEFAULT}.")
endfunction()

# The C++ front end writes its template information file under the
# source's stem in the object's directory while it runs (velk then keeps it
# under the object's name), so two C++ sources of one target with one stem
# in one directory (main.cpp, main.cc) would write the same file at once.
function(_velk_check_cxx_stems target directory)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|OBJECT_LIBRARY)$")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\$<")
      continue()
    endif()
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
    get_source_file_property(language "${path}" DIRECTORY "${directory}" LANGUAGE)
    get_filename_component(extension "${path}" LAST_EXT)
    string(REGEX REPLACE "^\\." "" extension "${extension}")
    set(is_cxx FALSE)
    if(language STREQUAL "CXX" OR (NOT language AND extension IN_LIST CMAKE_CXX_SOURCE_FILE_EXTENSIONS))
      set(is_cxx TRUE)
    endif()
    if(NOT is_cxx)
      continue()
    endif()
    get_filename_component(source_dir_of "${path}" DIRECTORY)
    get_filename_component(stem "${path}" NAME_WLE)
    set(key "${source_dir_of}/${stem}")
    if(DEFINED _velk_stem_${key})
      message(FATAL_ERROR
        "velk-m16c: ${target} (in ${directory}) has the C++ sources ${_velk_stem_${key}} and "
        "${path} with one stem in one directory: the C++ front end names its template "
        "information file after the stem (${stem}.ti), so their compiles would share it; "
        "rename one of them.")
    endif()
    set(_velk_stem_${key} "${path}")
  endforeach()
endfunction()

function(_velk_check_targets directory)
  get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
  get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    _velk_check_library(${target} "${directory}")
    _velk_check_cxx_stems(${target} "${directory}")
    foreach(lang IN ITEMS C CXX)
      if(lang IN_LIST languages)
        _velk_check_language_level(${target} "${directory}" ${lang})
      endif()
    endforeach()
  endforeach()
  get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    _velk_check_targets("${subdirectory}")
  endforeach()
endfunction()
get_property(_velk_check_deferred GLOBAL PROPERTY VELK_TARGET_CHECK_DEFERRED)
if(NOT _velk_check_deferred)
  set_property(GLOBAL PROPERTY VELK_TARGET_CHECK_DEFERRED TRUE)
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}"
                 CALL _velk_check_targets "${CMAKE_SOURCE_DIR}")
endif()
