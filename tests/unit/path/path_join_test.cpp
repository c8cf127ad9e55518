#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/path.h"
#include "tests/unit/path/owned_text.h"
#include "tests/unit/platform/scratch_dir.h"

namespace {

struct join_case {
    const char* base;
    const char* name;
    const char* joined;
};

// Names are written with slashes on the way in where the form does not
// matter; results are written here in the Windows form, with backslashes
// after the root prefix, and carry the platform's separator there.
const join_case join_cases[] = {
    {"D:/work/proj", "src/a.txt", "D:\\work\\proj\\src\\a.txt"},
    {"D:/work/proj", "../x.txt", "D:\\work\\x.txt"},
    {"D:/work/proj", "/abs/f.txt", "D:\\abs\\f.txt"},
    {"D:/work/proj", "\\abs\\f.txt", "D:\\abs\\f.txt"},
    {"D:/work/proj", "E:sub/f.txt", "E:sub\\f.txt"},
    {"D:/work/proj", "E:../x", "E:..\\x"},
    {"D:/work/proj", "../../../x", "D:\\..\\x"},
    {"D:/", "../x", "D:\\..\\x"},
    {"D:/work", "/../x", "D:\\..\\x"},
    {"", "../x", "..\\x"},
    {"", "a/b", "a\\b"},
    {"D:/work", "a/./b/../f.txt", "D:\\work\\a\\f.txt"},
    {"D:/work", "./f", "D:\\work\\f"},
    {"D:/work", "sub/..", "D:\\work\\sub\\.."},
    {"D:/work", "sub/.", "D:\\work\\sub\\."},
    {"D:/work", "..", "D:\\work\\.."},
    {"D:/work", "", "D:\\work\\"},
    {"D:\\work\\", "f", "D:\\work\\f"},
    {"D:", "f", "D:f"},
    {"D:/work", "a//b", "D:\\work\\a\\\\b"},
    // A "../" takes the empty component of a doubled slash and the one
    // before it; a "." component of the base goes the same way.
    {"a//b", "../../x", "x"},
    {"D:/work/./", "../x", "D:\\x"},
    // Parent steps that cannot be resolved are kept.
    {"../a", "../../x", "..\\..\\x"},
    {"..", "../x", "..\\..\\x"},
    {"a/b", "../../../x", "..\\x"},
    // The base itself is taken as it is, only its separators change.
    {"D:/a/../b", "c", "D:\\a\\..\\b\\c"},
    // Server prefixes: two backslashes and the server name.
    {"\\\\srv\\share", "f.txt", "\\\\srv\\share\\f.txt"},
    {"\\\\srv\\share", "/f.txt", "\\\\srv\\f.txt"},
    {"\\\\srv\\share", "../../x", "\\\\srv\\..\\x"},
    {"D:/work", "\\\\srv\\share\\f.txt", "\\\\srv\\share\\f.txt"},
    {"\\\\srv", "x", "\\\\srv\\x"},
    // Slashes never make a server prefix.
    {"D:/work", "//srv/share", "D:\\\\srv\\share"},
};

void PrintTo(const join_case& c, std::ostream* out) {
    *out << "base \"" << c.base << "\", name \"" << c.name << "\"";
}

class PathJoin : public testing::TestWithParam<join_case> {};

// The result of a case on this platform: the backslashes after the root
// prefix (which is a drive, the two backslashes of a server, or nothing in
// these cases) the platform's separator.
std::string joined_here(const char* windows_form) {
    std::string joined = windows_form;
    std::size_t root = joined.compare(0, 2, "\\\\") == 0 ? 2 : 0;
    return joined.substr(0, root) + formed_name(joined.substr(root));
}

TEST_P(PathJoin, ResolvesAndNormalises) {
    const join_case& c = GetParam();
    EXPECT_EQ(take_text(path_join(c.base, c.name)), joined_here(c.joined));
}

INSTANTIATE_TEST_SUITE_P(Cases, PathJoin, testing::ValuesIn(join_cases));

struct root_case {
    const char* path;
    const char* split;
    int root_end;
};

const root_case root_cases[] = {
    {"D:\\a\\b", "D:/a/b", 2},
    {"D:", "D:", 2},
    {"\\\\srv\\share\\x", "\\\\srv/share/x", 5},
    {"\\\\srv", "\\\\srv", 2},
    {"//srv/share", "//srv/share", 0},
    {"a\\b/c", "a/b/c", 0},
    {"x", "x", 0},
    {"", "", 0},
};

TEST(PathSplitRoot, TurnsBackslashesAfterThePrefixIntoSlashes) {
    for (const root_case& c : root_cases) {
        int root_end = -1;
        EXPECT_EQ(take_text(path_split_root(c.path, &root_end)), c.split) << c.path;
        EXPECT_EQ(root_end, c.root_end) << c.path;
    }
}

TEST(PathToSeparator, ChangesEverySeparatorInPlace) {
    char text[] = "//a/b\\c/";
    path_to_separator(text);
    EXPECT_EQ(std::string(text), std::string(2, formed_separator) + "a" + formed_separator + "b" +
                                     formed_separator + "c" + formed_separator);
}

}  // namespace
