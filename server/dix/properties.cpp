/*
 * Keeps the properties of each window in a list and holds their data to a limit per property and
 * one over all windows. Changes are checked in full before anything is written, so a refused
 * change leaves the store as it was. The running byte total must follow every change of data size,
 * because the overall limit is tested against it. A window has an entry only while it has
 * properties, and DeleteAllProperties drops what is left.
 */
#include "properties.h"

#include <algorithm>
#include <unordered_map>

namespace em8::server {
namespace {

struct PropertyStore {
    // Per window, the most recently made property first.
    std::unordered_map<WindowPtr, std::vector<Property>> windows;
    size_t totalBytes = 0;
};

PropertyStore &store() {
    static PropertyStore s;
    return s;
}

std::vector<Property> *propertiesOf(WindowPtr pWin) {
    auto it = store().windows.find(pWin);
    return it == store().windows.end() ? nullptr : &it->second;
}

// The pointer goes into the window's vector, so adding or deleting a property on that window can
// make it stale.
Property *find(WindowPtr pWin, Atom name) {
    auto *list = propertiesOf(pWin);
    if (!list) return nullptr;
    auto it = std::find_if(list->begin(), list->end(), [&](const Property &p) { return p.name == name; });
    return it == list->end() ? nullptr : &*it;
}

}  // namespace

PropertyStatus ChangeProperty(WindowPtr pWin, Atom name, Atom type, int format, PropertyMode mode,
                              std::span<const uint8_t> data) {
    PropertyStore &s = store();
    Property *p = find(pWin, name);
    // A missing property counts as a replacement whatever the mode, so Append or Prepend can
    // create one and no type or format has to match.
    const bool replacing = !p || mode == PropertyMode::Replace;
    if (!replacing && (p->type != type || p->format != format)) return PropertyStatus::BadMatch;
    const size_t kept = replacing ? 0 : p->data.size();
    const size_t old = p ? p->data.size() : 0;
    // Stored data never exceeds the limit, so the subtraction cannot wrap, whereas adding the two
    // sizes first might.
    if (data.size() > kMaxPropertyBytes - kept) return PropertyStatus::BadAlloc;
    const size_t grown = kept + data.size();
    // Only growth is held against the overall limit. Appending 5 bytes to 10 counts as 5, and a
    // replacement that shrinks the data passes even when the store is full.
    if (grown > old && grown - old > kMaxAllPropertyBytes - s.totalBytes) return PropertyStatus::BadAlloc;

    if (!p) {
        auto &list = s.windows[pWin];
        list.insert(list.begin(), Property{name, type, static_cast<uint8_t>(format), {}});
        p = &list.front();
    }
    switch (mode) {
    case PropertyMode::Replace:
        p->type = type;
        p->format = static_cast<uint8_t>(format);
        p->data.assign(data.begin(), data.end());
        break;
    case PropertyMode::Prepend: p->data.insert(p->data.begin(), data.begin(), data.end()); break;
    case PropertyMode::Append: p->data.insert(p->data.end(), data.begin(), data.end()); break;
    }
    // The old size comes off before the new one is added; for a new property the old size is 0.
    s.totalBytes = s.totalBytes - old + p->data.size();
    return PropertyStatus::Success;
}

bool DeleteProperty(WindowPtr pWin, Atom name) {
    auto *list = propertiesOf(pWin);
    if (!list) return false;
    auto it = std::find_if(list->begin(), list->end(), [&](const Property &p) { return p.name == name; });
    if (it == list->end()) return false;
    store().totalBytes -= it->data.size();
    list->erase(it);
    // Dropping the empty list keeps the map free of windows without properties; the list pointer
    // is dead after this.
    if (list->empty()) store().windows.erase(pWin);
    return true;
}

const Property *FindProperty(WindowPtr pWin, Atom name) { return find(pWin, name); }

std::vector<Atom> ListProperties(WindowPtr pWin) {
    std::vector<Atom> names;
    if (auto *list = propertiesOf(pWin))
        for (const Property &p : *list) names.push_back(p.name);
    return names;
}

// Every name must already exist on the window and appear once, since each lookup is dereferenced
// and each value is moved out. The byte total stays right because the values only change places.
void RotateProperties(WindowPtr pWin, std::span<const Atom> names, int delta) {
    const auto n = static_cast<long>(names.size());
    if (n == 0) return;
    // Take every value out first, then put each back under its new name.
    std::vector<Property> values;
    values.reserve(names.size());
    for (Atom name : names) values.push_back(std::move(*find(pWin, name)));
    // Brings the shift into 0 to n - 1, as % keeps the sign of a negative delta. With three names,
    // delta -1 gives 2, so the first name's value goes to the third.
    const long shift = ((delta % n) + n) % n;
    for (long i = 0; i < n; ++i) {
        Property &target = *find(pWin, names[static_cast<size_t>((i + shift) % n)]);
        // The assignment overwrites the whole property, name included, so the target's own name is
        // saved and put back.
        const Atom keep = target.name;
        target = std::move(values[static_cast<size_t>(i)]);
        target.name = keep;
    }
}

void DeleteAllProperties(WindowPtr pWin) {
    auto *list = propertiesOf(pWin);
    if (!list) return;
    for (const Property &p : *list) store().totalBytes -= p.data.size();
    store().windows.erase(pWin);
}

}  // namespace em8::server
