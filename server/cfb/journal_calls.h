// Recording the renderer's and the GC plumbing's entry points in the journal.
#pragma once

#include <cstdint>
#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "host/services.h"
#include "observe/journal.h"

namespace em8::cfb {

template <class T>
std::intptr_t asArg(T v) {
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<std::intptr_t>(v);
    else
        return static_cast<std::intptr_t>(v);
}

// A recorded call whose result is filled in when the routine returns (the
// entry is recorded first, so that it comes before what the routine calls).
class CallRecord {
public:
    CallRecord(const char *name, std::initializer_list<std::intptr_t> args) : name_(name) {
        if (!observe::recording()) return;
        observe::Entry e;
        e.name = name;
        e.args.assign(args);
        observe::journal().record(std::move(e));
        index_ = observe::journal().entries().size() - 1;
    }
    template <class R>
    R result(R value) {
        auto &entries = observe::journal().entries();
        // The journal may have been cleared in between: only our own entry.
        if (index_ < entries.size() && entries[index_].name == name_)
            const_cast<observe::Entry &>(entries[index_]).result = asArg(value);
        return value;
    }

private:
    const char *name_;
    std::size_t index_ = SIZE_MAX;
};

inline void recordCall(const char *name, std::initializer_list<std::intptr_t> args) {
    CallRecord r(name, args);
}

inline void recordSpanCall(const char *name, std::initializer_list<std::intptr_t> args, int n,
                           const DDXPointRec *ppt, const int *pwidth) {
    if (!observe::recording()) return;
    observe::Entry e;
    e.name = name;
    e.args.assign(args);
    for (int i = 0; i < n; ++i) e.spans.push_back({ppt[i].x, ppt[i].y, pwidth[i]});
    observe::journal().record(std::move(e));
}

}  // namespace em8::cfb
