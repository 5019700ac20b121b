// Observation and fault injection for tests: a journal of host calls and
// switches that make chosen host calls fail.  Off by default; when off the
// services pay one branch.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace em8::observe {

struct Span {
    int x, y, width;
    bool operator==(const Span &) const = default;
};

// One host call.  `args` holds the arguments that matter, in the order the
// service documents (pointers as integers); `result` the returned value
// (pointer or integer) where there is one; `spans` the span list of a span
// call and `words` the pixel words of a target SetSpans.
struct Entry {
    std::string name;
    std::vector<std::intptr_t> args;
    std::intptr_t result = 0;
    std::vector<Span> spans;
    std::vector<std::uint32_t> words;
};

class Journal {
public:
    void enable(bool on = true) { on_ = on; }
    bool enabled() const { return on_; }
    void clear() { entries_.clear(); }
    // With keep off, entries are passed to onRecord but not stored (for
    // counting over long runs); on by default.
    void keepEntries(bool keep) { keep_ = keep; }
    const std::vector<Entry> &entries() const { return entries_; }
    // Entries with this name, in order.
    std::vector<Entry> named(std::string_view name) const;
    std::size_t count(std::string_view name) const;
    // Names in order, for asserting sequences.
    std::vector<std::string> names() const;
    // Called for every recorded entry as it is recorded (tests may sample
    // module state, such as the deferral counter, at the moment of a call).
    std::function<void(const Entry &)> onRecord;

    Entry &record(Entry e);

private:
    bool on_ = false;
    bool keep_ = true;
    std::vector<Entry> entries_;
    Entry scratch_;
};

Journal &journal();

// A switch that lets `skip` calls pass, then fails `count` calls (-1: all).
struct FaultSwitch {
    int skip = 0;
    int count = 0;
    void arm(int failCount = 1, int skipFirst = 0) { skip = skipFirst, count = failCount; }
    void disarm() { skip = 0, count = 0; }
    // Consulted once per call by the service: true when this call must fail.
    bool trip();
};

struct Faults {
    FaultSwitch xalloc;             // Xalloc returns null
    FaultSwitch allocateGCPrivate;  // AllocateGCPrivate refuses
    FaultSwitch lookupID;           // LookupIDByType finds nothing
    FaultSwitch cfbCreateGC;        // cfbCreateGC fails
    FaultSwitch createGCOps;        // miCreateGCOps returns null
    // The region code cannot allocate: a region record is refused (null), a
    // region operation fails as pixman's do when out of memory (false, the
    // result left empty).  One record or box list made, or one operation
    // that may allocate, is one call of the switch.
    FaultSwitch regionAlloc;
    void disarmAll() { *this = Faults{}; }
};

Faults &faults();

// True when journalling; services use it to skip building entries.
inline bool recording() { return journal().enabled(); }

}  // namespace em8::observe
