// The locator's output formats, one row each. From the rows follow the
// options that choose a format (option_tables), the engine's reaction to
// them (options), the extension of the located file (main_flow), the word
// the locator is given (pipeline), the lines of the engine's usage text
// (usage) and the words a target's command-file filter keeps as options.
#pragma once

#include <cstddef>
#include <iterator>

#include "engine/engine.h"

struct locator_format {
    int id;                                // the value of lc_format it sets (LC_*)
    const char* option;                    // the option that chooses it
    const char* locator_word;              // what the locator is given; an option as well
    const char* engine_state::*extension;  // the setting that names the located file's extension
    const char* usage_line;                // its line in the engine's usage text
};

// In the order of the usage text.
inline constexpr locator_format locator_formats[] = {
    {LC_IEEE, "-ieee", "-f1", &engine_state::ext_ieee,
     "   -ieee     produce an IEEE-695 output file"},
    {LC_IHEX, "-ihex", "-f3", &engine_state::ext_ihex,
     "   -ihex     produce an Intel hex output file"},
    {LC_SREC, "-srec", "-f2", &engine_state::ext_srec,
     "   -srec     produce an S-record output file"},
    {LC_TIOF, "-tiof", "-f0", &engine_state::ext_tiof, "   -tiof     produce a TIOF output file"},
};

inline constexpr std::size_t LOCATOR_FORMAT_COUNT = std::size(locator_formats);

// The row of the format lc_format holds; null when no format was chosen.
constexpr const locator_format* locator_format_chosen(int lc_format) {
    for (const locator_format& format : locator_formats) {
        if (format.id == lc_format) return &format;
    }
    return nullptr;
}
