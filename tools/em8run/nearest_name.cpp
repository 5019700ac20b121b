/*
 * Scores each candidate against the given name by edit distance and keeps the closest one within a
 * limit that grows with the name's length; didYouMean wraps that result as text to append to an
 * error message.
 */
#include "nearest_name.h"

#include <algorithm>

namespace em8run {

namespace {

// Edit distance with neighbour swaps (optimal string alignment).
size_t editDistance(std::string_view a, std::string_view b) {
    const size_t w = b.size() + 1;
    std::vector<size_t> d((a.size() + 1) * w);
    auto at = [&](size_t i, size_t j) -> size_t & { return d[i * w + j]; };
    for (size_t i = 0; i <= a.size(); ++i) at(i, 0) = i;
    for (size_t j = 0; j <= b.size(); ++j) at(0, j) = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
            // "--ouptut" is one swap away from "--output", where substitutions alone would count
            // two.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
        }
    return at(a.size(), b.size());
}

}  // namespace

std::string nearestName(std::string_view name, const std::vector<std::string_view> &candidates) {
    const size_t limit = std::max<size_t>(1, name.size() / 3);
    std::string_view best;
    // Starting one above the limit lets a single strict comparison apply both the cutoff and the
    // tie rule. A name of 8 characters allows 8 / 3 = 2 edits, so this starts at 3.
    size_t bestDistance = limit + 1;
    for (std::string_view c : candidates) {
        const size_t distance = editDistance(name, c);
        if (distance < bestDistance) {
            best = c;
            bestDistance = distance;
        }
    }
    return std::string(best);
}

std::string didYouMean(std::string_view name, const std::vector<std::string_view> &candidates) {
    const std::string nearest = nearestName(name, candidates);
    return nearest.empty() ? std::string() : " (did you mean '" + nearest + "'?)";
}

}  // namespace em8run
