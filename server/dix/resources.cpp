// The resource table: id -> (type, object).  The table does not own the
// objects; their creators free them.
#include "resources.h"

#include <unordered_map>

#include "observe/record.h"
#include "server.h"

namespace em8::server {

namespace {

struct Resource {
    RESTYPE type;
    void *value;
};

std::unordered_map<XID, Resource> &table() {
    static std::unordered_map<XID, Resource> t;
    return t;
}

// Client-style ids: a base in the upper bits keeps them clear of small
// integers that tests may pass as bogus ids.
constexpr XID kFirstID = 0x00200000;
XID nextID = kFirstID;

}  // namespace

XID NewResourceID() {
    XID id = nextID++;
    if (nextID == 0) nextID = kFirstID;  // never hand out 0 after wrapping
    return id;
}

void AddResource(XID id, RESTYPE type, void *value) {
    if (id == 0) return;
    table()[id] = Resource{type, value};
}

void FreeResource(XID id) {
    table().erase(id);
}

void resetResources() {
    table().clear();
}

}  // namespace em8::server

extern "C" void *LookupIDByType(XID id, RESTYPE rtype) {
    void *result = nullptr;
    if (!em8::observe::faults().lookupID.trip()) {
        const auto &t = em8::server::table();
        auto it = t.find(id);
        if (it != t.end() && it->second.type == rtype) result = it->second.value;
    }
    em8::observe::note("LookupIDByType",
                       {static_cast<std::intptr_t>(id), static_cast<std::intptr_t>(rtype)},
                       em8::observe::ptrArg(result));
    return result;
}
