// The header the control program puts in front of a template information
// file: how to compile the source again (command, directory, file) and the
// instantiation directory.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "engine/instantiation.h"
#include "engine/messages.h"
#include "engine/names.h"
#include "engine/pipeline_internal.h"
#include "engine/tool.h"
#include "engine/tool_new_file.h"
#include "support/path.h"
#include "support/textfile.h"

namespace {

void copy_bytes(FILE* from, FILE* to) {
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, from)) > 0) std::fwrite(buffer, 1, got, to);
}

// The header copy, created afresh for every header: the first time together
// with its name, later under the same name again, and under the next name
// when someone has taken that one meanwhile. It is registered while it
// exists, so that a run ending while a header is written leaves no copy
// behind.
FILE* create_header_copy() {
    FILE* stream = nullptr;
    if (eng.tmp_ti_file != nullptr) {
        stream = open_new_file(eng.tmp_ti_file);
        if (stream == nullptr) dstring_free(eng.tmp_ti_file);
    }
    if (stream == nullptr) eng.tmp_ti_file = temp_stream(eng.ext_ti, &stream);
    register_temp(eng.tmp_ti_file);
    return stream;
}

void write_tagged(FILE* stream, const char* tag, const char* value) {
    std::fputs(tag, stream);
    file_write_arg(stream, value, 1);
}

void write_command_line(FILE* stream) {
    std::fputs("cmd:", stream);
    dstring* self = tool_path(TOOL_SELF);
    file_write_arg(stream, dstring_text(self), 0);
    dstring_free(self);
    file_write_arg(stream, "-c", 0);
    for (uint32_t i = 0; i < strlist_count(eng.recompile_opts); ++i) {
        file_write_arg(stream, name_text(static_cast<dstring*>(strlist_get(eng.recompile_opts, i))),
                       0);
    }
    std::fputc('\n', stream);
}

}  // namespace

int ti_after_front_end(const dstring* source) {
    if (!eng.auto_instantiate || !has_ti_file(name_text(source))) return 0;
    ++eng.ti_count;
    ti_prepend_header(source);
    return 1;
}

void ti_prepend_header(const dstring* source) {
    dstring* ti_name = derive_name(name_text(source), eng.ext_ti, 1);
    // What can fail is asked first, before the copy exists.
    char* directory = current_dir();
    if (directory == nullptr) current_dir_failed();
    FILE* front_end_part = file_open(ti_name, "r");

    FILE* copy = create_header_copy();
    write_command_line(copy);
    write_tagged(copy, "dir:", directory);
    write_tagged(copy, "fnm:", name_text(source));
    if (eng.one_inst_per_obj && eng.inst_dir_path != nullptr) {
        write_tagged(copy, "idn:", name_text(eng.inst_dir_path));
    }
    copy_bytes(front_end_part, copy);
    file_close(front_end_part);
    file_close(copy);
    std::free(directory);

    // The file is written anew rather than over, as its old version may be
    // read-only.
    remove_file(name_text(ti_name));
    FILE* rewritten = file_open(ti_name, "w");
    FILE* copy_again = file_open(eng.tmp_ti_file, "r");
    copy_bytes(copy_again, rewritten);
    file_close(copy_again);
    file_close(rewritten);
    release_temp(eng.tmp_ti_file);
    dstring_free(ti_name);
}

strlist* ti_source_instantiations(const dstring* source, int has_ti) {
    if (!eng.one_inst_per_obj || !has_ti) return nullptr;
    dstring* ti_name = derive_name(name_text(source), eng.ext_ti, 1);
    strlist* names = ti_instantiation_files(ti_name);
    dstring_free(ti_name);
    return names;
}

strlist* ti_instantiation_files(const dstring* ti_name) {
    static const char tag[] = "ifn:";
    constexpr int tag_length = sizeof tag - 1;
    FILE* stream = file_open(ti_name, "r");
    strlist* names = nullptr;
    while (dstring* line = file_read_line(stream)) {
        const char* text = dstring_text(line);
        if (dstring_length(line) < tag_length || std::strncmp(text, tag, tag_length) != 0) continue;
        if (names == nullptr) names = strlist_new(5);
        strlist_add(names, dstring_new(text + tag_length));
    }
    file_close(stream);
    return names;
}
