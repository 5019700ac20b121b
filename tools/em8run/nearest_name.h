// The known name nearest to a mistyped one, for "did you mean" hints.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace em8run {

// The candidate with the fewest single-character edits (insertions,
// deletions, substitutions, swaps of neighbours) from name, when that is
// at most a third of the name's length (and at least one edit); empty when
// none is that close.  Ties go to the earlier candidate.
std::string nearestName(std::string_view name, const std::vector<std::string_view> &candidates);

// " (did you mean 'x'?)" for the nearest candidate, or "" when none is near.
std::string didYouMean(std::string_view name, const std::vector<std::string_view> &candidates);

}  // namespace em8run
