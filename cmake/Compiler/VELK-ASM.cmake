# What CMake knows of velk as the assembler, read by CMake (along
# CMAKE_MODULE_PATH, which the toolchain file extends) when it enables ASM;
# without this file it would say it found none. The assembler tursk takes
# sources ending in .s, .asm or .src; the rules are in
# velk-m16c-rules.cmake.
set(CMAKE_ASM_SOURCE_FILE_EXTENSIONS s;asm;src)
