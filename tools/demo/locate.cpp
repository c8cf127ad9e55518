// The locator of the demonstration toolchain: objcopy writes the absolute
// file, and under "-M" wirk writes a map file beside it.
//
// The host linker has placed the program already, so locating is a change of
// format: "-f2" Motorola S-records, "-f3" Intel hex, and without a format
// word an ELF file (a copy of the linked file). The host has no writer for
// TIOF ("-f0") and IEEE-695 ("-f1"); for those wirk writes an ELF file as
// well and says so. The map file, the output's name with ".map", lists the
// loaded sections (from size) and the symbols by address (from nm).
//
// Taken from the words: "-o" joined to the output, the linked file (the one
// word that is not an option), "-f0" to "-f3", "-M". Left out: -e, -w0,
// -d<description file>, -p<value> and the words of -Wlc.
#include <cstdio>

#include "engine/exit_status.h"
#include "tools/demo/demo.h"
#include "velk_tool_names.h"

namespace {

struct format {
    const char* word;
    const char* objcopy_target;  // null: ELF, the linked file's own format
    const char* title;           // for the map
    const char* missing;         // the format asked for when the host cannot write it
};

const format formats[] = {
    {"-f0", nullptr, "ELF (in place of TIOF)", "TIOF"},
    {"-f1", nullptr, "ELF (in place of IEEE-695)", "IEEE-695"},
    {"-f2", "srec", "Motorola S-records", nullptr},
    {"-f3", "ihex", "Intel hex", nullptr},
};
const format default_format = {"", nullptr, "ELF", nullptr};

// The last format word counts, as with velk's own format options.
const format& chosen_format(const demo_run& run) {
    const format* chosen = &default_format;
    for (const std::string& word : run.words) {
        for (const format& each : formats) {
            if (word == each.word) chosen = &each;
        }
    }
    return *chosen;
}

std::string padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

// The loaded sections from the lines of "size -A -x": name, size, address;
// a section at address 0 is not part of the program's image.
std::string section_table(const std::string& listing) {
    std::string table = "Sections\n  " + padded("name", 24) + padded("address", 20) + "size\n";
    for (const std::string& line : demo_lines(listing)) {
        std::vector<std::string> fields = demo_fields(line);
        if (fields.size() != 3 || !demo_starts_with(fields[1], "0x") || fields[2] == "0x0")
            continue;
        table += "  " + padded(fields[0], 24) + padded(fields[2], 20) + fields[1] + "\n";
    }
    return table;
}

// The symbols from the lines of "nm -n": address, type, name.
std::string symbol_table(const std::string& listing) {
    std::string table = "Symbols\n  " + padded("address", 20) + padded("type", 6) + "name\n";
    for (const std::string& line : demo_lines(listing)) {
        std::vector<std::string> fields = demo_fields(line);
        if (fields.size() != 3) continue;
        table += "  " + padded(fields[0], 20) + padded(fields[1], 6) + fields[2] + "\n";
    }
    return table;
}

int write_map(const demo_run& run, const std::string& linked, const std::string& output,
              const format& chosen) {
    std::string sections, symbols;
    std::string host_linked = demo_host_name(linked);
    if (int status = demo_host_output(run, {"size", "-A", "-x", host_linked}, &sections);
        status != STATUS_SUCCESS)
        return status;
    if (int status = demo_host_output(run, {"nm", "-n", "--defined-only", host_linked}, &symbols);
        status != STATUS_SUCCESS) {
        return status;
    }
    std::string map = demo_replace_extension(output, ".map");
    std::string text = "Map of " + output +
                       ", written by the demonstration " VELK_TOOL_LC " (host code)\n" +
                       "Located from " + linked + "\nFormat: " + chosen.title + "\n\n" +
                       section_table(sections) + "\n" + symbol_table(symbols);
    return demo_write_file(map, text) ? STATUS_SUCCESS : demo_fail(run, "cannot write " + map);
}

}  // namespace

int demo_wirk(const demo_run& run) {
    std::string output;
    if (int status = demo_need_glued_output(run, &output); status != STATUS_SUCCESS) return status;
    std::vector<std::string> linked;
    for (const std::string& word : run.words) {
        if (!word.empty() && word[0] != '-') linked.push_back(word);
    }
    if (linked.size() != 1) {
        return demo_fail(run, "the demonstration locator takes one linked file, not " +
                                  std::to_string(linked.size()));
    }

    const format& chosen = chosen_format(run);
    if (chosen.missing != nullptr) {
        std::fprintf(stderr, "%s: no %s writer on this host: %s is an ELF file\n", run.tool.c_str(),
                     chosen.missing, output.c_str());
    }
    std::vector<std::string> command = {"objcopy"};
    if (chosen.objcopy_target != nullptr)
        command.insert(command.end(), {"-O", chosen.objcopy_target});
    command.insert(command.end(), {demo_host_name(linked[0]), demo_host_name(output)});
    if (int status = demo_host_run(run, command); status != STATUS_SUCCESS) return status;
    return demo_has_word(run, "-M") ? write_map(run, linked[0], output, chosen) : STATUS_SUCCESS;
}
