// Derived and temporary names, trimmed environment values, the file-system
// queries, the exclusive creation of the engine's own files and the deletion
// of registered files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/names.h"
#include "engine/shared_files.h"
#include "flow_capture.h"
#include "flow_fixture.h"
#include "names_fixture.h"
#include "support/path.h"
#include "tests/unit/platform/scratch_dir.h"

namespace {

// Tests how names are derived, created, registered and deleted, largely against real files in
// scratch directories. The tested functions that return a dstring leave it to the caller, so take
// copies the text and frees the original in one step. The temp_names fixture makes its scratch
// directory the current one, so that temporary files made without TMPDIR land there and disappear
// with it. Tests that must change directory without affecting others do so in a separate run.
std::string take(dstring* ds) {
    std::string result = dstring_text(ds);
    dstring_free(ds);
    return result;
}

// A temporary file for a tool to write, taken and registered at exit.
dstring* temp_file_name(const char* extension) {
    return temp_take({.extension = extension}).name;
}

std::string full_path_text(const std::string& name) {
    char* absolute = full_path(name.c_str());
    // A std::string must not be built from a null pointer, so a failed full_path becomes a text
    // that can be compared. Passing null to free is harmless.
    std::string result = absolute != nullptr ? absolute : "<none>";
    std::free(absolute);
    return result;
}

struct derive_case {
    const char* name;
    const char* extension;
    int drop_directory;
    const char* expected;
};

TEST(DeriveName, replaces_the_extension_from_the_last_dot) {
    const derive_case cases[] = {
        {"sub\\dir\\a.b.cpp", ".ic", 1, "a.b.ic"},
        {"sub/dir/a.b.cpp", ".ic", 1, "a.b.ic"},
        {"C:main.c", ".obj", 1, "main.obj"},
        {"noext", ".o", 1, "noext.o"},
        {"dir.d/noext", ".o", 1, "noext.o"},
        {"dir.d\\f.c", ".src", 0, "dir.d\\f.src"},
        // With the directory kept a dot in it counts when the file has none.
        {"dir.d/file", ".ic", 0, "dir.ic"},
        {"a.c", "", 0, "a"},
        {".hidden", ".x", 0, ".x"},
    };
    for (const derive_case& c : cases) {
        EXPECT_EQ(take(derive_name(c.name, c.extension, c.drop_directory)), c.expected)
            << c.name << " " << c.extension << " " << c.drop_directory;
    }
}

TEST(JoinDir, puts_one_separator_between) {
    EXPECT_EQ(take(join_dir("Template.dir", "a.obj")), "Template.dir" + formed_name("/a.obj"));
    EXPECT_EQ(take(join_dir("", "a.obj")), formed_name("/a.obj"));
    // The directory is taken as it is given.
    EXPECT_EQ(take(join_dir("C:\\t/", "a.obj")), "C:\\t/" + formed_name("/a.obj"));
}

TEST(EnvValue, trims_blanks_and_tabs_and_treats_empty_as_unset) {
    plat_unsetenv("VELK_TEST_VALUE");
    EXPECT_EQ(env_value("VELK_TEST_VALUE"), nullptr);
    plat_setenv("VELK_TEST_VALUE", "");
    EXPECT_EQ(env_value("VELK_TEST_VALUE"), nullptr);
    plat_setenv("VELK_TEST_VALUE", " \t \t");
    EXPECT_EQ(env_value("VELK_TEST_VALUE"), nullptr);
    plat_setenv("VELK_TEST_VALUE", " \t-c  -v\t ");
    const char* first = env_value("VELK_TEST_VALUE");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "-c  -v");
    // A newline is not trimmed; only blanks and tabs are.
    plat_setenv("VELK_TEST_VALUE", "\nx\n");
    EXPECT_STREQ(env_value("VELK_TEST_VALUE"), "\nx\n");
    // An earlier text stays valid after the variable changed.
    EXPECT_STREQ(first, "-c  -v");
    plat_unsetenv("VELK_TEST_VALUE");
}

// The stem after the directory: "cc" and six characters of the run's stamp.
void expect_temp_name(const std::string& name, const std::string& directory,
                      const std::string& extension) {
    // The 8 stands for "cc" and the six stamp characters: /nonexistent/velk/ has 18, so with .cmd
    // the name has 30. The size is asserted first because the positions taken below rely on it; a
    // name shorter than its extension would make the subtraction wrap around.
    ASSERT_EQ(name.size(), directory.size() + 8 + extension.size()) << name;
    EXPECT_EQ(name.substr(0, directory.size() + 2), directory + "cc") << name;
    EXPECT_EQ(name.substr(name.size() - extension.size()), extension) << name;
}

// Mode "w" creates the file, or empties one that is already there.
void touch(const std::string& name) {
    std::FILE* file = std::fopen(name.c_str(), "w");
    if (file != nullptr) std::fclose(file);
}

bool exists(const std::string& name) {
    return plat_entry_status(name.c_str()) != PLAT_MISSING;
}

// Temporary names made while a scratch directory is the current one.
class TempNames : public EngineInScratchDir {
   protected:
    // A new run with TMPDIR set to the value (null: unset): a run reads it
    // once, at its first temporary name.
    static void run_with_tmpdir(const char* value) {
        if (value != nullptr) {
            plat_setenv("TMPDIR", value);
        } else {
            plat_unsetenv("TMPDIR");
        }
        flow_start_engine();
    }
};

TEST_F(TempNames, tmpdir_is_used_without_doubling_its_separator) {
    run_with_tmpdir("  /nonexistent/velk/  ");
    // A directory that is missing takes no file; the name is still made.
    expect_temp_name(take(temp_file_name(".cmd")), "/nonexistent/velk/", ".cmd");
    run_with_tmpdir("C:\\temp\\");
    expect_temp_name(take(temp_file_name(".cmd")), "C:\\temp\\", ".cmd");
    run_with_tmpdir("/nonexistent/velk");
    const std::string separator(1, formed_separator);
    expect_temp_name(take(temp_file_name(".olf")), "/nonexistent/velk" + separator, ".olf");
    // The directory stays as given; only the separator added is velk's.
    run_with_tmpdir("/nonexistent\\velk");
    expect_temp_name(take(temp_file_name(".olf")), "/nonexistent\\velk" + separator, ".olf");
    run_with_tmpdir((scratch + "/").c_str());
    std::string in_tmpdir = take(temp_file_name(".src"));
    expect_temp_name(in_tmpdir, scratch + "/", ".src");
    EXPECT_TRUE(exists(in_tmpdir));
}

TEST_F(TempNames, blank_or_unset_tmpdir_means_the_current_directory) {
    run_with_tmpdir(" \t ");
    expect_temp_name(take(temp_file_name(nullptr)), "", ".tmp");
    run_with_tmpdir(nullptr);
    std::string first = take(temp_file_name(".ti"));
    std::string second = take(temp_file_name(".ti"));
    expect_temp_name(first, "", ".ti");
    EXPECT_NE(first, second);
}

TEST_F(TempNames, a_name_is_taken_by_creating_its_file_except_in_a_dry_run) {
    std::string reserved = take(temp_file_name(".src"));
    ASSERT_EQ(plat_entry_status(reserved.c_str()), PLAT_REGULAR) << reserved;
    std::FILE* file = plat_open_stream(reserved.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(capture_read_all(file), "");

    eng.dry_run = 1;
    std::string named = take(temp_file_name(".src"));
    EXPECT_NE(named, reserved);
    EXPECT_FALSE(exists(named));
}

TEST_F(TempNames, a_stream_comes_with_a_file_created_for_it) {
    temp_taken taken = temp_take({.form = TEMP_STREAM, .extension = ".cmd"});
    FILE* stream = taken.stream;
    std::string name = take(taken.name);
    ASSERT_NE(stream, nullptr);
    expect_temp_name(name, "", ".cmd");
    std::fputs("-e\n", stream);
    std::fclose(stream);
    std::FILE* written = std::fopen(name.c_str(), "r");
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(capture_read_all(written), "-e\n");
}

// Every form of temp_take creates what it names and registers the name where
// asked, as the clean-up finds it; nothing is left noted as unregistered.
TEST_F(TempNames, a_temporary_is_created_and_registered_where_asked) {
    strlist* chain_temps = strlist_new(2);
    struct form_case {
        temp_form form;
        const char* extension;
        strlist* registry;  // null: temp_files
        plat_file_kind made;
    };
    const form_case cases[] = {
        {TEMP_FILE, ".src", nullptr, PLAT_REGULAR},
        {TEMP_FILE, ".src", chain_temps, PLAT_REGULAR},
        {TEMP_STREAM, ".ti", nullptr, PLAT_REGULAR},
        {TEMP_DESCRIPTOR, ".cmd", eng.running_cmdfiles, PLAT_REGULAR},
        {TEMP_DIRECTORY, nullptr, chain_temps, PLAT_DIRECTORY},
    };
    for (const form_case& c : cases) {
        strlist* registry = c.registry != nullptr ? c.registry : eng.temp_files;
        const uint32_t before = strlist_count(registry);
        // A directory is made inside an absolute one.
        const char* in = c.form == TEMP_DIRECTORY ? scratch.c_str() : nullptr;
        temp_taken taken = temp_take(
            {.form = c.form, .extension = c.extension, .registry = c.registry, .directory = in});
        ASSERT_NE(taken.name, nullptr) << c.form;
        std::string name = dstring_text(taken.name);
        EXPECT_EQ(plat_entry_status(name.c_str()), c.made) << name;
        expect_temp_name(name, in != nullptr ? scratch + formed_separator : "",
                         c.extension != nullptr ? c.extension : "");
        ASSERT_EQ(strlist_count(registry), before + 1) << name;
        EXPECT_EQ(taken.registered, strlist_get(registry, before)) << name;
        // A file's name anchored; a directory's, absolute already, as made.
        EXPECT_EQ(text(taken.registered), c.form == TEMP_DIRECTORY ? name : full_path_text(name));
        EXPECT_STREQ(eng.unregistered_temp, "") << name;
        EXPECT_EQ(taken.stream != nullptr, c.form == TEMP_STREAM) << name;
        EXPECT_EQ(taken.descriptor >= 0, c.form == TEMP_DESCRIPTOR) << name;
        if (taken.stream != nullptr) std::fclose(taken.stream);
        if (taken.descriptor >= 0) plat_close_file(taken.descriptor);
        dstring_free(taken.name);
    }
    strlist_destroy(chain_temps, strlist_release_dstring);
}

// A name made in TMPDIR is registered as anchoring the whole name gives,
// however the directory is spelled.
TEST_F(TempNames, a_name_in_tmpdir_is_registered_as_anchored_whatever_the_spelling) {
    ASSERT_EQ(make_dir("sub"), 0);
    const std::string separator(1, formed_separator);
    struct tmpdir_case {
        const char* tmpdir;  // null: unset
        const char* extension;
        std::string directory;  // as the name spells it
    };
    const std::string absolute_up = scratch + "/sub/..";
    const tmpdir_case cases[] = {
        {"sub", ".src", "sub" + separator},
        {"./sub/../sub/", ".cmd", "./sub/../sub/"},
        {"sub\\", ".out", "sub\\"},
        {absolute_up.c_str(), ".src", absolute_up + separator},
        {nullptr, ".cmd", ""},
        // An extension with a separator of its own is a component too.
        {"sub", "/../x.tmp", "sub" + separator},
    };
    for (const tmpdir_case& c : cases) {
        run_with_tmpdir(c.tmpdir);
        temp_taken taken = temp_take({.extension = c.extension});
        const std::string name = text(taken.name);
        EXPECT_EQ(name.substr(0, c.directory.size() + 2), c.directory + "cc") << name;
        EXPECT_EQ(text(taken.registered), full_path_text(name)) << name;
        dstring_free(taken.name);
    }
    plat_unsetenv("TMPDIR");
}

// A name given to take (derived, or taken before) is the caller's while it
// is free, and neither created nor registered once someone else holds it.
TEST_F(TempNames, a_given_name_is_taken_only_while_free) {
    for (temp_form form : {TEMP_FILE, TEMP_STREAM}) {
        const std::string file = form == TEMP_FILE ? "x.asm" : "x.ti";
        temp_taken first = temp_take({.form = form, .name = dstring_new(file.c_str())});
        ASSERT_NE(first.name, nullptr) << file;
        EXPECT_EQ(text(first.name), file);
        EXPECT_TRUE(exists(file));
        if (first.stream != nullptr) std::fclose(first.stream);
        const uint32_t registered = strlist_count(eng.temp_files);
        EXPECT_EQ(text(first.registered), full_path_text(file));

        temp_taken again = temp_take({.form = form, .name = dstring_new(file.c_str())});
        EXPECT_EQ(again.name, nullptr) << file;
        EXPECT_EQ(again.stream, nullptr) << file;
        EXPECT_EQ(strlist_count(eng.temp_files), registered) << file;
        EXPECT_STREQ(eng.unregistered_temp, "") << file;
        dstring_free(first.name);
    }
}

// A file waiting to be deleted while the next tool runs (a command file, a
// chain's assembly file made where its tools ran) inside a directory of the
// run's own goes before the directory: once the directory is gone, another
// build started in the same clock step may take the directory's name again
// and make the same names inside it, whose files a deletion by name would
// take.
TEST_F(TempNames, a_file_waiting_in_an_own_directory_goes_before_the_directory) {
    eng.inst_dir_path = dstring_new(scratch.c_str());
    dstring* own = inst_own_dir_new();
    const std::string directory = dstring_text(own);
    for (const char* file : {"/cca.src", "/ccb.cmd"}) {
        touch(directory + file);
        delete_while_tools_run(dstring_new((directory + file).c_str()));
    }
    inst_own_dir_done(own);
    EXPECT_FALSE(exists(directory));

    // The other build's directory and files under the same names.
    ASSERT_EQ(make_dir(directory.c_str()), 0);
    for (const char* file : {"/cca.src", "/ccb.cmd"}) touch(directory + file);
    delete_due_files();
    remove_run_files();
    for (const char* file : {"/cca.src", "/ccb.cmd"}) {
        EXPECT_TRUE(exists(directory + file)) << file;
    }
    strlist_destroy(eng.shared_files.own_dirs, strlist_release_dstring);
    eng.shared_files.own_dirs = nullptr;
}

TEST_F(TempNames, work_file_derives_under_keep_temps_else_makes_a_temporary_name) {
    dstring* source = dstring_new("sub\\x.c");
    std::string temporary = take(work_file(source, ".src"));
    EXPECT_EQ(temporary.substr(0, 2), "cc");
    EXPECT_TRUE(exists(temporary));
    eng.keep_temps = 1;
    EXPECT_EQ(take(work_file(source, ".src")), "x.src");
    EXPECT_FALSE(exists("x.src"));
    dstring_free(source);
}

TEST_F(TempNames, registered_names_are_absolute_and_a_release_forgets_them) {
    std::string a = scratch + "/a.tmp";
    std::string b = scratch + "/b.tmp";
    touch(a);
    touch(b);
    dstring* a_name = dstring_new(a.c_str());
    dstring* b_name = dstring_new(b.c_str());
    register_temp(a_name);
    register_temp(b_name);
    register_temp(a_name);
    dstring_set(a_name, "changed");
    EXPECT_EQ(texts(eng.temp_files),
              (std::vector<std::string>{full_path_text(a), full_path_text(b), full_path_text(a)}));
    // A release deletes the file and forgets one registration of it.
    release_temp(b_name);
    EXPECT_FALSE(exists(b));
    EXPECT_EQ(texts(eng.temp_files),
              (std::vector<std::string>{full_path_text(a), full_path_text(a)}));
    EXPECT_TRUE(exists(a));
    dstring_free(a_name);
    dstring_free(b_name);
}

class NamesEngine : public FlowEngine {};

TEST_F(NamesEngine, has_ti_file_looks_for_a_regular_file_in_the_current_directory) {
    std::string scratch = test_scratch_dir();
    captured_run run = run_captured([&] {
        if (plat_change_dir(scratch.c_str()) != 0) std::_Exit(90);
        touch("a.ti");
        plat_make_dir("b.ti");
        int result = has_ti_file("sub/dir/a.cpp") * 1 + has_ti_file("A.cpp") * 2 +
                     has_ti_file("b.c") * 4 + has_ti_file("c.obj") * 8;
        std::_Exit(result);
    });
    // sub/dir/a.cpp; A.cpp only where a.ti is A.ti too: b.ti is a directory,
    // c.ti is missing.
    EXPECT_EQ(run.status, FILE_NAMES_IGNORE_CASE ? 1 + 2 : 1);
    EXPECT_EQ(remove_tree(scratch.c_str()), 0);
}

TEST_F(EngineInScratchDir, a_presence_finds_missing_names_in_one_listing_and_never_misses_a_file) {
    touch("A.obj");
    plat_make_dir("sub");
    touch("sub/x.ti");
    // Listed on every system here, as where a missing name is searched for.
    name_presence presence = presence_for(4);
    presence.entry_limit = 100;
    struct {
        const char* name;
        bool may_exist;
    } cases[] = {
        {"A.obj", true},      {"a.OBJ", true},  // the letters' case aside
        {"b.obj", false},     {"sub/x.ti", true}, {"sub\\y.ti", false},
        {"none/a.obj", true},  // a directory that cannot be listed
        {"b~1.obj", true},    {"b.obj.", true},   {"b\xc3\xa4.obj", true},  // other spellings
        {"/b.obj", true},     {"C:b.obj", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(presence_may_exist(presence, c.name), c.may_exist) << c.name;

    // A listing cut short knows of nothing missing, nor does none at all.
    name_presence small = presence_for(0);
    small.entry_limit = 1;
    EXPECT_TRUE(presence_may_exist(small, "b.obj"));
    small.entry_limit = 0;
    EXPECT_TRUE(presence_may_exist(small, "b.obj"));
}

TEST(FileQueries, tell_files_from_directories) {
    std::string scratch = test_scratch_dir();
    std::string file = scratch + "/f.txt";
    touch(file);
    EXPECT_EQ(is_file(file.c_str()), 1);
    EXPECT_EQ(is_dir(file.c_str()), 0);
    EXPECT_EQ(is_file(scratch.c_str()), 0);
    EXPECT_EQ(is_dir(scratch.c_str()), 1);
    EXPECT_EQ(is_file((scratch + "/missing").c_str()), 0);
    std::string sub = scratch + "/sub";
    EXPECT_EQ(make_dir(sub.c_str()), 0);
    EXPECT_EQ(is_dir(sub.c_str()), 1);
    EXPECT_NE(make_dir(sub.c_str()), 0);
    EXPECT_NE(make_dir((scratch + "/no/such").c_str()), 0);
    EXPECT_EQ(plat_remove_dir(sub.c_str()), 0);
    EXPECT_EQ(plat_delete_file(file.c_str()), 0);
    EXPECT_EQ(plat_remove_dir(scratch.c_str()), 0);
}

TEST(FileQueries, current_dir_is_full_path_of_nothing_without_its_separator) {
    char* directory = current_dir();
    char* with_separator = full_path("");
    ASSERT_NE(directory, nullptr);
    ASSERT_NE(with_separator, nullptr);
    EXPECT_EQ(std::string(directory) + formed_separator, with_separator);
    dstring* absolute = absolute_name("x.c");
    EXPECT_EQ(take(absolute), std::string(with_separator) + "x.c");
    std::free(directory);
    std::free(with_separator);
}

#ifndef _WIN32
// The root directory is the one directory whose name ends in its separator.
// A process of its own, so that the current directory is taken there first.
TEST(FileQueries, current_dir_of_the_root_is_the_slash) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (plat_change_dir("/") != 0) std::exit(2);
            char* directory = current_dir();
            std::exit(directory != nullptr && std::strcmp(directory, "/") == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
#endif

TEST(DeleteFiles, deletes_every_listed_file_and_passes_over_missing_ones) {
    std::string scratch = test_scratch_dir();
    std::string b = scratch + "/b.tmp";
    touch(b);
    strlist* chain = strlist_new(4);
    strlist_add(chain, dstring_new(b.c_str()));
    strlist_add(chain, dstring_new((scratch + "/never-made").c_str()));
    delete_files(chain);
    EXPECT_FALSE(exists(b));
    delete_files(nullptr);
    EXPECT_EQ(plat_remove_dir(scratch.c_str()), 0);
}

// The engine's temporary files are created afresh: a name someone else has
// taken by then, a link included, is refused without being followed.
class NewFile : public FlowEngine {
   protected:
    void SetUp() override {
        FlowEngine::SetUp();
        dir = test_scratch_dir();
    }
    void TearDown() override {
        remove_tree(dir.c_str());
        FlowEngine::TearDown();
    }

    // The name in the test directory taken for a file the engine writes; the
    // stream is closed.
    bool opens(const std::string& file) {
        temp_taken taken =
            temp_take({.form = TEMP_STREAM, .name = dstring_new((dir + "/" + file).c_str())});
        if (taken.name == nullptr) return false;
        std::fputs("engine\n", taken.stream);
        std::fclose(taken.stream);
        dstring_free(taken.name);
        return true;
    }

    std::string read(const std::string& file) {
        std::FILE* stream = std::fopen((dir + "/" + file).c_str(), "r");
        return stream != nullptr ? capture_read_all(stream) : "<missing>";
    }

    std::string dir;
};

TEST_F(NewFile, takes_a_free_name_and_refuses_a_taken_one) {
    EXPECT_TRUE(opens("a.cmd"));
    EXPECT_EQ(read("a.cmd"), "engine\n");
    EXPECT_FALSE(opens("a.cmd"));
    EXPECT_EQ(read("a.cmd"), "engine\n");
}

TEST_F(NewFile, never_follows_a_planted_link) {
    SKIP_ON_WINDOWS("Wine reports a symbolic link made and makes none");
    std::error_code made;
    std::filesystem::create_symlink(dir + "/target", dir + "/dangling.cmd", made);
    ASSERT_FALSE(made) << made.message();
    EXPECT_FALSE(opens("dangling.cmd"));
    EXPECT_EQ(read("target"), "<missing>");

    std::FILE* victim = std::fopen((dir + "/victim").c_str(), "w");
    std::fputs("victim\n", victim);
    std::fclose(victim);
    std::filesystem::create_symlink(dir + "/victim", dir + "/link.cmd", made);
    ASSERT_FALSE(made) << made.message();
    EXPECT_FALSE(opens("link.cmd"));
    EXPECT_EQ(read("victim"), "victim\n");
}

TEST_F(NewFile, any_other_failure_is_an_error) {
    captured_run run = run_captured([&] { opens("no-such-dir/a.cmd"); });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "velk: E 009: cannot open file for writing: " + dir + "/no-such-dir/a.cmd\n");
}

}  // namespace
