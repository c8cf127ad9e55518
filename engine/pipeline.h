// The phase pipeline: which tools run, for which files, in which order --
// the compile chains of the sources (or the -E variant), the pre-linker,
// the link, the locator and the second pass that -al asks for.
#pragma once

// Runs every phase of the build; the sum of the statuses of the tools run
// (0 when all succeeded).
int run_phases();
