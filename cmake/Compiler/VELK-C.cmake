# What CMake knows of velk as the C compiler, read by CMake (along
# CMAKE_MODULE_PATH, which the toolchain file extends) when it enables C.
#
# The C compiler balk implements one level, C90, and has no option that
# selects another: C_STANDARD 90 and the feature c_std_90 (with
# c_function_prototypes, the one feature CMake counts as C90) are met with
# no word on the command line. A later level (99, 11, 17, 23) is one that
# CMake does not find here: target_compile_features names it and velk
# ("not known to C compiler VELK"), and a required C_STANDARD ends the
# configuration (velk-m16c-rules.cmake).
set(CMAKE_C_STANDARD_DEFAULT 90)
set(CMAKE_C_EXTENSIONS_DEFAULT ON)
set(CMAKE_C90_STANDARD_COMPILE_OPTION "")
set(CMAKE_C90_EXTENSION_COMPILE_OPTION "")
set(CMAKE_C90_STANDARD__HAS_FULL_SUPPORT ON)
set(CMAKE_C90_COMPILE_FEATURES c_std_90 c_function_prototypes)
set(CMAKE_C_COMPILE_FEATURES ${CMAKE_C90_COMPILE_FEATURES})
