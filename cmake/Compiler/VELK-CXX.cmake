# What CMake knows of velk as the C++ compiler, read by CMake (along
# CMAKE_MODULE_PATH, which the toolchain file extends) when it enables CXX.
#
# The C++ front end fenk implements one level, C++98: its switches turn
# features of that level off and on (--no_namespaces, --no_rtti,
# --embedded_c++, --cfront_3.0, ...), none selects a later one. So
# CXX_STANDARD 98 and the feature cxx_std_98 (with
# cxx_template_template_parameters, the one feature CMake counts as C++98)
# are met with no word on the command line; a later level (11 and up) is
# one that CMake does not find here: target_compile_features names it and
# velk ("not known to CXX compiler VELK"), and a required CXX_STANDARD ends
# the configuration (velk-m16c-rules.cmake).
set(CMAKE_CXX_STANDARD_DEFAULT 98)
set(CMAKE_CXX_EXTENSIONS_DEFAULT ON)
set(CMAKE_CXX98_STANDARD_COMPILE_OPTION "")
set(CMAKE_CXX98_EXTENSION_COMPILE_OPTION "")
set(CMAKE_CXX98_STANDARD__HAS_FULL_SUPPORT ON)
set(CMAKE_CXX98_COMPILE_FEATURES cxx_std_98 cxx_template_template_parameters)
set(CMAKE_CXX_COMPILE_FEATURES ${CMAKE_CXX98_COMPILE_FEATURES})
