// The argument source: the VELKOPT words, then the argument vector.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/arguments.h"
#include "engine/engine.h"
#include "flow_fixture.h"
#include "platform/platform.h"

namespace {

class FlowArguments : public FlowEngine {
   protected:
    // Copies the arguments in the order they are handed out, until a null pointer marks the end.
    std::vector<std::string> drain() {
        std::vector<std::string> seen;
        while (const char* argument = next_argument()) seen.push_back(argument);
        // Used up for good: later calls give none again.
        EXPECT_EQ(next_argument(), nullptr);
        return seen;
    }
};

using words = std::vector<std::string>;

TEST_F(FlowArguments, velkopt_words_come_first_split_at_any_blank) {
    // Quotes do not group words: -D"a b" comes out as -D"a and b". Blank-only and empty values add
    // no word at all.
    struct {
        const char* velkopt;  // null: unset
        words command_line;
        words expected;
    } cases[] = {
        {"  -c   -v  ", {"a.c"}, {"-c", "-v", "a.c"}},
        {" \t \t ", {"a.c"}, {"a.c"}},
        {"", {"a.c"}, {"a.c"}},
        {nullptr, {"-v", "a.c"}, {"-v", "a.c"}},
        {"-c\t-v\n-tmp", {}, {"-c", "-v", "-tmp"}},
        {"-D\"a b\"", {"a.c"}, {"-D\"a", "b\"", "a.c"}},
        {"-o x.out", {"-o", "y.out", "a.c"}, {"-o", "x.out", "-o", "y.out", "a.c"}},
        {"\n", {}, {}},
    };
    for (const auto& c : cases) {
        if (c.velkopt != nullptr) {
            plat_setenv("VELKOPT", c.velkopt);
        } else {
            // The row before left its value in the environment, so the unset case has to remove
            // it.
            plat_unsetenv("VELKOPT");
        }
        feed(c.command_line);
        // The label avoids streaming a null char pointer.
        EXPECT_EQ(drain(), c.expected) << (c.velkopt ? c.velkopt : "<unset>");
    }
    // The variable belongs to the whole process and would otherwise reach the tests that run after
    // this one.
    plat_unsetenv("VELKOPT");
}

}  // namespace
