#include "font/font_names.h"

namespace em8::font {

std::string lowered(std::string_view name) {
    std::string out(name);
    for (char &c : out) {
        auto u = static_cast<unsigned char>(c);
        // Latin-1 capitals: A-Z, and 0xc0-0xde except the multiplication sign.
        if ((u >= 'A' && u <= 'Z') || (u >= 0xc0 && u <= 0xde && u != 0xd7))
            c = static_cast<char>(u + 0x20);
    }
    return out;
}

bool hasWildcards(std::string_view pattern) {
    return pattern.find_first_of("*?") != std::string_view::npos;
}

bool matchesPattern(std::string_view pattern, std::string_view name) {
    // Greedy matching that remembers only the latest '*': a later star
    // subsumes every earlier one, so one restart point is enough.
    std::size_t p = 0, n = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p, ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace em8::font
