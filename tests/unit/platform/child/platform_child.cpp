// The child that the Windows platform tests start. Its arguments are all the
// test's, so what it does is told by the environment:
//   VELK_CHILD_EXIT    exit at once with this code (a number, 32 bits)
//   VELK_CHILD_SLEEP   create the file VELK_CHILD_OUTPUT names, to show it
//                      runs, then sleep for this many milliseconds
//   otherwise          write every argument, argv[0] included, into the file
//                      VELK_CHILD_OUTPUT names: a line "<length> <text>" each
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (const char* code = std::getenv("VELK_CHILD_EXIT")) {
        ExitProcess(static_cast<UINT>(std::strtoul(code, nullptr, 0)));
    }
    const char* output = std::getenv("VELK_CHILD_OUTPUT");
    if (output == nullptr) return 100;
    std::FILE* file = std::fopen(output, "wb");
    if (file == nullptr) return 101;
    if (const char* milliseconds = std::getenv("VELK_CHILD_SLEEP")) {
        std::fclose(file);
        Sleep(static_cast<DWORD>(std::atol(milliseconds)));
        return 0;
    }
    for (int i = 0; i < argc; ++i) std::fprintf(file, "%zu %s\n", std::strlen(argv[i]), argv[i]);
    return std::fclose(file) == 0 ? 0 : 102;
}
