// The properties of windows: named, typed arrays of 8-, 16- or 32-bit
// values, kept in the server's byte order (the protocol side swaps on the
// way in and out).  A window's properties go with it.  Nothing here throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "atoms.h"
#include "host/services.h"

namespace em8::server {

struct Property {
    Atom name = 0;
    Atom type = 0;
    uint8_t format = 8;         // 8, 16 or 32
    std::vector<uint8_t> data;  // format/8 bytes per value, the server's order

    size_t length() const { return data.size() / (format / 8); }  // in values
};

// Bounds: one property's data, and all properties of all windows.
constexpr size_t kMaxPropertyBytes = 64u << 20;
constexpr size_t kMaxAllPropertyBytes = 256u << 20;

enum class PropertyMode : uint8_t { Replace = 0, Prepend = 1, Append = 2 };
enum class PropertyStatus { Success, BadMatch, BadAlloc };

// data holds whole values of the format.  Prepending or appending to a
// property of another type or format is BadMatch; growing past the bounds
// BadAlloc; either way nothing changes.
PropertyStatus ChangeProperty(WindowPtr pWin, Atom name, Atom type, int format, PropertyMode mode,
                              std::span<const uint8_t> data);
// False when the window has no such property.
bool DeleteProperty(WindowPtr pWin, Atom name);
// Null when the window has no such property; valid until the next change.
const Property *FindProperty(WindowPtr pWin, Atom name);
// The names of the window's properties, the most recently made first.
std::vector<Atom> ListProperties(WindowPtr pWin);
// The value of names[i] moves to names[(i + delta) mod n].  The caller has
// checked that every name is a property of the window and none repeats.
void RotateProperties(WindowPtr pWin, std::span<const Atom> names, int delta);
// Every property of the window, when the window is freed.
void DeleteAllProperties(WindowPtr pWin);

}  // namespace em8::server
