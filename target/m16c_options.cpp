// The M16C target's option table and usage text.
#include "engine/options.h"
#include "engine/usage.h"
#include "target/m16c.h"

// ---- the option table ------------------------------------------------------------------
// The M16C target's options. None is recorded for recompilation: template
// information files carry only the engine's options. "-C" and "-fptrap" are
// also acted on by the target's option hook.

namespace {
// Flags for an option whose value is joined to its word, as in -C<cpu>; m16c_option receives the
// value apart from the name and joins them again for the C compiler.
constexpr uint32_t GLUED = OPT_GLUE | OPT_ARG_ATTACHED;
// Differs from GLUED in the argument flag alone.
constexpr uint32_t GLUED_EITHER = OPT_GLUE | OPT_ARG_EITHER;
}  // namespace

// A name may have several rows: -gf has one for the C compiler and one with "-g" for the
// assembler, and -S has one without argument flags and one with them. m16c_option compares row
// names with "-C" and "-fptrap", so renaming either row here silently disables its handling there.
// -fptrap goes to no tool; it sets m16c_fptrap, which turns the small-model library word -lfps
// into -lfpst. m16c_register passes the table without a count, so the null row must stay last.
const option_entry m16c_option_table[] = {
    {"-C", nullptr, GLUED | OPT_CXX | OPT_ASM | OPT_ENGINE},
    {"-R", nullptr, GLUED_EITHER | OPT_C},
    {"-S", nullptr, OPT_C},
    {"-S", nullptr, GLUED | OPT_C},
    {"-T", nullptr, OPT_C},
    {"-fptrap", nullptr, OPT_ENGINE},
    {"-gf", nullptr, OPT_C},
    {"-gf", "-g", OPT_ASM},
    {"-gl", nullptr, OPT_C},
    {"-gl", "-g", OPT_ASM},
    {"-gn", nullptr, OPT_C},
    {"-h", nullptr, OPT_ASM},
    {"-ivo", nullptr, GLUED_EITHER | OPT_C | OPT_CXX},
    {"-m", nullptr, GLUED_EITHER | OPT_C},
    {"-p", nullptr, GLUED_EITHER | OPT_LC},
    {"-t", nullptr, OPT_ASM},
    {"-Jn", nullptr, OPT_C},
    {"-Jf", nullptr, OPT_C},
    {"-Za", nullptr, OPT_C},
    {"-Zs", nullptr, OPT_C},
    {"-Zv", nullptr, OPT_C},
    {"-Zw", nullptr, OPT_C},
    {"-align_func", nullptr, OPT_C},
    {"-align_data", nullptr, OPT_C},
    {nullptr, nullptr, 0},
};

// ---- the usage text ----------------------------------------------------------------------

namespace {

const char* const usage_text[] = {
    "",
    "Usage: ",
    "\t%s [option]... file... [control]...",
    "",
    "Summary of options:",
    "\t-?\t\tdisplay options",
    "\t-C<cpu>\t\tuse special function register definitions for cpu",
    "\t-D<macro>[=<v>]\tdefine macro (with value v) for the preprocessor",
    "\t-E\t\tpreprocess only: C and C++ sources into .i files",
    "\t-I<dir>\t\tsearch dir for include files",
    "\t-M<s|l>\t\tselect memory model",
    "\t-V\t\tdisplay version header",
    "\t-Wa<arg>\tpass argument directly to the assembler",
    "\t-Wc<arg>\tpass argument directly to the C compiler",
    "\t-Wcp<arg>\tpass argument directly to the C++ compiler",
    "\t-Wlk<arg>\tpass argument directly to the linker",
    "\t-Wlc<arg>\tpass argument directly to the locator",
    "\t-Wpl<arg>\tpass argument directly to the C++ pre-linker",
    "\t-c++\t\tforce .c files to C++ mode",
    "\t-c\t\tsuppress the linking phase",
    "\t-cc\t\tcompile C++ files to .c and stop",
    "\t-cs\t\tcompile C and C++ files to .src and stop",
    "\t-cl\t\tsuppress the locating phase",
    "\t-f <file>\tread arguments from file (\"-\" denotes standard input)",
    "\t-fptrap\t\tuse floating point library with trap handling",
    "\t-g[fln]         enable symbolic debug information (unless -gn used)",
    "\t\t\t  f - force type info for non referenced types",
    "\t\t\t  l - disable lifetime info for all types",
    "\t\t\t  n - disable all debug, including type checking",
    "\t-ieee\t\tset locator output file format to IEEE 695 (default)",
    "\t-ihex\t\tset locator output file format to Intel Hex",
    "\t-j[<n>]\t\trun up to n tools at once (one per processor without n)",
    "\t-nolib\t\tdo not specify standard libraries",
    "\t-o <file>\tspecify the output file of the linker or the assembler",
    "\t-srec\t\tset locator output file format to Motorola S-records",
    "\t-tiof\t\tset locator output file format to TIOF",
    "\t-tmp\t\tkeep temporary files",
    "\t-trace <file>\twrite every tool run into a timeline file",
    "\t-v\t\tverbose option: show commands invoked",
    "\t-v0\t\tsame as -v, but commands are not started",
    "\t-wc++\t\tenable C and assembler warnings for C++ files",
    "\t--dependency_file <file>",
    "\t\t\twrite each source's make rule (its headers) into file",
    "\t--help\t\tsame as -?",
    "\t@<file>\t\tread more arguments from file (response-file quoting)",
    "",
    "remaining options are passed to the appropriate compiler phase",
    "if no conflict between options exist.",
    nullptr,
};

}  // namespace

// Installed as the usage hook by m16c_register; the caller chooses the stream.
void m16c_usage(FILE* stream) {
    // Only the array's address is passed, so its length is lost here.
    print_usage_text(stream, usage_text);
}
