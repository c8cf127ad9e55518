// The M16C target's options. None is recorded for recompilation: template
// information files carry only the engine's options. "-C" and "-fptrap" are
// also acted on by the target's option hook.
#include "engine/options.h"
#include "target/m16c.h"

namespace {
constexpr uint32_t kGlued = OPT_GLUE | OPT_ARG_ATTACHED;
constexpr uint32_t kGluedEither = OPT_GLUE | OPT_ARG_EITHER;
}  // namespace

const option_entry m16c_option_table[] = {
    {"-C", nullptr, kGlued | OPT_CXX | OPT_ASM | OPT_ENGINE},
    {"-R", nullptr, kGluedEither | OPT_C},
    {"-S", nullptr, OPT_C},
    {"-S", nullptr, kGlued | OPT_C},
    {"-T", nullptr, OPT_C},
    {"-fptrap", nullptr, OPT_ENGINE},
    {"-gf", nullptr, OPT_C},
    {"-gf", "-g", OPT_ASM},
    {"-gl", nullptr, OPT_C},
    {"-gl", "-g", OPT_ASM},
    {"-gn", nullptr, OPT_C},
    {"-h", nullptr, OPT_ASM},
    {"-ivo", nullptr, kGluedEither | OPT_C | OPT_CXX},
    {"-m", nullptr, kGluedEither | OPT_C},
    {"-p", nullptr, kGluedEither | OPT_LC},
    {"-t", nullptr, OPT_ASM},
    {"-Jn", nullptr, OPT_C},
    {"-Jf", nullptr, OPT_C},
    {"-Za", nullptr, OPT_C},
    {"-Zs", nullptr, OPT_C},
    {"-Zv", nullptr, OPT_C},
    {"-Zw", nullptr, OPT_C},
    {"-align_func", nullptr, OPT_C},
    {"-align_data", nullptr, OPT_C},
    {nullptr, nullptr, 0},
};
