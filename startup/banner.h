// The version banner of the program: a title line that ends in the version,
// revision and build, and the copyright notice.
#pragma once

// The maker's brand word; it starts the title, and a COPYRIGHT variable that
// holds it silences the banner.
constexpr const char* BANNER_BRAND = "KORVEN";

// The longest version or revision text; a longer one is cut.
constexpr int BANNER_VERSION_MAX = 8;

// The title: brand word, product family (when set) and tool description. It
// is built on first use and fixed from then on.
const char* banner_title();

// The whole banner, two lines each ending in a newline.
const char* banner_text();

// Writes the banner to the error stream.
void print_banner();

// Names the product family shown in the title (null: none). Takes effect only
// before the title is first built.
void set_product_family(const char* name);

// Supplies the version and revision texts ("?.?" and "0" until then); a null
// text leaves its value as it is.
void banner_set_version(const char* version, const char* revision);

// Replaces the copyright notice of line 2 (one line, no newline); a program
// that shares this banner gives its own notice here.
void banner_set_notice(const char* notice);
