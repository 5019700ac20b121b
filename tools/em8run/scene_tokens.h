// Splitting a scene line into words and reading numbers from them.
//
// A line is words separated by blanks; a comment starts with "#" as the
// first word of the line or as a word of its own ("# ..."), so that a
// bitmap row such as "#..#" is a word; a quoted string may hold \" \\ \n and \xHH escapes.  A word of
// the form key=value is an option; every other word is positional.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace em8run {

struct Word {
    std::string text;
    bool quoted = false;  // began with a quote: never an option
};

// Throws RunError (without a file:line prefix) for an unterminated string
// or a bad escape.
std::vector<Word> splitLine(std::string_view line);

// Decimal or 0x-hex integer with an optional leading '-'; nullopt when the
// text is not a number or does not fit in 64 bits.
std::optional<int64_t> parseInteger(std::string_view text);

// Splits "a,b,c" at commas (no empty parts allowed: an empty part is
// returned as an empty string so the caller can report it).
std::vector<std::string_view> splitCommas(std::string_view text);

}  // namespace em8run
