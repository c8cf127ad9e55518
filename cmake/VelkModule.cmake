# The warnings every target of the project is built with, through one
# interface target; VELK_WARNINGS_AS_ERRORS (the presets of the tests and CI)
# makes them errors. Libraries from elsewhere (GoogleTest built from its
# sources) do not link it and keep their own.
add_library(velk_warnings INTERFACE)
target_compile_options(velk_warnings INTERFACE -Wall -Wextra
                       $<$<BOOL:${VELK_WARNINGS_AS_ERRORS}>:-Werror>)

# velk_module(<target> SOURCES <files...> [DEPS <targets...>])
# One module as a static library of its own, so that each module builds (and
# is tested) on its own: its sources, named one by one, and the modules it
# uses, which the linker then takes after it, so that every call finds the
# module that defines it.
function(velk_module target)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target} STATIC ${M_SOURCES})
  target_link_libraries(${target} PUBLIC ${M_DEPS} PRIVATE velk_warnings)
endfunction()
