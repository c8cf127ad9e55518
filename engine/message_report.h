// The engine's reporting internals: one message line without ending the run,
// and the reporter the engine installs in the text-file module.
#pragma once

// Writes "velk: <class> <nnn>: <text>\n" to the error stream, the row's text
// filled in printf-style with the arguments. Used by the adapters that must
// release something before they leave through engine_exit.
void msg_report(char message_class, int id, ...);

// Reports a text-file failure (FILE_ERR_*) as an error; does not return.
[[noreturn]] void engine_file_error(int error, const char* name);
