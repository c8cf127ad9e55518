// The -v echo on POSIX is a command line for /bin/sh: words holding any
// character the shell gives a meaning to, passed to the C compiler with -Wc
// and started from a tool directory whose name holds a blank and a dollar sign,
// reach the stand-in unchanged when the echoed lines are run by sh -c, just
// as velk gives them; the words the shell leaves alone are echoed bare.
#include <string>
#include <vector>

#include "tests/e2e/build_words.h"

namespace {

using ShellEcho = E2eFixture;

#ifndef _WIN32
// Each word holds one character (or place) the shell would act on.
const words special_words = {
    "-DBLANK=a b",
    "-DTAB=a\tb",
    "-DPIPE=a|b",
    "-DAMP=a&b",
    "-DSEMI=a;b",
    "-DLESS=a<b",
    "-DMORE=a>b",
    "-DPAREN=f(x)",
    "-DDOLLAR=$HOME",
    "-DBRACE=${HOME}",
    "-DBACK=`id`",
    "-DSLASH=a\\b",
    "-DDQ=say \"hi\"",
    "-DSQ=it's",
    "-DBOTH='a'\"b\"",
    "-DSTAR=*",
    "-DQUERY=?",
    "-DBRACKET=[ab]",
    "-DLIST={a,b}",
    "-DBANG=!x",
    "-DTILDE=~",
    "-DPATHS=a:~",
    "-DEND=x\\",
    "-DDQ2=\"",
    "-DQQ=''",
    "#comment",
    "~",
    "",
};

// Words the shell leaves as they are, echoed without quotes.
const words plain_words = {"-DPLAIN=a,b%c^d]e}f+g@h=i:j", "-DURL=http://x/y#z", "-DEQ=a=b"};

TEST_F(ShellEcho, echoed_lines_run_by_sh_give_the_tools_every_word_unchanged) {
    const std::string bin = box.root + "/bin $x";
    e2e_make_dir(box, bin);
    e2e_install_tools(bin);
    e2e_write_file(box, "a.c", "int a;\n");
    words args = {"-v", "-c"};
    words passed;
    for (const words* list : {&special_words, &plain_words}) {
        for (const std::string& word : *list) {
            // -Wc standing alone takes the next word, an empty one too.
            if (word.empty()) args.push_back("-Wc");
            args.push_back(word.empty() ? word : "-Wc" + word);
            passed.push_back(word);
        }
    }
    args.push_back("a.c");

    e2e_result built = run_with_env(box, args, {e2e_set("VELKBIN", bin)});
    ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
    ASSERT_EQ(e2e_tool_sequence(built), (words{"balk", "tursk"}));
    const words& cc = built.records[0].words;
    // Then -Ms, -o, the assembly file and the source.
    ASSERT_GE(cc.size(), passed.size() + 4);
    EXPECT_EQ(words(cc.end() - 4 - static_cast<long>(passed.size()), cc.end() - 4), passed);
    for (const std::string& word : plain_words) {
        EXPECT_NE(built.out.find(" " + word + " "), std::string::npos) << word;
    }

    expect_echo_replays(box, built);
}
#endif

}  // namespace
