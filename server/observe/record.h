// Shorthands for the services that write journal entries.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "journal.h"

namespace em8::observe {

inline std::intptr_t ptrArg(const void *p) {
    return reinterpret_cast<std::intptr_t>(p);
}

inline Entry makeEntry(std::string name, std::vector<std::intptr_t> args,
                       std::intptr_t result = 0) {
    Entry e;
    e.name = std::move(name);
    e.args = std::move(args);
    e.result = result;
    return e;
}

// Records a call when journalling is on.
inline void note(std::string name, std::vector<std::intptr_t> args, std::intptr_t result = 0) {
    if (recording()) journal().record(makeEntry(std::move(name), std::move(args), result));
}

}  // namespace em8::observe
