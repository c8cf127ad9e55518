// The main flow: the order of engine_main's checks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/main_flow.h"
#include "flow_capture.h"
#include "flow_fixture.h"
#include "platform/platform.h"

namespace {

// engine_main itself, with the program entry's registrations.
captured_run run_main(std::vector<std::string> arguments, void (*adjust)()) {
    // VELKOPT is unset and the engine, its hooks and the m16c registration are set up again inside
    // the captured run, so neither the surrounding environment nor another test decides what
    // engine_main sees.
    return run_captured([&] {
        plat_unsetenv("VELKOPT");
        engine_reset();
        hooks = engine_hooks{};
        m16c_register();
        // Runs after the reset and the registration, so a hook or extension it clears stays
        // cleared when engine_main starts.
        if (adjust != nullptr) adjust();
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        // The array ends in a null pointer that the count leaves out, as for a real main: {"velk",
        // "-V"} gives a count of 2 and three pointers.
        argv.push_back(nullptr);
        std::exit(engine_main(static_cast<int>(arguments.size()), argv.data()));
    });
}

TEST(FlowMain, a_missing_library_hook_is_fatal_before_the_start_up) {
    // With its hooks in place -V ends with status 0, so status 2 here shows that this hook is
    // checked before the version request is answered.
    captured_run run = run_main({"velk", "-V"}, [] { set_cc_lib_name_func(nullptr); });
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "velk: F 003: callback function not initialized: cc_lib_name_func\n");
}

TEST(FlowMain, a_missing_program_name_hook_is_fatal_after_the_arguments) {
    captured_run run = run_main({"velk", "a.c"}, [] { set_cc_progname_func(nullptr); });
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "velk: F 003: callback function not initialized: cc_progname_func\n");

    // An argument error is reported first.
    run = run_main({"velk", "a.zz"}, [] { set_cc_progname_func(nullptr); });
    // Status 1 instead of 2 proves the order: the hook is missing here too, yet the unhandled a.zz
    // ends the run first.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "velk: E 016: unhandled input file: a.zz\n");
}

TEST(FlowMain, no_locator_extension_is_fatal) {
    captured_run run = run_main({"velk", "a.c"}, [] { eng.ext_lc_out = nullptr; });
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "velk: F 004: unknown absolute type: target needs to set ext_lc_out\n");
}

TEST(FlowMain, version_request_ends_with_status_0_before_classification) {
    // The initialisation hook shows that COPYRIGHT is in place by then.
    captured_run run = run_main({"velk", "-V", "a.zz"}, [] {
        set_cc_init_func([] { std::printf("COPYRIGHT=%s\n", std::getenv("COPYRIGHT")); });
    });
    EXPECT_EQ(run.status, 0);
    // Only the hook's line reaches standard output; the version banner is looked for in the error
    // stream.
    EXPECT_EQ(run.out, "COPYRIGHT=KORVEN\n");
    EXPECT_NE(run.err.find("KORVEN control program"), std::string::npos) << run.err;
    // a.zz would be an unhandled input file.
    EXPECT_EQ(run.err.find("velk: "), std::string::npos) << run.err;
}

}  // namespace
