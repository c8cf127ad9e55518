// Fuzz target for command and response files read from memory (see
// argfile_fuzz_core.cpp for the input and the checks).
#include "fuzz/argfile_fuzz_core.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    argfile_fuzz_setup(ARGFILE_FUZZ_IN_MEMORY);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return argfile_fuzz_one(data, size);
}
