// The reader's settings: one instance each for the life of the process.
#include "startup/argfile_settings.h"

#include <string>

namespace {

// Keeps the program name, reporter, filter and option text in file-local variables, which the
// setters replace and the getters hand out. Errors go to whichever reporter is installed when they
// occur.
constexpr const char* DEFAULT_PROGRAM_NAME = "kvn_argfile";

std::string program_name = DEFAULT_PROGRAM_NAME;
argfile_reporter reporter = argfile_default_reporter;
argfile_filter filter = nullptr;
std::string option_text = "-f";  // empty: expansion is off

}  // namespace

void argfile_set_reporter(const char* name, argfile_reporter new_reporter) {
    // A null name brings back the default, whereas a null reporter leaves the installed one in
    // place.
    program_name = name != nullptr ? name : DEFAULT_PROGRAM_NAME;
    if (new_reporter != nullptr) reporter = new_reporter;
}

void argfile_set_filter(argfile_filter new_filter) { filter = new_filter; }

int argfile_set_option(const char* option) {
    option_text = option != nullptr ? option : "";
    // The cast keeps characters above 127 from turning negative; an empty text yields 0.
    return static_cast<unsigned char>(option_text.c_str()[0]);
}

const char* argfile_program_name() { return program_name.c_str(); }

void argfile_report(int kind, const char* file_name) { reporter(kind, file_name); }

argfile_filter argfile_current_filter() { return filter; }

const char* argfile_current_option() { return option_text.empty() ? nullptr : option_text.c_str(); }
