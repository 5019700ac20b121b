// Shorthands for the services that write journal entries.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "journal.h"

namespace em8::observe {

inline std::intptr_t ptrArg(const void *p) {
    return reinterpret_cast<std::intptr_t>(p);
}

// The name and arguments are taken as they are written at the call, so
// that a call made while the journal is off builds nothing.
inline Entry makeEntry(const char *name, std::initializer_list<std::intptr_t> args,
                       std::intptr_t result = 0) {
    Entry e;
    e.name = name;
    e.args.assign(args);
    e.result = result;
    return e;
}

// Records a call when journalling is on.
inline void note(const char *name, std::initializer_list<std::intptr_t> args,
                 std::intptr_t result = 0) {
    if (recording()) journal().record(makeEntry(name, args, result));
}

}  // namespace em8::observe
