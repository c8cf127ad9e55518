// The tool that the engine's run_tool tests start. Beside itself it writes
// the words it was given, one a line, into args.txt, and when the first word
// is -f a copy of the command file named next into cmdfile.txt; it exits with
// the status in T_STATUS (0 when unset).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace {

bool copy_bytes(const char* from, const std::string& to) {
    std::FILE* in = plat_open_stream(from, "rb");
    if (in == nullptr) return false;
    std::FILE* out = plat_open_stream(to.c_str(), "wb");
    if (out == nullptr) {
        std::fclose(in);
        return false;
    }
    char chunk[4096];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) std::fwrite(chunk, 1, n, out);
    std::fclose(in);
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string self = argv[0];
    std::string here = self.substr(0, self.find_last_of("/\\") + 1);
    std::FILE* args = plat_open_stream((here + "args.txt").c_str(), "w");
    if (args == nullptr) return 100;
    for (int i = 1; i < argc; ++i) std::fprintf(args, "%s\n", argv[i]);
    if (std::fclose(args) != 0) return 101;
    if (argc > 2 && std::string(argv[1]) == "-f" && !copy_bytes(argv[2], here + "cmdfile.txt")) {
        return 102;
    }
    const char* status = plat_getenv("T_STATUS");
    return status != nullptr ? std::atoi(status) : 0;
}
