// The words of one scene request, read with checks: positional arguments
// by index, options (key=value) by key, numbers within stated bounds.
// Every problem is thrown as RunError with a message that names it; the
// caller adds "file:line: ".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene_tokens.h"

namespace em8run {

class SceneArgs {
public:
    explicit SceneArgs(std::vector<Word> words);

    const std::string &command() const { return command_; }
    size_t count() const { return positional_.size(); }
    const Word &word(size_t i) const;
    const std::string &text(size_t i) const { return word(i).text; }

    // Positional integer `i`, named `what` in messages, within [lo, hi].
    int64_t integer(size_t i, const char *what, int64_t lo, int64_t hi) const;
    // Requires exactly n positional words (or at least / at most).
    void expectCount(size_t n, const char *usage) const;
    void expectAtLeast(size_t n, const char *usage) const;

    bool has(std::string_view key) const;
    // The option's value, or nullopt.
    std::optional<std::string> option(std::string_view key);
    std::optional<int64_t> optionInteger(std::string_view key, int64_t lo, int64_t hi);
    // A comma list of integers, each within [lo, hi].
    std::optional<std::vector<int64_t>> optionList(std::string_view key, int64_t lo, int64_t hi,
                                                   size_t minCount, size_t maxCount);
    // A bare flag word (e.g. input-only) given as an option without value.
    bool flag(std::string_view key);

    // Throws for an option whose key is not among `known`.
    void checkOptions(const std::vector<std::string_view> &known) const;

private:
    std::string command_;
    std::vector<Word> positional_;
    std::vector<std::pair<std::string, std::string>> options_;
};

// Parses one integer word, named `what`, within [lo, hi].
int64_t parseBounded(std::string_view text, const std::string &what, int64_t lo, int64_t hi);

}  // namespace em8run
