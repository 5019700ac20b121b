/*
 * Turns scene text into words, integers and comma-separated fields. splitLine cuts a line into
 * words and resolves quotes and escapes, while parseInteger and splitCommas work on a single piece
 * of text. Bad quoting throws RunError, but a bad number comes back as nullopt, which leaves the
 * error to the caller. No state is kept between calls.
 */
#include "scene_tokens.h"

#include <cctype>
#include <limits>

#include "scene_error.h"

namespace em8run {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A newline is not a blank here, so one left in a line becomes part of a word.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::vector<Word> splitLine(std::string_view line) {
    std::vector<Word> words;
    size_t i = 0;
    while (i < line.size()) {
        if (isBlank(line[i])) {
            ++i;
            continue;
        }
        // A comment: '#' first on the line, or a word "#" then a blank.  A
        // word such as "#..#" (a bitmap row) is not a comment.
        if (line[i] == '#' && (words.empty() || i + 1 == line.size() || isBlank(line[i + 1])))
            break;
        Word w;
        // A word that begins with a quote is a string; one that quotes
        // after a '=' is an option with a string value (key="a b").
        w.quoted = line[i] == '"';
        // Quotes may open and close anywhere in a word, so a"b c"d gives the single word ab cd,
        // and "" still gives an empty word.
        while (i < line.size() && !isBlank(line[i])) {
            if (line[i] != '"') {
                w.text += line[i++];
                continue;
            }
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c != '\\') {
                    w.text += c;
                    continue;
                }
                // A backslash that ends the line leaves closed false, so the string is reported as
                // unterminated.
                if (i >= line.size()) break;
                char e = line[i++];
                switch (e) {
                case '"': w.text += '"'; break;
                case '\\': w.text += '\\'; break;
                case 'n': w.text += '\n'; break;
                case 't': w.text += '\t'; break;
                case 'x': {
                    // Takes exactly two digits: \x414 gives 'A' (4 * 16 + 1 = 65), then a plain 4.
                    int hi = i < line.size() ? hexDigit(line[i]) : -1;
                    int lo = i + 1 < line.size() ? hexDigit(line[i + 1]) : -1;
                    if (hi < 0 || lo < 0) throw RunError("bad \\x escape in string");
                    w.text += static_cast<char>(hi * 16 + lo);
                    i += 2;
                    break;
                }
                default: throw RunError(std::string("unknown escape \\") + e + " in string");
                }
            }
            if (!closed) throw RunError("unterminated string");
        }
        words.push_back(std::move(w));
    }
    return words;
}

// The whole text must be one number after at most one sign: "-0x10" gives -16, while "12a", "-"
// and "0x" give nullopt.
std::optional<int64_t> parseInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    unsigned base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    const uint64_t limit = uint64_t{std::numeric_limits<int64_t>::max()};
    for (char c : text) {
        int d = base == 16 ? hexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (d < 0) return std::nullopt;
        // Tests before multiplying, so value cannot wrap. The most negative int64_t is refused
        // too, as its magnitude exceeds limit, which keeps the negation below in range.
        if (value > (limit - static_cast<uint64_t>(d)) / base) return std::nullopt;
        value = value * base + static_cast<uint64_t>(d);
    }
    int64_t v = static_cast<int64_t>(value);
    return negative ? -v : v;
}

// Keeps empty fields: "1,,2" gives three parts and empty text gives one. The parts point into the
// caller's text, which must outlive them.
std::vector<std::string_view> splitCommas(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

}  // namespace em8run
