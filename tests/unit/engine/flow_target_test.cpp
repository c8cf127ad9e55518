// The M16C hooks: tool and library names, the phase words, the memory model,
// the target's options, command lines, command files and the filter for the
// command-file reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/classify.h"
#include "engine/tool.h"
#include "engine/tool_kinds.h"
#include "flow_capture.h"
#include "flow_fixture.h"
#include "target/m16c.h"

namespace {

// Checks the M16C target through the hook slots the engine calls, with the fixture registering the
// target afresh for each test. Settings go into eng or m16c_fptrap, a hook is called, and the
// words it returns or adds to the engine's lists are compared as text. Order matters:
// flow_start_engine discards the settings, so whatever a run needs is set after it. Cases that
// depend on a decision made once per run, such as cxx_mode, start the engine again, and those that
// end in an error exit run in a child.
class FlowTarget : public FlowEngine {
   protected:
    std::string libs(int tool_type, std::vector<int> kinds) {
        std::string joined;
        for (int kind : kinds) {
            dstring* name = hooks.cc_lib_name_func(tool_type, kind);
            if (!joined.empty()) joined += ' ';
            joined += text(name);
            dstring_free(name);
        }
        return joined;
    }
};

// A name is built from a stem, the model letter and further suffixes. For the linker, kind 2 gives
// "-lcs" with model s, "-lcl" with model l, and "-lcls" once lib_variant_s is set; kinds 3 and 4
// do not take that last s. The compiler, assembler and dump tools get the form "cs.lib" instead,
// while the prelinker shares the linker's "-l" form.
TEST_F(FlowTarget, library_names_follow_model_variant_and_tool) {
    eng.memory_model = dstring_new("s");
    EXPECT_EQ(libs(TOOL_LINK, {2, 5, 3, 4}), "-lcs -lms -lfps -lrts");
    EXPECT_EQ(libs(TOOL_LINK, {1, 0, 6}), "-lcps <none> <none>");
    EXPECT_EQ(libs(TOOL_CC, {2, 1}), "cs.lib cps.lib");
    EXPECT_EQ(libs(TOOL_ASM, {4}), "rts.lib");
    m16c_fptrap = 1;
    EXPECT_EQ(libs(TOOL_LINK, {3}), "-lfpst");
    // The flag lives outside eng and also affects kind 3 in the checks below, which expect "-lfpl"
    // without the trailing t.
    m16c_fptrap = 0;

    dstring_set(eng.memory_model, "l");
    EXPECT_EQ(libs(TOOL_LINK, {2, 5, 3, 4}), "-lcl -lml -lfpl -lrtl");
    eng.lib_variant_s = 1;
    EXPECT_EQ(libs(TOOL_LINK, {2, 5, 3, 4}), "-lcls -lmls -lfpl -lrtl");
    eng.cxx_exceptions = 1;
    // Exceptions add an x to kind 1 after the model letter, giving "cp" + "l" + "x"; kind 2 keeps
    // its variant s and takes no x.
    EXPECT_EQ(libs(TOOL_PRELINK, {1}), "-lcplx");
    EXPECT_EQ(libs(TOOL_DUMP, {1, 2}), "cplx.lib cls.lib");
}

// A program that runs the engine again (the fuzz targets, these tests)
// registers the target again; -fptrap of the run before does not stay.
TEST_F(FlowTarget, next_run_starts_without_trap_library) {
    const option_entry trap = {"-fptrap", nullptr, 0};
    hooks.cc_option_func(&trap, "");
    flow_start_engine();
    // The restart cleared the model along with the rest of the record, and the library name needs
    // one.
    eng.memory_model = dstring_new("s");
    EXPECT_EQ(libs(TOOL_LINK, {3}), "-lfps");
}

TEST_F(FlowTarget, program_and_target_names) {
    std::string names;
    // Types are asked for in order with a blank after each name, so a word's place in the string
    // is its tool type: balk is 2, and velk stands at both 4 and 11. The range runs past the last
    // named type to show that higher numbers have no program.
    for (int tool_type = 0; tool_type <= 16; ++tool_type) {
        dstring* name = m16c_progname(tool_type);
        names += text(name) + " ";
        dstring_free(name);
    }
    EXPECT_EQ(names,
              "<none> tursk balk fenk velk wirk jorsk <none> gamsk hovsk sarsk velk <none> <none> "
              "<none> <none> <none> ");
    dstring* target = hooks.cc_target_name_func();
    EXPECT_EQ(text(target), "m16c");
    dstring_free(target);
}

// Every tool the engine runs has a program here: a tool kind added to the
// engine alone would be started under an empty name.
TEST_F(FlowTarget, every_tool_the_engine_runs_has_a_program) {
    for (const tool_kind& kind : tool_kinds) {
        dstring* name = m16c_progname(kind.type);
        EXPECT_NE(name, nullptr) << kind.type;
        dstring_free(name);
    }
}

TEST_F(FlowTarget, phase_words_and_model_around_the_arguments) {
    // The lists are compared whole, so a word added twice or to the wrong phase fails too. The C++
    // and munch lists must stay empty.
    hooks.cc_args_start_func();
    using words = std::vector<std::string>;
    EXPECT_EQ(texts(eng.asm_opts), words{"-e"});
    EXPECT_EQ(texts(eng.c_opts), words{"-e"});
    EXPECT_EQ(texts(eng.ic_opts), words{"-e"});
    EXPECT_EQ(texts(eng.lc_opts), words{"-e"});
    EXPECT_EQ(texts(eng.link_opts), words{"-e"});
    EXPECT_EQ(texts(eng.prelink_opts), words{"-S"});
    EXPECT_EQ(texts(eng.dump_opts), words{"-e1"});
    EXPECT_EQ(texts(eng.cxx_opts), words{});
    EXPECT_EQ(texts(eng.munch_opts), words{});

    // With neither a model nor an output file given, the hook fills in model s and leaves the base
    // file alone.
    eng.base_file = dstring_new("a.c");
    hooks.cc_args_done_func();
    EXPECT_EQ(text(eng.memory_model), "s");
    EXPECT_EQ(text(eng.base_file), "a.c");

    // A model that is already set is not overwritten by the default. An output file replaces the
    // base file with its full name, directory and suffix included.
    dstring_set(eng.memory_model, "l");
    eng.output_file = dstring_new("out\\prog.abs");
    hooks.cc_args_done_func();
    EXPECT_EQ(text(eng.memory_model), "l");
    EXPECT_EQ(text(eng.base_file), "out\\prog.abs");
}

// Each model runs in a child because the rejection ends the process. If one were accepted, the
// code would return and the status would be CAPTURE_RETURNED instead of 1. The match is exact in
// case and length, and an empty model is an error, unlike a null one, which becomes s.
TEST_F(FlowTarget, only_the_models_s_and_l_are_accepted) {
    for (const char* model : {"x", "sl", "S", "ll", ""}) {
        captured_run run = run_captured([&] {
            eng.memory_model = dstring_new(model);
            hooks.cc_args_done_func();
        });
        EXPECT_EQ(run.status, 1) << model;
        EXPECT_EQ(run.err, std::string("velk: E 030: invalid memory model: ") + model + "\n");
    }
}

// The option's whole name decides: "-C" with "M16C80" becomes the single word "-CM16C80" for the C
// compiler, while "-Cx" adds nothing although it begins the same way. "-fptrap" adds no word and
// only sets the flag.
TEST_F(FlowTarget, option_hook_passes_cpu_to_c_and_notes_fptrap) {
    const option_entry cpu = {"-C", nullptr, 0};
    const option_entry trap = {"-fptrap", nullptr, 0};
    const option_entry other = {"-Cx", nullptr, 0};
    EXPECT_EQ(hooks.cc_option_func(&cpu, "M16C80"), 0);
    EXPECT_EQ(hooks.cc_option_func(&other, "1"), 0);
    EXPECT_EQ(texts(eng.c_opts), std::vector<std::string>{"-CM16C80"});
    EXPECT_EQ(m16c_fptrap, 0);
    EXPECT_EQ(hooks.cc_option_func(&trap, ""), 0);
    EXPECT_EQ(m16c_fptrap, 1);
    EXPECT_EQ(hooks.cc_control_func("lib(mod.obj)"), 1);
    EXPECT_EQ(hooks.cc_control_func("name"), 1);
}

// The command line a run gets. Each call is a run of its own, since
// cxx_mode is decided once per run.
std::string command_line(int tool_type, void (*setup)(), bool with_output = true) {
    flow_start_engine();
    // Setup has to follow the restart, which would otherwise wipe out what it put into the record.
    if (setup != nullptr) setup();
    strlist* options = strlist_new(2);
    strlist_add(options, dstring_new("-e"));
    // The blank inside this option shows that it stays one element; the brackets added below mark
    // where each element ends.
    strlist_add(options, dstring_new("-DX=a b"));
    dstring* input = dstring_new("a.src");
    dstring* output = dstring_new("a.obj");
    dstring* program = dstring_new("C:\\bin\\tool");
    strlist* command = strlist_new(0);
    hooks.cc_cmdline_func(command, tool_type, program, options, input,
                          with_output ? output : nullptr, input);
    std::string words;
    for (uint32_t i = 0; i < strlist_count(command); ++i) {
        words +=
            "[" + std::string(dstring_text(static_cast<dstring*>(strlist_get(command, i)))) + "]";
    }
    // Names the objects the command may share with this function. tool_command_free needs them
    // while they are still alive, and they are released here afterwards, once each.
    const tool_words borrowed = {options, input, with_output ? output : nullptr, input, program};
    tool_command_free(command, &borrowed);
    dstring_free(program);
    strlist_destroy(options, strlist_release_dstring);
    dstring_free(input);
    dstring_free(output);
    return words;
}

// The assembler and the compilers take "-o" and the output as two words, while the linker, LC and
// the dump tool take them joined as "-oa.obj". Without an output the option is left out
// altogether.
TEST_F(FlowTarget, command_lines_by_tool) {
    const std::string start = "[C:\\bin\\tool][-e][-DX=a b]";
    EXPECT_EQ(command_line(TOOL_ASM, nullptr), start + "[-o][a.obj][a.src]");
    EXPECT_EQ(command_line(TOOL_CXX, nullptr), start + "[-o][a.obj][a.src]");
    EXPECT_EQ(command_line(TOOL_LINK, nullptr), start + "[-oa.obj][a.src]");
    EXPECT_EQ(command_line(TOOL_LC, nullptr), start + "[-oa.obj][a.src]");
    EXPECT_EQ(command_line(TOOL_DUMP, nullptr), start + "[-oa.obj][a.src]");
    EXPECT_EQ(command_line(TOOL_LINK, nullptr, false), start + "[a.src]");

    // One C++ source makes the run a C++ build, which puts "-w" after the options for the
    // assembler and the C compiler but not for the linker. Setting cxx_warnings takes it away
    // again.
    auto cxx_build = [] { list_add_word(eng.cxx_files, "b.cpp"); };
    EXPECT_EQ(command_line(TOOL_ASM, cxx_build), start + "[-w][-o][a.obj][a.src]");
    EXPECT_EQ(command_line(TOOL_CC, cxx_build), start + "[-w][-o][a.obj][a.src]");
    EXPECT_EQ(command_line(TOOL_LINK, cxx_build), start + "[-oa.obj][a.src]");
    auto keep_warnings = [] {
        list_add_word(eng.cxx_files, "b.cpp");
        eng.cxx_warnings = 1;
    };
    EXPECT_EQ(command_line(TOOL_CC, keep_warnings), start + "[-o][a.obj][a.src]");
}

TEST_F(FlowTarget, cxx_mode_by_stop_options_and_inputs) {
    // Each row sets just what it names. Stopping at objects or sources outweighs a forced prelink
    // or munch, but force_cxx still wins over "-c".
    struct {
        const char* what;
        void (*setup)();
        int expected;
    } cases[] = {
        {"C only", [] {}, 0},
        {"-cc", [] { eng.stop_at_ic = 1; }, 1},
        {"C++ source", [] { list_add_word(eng.cxx_files, "a.cpp"); }, 1},
        {"intermediate C", [] { list_add_word(eng.ic_files, "a.ic"); }, 1},
        {"template information", [] { eng.ti_count = 1; }, 1},
        {"-cp", [] { eng.force_prelink = 1; }, 1},
        {"-cm", [] { eng.force_munch = 1; }, 1},
        {"-c with -cp", [] { eng.stop_at_obj = eng.force_prelink = 1; }, 0},
        {"-cs with -cm", [] { eng.stop_at_src = eng.force_munch = 1; }, 0},
        {"-c with -c++", [] { eng.stop_at_obj = eng.force_cxx = 1; }, 1},
    };
    // Each case is a run of its own: the reset forgets the decision of the
    // case before.
    for (const auto& c : cases) {
        flow_start_engine();
        c.setup();
        int first = cxx_mode();
        EXPECT_EQ(first, c.expected) << c.what;
        // Decided once: later changes do not count.
        eng.stop_at_ic = !first;
        // stop_at_ic was just set against the first answer: after a 0 it is now 1, which would
        // give 1 if the mode were worked out again, as in the "-cc" row.
        EXPECT_EQ(cxx_mode(), first) << c.what;
    }
}

TEST_F(FlowTarget, command_file_words) {
    dstring* cmdfile = dstring_new("cc12.cmd");
    const char* option = nullptr;
    dstring* argument = nullptr;
    // Tool type 12 takes no command file: the hook returns 0 and leaves both outputs null.
    EXPECT_EQ(hooks.cc_cmdfile_opt_func(12, cmdfile, &option, &argument), 0);
    EXPECT_EQ(option, nullptr);
    EXPECT_EQ(hooks.cc_cmdfile_opt_func(TOOL_ASM, cmdfile, &option, &argument), 1);
    EXPECT_STREQ(option, "-f");
    // The argument is the command file's name itself.
    EXPECT_EQ(argument, cmdfile);
    // This releases argument too, as both pointers name the same object; it must not be freed a
    // second time.
    dstring_free(cmdfile);

    // The C compiler gets one word per line, the other two tools a blank after each word. A blank
    // inside a word brings quotes around it: -DX="q" has none and stays as it is, while "a b",
    // already quoted, gets a second pair.
    struct {
        int tool_type;
        const char* words[3];
        const char* written;
    } cases[] = {
        {TOOL_CC, {"-e", "C:\\my dir\\a.c", "-DX=\"q\""}, "-e\n\"C:\\my dir\\a.c\"\n-DX=\"q\"\n"},
        {TOOL_ASM, {"-e", "a b", "x.src"}, "-e \"a b\" x.src "},
        {TOOL_LC, {"\"a b\"", "-d", "y"}, "\"\"a b\"\" -d y "},
    };
    // The words go into the same text one call after another, so the separators between them are
    // checked as well.
    for (const auto& c : cases) {
        dstring* written = dstring_new("");
        for (const char* word : c.words)
            EXPECT_EQ(hooks.cc_cmdfile_write_func(c.tool_type, written, word), 1);
        EXPECT_EQ(text(written), c.written) << c.tool_type;
        dstring_free(written);
    }
}

// "-fptrap" matches as a beginning, so "-fptrapx" counts too, but the digit forms must be
// complete: "-f3" gives 1, "-f4" and "-f00" give 0. "-ffile" also gives 0 and so is not taken for
// a target option.
TEST_F(FlowTarget, filter_keeps_the_target_f_options) {
    struct {
        const char* element;
        int expected;
    } cases[] = {
        {"-fptrap", 1}, {"-fptrapx", 1}, {"-f0", 1},    {"-f1", 1},  {"-f2", 1},    {"-f3", 1},
        {"-f4", 0},     {"-f", 0},       {"-ffile", 0}, {"-f00", 0}, {"-fptra", 0}, {"a.c", 0},
    };
    for (const auto& c : cases) {
        std::string element = c.element;
        char* pointer = element.data();
        char* next = nullptr;
        EXPECT_EQ(m16c_argfile_filter(&pointer, &next), c.expected) << c.element;
        // The filter gets the address of the pointer, yet must neither move it nor change the
        // text, whichever answer it gives.
        EXPECT_EQ(std::string(pointer), c.element);
    }
}

}  // namespace
