// The argument source of a run: the words of VELKOPT, then the argument
// vector, handed out one at a time to the option and input processing.
#pragma once

// Takes the VELKOPT text (blanks and tabs trimmed; an empty value counts as
// none) and the argument vector, which next_argument then walks from element
// 1 on once the VELKOPT words are used up. The vector must stay valid while
// arguments are read. engine_main calls it after the tool start-up; tests call
// it to feed arguments to the option and input processing.
void arguments_prepare(int argc, char** argv);
// The next argument: first from VELKOPT, then from the argument vector;
// null when both are used up.
const char* next_argument();
