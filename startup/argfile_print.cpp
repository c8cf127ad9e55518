// A diagnostic listing of an argument vector for the tools.
#include <cstdio>

#include "startup/argfile.h"

int argfile_print_argv(int* argc, char*** argv) {
    for (int i = 0; i < *argc; ++i) std::fprintf(stderr, "argv[%3d] = %s\n", i, (*argv)[i]);
    return *argc;
}
