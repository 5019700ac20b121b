// One element of the font path: a directory's fonts.dir (font files and
// their names) and fonts.alias (names for other names), read once.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace em8::font {

struct FontEntry {
    std::string name;  // lowered
    std::string file;  // full path
};

struct FontAlias {
    std::string name;    // lowered
    std::string target;  // lowered; may hold wildcards
};

class FontDirectory {
public:
    // Reads `directory` (a trailing ":unscaled" is accepted and ignored: all
    // our fonts are bitmaps).  Null when it has no readable fonts.dir.  A
    // malformed line is skipped, as is an unreadable fonts.alias.
    static std::optional<FontDirectory> read(std::string_view element);

    // Entries sorted by name, digit runs compared as numbers (the order a
    // wildcard's first match is taken in).
    const std::vector<FontEntry> &fonts() const { return fonts_; }
    const std::vector<FontAlias> &aliases() const { return aliases_; }

    // The first font, then the first alias, whose name matches the lowered
    // pattern (or equals it when it has no wildcards).
    const FontEntry *findFont(std::string_view pattern) const;
    const FontAlias *findAlias(std::string_view pattern) const;

private:
    std::vector<FontEntry> fonts_;
    std::vector<FontAlias> aliases_;
};

// Whether a precedes b with digit runs compared by value ("-7-" before "-10-").
bool namePrecedes(std::string_view a, std::string_view b);

}  // namespace em8::font
