/*
 * Sorts a request's words into a command, positional words and options, then hands them out with
 * checks. Numbers from any of these go through parseBounded(), so they share one set of rules and
 * messages. flag() removes the word it finds, so it has to run before positional words are counted
 * or indexed. Option keys are accepted as they come and judged only when checkOptions() gets the
 * list of known ones.
 */
#include "scene_args.h"

#include <algorithm>

#include "nearest_name.h"
#include "scene_error.h"

namespace em8run {

// Both bounds are inclusive. Text that is no number and a number out of range give different
// messages.
int64_t parseBounded(std::string_view text, const std::string &what, int64_t lo, int64_t hi) {
    std::optional<int64_t> v = parseInteger(text);
    if (!v) throw RunError("bad number '" + std::string(text) + "' for " + what);
    if (*v < lo || *v > hi)
        throw RunError(what + " " + std::string(text) + " out of range (" + std::to_string(lo) +
                       " to " + std::to_string(hi) + ")");
    return *v;
}

SceneArgs::SceneArgs(std::vector<Word> words) {
    if (words.empty()) return;
    command_ = words[0].text;
    for (size_t i = 1; i < words.size(); ++i) {
        Word &w = words[i];
        size_t eq = w.text.find('=');
        // A quoted word stays positional even with '=' in it, so "a=b" can be text to draw, and so
        // does a word that starts with '='. Only the first '=' splits: k=a=b has the value a=b.
        if (!w.quoted && eq != std::string::npos && eq > 0) {
            std::string key = w.text.substr(0, eq);
            for (const auto &o : options_)
                if (o.first == key) throw RunError("option " + key + " given twice");
            options_.emplace_back(key, w.text.substr(eq + 1));
        } else {
            positional_.push_back(std::move(w));
        }
    }
}

// The reference points into positional_, so it must not be held across a flag() call that erases a
// word.
const Word &SceneArgs::word(size_t i) const {
    if (i >= positional_.size()) throw RunError(command_ + ": missing argument");
    return positional_[i];
}

int64_t SceneArgs::integer(size_t i, const char *what, int64_t lo, int64_t hi) const {
    if (i >= positional_.size()) throw RunError(command_ + ": missing " + what);
    return parseBounded(positional_[i].text, what, lo, hi);
}

void SceneArgs::expectCount(size_t n, const char *usage) const {
    if (positional_.size() != n)
        throw RunError(command_ + ": expected " + std::to_string(n) +
                       (n == 1 ? " argument (" : " arguments (") + usage + "), got " +
                       std::to_string(positional_.size()));
}

void SceneArgs::expectAtLeast(size_t n, const char *usage) const {
    if (positional_.size() < n)
        throw RunError(command_ + ": expected at least " + std::to_string(n) + " arguments (" +
                       usage + "), got " + std::to_string(positional_.size()));
}

bool SceneArgs::has(std::string_view key) const {
    for (const auto &o : options_)
        if (o.first == key) return true;
    return false;
}

std::optional<std::string> SceneArgs::option(std::string_view key) {
    for (const auto &o : options_)
        if (o.first == key) return o.second;
    return std::nullopt;
}

std::optional<int64_t> SceneArgs::optionInteger(std::string_view key, int64_t lo, int64_t hi) {
    std::optional<std::string> v = option(key);
    if (!v) return std::nullopt;
    return parseBounded(*v, std::string(key), lo, hi);
}

std::optional<std::vector<int64_t>> SceneArgs::optionList(std::string_view key, int64_t lo,
                                                          int64_t hi, size_t minCount,
                                                          size_t maxCount) {
    std::optional<std::string> v = option(key);
    if (!v) return std::nullopt;
    std::vector<int64_t> values;
    for (std::string_view part : splitCommas(*v)) {
        // Tested before parsing so that the message quotes the whole option, not just an empty
        // number.
        if (part.empty()) throw RunError("empty entry in " + std::string(key) + "=" + *v);
        values.push_back(parseBounded(part, std::string(key), lo, hi));
    }
    if (values.size() < minCount || values.size() > maxCount)
        throw RunError(std::string(key) + " takes " + std::to_string(minCount) + " to " +
                       std::to_string(maxCount) + " values, got " + std::to_string(values.size()));
    return values;
}

// Removes the first unquoted match, and later words move down one: with the flag at index 2, the
// word at 3 becomes 2. A second copy of the flag stays behind as a positional word.
bool SceneArgs::flag(std::string_view key) {
    for (size_t i = 0; i < positional_.size(); ++i)
        if (!positional_[i].quoted && positional_[i].text == key) {
            positional_.erase(positional_.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    return false;
}

// To option() and has() a misspelt key merely looks absent; here it becomes an error.
void SceneArgs::checkOptions(const std::vector<std::string_view> &known) const {
    for (const auto &o : options_)
        if (std::find(known.begin(), known.end(), o.first) == known.end())
            throw RunError(command_ + ": unknown option " + o.first + didYouMean(o.first, known));
}

}  // namespace em8run
