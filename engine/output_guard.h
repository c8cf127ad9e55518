// The check that a build never writes over a file given to it as an input.
#pragma once

// Before any tool runs: when a file that the run is to write under a name of
// the user's (a source's products, the linked file under -cl, the located
// file) is one of the input files given, by its text or as the same file
// under another spelling, reports "output would overwrite input file: %s"
// with the output's name and ends the run (status 1).
void refuse_overwriting_inputs();
