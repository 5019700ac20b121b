// The resource table: id -> (type, object).  The table does not own the
// objects; their creators free them.
#include "resources.h"

#include <algorithm>
#include <unordered_map>

#include "observe/record.h"
#include "resource_owners.h"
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

// What each owner holds: resources by (owner, type), pixmap bytes by owner.
struct OwnerCounts {
    std::unordered_map<uint64_t, std::size_t> resources;
    std::unordered_map<XID, std::size_t> pixmapBytes;
    std::size_t allPixmapBytes = 0;

    static uint64_t key(XID owner, RESTYPE type) { return uint64_t{owner} << 32 | type; }
    static std::size_t bytesOf(const Resource &r) {
        if (r.type != RT_PIXMAP || !r.value) return 0;
        auto *pPixmap = static_cast<PixmapPtr>(r.value);
        return static_cast<std::size_t>(pPixmap->devKind) * pPixmap->drawable.height;
    }
    void add(XID id, const Resource &r) {
        ++resources[key(ResourceOwnerOf(id), r.type)];
        const std::size_t bytes = bytesOf(r);
        if (bytes) pixmapBytes[ResourceOwnerOf(id)] += bytes, allPixmapBytes += bytes;
    }
    void remove(XID id, const Resource &r) {
        auto it = resources.find(key(ResourceOwnerOf(id), r.type));
        if (it != resources.end() && --it->second == 0) resources.erase(it);
        const std::size_t bytes = bytesOf(r);
        if (!bytes) return;
        auto held = pixmapBytes.find(ResourceOwnerOf(id));
        if (held != pixmapBytes.end() && (held->second -= bytes) == 0) pixmapBytes.erase(held);
        allPixmapBytes -= bytes;
    }
};

OwnerCounts &counts() {
    static OwnerCounts c;
    return c;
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
    Resource &slot = table()[id];
    if (slot.value || slot.type) counts().remove(id, slot);
    slot = Resource{type, value};
    counts().add(id, slot);
}

void FreeResource(XID id) {
    auto it = table().find(id);
    if (it == table().end()) return;
    counts().remove(id, it->second);
    table().erase(it);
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
    counts().remove(from, r);
    t.erase(it);
    t.emplace(to, r);
    counts().add(to, r);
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
    counts() = OwnerCounts{};
    // Every generation hands out the same ids (the root's among them), as
    // X servers do: nothing of the last one is left to collide with.
    nextID = kFirstID;
}

std::size_t ResourcesOwned(XID owner, RESTYPE type) {
    auto it = counts().resources.find(OwnerCounts::key(owner, type));
    return it == counts().resources.end() ? 0 : it->second;
}

std::size_t PixmapBytesOwned(XID owner) {
    auto it = counts().pixmapBytes.find(owner);
    return it == counts().pixmapBytes.end() ? 0 : it->second;
}

std::size_t PixmapBytesHeld() { return counts().allPixmapBytes; }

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
