// What the stand-in writes as the C++ front end and as the C++ pre-linker
// beyond its output.
//
// Front end: for every line "instantiate NAME" of its source it names one
// instantiation file, NAME with ".ii" inside the directory that
// "--instantiation_dir" gives (without it, in the working directory), and
// writes that file's intermediate C under the name with ".ic" (two lines:
// "instantiation NAME of SOURCE" and "end of instantiation NAME"); a line
// "instantiate-relative NAME" does the same, but the name is listed relative
// to that directory. Its template information file, the source's base name
// with ".ti" in the working directory, lists those names in "ifn:" lines; it is written only when
// none exists yet, so the control program's headers build up in front of
// it from run to run. Nothing of this happens for "-E" or "-M".
//
// Pre-linker: the file its "-o" names holds the object list, one name a
// line: the object words it received, or, when VELK_STANDIN_OLF is set, that
// text with every comma turned into a line break. When VELK_STANDIN_INSTOBJ
// is set and it is given "-O", it fails unless, for every object word whose
// template information file (its name with ".ti", beside it) has an "idn:"
// line, the object of each "ifn:" entry (the entry's
// base name with ".obj" in that directory) exists: the instantiations must
// be there when the program is pre-linked.
#pragma once

#include <string>

#include "tools/standin/standin.h"

bool standin_write_instantiations(const standin_run& run, const std::string& output);
bool standin_write_object_list(const standin_run& run, const std::string& output);
