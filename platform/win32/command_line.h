// The command line of a child on Windows. A Windows program gets one line
// and splits it into words itself; the C runtime's rules for that are the
// ones nearly every program follows, so the line is built to come apart
// into exactly the words of the vector under them.
#pragma once

#include <string>

// The words of the vector (ending with a null pointer) joined by blanks.
// Element 0, the program name, is read by the runtime without escapes: it is
// put inside double quotes when it holds a blank or a tab or is empty, and
// taken as it is when it holds a double quote (no file name can, so the
// caller quoted it). Every other word that holds a blank, a tab or a double
// quote, or is empty, is put inside double quotes, with a backslash before
// each double quote of its own and the backslashes that precede a double
// quote (its own or the closing one) doubled.
std::string plat_command_line(char* const argv[]);
