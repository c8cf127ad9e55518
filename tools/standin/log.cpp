// The log record of one run. Every line is a tag, a blank and a value in
// which backslash, control characters and bytes above 126 are escaped ("\\",
// "\n", "\r", "\t", "\xHH"), so that any word, blanks and newlines included,
// reads back exactly:
//   record
//   tool <name>
//   program <argv[0]>
//   cwd <working directory>
//   arg <argument before expansion>         one line each
//   word <argument after expansion>         one line each
//   cmdfile <name>                          when a command file was read
//   cmdtext <its bytes>
//   end
#include <cstdio>

#include "platform/platform.h"
#include "tools/standin/standin.h"

namespace {

std::string escaped(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c > 0x7e) {
                    char hex[5];
                    std::snprintf(hex, sizeof hex, "\\x%02X", c);
                    out += hex;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

void add_line(std::string* record, const char* tag, const std::string& value) {
    *record += tag;
    *record += ' ';
    *record += escaped(value);
    *record += '\n';
}

// Appends the text in one write, so that what runs that end at the same
// moment write never mixes.
void append(const char* log_name, const std::string& text, const standin_run& run) {
    FILE* log = plat_open_stream(log_name, "ab");
    if (log == nullptr) {
        std::fprintf(stderr, "%s: cannot open log file %s\n", run.tool.c_str(), log_name);
        return;
    }
    // A buffer that holds the whole text: stdio would write a longer one in
    // pieces, between which another run's text could come.
    std::setvbuf(log, nullptr, _IOFBF, text.size() + 1);
    std::fwrite(text.data(), 1, text.size(), log);
    std::fclose(log);
}

}  // namespace

void standin_log(const standin_run& run) {
    const char* log_name = plat_getenv("VELK_STANDIN_LOG");
    if (log_name == nullptr || log_name[0] == '\0') return;
    std::string record = "record\n";
    add_line(&record, "tool", run.tool);
    add_line(&record, "program", run.program);
    add_line(&record, "cwd", run.cwd);
    for (const std::string& arg : run.args) add_line(&record, "arg", arg);
    for (const std::string& word : run.words) add_line(&record, "word", word);
    if (run.has_cmdfile) {
        add_line(&record, "cmdfile", run.cmdfile_name);
        add_line(&record, "cmdtext", run.cmdfile_text);
    }
    record += "end\n";
    append(log_name, record, run);
}

void standin_log_times(const standin_run& run, long long start_us, long long end_us) {
    const char* times_name = plat_getenv("VELK_STANDIN_TIMES");
    if (times_name == nullptr || times_name[0] == '\0') return;
    append(times_name,
           run.tool + " " + std::to_string(start_us) + " " + std::to_string(end_us) + "\n", run);
}
