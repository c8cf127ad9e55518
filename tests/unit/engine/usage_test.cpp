// The usage printer: the target's text when registered, else the engine's.
#include "engine/usage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/engine.h"
#include "target/m16c.h"

namespace {

// The usage text as a string. print_usage writes to a stream, so the text goes through a temporary
// file and is read back from its start.
std::string printed_usage() {
    FILE* stream = std::tmpfile();
    // This text equals none of the expected ones, so a missing temporary file fails the test with
    // a readable reason.
    if (!stream) return "(no temporary file)";
    print_usage(stream);
    std::string text;
    // Besides going back to the start, this is the repositioning that C requires between writing
    // to a stream and reading from it.
    std::rewind(stream);
    // The character stays an int until it is compared, since as a char the byte 0xFF could be
    // taken for EOF.
    for (int ch; (ch = std::fgetc(stream)) != EOF;) text.push_back(static_cast<char>(ch));
    std::fclose(stream);
    return text;
}

// Registered functions live in the global hooks, which outlast a test. Clearing them on both sides
// keeps a usage function from reaching the next test, or from arriving here out of an earlier one.
class UsageText : public ::testing::Test {
   protected:
    // With all hooks empty, print_usage falls back to the engine's own text, which the default
    // test needs.
    void SetUp() override { hooks = engine_hooks{}; }
    void TearDown() override { hooks = engine_hooks{}; }
};

TEST_F(UsageText, target_text) {
    set_cc_usage_func(m16c_usage);
    // The whole output is compared, so order, blank lines and the mix of tabs and spaces all
    // count. With tab stops of eight the descriptions start at column 24: "-C<cpu>" ends at 15 and
    // takes two tabs, "-Wa<arg>" ends at 16 and takes one. The -g line gets there with nine spaces
    // after its seven characters, and --dependency_file is too long, so its description goes on a
    // line of its own.
    EXPECT_EQ(printed_usage(),
              "\n"
              "Usage: \n"
              "\tvelk [option]... file... [control]...\n"
              "\n"
              "Summary of options:\n"
              "\t-?\t\tdisplay options\n"
              "\t-C<cpu>\t\tuse special function register definitions for cpu\n"
              "\t-D<macro>[=<v>]\tdefine macro (with value v) for the preprocessor\n"
              "\t-E\t\tpreprocess only: C and C++ sources into .i files\n"
              "\t-I<dir>\t\tsearch dir for include files\n"
              "\t-M<s|l>\t\tselect memory model\n"
              "\t-V\t\tdisplay version header\n"
              "\t-Wa<arg>\tpass argument directly to the assembler\n"
              "\t-Wc<arg>\tpass argument directly to the C compiler\n"
              "\t-Wcp<arg>\tpass argument directly to the C++ compiler\n"
              "\t-Wlk<arg>\tpass argument directly to the linker\n"
              "\t-Wlc<arg>\tpass argument directly to the locator\n"
              "\t-Wpl<arg>\tpass argument directly to the C++ pre-linker\n"
              "\t-c++\t\tforce .c files to C++ mode\n"
              "\t-c\t\tsuppress the linking phase\n"
              "\t-cc\t\tcompile C++ files to .c and stop\n"
              "\t-cs\t\tcompile C and C++ files to .src and stop\n"
              "\t-cl\t\tsuppress the locating phase\n"
              "\t-f <file>\tread arguments from file (\"-\" denotes standard input)\n"
              "\t-fptrap\t\tuse floating point library with trap handling\n"
              "\t-g[fln]         enable symbolic debug information (unless -gn used)\n"
              "\t\t\t  f - force type info for non referenced types\n"
              "\t\t\t  l - disable lifetime info for all types\n"
              "\t\t\t  n - disable all debug, including type checking\n"
              "\t-ieee\t\tset locator output file format to IEEE 695 (default)\n"
              "\t-ihex\t\tset locator output file format to Intel Hex\n"
              "\t-j[<n>]\t\trun up to n tools at once (one per processor without n)\n"
              "\t-nolib\t\tdo not specify standard libraries\n"
              "\t-o <file>\tspecify the output file of the linker or the assembler\n"
              "\t-srec\t\tset locator output file format to Motorola S-records\n"
              "\t-tiof\t\tset locator output file format to TIOF\n"
              "\t-tmp\t\tkeep temporary files\n"
              "\t-trace <file>\twrite every tool run into a timeline file\n"
              "\t-v\t\tverbose option: show commands invoked\n"
              "\t-v0\t\tsame as -v, but commands are not started\n"
              "\t-wc++\t\tenable C and assembler warnings for C++ files\n"
              "\t--dependency_file <file>\n"
              "\t\t\twrite each source's make rule (its headers) into file\n"
              "\t--help\t\tsame as -?\n"
              "\t@<file>\t\tread more arguments from file (response-file quoting)\n"
              "\n"
              "remaining options are passed to the appropriate compiler phase\n"
              "if no conflict between options exist.\n");
}

// Nothing is registered here: the empty hooks from SetUp select the text. Comparing it as one
// string also checks the blank lines where its parts meet.
TEST_F(UsageText, default_text_in_three_parts) {
    EXPECT_EQ(printed_usage(),
              "Usage:\n"
              "   velk [options] files\n"
              "\n"
              "Summary of options:\n"
              "   -?        display options\n"
              "   -V        display version header\n"
              "\n"
              "   -al       create absolute list files\n"
              "   -c        stop after object file creation\n"
              "   -cc       compile C++ files to intermediate C and stop\n"
              "   -cl       stop after linking\n"
              "   -cm       force invocation of the C++ muncher\n"
              "   -cp       force invocation of the C++ pre-linker\n"
              "   -cs       compile C and C++ files to assembly and stop\n"
              "   -c++      force C files to C++ mode\n"
              "   -noc++    force C++ files to C mode\n"
              "   -f <file> read arguments from file (\"-\" denotes standard input)\n"
              "   -j[<n>]   run up to n tools at once (one per processor without n)\n"
              "   -nolib    do not link with the standard libraries\n"
              "   -nomap    do not produce a locator map file\n"
              "   -o <file> specify the output file\n"
              "   -tmp      keep temporary files created during compilation\n"
              "   -trace <file> write every tool run into a timeline file\n"
              "   -v        verbose option: show commands invoked\n"
              "   -v0       same as -v, but commands are not started\n"
              "   -wc++     enable C and assembler warnings for C++ files\n"
              "\n"
              "   -ieee     produce an IEEE-695 output file\n"
              "   -ihex     produce an Intel hex output file\n"
              "   -srec     produce an S-record output file\n"
              "   -tiof     produce a TIOF output file\n"
              "\n"
              "Special tool specific option handling:\n"
              "\n"
              "   -Wa<arg>\tpass argument directly to the assembler\n"
              "   -Wc<arg>\tpass argument directly to the C compiler\n"
              "   -Wcp<arg>\tpass argument directly to the C++ compiler\n"
              "   -Wlc<arg>\tpass argument directly to the locator\n"
              "   -Wlk<arg>\tpass argument directly to the linker\n"
              "   -Wpl<arg>\tpass argument directly to the C++ pre-linker\n"
              "\n"
              "Remaining options are passed to the appropriate compiler phase.\n"
              "\n");
}

// A usage function with a text found in neither real one. It writes to the stream it is given, so
// the test also shows that print_usage hands its own stream on.
void short_usage(FILE* stream) {
    std::fputs("short\n", stream);
}

TEST_F(UsageText, registered_function_prints_alone) {
    set_cc_usage_func(short_usage);
    // Exact equality rules out the engine's text before or after the registered function's.
    EXPECT_EQ(printed_usage(), "short\n");
}

}  // namespace
