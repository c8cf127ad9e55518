// The files every tool writes: the one its "-o" word names, with a little
// content that tells who made it from what.
#include <cstdio>

#include "engine/exit_status.h"
#include "platform/capture.h"
#include "platform/platform.h"
#include "tools/standin/standin.h"

// Each later match overwrites the earlier one, so the last output word wins. In the glued form
// "-oprog" gives "prog", and a bare "-o" is passed over by the length test.
std::string standin_output_name(const standin_run& run, const standin_tool& tool) {
    std::string output;
    const std::vector<std::string>& words = run.words;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (tool.glued_output) {
            if (words[i].size() > 2 && words[i].rfind("-o", 0) == 0) output = words[i].substr(2);
        } else if (words[i] == "-o" && i + 1 < words.size()) {
            // Stepping i past the name keeps the name itself from being read as another "-o"; a
            // "-o" that ends the words names nothing.
            output = words[++i];
        }
    }
    return output;
}

std::string standin_replace_extension(const std::string& name, const char* extension) {
    std::size_t file_start = name.find_last_of("\\/:");
    file_start = file_start == std::string::npos ? 0 : file_start + 1;
    std::size_t dot = name.rfind('.');
    // A dot before file_start belongs to a directory: in "a.b/c" the dot is at 1 and file_start is
    // 4, so ".map" is appended and gives "a.b/c.map".
    std::string stem = dot != std::string::npos && dot >= file_start ? name.substr(0, dot) : name;
    return stem + extension;
}

bool standin_write_file(const std::string& name, const std::string& text) {
    FILE* stream = plat_open_stream(name.c_str(), "wb");
    if (stream == nullptr) return false;
    bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    // fclose comes first so that the stream is closed even after a short write; its result also
    // counts, since buffered bytes may fail only when flushed here.
    return std::fclose(stream) == 0 && written;
}

bool standin_write_slowly(const standin_run& run, const std::string& name,
                          const std::string& text) {
    int pause_ms = 0;
    if (!standin_control("VELK_STANDIN_WHOLE", run, &pause_ms))
        return standin_write_file(name, text);
    FILE* stream = plat_open_stream(name.c_str(), "wb");
    if (stream == nullptr) return false;
    std::size_t half = text.size() / 2;
    // Without the flush the first half could stay in the stdio buffer during the pause, and a
    // reader would not see a half-written file.
    bool written = std::fwrite(text.data(), 1, half, stream) == half && std::fflush(stream) == 0;
    plat_sleep_ms(pause_ms);
    written = written &&
              std::fwrite(text.data() + half, 1, text.size() - half, stream) == text.size() - half;
    return std::fclose(stream) == 0 && written;
}

bool standin_input_whole(const standin_run& run, const std::string& input) {
    int unused = 0;
    if (!standin_control("VELK_STANDIN_WHOLE", run, &unused)) return true;
    std::string text;
    FILE* stream = plat_open_stream(input.c_str(), "rb");
    if (stream == nullptr) {
        std::fprintf(stderr, "%s: %s is missing\n", run.tool.c_str(), input.c_str());
        return false;
    }
    char buffer[512];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, got);
    std::fclose(stream);
    static const std::string start = "instantiation ";
    // Read before the writer got as far as the first words (an empty file
    // included), the file is not whole either.
    bool begun = text.size() >= start.size() || start.compare(0, text.size(), text) != 0;
    if (begun && text.compare(0, start.size(), start) != 0) return true;
    // The name runs up to the next blank: "instantiation f of a.cc" gives "f". Without a blank,
    // substr takes the rest of the text.
    std::string name =
        begun ? text.substr(start.size(), text.find(' ', start.size()) - start.size()) : "";
    std::string end = "\nend of instantiation " + name + "\n";
    // The size test comes before the subtraction, which would wrap around for a text shorter than
    // the end line.
    if (begun && text.size() >= end.size() &&
        text.compare(text.size() - end.size(), end.size(), end) == 0) {
        return true;
    }
    std::fprintf(stderr, "%s: %s is not whole\n", run.tool.c_str(), input.c_str());
    return false;
}

namespace {

// "made by <tool>" and a "from <word>" line for every word that is not an
// option nor the output itself.
std::string output_text(const standin_run& run, const std::string& output) {
    std::string text = "made by " + run.tool + "\n";
    for (const std::string& word : run.words) {
        // The test for an empty word must precede word[0]. A glued output word drops out by its
        // dash, a separate one by equalling output.
        if (word.empty() || word[0] == '-' || word == output) continue;
        text += "from " + word + "\n";
    }
    return text;
}

}  // namespace

int standin_write_outputs(const standin_run& run, const standin_tool& tool) {
    std::string output = standin_output_name(run, tool);
    if (!output.empty() && !standin_write_slowly(run, output, output_text(run, output))) {
        std::fprintf(stderr, "%s: cannot write %s\n", run.tool.c_str(), output.c_str());
        return STATUS_FAILED;
    }
    // Runs after the output is written, and also when no output was named. In dependency mode it
    // replaces the text just written with the make rule.
    if (tool.write_extra != nullptr && !tool.write_extra(run, output)) return STATUS_FAILED;
    return STATUS_SUCCESS;
}
