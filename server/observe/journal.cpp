/*
 * Holds the process-wide journal and fault switches, each built on first use, and the code that
 * records entries, searches them and counts down failures.
 */
#include "journal.h"

namespace em8::observe {

Journal &journal() {
    static Journal j;
    return j;
}

Faults &faults() {
    static Faults f;
    return f;
}

Entry &Journal::record(Entry e) {
    if (!keep_) {
        scratch_ = std::move(e);
        if (onRecord) onRecord(scratch_);
        return scratch_;
    }
    // The entry is stored before the hook runs; the returned reference may dangle after the next
    // push.
    entries_.push_back(std::move(e));
    if (onRecord) onRecord(entries_.back());
    return entries_.back();
}

std::vector<Entry> Journal::named(std::string_view name) const {
    std::vector<Entry> out;
    for (const auto &e : entries_)
        if (e.name == name) out.push_back(e);
    return out;
}

std::size_t Journal::count(std::string_view name) const {
    std::size_t n = 0;
    for (const auto &e : entries_) n += e.name == name;
    return n;
}

std::vector<std::string> Journal::names() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto &e : entries_) out.push_back(e.name);
    return out;
}

// After arm(1, 2) two calls pass, the third fails and later ones pass; a negative count never runs
// down.
bool FaultSwitch::trip() {
    if (count == 0) return false;
    if (skip > 0) {
        --skip;
        return false;
    }
    if (count > 0) --count;
    return true;
}

}  // namespace em8::observe
