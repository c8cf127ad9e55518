// The -W rows: a word for one tool, passed on as it stands (the replacement
// is empty, so only the value reaches the tool). Each row ends the search, so
// that "-Wcp..." never reaches the "-Wc" row; build_option_list sorts them.
#include "engine/options.h"

namespace {
constexpr uint32_t kPassRecorded = OPT_FINAL | OPT_GLUE | OPT_ARG_EITHER | OPT_RECOMPILE;
constexpr uint32_t kPass = OPT_FINAL | OPT_GLUE | OPT_ARG_EITHER;
}  // namespace

const option_entry engine_w_options[] = {
    {"-Wa", "", kPassRecorded | OPT_ASM},
    {"-Wcp", "", kPassRecorded | OPT_CXX},
    {"-Wpl", "", kPass | OPT_PRELINK},
    {"-Wc", "", kPassRecorded | OPT_C},
    {"-Wlc", "", kPass | OPT_LC},
    {"-Wlk", "", kPass | OPT_LINK},
    {nullptr, nullptr, 0},
};
