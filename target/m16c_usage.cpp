// The M16C target's usage text.
#include "engine/usage.h"
#include "target/m16c.h"

namespace {

// Holds the M16C help screen as a table of lines and hands it to the engine's printer through one
// hook. The rows are separate from m16c_option_table, so a new option that users should see needs
// an entry in both; -align_func is only in that table and falls under the closing "remaining
// options" lines. Descriptions start at column 24 with eight-column tab stops: "-C<cpu>" ends at
// 15 and needs two tabs, "-Wa<arg>" ends at 16 and needs one.
const char* const usage_text[] = {
    "",
    "Usage: ",
    "\t%s [option]... file... [control]...",
    "",
    "Summary of options:",
    "\t-?\t\tdisplay options",
    "\t-C<cpu>\t\tuse special function register definitions for cpu",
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
    "",
    "remaining options are passed to the appropriate compiler phase",
    "if no conflict between options exist.",
    nullptr,
};

}  // namespace

// m16c_register installs this function as a hook, so its signature has to stay what
// set_cc_usage_func accepts.
void m16c_usage(FILE* stream) {
    // The array is passed without a count, so the closing null row is the only mark of its end and
    // must stay last.
    print_usage_text(stream, usage_text);
}
