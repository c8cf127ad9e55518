// The locator output formats: the engine only notes the choice (lc_format);
// the locator receives it later as "-f0" to "-f3".
#include "engine/options.h"

namespace {
constexpr uint32_t kFormat = OPT_FINAL | OPT_ENGINE;
}  // namespace

const option_entry engine_format_options[] = {
    {"-ieee", nullptr, kFormat}, {"-f1", nullptr, kFormat},   {"-ihex", nullptr, kFormat},
    {"-f3", nullptr, kFormat},   {"-srec", nullptr, kFormat}, {"-f2", nullptr, kFormat},
    {"-tiof", nullptr, kFormat}, {"-f0", nullptr, kFormat},   {nullptr, nullptr, 0},
};
