// The engine's own command-line builder, the vector handed to the child and
// the -v echo.
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "engine/names.h"
#include "engine/output_order.h"
#include "engine/pipeline_internal.h"
#include "engine/tool_internal.h"
#include "support/mmi.h"

namespace {

// The linking tools take the option and name as one word, so an output of prog gives -oprog; the
// other tools get the name as a word of its own.
void add_output_words(strlist* command, int tool_type, dstring* output) {
    if (tool_type == TOOL_LC || tool_type == TOOL_LINK) {
        dstring* joined = dstring_new("-o");
        dstring_add_ds(joined, output);
        strlist_add(command, joined);
        return;
    }
    if (tool_type == TOOL_CXX && eng.preprocess_mode != 0) {
        list_add_word(command, "--output");
    } else {
        list_add_word(command, "-o");
    }
    // A copy, because release_job destroys the command with its words, while tool_complete still
    // hands the output to the done hook afterwards.
    strlist_add(command, dstring_copy(output));
}

void add_error_file_words(strlist* command, int tool_type, dstring* input, dstring* output) {
    switch (tool_type) {
        case TOOL_ASM:
        case TOOL_CC:
        case TOOL_LC:
        case TOOL_LINK:
            list_add_word(command, "-err");
            break;
        case TOOL_CXX: {
            // The error file is named after the input, or after the output when there is no input;
            // with neither, no words are added.
            dstring* named = input != nullptr ? input : output;
            if (named == nullptr) break;
            list_add_word(command, "--error_output");
            strlist_add(command, derive_name(dstring_text(named), eng.ext_ecp, 1));
            break;
        }
        default:
            break;
    }
}

bool needs_echo_quotes(const char* word) {
    return std::strpbrk(word, " \t;()") != nullptr;
}

}  // namespace

void tool_build_command(strlist* command, int tool_type, const char* program,
                        const strlist* options, dstring* input, dstring* output, dstring* aux) {
    // The program must be word 0: the command file is written from word 1 on, and restore_name
    // takes the program name back from word 0.
    list_add_word(command, program);
    if (output != nullptr) add_output_words(command, tool_type, output);
    if (eng.error_files) add_error_file_words(command, tool_type, input, output);
    list_add_copies(command, options);
    if (tool_type == TOOL_DUMP) list_add_word(command, "-e1");
    if (aux != nullptr) {
        if (hooks.cc_input_args_func != nullptr) {
            hooks.cc_input_args_func(command, input, aux);
        } else {
            strlist_add(command, dstring_copy(aux));
            if (input != nullptr) strlist_add(command, dstring_copy(input));
        }
    } else if (input != nullptr) {
        strlist_add(command, dstring_copy(input));
    }
}

// Three words give four pointers, the last one null. The command must keep its words unchanged for
// as long as the vector is in use.
char** tool_argv(const strlist* command) {
    uint32_t count = strlist_count(command);
    auto argv = static_cast<char**>(mmi_alloc(static_cast<int32_t>((count + 1) * sizeof(char*))));
    for (uint32_t i = 0; i < count; ++i) {
        argv[i] = dstring_text(static_cast<dstring*>(strlist_get(command, i)));
    }
    argv[count] = nullptr;
    return argv;
}

// The size is worked out again from the command's count, so the command must still exist with the
// same number of words; release_job therefore calls this before it destroys the list.
void tool_argv_free(char** argv, const strlist* command) {
    mmi_free(argv, static_cast<int32_t>((strlist_count(command) + 1) * sizeof(char*)));
}

void tool_echo(const strlist* command) {
    // Put together piece by piece rather than formatted: with thousands of
    // options, -v0 spends most of its time here.
    output_char(stdout, '+');
    for (uint32_t i = 0; i < strlist_count(command); ++i) {
        const char* word = dstring_text(static_cast<dstring*>(strlist_get(command, i)));
        bool quoted = needs_echo_quotes(word);
        // The separating blank goes before each word, outside the quotes: the words cc and "a b"
        // show as + cc "a b".
        output_text(stdout, quoted ? " \"" : " ");
        output_text(stdout, word);
        if (quoted) output_char(stdout, '"');
    }
    output_char(stdout, '\n');
}
