// The header written in front of a template information file, through a
// copy that is created afresh.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/instantiation.h"
#include "flow_capture.h"
#include "flow_fixture.h"
#include "names_fixture.h"
#include "platform/platform.h"
#include "support/path.h"

namespace {

class TiHeader : public EngineInScratchDir {
   protected:
    static void write(const char* name, const char* text) {
        std::FILE* stream = std::fopen(name, "w");
        std::fputs(text, stream);
        std::fclose(stream);
    }
    static std::string read(const char* name) {
        std::FILE* stream = std::fopen(name, "r");
        return stream != nullptr ? capture_read_all(stream) : "<missing>";
    }
};

TEST_F(TiHeader, header_goes_in_front_and_a_taken_copy_name_is_left_alone) {
    write("a.ti", "front end\nifn:x.ii\n");
    // Someone has put a file where the header copy would go.
    write("planted.ti", "planted\n");
    eng.tmp_ti_file = dstring_new("planted.ti");
    eng.tool_progname[TOOL_SELF] = dstring_new("velk");
    eng.one_inst_per_obj = 1;
    eng.inst_dir_path = dstring_new("I D");
    for (const char* word : {"-x", "a b"}) strlist_add(eng.recompile_opts, dstring_new(word));

    dstring* source = dstring_new("src/a.cc");
    ti_prepend_header(source);
    dstring_free(source);

    std::string ti = read("a.ti");
    EXPECT_EQ(ti.substr(0, ti.find("\ndir:") + 1), "cmd:velk -c -x \"a b\" \n");
    EXPECT_EQ(ti.substr(ti.find("\nfnm:") + 1), "fnm:src/a.cc\nidn:\"I D\"\nfront end\nifn:x.ii\n");
    EXPECT_EQ(read("planted.ti"), "planted\n");
    // The copy went under another name and is gone again.
    EXPECT_NE(std::string(dstring_text(eng.tmp_ti_file)), "planted.ti");
    EXPECT_EQ(plat_file_status(dstring_text(eng.tmp_ti_file)), PLAT_MISSING);
}

}  // namespace
