// The resource table: id -> (type, object).  The table does not own the
// objects; their creators free them.
#include "resources.h"

#include <algorithm>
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

// The server's own ids: the upper half of the range the X server keeps for
// itself (clients get theirs above kServerIDLimit), so they stay clear both
// of small integers that tests may pass as bogus ids and of client ids.
constexpr XID kFirstID = 0x00100000;
constexpr XID kServerIDLimit = 0x00200000;
XID nextID = kFirstID;

}  // namespace

XID NewResourceID() {
    XID id = nextID++;
    if (nextID == kServerIDLimit) nextID = kFirstID;
    return id;
}

void AddResource(XID id, RESTYPE type, void *value) {
    if (id == 0) return;
    table()[id] = Resource{type, value};
}

void FreeResource(XID id) {
    table().erase(id);
}

std::optional<ResourceEntry> LookupResource(XID id) {
    const auto &t = table();
    auto it = t.find(id);
    if (it == t.end()) return std::nullopt;
    return ResourceEntry{it->second.type, it->second.value};
}

bool RebindResource(XID from, XID to) {
    auto &t = table();
    auto it = t.find(from);
    if (to == 0 || it == t.end() || t.contains(to)) return false;
    Resource r = it->second;
    switch (r.type) {
    case RT_WINDOW:
    case RT_PIXMAP: static_cast<DrawablePtr>(r.value)->id = to; break;
    case RT_COLORMAP: static_cast<ColormapPtr>(r.value)->mid = to; break;
    default: break;
    }
    t.erase(it);
    t.emplace(to, r);
    return true;
}

std::vector<XID> ResourceIDsIn(XID base, XID mask) {
    std::vector<XID> ids;
    for (const auto &[id, r] : table())
        if ((id & ~mask) == base) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    return ids;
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
