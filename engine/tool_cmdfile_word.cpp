// One word of a tool command file, in a form the tools' command-file reader
// gives back unchanged.
//
// The writers (the target's, or the engine's own) only put double quotes
// around a word that holds a blank. The reader gives quote characters, tabs,
// an empty word and a backslash before a line end a meaning of their own, so
// such a word would reach the tool changed: it's.c as an unclosed quote,
// -DV=a'b' as -DV=ab, "x".c as x.c, a word with a tab as two words,
// -IC:\inc\ joined with the word on the next line. Such a word goes to the
// writer in the reader's quoted form (argfile_quote), every character
// inside a quoted section; a word that begins with a double quote is no
// exception, since every word the engine hands a tool is meant as it stands. That
// form holds no blank unless the word does; a blank is then written as a
// line end, which the reader turns back into a blank inside a section, so
// that the writer adds no quotes of its own. A line end or carriage return
// inside a word has no form the reader gives back (it reads them as a blank
// or drops them): such a word is refused before the command file is written.
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "engine/tool_internal.h"
#include "startup/argfile.h"
#include "support/textfile.h"

namespace {

bool goes_as_written(const char* word) {
    std::size_t length = std::strlen(word);
    if (length == 0) return false;
    if (std::strpbrk(word, "\"'\t") != nullptr) return false;
    return word[length - 1] != '\\';
}

// The quoted form with every blank as a line end. A line end right after a
// backslash would join the lines, so the section is closed and opened again
// first: a backslash before the closing quote is kept by the reader.
dstring* without_blanks(const char* quoted) {
    dstring* form = dstring_alloc(static_cast<int>(std::strlen(quoted) * 3));
    char section = '\0';
    for (const char* p = quoted; *p != '\0'; ++p) {
        if (section == '\0') {
            section = *p;
        } else if (*p == section) {
            section = '\0';
        } else if (*p == ' ') {
            if (p[-1] == '\\') {
                dstring_add_char(form, section);
                dstring_add_char(form, section);
            }
            dstring_add_char(form, '\n');
            continue;
        }
        dstring_add_char(form, *p);
    }
    return form;
}

void write_with(int tool_type, FILE* stream, const char* word) {
    if (hooks.cc_cmdfile_write_func != nullptr) {
        hooks.cc_cmdfile_write_func(tool_type, stream, word);
    } else {
        file_write_arg(stream, word, 1);
    }
}

}  // namespace

const char* tool_unwritable_word(const strlist* command) {
    for (uint32_t i = 1; i < strlist_count(command); ++i) {
        const char* word = dstring_text(static_cast<dstring*>(strlist_get(command, i)));
        if (std::strpbrk(word, "\r\n") != nullptr) return word;
    }
    return nullptr;
}

void tool_write_word(int tool_type, FILE* stream, const char* word) {
    if (goes_as_written(word)) {
        write_with(tool_type, stream, word);
        return;
    }
    if (*word == '\0') {
        write_with(tool_type, stream, "\"\"");
        return;
    }
    // A failing allocation is reported by the reader's library and ends the
    // run through the engine's reporter.
    char* quoted = argfile_quote(word);
    dstring* form = without_blanks(quoted);
    std::free(quoted);
    write_with(tool_type, stream, dstring_text(form));
    dstring_free(form);
}
