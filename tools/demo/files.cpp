// File names and whole-file reading and writing for the demonstration tools.
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "support/path.h"
#include "tools/demo/demo.h"

namespace {

// Where a name's file part begins: after its last backslash, slash or colon.
std::size_t file_part_start(const std::string& name) {
    std::size_t cut = name.find_last_of("\\/:");
    // The character after the separator starts the file part: in "C:x.c" the colon is at 1, so the
    // part begins at 2.
    return cut == std::string::npos ? 0 : cut + 1;
}

}  // namespace

std::string demo_host_name(const std::string& name) {
    std::string host = name;
    for (char& c : host) {
        if (c == '\\') c = '/';
    }
    return host;
}

std::string demo_file_part(const std::string& name) {
    return name.substr(file_part_start(name));
}

std::string demo_replace_extension(const std::string& name, const char* extension) {
    std::size_t dot = name.rfind('.');
    // A dot in the directory is no extension: in "a.b/c" the dot is at 1 but the file part starts
    // at 4, so ".ti" is appended and gives "a.b/c.ti".
    bool has_extension = dot != std::string::npos && dot >= file_part_start(name);
    return (has_extension ? name.substr(0, dot) : name) + extension;
}

std::string demo_temp_name(const char* extension) {
    // As velk reads TMPDIR: blanks and tabs around it do not count, and an
    // empty value means the current directory.
    const char* value = plat_getenv("TMPDIR");
    std::string directory = value != nullptr ? value : "";
    std::size_t first = directory.find_first_not_of(" \t");
    // A value of blanks alone has no first character to keep and counts as empty.
    directory = first == std::string::npos
                    ? ""
                    : directory.substr(first, directory.find_last_not_of(" \t") - first + 1);
    // Reserved at once: tools of builds started together make the same
    // names.
    char* made =
        temp_name_reserved(directory.empty() ? nullptr : directory.c_str(), "dm", extension);
    if (made == nullptr) return "";
    // Copied first, because the buffer is freed before the return.
    std::string name = made;
    std::free(made);
    return name;
}

// Appends to the text without clearing it, so the caller passes an empty string; after a failure
// it may hold part of the file.
bool demo_read_file(const std::string& name, std::string* text) {
    FILE* stream = plat_open_stream(name.c_str(), "rb");
    if (stream == nullptr) return false;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) text->append(buffer, got);
    // fread returns 0 at the end and on an error alike; ferror tells them apart and must be asked
    // before fclose ends the stream.
    bool failed = std::ferror(stream) != 0;
    return std::fclose(stream) == 0 && !failed;
}

std::vector<std::string> demo_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b", and an empty text
    // gives no lines.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> demo_fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = line.find_first_not_of(" \t");
    while (start != std::string::npos) {
        std::size_t end = line.find_first_of(" \t", start);
        fields.push_back(line.substr(start, end == std::string::npos ? end : end - start));
        // After the last field end may be npos; the search from there finds nothing and ends the
        // loop.
        start = line.find_first_not_of(" \t", end);
    }
    return fields;
}

bool demo_write_file(const std::string& name, const std::string& text) {
    FILE* stream = plat_open_stream(name.c_str(), "wb");
    if (stream == nullptr) return false;
    bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    // fclose stands first so that the stream is closed even after a short write; it also flushes,
    // so a late write error shows here.
    return std::fclose(stream) == 0 && written;
}

void demo_delete_file(const std::string& name) {
    plat_delete_file(name.c_str());
}
