// Seeds for random tests.  EM8_SEED=n reruns only case n and asks the test
// to print what it does.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace em8::test {

struct SeedPlan {
    std::vector<uint32_t> seeds;
    bool verbose = false;
};

inline SeedPlan seedPlan(uint32_t cases) {
    SeedPlan plan;
    if (const char *one = std::getenv("EM8_SEED")) {
        plan.seeds.push_back(static_cast<uint32_t>(std::strtoul(one, nullptr, 0)));
        plan.verbose = true;
        return plan;
    }
    for (uint32_t s = 1; s <= cases; ++s) plan.seeds.push_back(s);
    return plan;
}

}  // namespace em8::test
