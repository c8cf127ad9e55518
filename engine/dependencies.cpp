// The dependency file: one make rule per source, its target replaced by the
// name of the file velk made from the source (the tools name a target of
// their own, such as the source's base name with ".o").
#include "engine/dependencies.h"

#include <cstring>

#include "engine/engine.h"
#include "engine/names.h"
#include "engine/pipeline_chain.h"
#include "engine/tool.h"
#include "support/textfile.h"

namespace {

// The word that puts the tool into its make-dependencies mode, as -Em
// gives it; null for a tool without one.
const char* make_dependencies_word(int tool_type) {
    if (tool_type == TOOL_CXX) return "-M";
    if (tool_type == TOOL_CC) return "-Em";
    return nullptr;
}

// A file name as make reads it in a rule: a blank or '#' after a backslash,
// '$' doubled.
void add_make_name(dstring* rule, const dstring* name) {
    for (const char* c = name_text(name); *c != '\0'; ++c) {
        if (*c == ' ' || *c == '\t' || *c == '#') dstring_add_char(rule, '\\');
        if (*c == '$') dstring_add_char(rule, '$');
        dstring_add_char(rule, *c);
    }
}

// Where the target part of the tool's rule ends: at the first colon followed
// by a blank, a tab or the end of the line (the colon of a drive letter is
// followed by a separator). Null when the text holds no rule.
const char* target_end(const char* text) {
    for (const char* colon = std::strchr(text, ':'); colon != nullptr;
         colon = std::strchr(colon + 1, ':')) {
        char next = colon[1];
        if (next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '\0') {
            return colon;
        }
    }
    return nullptr;
}

// The tool's listing, its lines joined again with newlines.
dstring* read_listing(const dstring* name) {
    dstring* text = dstring_new("");
    FILE* stream = file_open(name, "r");
    bool first = true;
    while (dstring* line = file_read_line(stream)) {
        if (!first) dstring_add_char(text, '\n');
        dstring_add_ds(text, line);
        first = false;
    }
    file_close(stream);
    return text;
}

void add_source_alone(dstring* rule, const dstring* source) {
    dstring_add(rule, ": ");
    add_make_name(rule, source);
    dstring_add_char(rule, '\n');
}

// The rule after the target: what the tool wrote after its own target, or,
// when it wrote no rule, the source alone.
void add_prerequisites(dstring* rule, const dstring* listing, const dstring* source) {
    const char* text = name_text(listing);
    const char* end = target_end(text);
    if (end == nullptr) {
        add_source_alone(rule, source);
        return;
    }
    dstring_add(rule, end);
    int length = dstring_length(rule);
    if (length == 0 || dstring_text(rule)[length - 1] != '\n') dstring_add_char(rule, '\n');
}

// Runs the tool in its make-dependencies mode into a temporary listing and
// adds what follows its target to the rule.
int tool_rule(int tool_type, const char* word, dstring* source, const strlist* options,
              dstring* rule) {
    strlist* words = strlist_new(strlist_count(options) + 1);
    list_add_copies(words, options);
    list_add_word(words, word);
    dstring* listing = temp_file(".dep");
    register_temp(listing);
    int status = run_tool(tool_type, words, source, listing, nullptr, 0);
    if (status == 0 && !eng.dry_run) {
        dstring* text = read_listing(listing);
        add_prerequisites(rule, text, source);
        dstring_free(text);
    }
    release_temp(listing);
    dstring_free(listing);
    strlist_destroy(words, strlist_release_dstring);
    return status;
}

}  // namespace

int dependencies_of(int tool_type, dstring* source, const strlist* options) {
    dstring* rule = dstring_new("");
    dstring* product = chain_product(tool_type, source);
    add_make_name(rule, product);
    dstring_free(product);

    int status = 0;
    if (const char* word = make_dependencies_word(tool_type)) {
        status = tool_rule(tool_type, word, source, options, rule);
    } else {
        add_source_alone(rule, source);
    }
    if (status == 0) {
        if (eng.dependency_rules == nullptr) eng.dependency_rules = dstring_new("");
        dstring_add_ds(eng.dependency_rules, rule);
    }
    dstring_free(rule);
    return status;
}

void write_dependency_file() {
    if (eng.dependency_file == nullptr || eng.dry_run) return;
    FILE* stream = file_open(eng.dependency_file, "w");
    if (eng.dependency_rules != nullptr) std::fputs(name_text(eng.dependency_rules), stream);
    file_close(stream);
}
