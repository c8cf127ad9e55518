// The command-file fuzzing shared by two targets: argfile_fuzz, whose
// command and response files come from memory through the expansion's file
// table, and argfile_disk_fuzz, which writes them into a scratch directory
// and lets the expansion open them as a build does (slower by far, but it
// covers the platform's opening of files and their names).
#pragma once

#include <cstddef>
#include <cstdint>

enum argfile_fuzz_files {
    ARGFILE_FUZZ_IN_MEMORY,
    ARGFILE_FUZZ_ON_DISK,
};

// For LLVMFuzzerInitialize: the settings every input shares.
void argfile_fuzz_setup(argfile_fuzz_files files);

// For LLVMFuzzerTestOneInput: runs one input and checks what came of it.
int argfile_fuzz_one(const uint8_t* data, std::size_t size);
