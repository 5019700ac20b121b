/*
 * Loads one font directory into two name tables and looks names up in them. Reading takes
 * fonts.dir first, then fonts.alias, drops the lines it cannot use, and sorts both tables once
 * they are filled. Fonts and aliases share one search: a plain name is found by bisection, a
 * pattern with wildcards by a scan that takes the first match. Both depend on the sort, so an
 * entry added later would have to keep the order. Names are stored in lower case, and lowering the
 * pattern is the caller's job.
 */
#include "font/font_directory.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <utility>

#include "font/font_names.h"

namespace em8::font {
namespace {

// Lines longer than this are not font lines; they are skipped.
constexpr std::size_t kMaxLine = 4096;

// Counts '\r' as blank, so lines ending in "\r\n" lose it when trimmed.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The next token of a fonts.alias line: a quoted string (backslash escapes
// the next character) or a run of non-blanks.  Empty when none is left.
std::string nextToken(std::string_view &line) {
    line = trimmed(line);
    std::string out;
    if (!line.empty() && line.front() == '"') {
        std::size_t i = 1;
        for (; i < line.size() && line[i] != '"'; ++i) {
            // A backslash that ends the line has nothing to escape and is kept as it is.
            if (line[i] == '\\' && i + 1 < line.size()) ++i;
            out += line[i];
        }
        // i + 1 also skips the closing quote. When that quote is missing, i is already the line's
        // length, and min keeps the cut within it.
        line.remove_prefix(std::min(line.size(), i + 1));
        return out;
    }
    std::size_t end = 0;
    while (end < line.size() && !isSpace(line[end])) ++end;
    out = line.substr(0, end);
    line.remove_prefix(end);
    return out;
}

// The file name without its font extensions (".pcf.gz" → "").
std::string fileStem(std::string_view file) {
    // ".gz" is tried first so that the extension under it comes to the end: "75dpi/6x13.pcf.gz"
    // becomes "6x13.pcf", then "6x13".
    if (auto slash = file.rfind('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
    for (std::string_view ext : {".gz", ".pcf", ".bdf"})
        if (file.size() > ext.size() && file.substr(file.size() - ext.size()) == ext)
            file.remove_suffix(ext.size());
    return std::string(file);
}

template <class Entry>
void sortByName(std::vector<Entry> &entries) {
    // Stable, so among names that compare equal the one listed first in the file is found first.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return namePrecedes(a.name, b.name); });
}

template <class Entry>
const Entry *findIn(const std::vector<Entry> &entries, std::string_view pattern) {
    if (!hasWildcards(pattern)) {
        // Names that differ only in leading zeros sort as equals: look at them all.
        auto it = std::lower_bound(
            entries.begin(), entries.end(), pattern,
            [](const Entry &e, std::string_view p) { return namePrecedes(e.name, p); });
        for (; it != entries.end() && !namePrecedes(pattern, it->name); ++it)
            if (it->name == pattern) return &*it;
        return nullptr;
    }
    for (const Entry &e : entries)
        if (matchesPattern(pattern, e.name)) return &e;
    return nullptr;
}

}  // namespace

// Digit runs are compared as text and not converted, so a long run cannot overflow. "a7" precedes
// "a10" because one significant digit is fewer than two, while "a07" and "a7" compare as equals.
bool namePrecedes(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t i0 = i, j0 = j;
            while (i0 < a.size() && a[i0] == '0') ++i0;
            while (j0 < b.size() && b[j0] == '0') ++j0;
            std::size_t i1 = i0, j1 = j0;
            while (i1 < a.size() && isDigit(a[i1])) ++i1;
            while (j1 < b.size() && isDigit(b[j1])) ++j1;
            // More significant digits: the larger number; else digit by digit.
            if (i1 - i0 != j1 - j0) return i1 - i0 < j1 - j0;
            if (int c = a.substr(i0, i1 - i0).compare(b.substr(j0, j1 - j0)); c != 0) return c < 0;
            i = i1, j = j1;
            continue;
        }
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII whether or not char is
        // signed.
        if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i, ++j;
    }
    // With one name used up, the one with less left precedes: "fix" comes before "fixed".
    return a.size() - i < b.size() - j;
}

std::optional<FontDirectory> FontDirectory::read(std::string_view element) {
    std::string dir(element);
    if (constexpr std::string_view suffix = ":unscaled";
        dir.size() > suffix.size() && dir.ends_with(suffix))
        dir.resize(dir.size() - suffix.size());
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir.empty()) return std::nullopt;

    std::ifstream list(dir + "/fonts.dir");
    if (!list) return std::nullopt;
    FontDirectory d;
    std::string line;
    bool first = true;
    while (std::getline(list, line)) {
        std::string_view rest = trimmed(line);
        // The first line is the count of entries; it is not trusted.
        if (std::exchange(first, false) && !rest.empty() && std::all_of(rest.begin(), rest.end(), isDigit))
            continue;
        if (rest.empty() || rest.size() > kMaxLine) continue;
        std::size_t split = 0;
        while (split < rest.size() && !isSpace(rest[split])) ++split;
        // The file name ends at the first blank, while the font name is the rest of the line and
        // may hold blanks. rest is not empty here, so file has a first character to test.
        std::string_view file = rest.substr(0, split);
        std::string_view name = trimmed(rest.substr(split));
        if (name.empty() || file.front() == '/') continue;
        d.fonts_.push_back({lowered(name), dir + "/" + std::string(file)});
    }
    // The end of the file does not set bad(); only a failed read does, and then the partial list
    // is discarded.
    if (list.bad()) return std::nullopt;

    std::ifstream aliases(dir + "/fonts.alias");
    while (aliases && std::getline(aliases, line)) {
        if (line.size() > kMaxLine) continue;
        std::string_view rest = trimmed(line);
        if (rest.empty() || rest.front() == '!') continue;
        std::string name = nextToken(rest);
        // Compared before lowering, so only this spelling counts. fonts.dir has been read in full
        // by now, so every font gets its file's stem as an alias.
        if (name == "FILE_NAMES_ALIASES") {
            for (const FontEntry &f : d.fonts_) d.aliases_.push_back({lowered(fileStem(f.file)), f.name});
            continue;
        }
        std::string target = nextToken(rest);
        if (name.empty() || target.empty()) continue;
        d.aliases_.push_back({lowered(name), lowered(target)});
    }
    // Must come after the last entry is added, since the bisection in findIn relies on this order.
    sortByName(d.fonts_);
    sortByName(d.aliases_);
    return d;
}

const FontEntry *FontDirectory::findFont(std::string_view pattern) const {
    return findIn(fonts_, pattern);
}

// Takes one step only: the result is the alias, and looking up its target is left to the caller.
// The pointer is into this directory's own table and lasts no longer than it.
const FontAlias *FontDirectory::findAlias(std::string_view pattern) const {
    return findIn(aliases_, pattern);
}

}  // namespace em8::font
