// The dependency file: one make rule per source, its target replaced by the
// name of the file velk made from the source (the tools name a target of
// their own, such as the source's base name with ".o"), and an empty rule
// for every header, so that make survives a header that has gone.
//
// The tools write their rules in make's spelling. Their names are read back
// and spelled again, as both make and Ninja read them: what neither can be
// told in a name (';' ends the rule, '=' makes it an assignment, '|' begins
// order-only prerequisites; a tab or a line break no escape carries through
// a target) leaves the rule out, with a warning.
#include "engine/dependencies.h"

#include <cctype>
#include <cstring>

#include "engine/engine.h"
#include "engine/exit_status.h"
#include "engine/messages.h"
#include "engine/names.h"
#include "engine/products.h"
#include "engine/tool.h"
#include "engine/tool_kinds.h"
#include "support/textfile.h"

namespace {

// ---- names in make's spelling ----------------------------------------------------

const char* const UNTELLABLE = ";=|\t\r\n";

enum name_place { AS_TARGET, AS_PREREQUISITE };

// Whether the character needs a backslash: a blank or '#' anywhere, a colon
// but a drive letter's, and in a target a '%', which would make a pattern of
// the rule.
bool needs_backslash(const char* name, const char* c, name_place place) {
    if (*c == ' ' || *c == '#') return true;
    if (*c == ':') return !(c == name + 1 && std::isalpha(static_cast<unsigned char>(name[0])));
    return *c == '%' && place == AS_TARGET;
}

// The name as make and Ninja read it: the escaping backslash, and the
// backslashes right before it or before the end of the name doubled, so
// that they stay backslashes; '$' doubled.
void add_make_name(dstring* rule, const char* name, name_place place) {
    int backslashes = 0;
    for (const char* c = name;; ++c) {
        bool escaped = *c != '\0' && needs_backslash(name, c, place);
        if (escaped || *c == '\0') {
            for (int i = 0; i < backslashes; ++i) dstring_add_char(rule, '\\');
        }
        if (*c == '\0') return;
        if (escaped) dstring_add_char(rule, '\\');
        if (*c == '$') dstring_add_char(rule, '$');
        dstring_add_char(rule, *c);
        backslashes = *c == '\\' ? backslashes + 1 : 0;
    }
}

// ---- the tool's rule, read back --------------------------------------------------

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

// A blank, a tab or a carriage return (of a listing with CR LF lines).
bool is_separator(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// A backslash that continues the rule on the next line.
bool continuation_at(const char* c) {
    return c[0] == '\\' && (c[1] == '\n' || (c[1] == '\r' && c[2] == '\n'));
}

// One name from *text on, in make's spelling undone: a blank, a tab or '#'
// after an odd number of backslashes belongs to the name, half of the
// backslashes staying; before a blank or a tab an even number of them ends
// the name, half of them staying; '$$' is one '$'; every other backslash is
// itself. *text moves past the name.
dstring* read_make_name(const char** text) {
    dstring* name = dstring_new("");
    const char* c = *text;
    while (*c != '\0' && *c != '\n' && !is_separator(*c) && !continuation_at(c)) {
        if (*c != '\\') {
            if (c[0] == '$' && c[1] == '$') ++c;
            dstring_add_char(name, *c++);
            continue;
        }
        int run = 0;
        while (c[run] == '\\') ++run;
        const char* after = c + run;
        if (*after == ' ' || *after == '\t' || *after == '#') {
            for (int i = 0; i < run / 2; ++i) dstring_add_char(name, '\\');
            c = after;
            if (run % 2 == 0 && *after != '#') break;
            dstring_add_char(name, *c++);
        } else if (continuation_at(after - 1)) {
            // The last backslash continues the rule.
            for (int i = 0; i < run - 1; ++i) dstring_add_char(name, '\\');
            c = after - 1;
        } else {
            for (int i = 0; i < run; ++i) dstring_add_char(name, '\\');
            c = after;
        }
    }
    *text = c;
    return name;
}

// The names after the target of the tool's first rule; null when the text
// holds no rule.
strlist* listed_prerequisites(const char* text) {
    const char* end = target_end(text);
    if (end == nullptr) return nullptr;
    strlist* names = strlist_new(8);
    const char* c = end + 1;
    for (;;) {
        while (is_separator(*c)) ++c;
        if (continuation_at(c)) {
            c = std::strchr(c, '\n') + 1;
            continue;
        }
        if (*c == '\0' || *c == '\n') return names;
        strlist_add(names, read_make_name(&c));
    }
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

// Runs the tool in its make-dependencies mode into a temporary listing and
// reads back what follows its target; null when it wrote no rule.
int tool_prerequisites(int tool_type, const char* word, dstring* source, const strlist* options,
                       strlist** prerequisites) {
    strlist* words = strlist_new(strlist_count(options) + 1);
    list_add_copies(words, options);
    list_add_word(words, word);
    dstring* listing = temp_take({.extension = ".dep"}).name;
    int status = run_tool(tool_type, words, source, listing, nullptr, 0);
    if (status == STATUS_SUCCESS && !eng.dry_run) {
        dstring* text = read_listing(listing);
        *prerequisites = listed_prerequisites(name_text(text));
        dstring_free(text);
    }
    release_temp(listing);
    dstring_free(listing);
    strlist_destroy(words, strlist_release_dstring);
    return status;
}

// ---- the rules gathered ------------------------------------------------------------

bool listed(const strlist* list, const char* name) {
    for (uint32_t i = 0; i < strlist_count(list); ++i) {
        if (std::strcmp(name_text(static_cast<const dstring*>(strlist_get(list, i))), name) == 0)
            return true;
    }
    return false;
}

// The first name of the rule that make cannot be told, or null.
const char* untellable_name(const dstring* product, const strlist* prerequisites) {
    if (std::strpbrk(name_text(product), UNTELLABLE) != nullptr) return name_text(product);
    for (uint32_t i = 0; i < strlist_count(prerequisites); ++i) {
        const char* name = name_text(static_cast<const dstring*>(strlist_get(prerequisites, i)));
        if (std::strpbrk(name, UNTELLABLE) != nullptr) return name;
    }
    return nullptr;
}

// The rule, and its headers (every name after the source, as GCC's -MP
// takes them) for their empty rules, each header once in the file.
void add_rule(const dstring* product, const strlist* prerequisites) {
    if (eng.dependency_rules == nullptr) eng.dependency_rules = dstring_new("");
    add_make_name(eng.dependency_rules, name_text(product), AS_TARGET);
    dstring_add_char(eng.dependency_rules, ':');
    for (uint32_t i = 0; i < strlist_count(prerequisites); ++i) {
        auto name = static_cast<const dstring*>(strlist_get(prerequisites, i));
        dstring_add_char(eng.dependency_rules, ' ');
        add_make_name(eng.dependency_rules, name_text(name), AS_PREREQUISITE);
        if (i > 0 && !listed(eng.dependency_headers, name_text(name))) {
            strlist_add(eng.dependency_headers, dstring_copy(name));
        }
    }
    dstring_add_char(eng.dependency_rules, '\n');
}

}  // namespace

int dependencies_of(int tool_type, dstring* source, const strlist* options) {
    strlist* prerequisites = nullptr;
    int status = STATUS_SUCCESS;
    // The word that puts the tool into its make-dependencies mode, as -Em
    // gives it.
    const tool_kind* kind = tool_kind_of(tool_type);
    if (const char* word = kind != nullptr ? kind->make_dependencies_word : nullptr) {
        status = tool_prerequisites(tool_type, word, source, options, &prerequisites);
    }
    if (prerequisites == nullptr) {
        // No such mode, or no rule written: the source alone.
        prerequisites = strlist_new(1);
        strlist_add(prerequisites, dstring_copy(source));
    }
    if (status == STATUS_SUCCESS) {
        dstring* product = chain_product(tool_type, source);
        if (const char* unnamed = untellable_name(product, prerequisites)) {
            if (!listed(eng.dependency_unnamed, unnamed)) {
                msg_warning(MSG_NAME_MAKE_CANNOT_READ, unnamed);
                list_add_word(eng.dependency_unnamed, unnamed);
            }
        } else {
            add_rule(product, prerequisites);
        }
        dstring_free(product);
    }
    strlist_destroy(prerequisites, strlist_release_dstring);
    return status;
}

void write_dependency_file() {
    if (eng.dependency_file == nullptr || eng.dry_run) return;
    FILE* stream = file_open(eng.dependency_file, "w");
    if (eng.dependency_rules != nullptr) std::fputs(name_text(eng.dependency_rules), stream);
    for (uint32_t i = 0; i < strlist_count(eng.dependency_headers); ++i) {
        dstring* rule = dstring_new("\n");
        add_make_name(rule,
                      name_text(static_cast<dstring*>(strlist_get(eng.dependency_headers, i))),
                      AS_TARGET);
        dstring_add(rule, ":\n");
        std::fputs(name_text(rule), stream);
        dstring_free(rule);
    }
    file_close(stream);
}
