// Font names as the core protocol compares them: ISO Latin-1, case does
// not matter, and a pattern's '*' matches any run of characters, '?' any
// one character.
#pragma once

#include <string>
#include <string_view>

namespace em8::font {

// The name in lowercase (ISO Latin-1: A-Z and the accented capitals).
std::string lowered(std::string_view name);

// Whether `name` matches `pattern`, both already lowered.  Runs in time
// proportional to their lengths' product at worst, whatever the pattern.
bool matchesPattern(std::string_view pattern, std::string_view name);

bool hasWildcards(std::string_view pattern);

}  // namespace em8::font
