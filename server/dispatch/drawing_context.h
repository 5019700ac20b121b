// What the graphics requests share: the destination drawable and GC of a
// drawing request, checked against each other and validated, and fonts.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

#include "dispatch/protocol_error.h"
#include "dispatch/request.h"
#include "host/services.h"

namespace em8::dispatch {

struct Drawing {
    DrawablePtr drawable;
    GCPtr gc;
};

// Storage that requests reuse, so that drawing in a steady state allocates
// nothing: n elements, valid until the next call for the same type.
template <class T>
std::span<T> scratch(size_t n) {
    static std::vector<T> buffer;
    if (buffer.size() < n) buffer.resize(n);
    return {buffer.data(), n};
}

// A list of records made of 16-bit fields (points, segments, rectangles,
// arcs) from offset to the end of the request, each field in the server's
// order: BadLength unless the bytes hold whole records.  The list is in
// scratch storage (the operations may rewrite it in place).
template <class T>
std::span<T> recordScratch(const Request &r, size_t offset) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % 2 == 0);
    const size_t bytes = r.remaining(offset);
    if (bytes % sizeof(T) != 0) badLength();
    std::span<T> records = scratch<T>(bytes / sizeof(T));
    if (!r.order().swapped()) {  // the client's order is the server's
        if (bytes > 0) std::memcpy(records.data(), r.bytes(offset, bytes).data(), bytes);
        return records;
    }
    std::array<uint16_t, sizeof(T) / 2> fields;
    for (size_t i = 0; i < records.size(); ++i) {
        for (size_t f = 0; f < fields.size(); ++f) fields[f] = r.card16(offset + i * sizeof(T) + 2 * f);
        std::memcpy(&records[i], fields.data(), sizeof(T));
    }
    return records;
}

// The same list, kept by the caller.
template <class T>
std::vector<T> recordList(const Request &r, size_t offset) {
    const std::span<T> records = recordScratch<T>(r, offset);
    return {records.begin(), records.end()};
}

// BadDrawable, BadGC; BadMatch when the drawable is an InputOnly window or
// its screen or depth is not the GC's.  The GC is validated for the
// drawable, as before every drawing.
Drawing beginDrawing(uint32_t drawable, uint32_t gc);

// A drawable that may be drawn on or read: BadDrawable, BadMatch for an
// InputOnly window.
DrawablePtr lookupDrawnDrawable(uint32_t id);

// The font new GCs start with: the server's default font ("fixed" from the
// font path, else the built-in one), opened once for the server's life.
FontPtr defaultGCFont();

// A FONT resource: BadFont.
FontPtr lookupFont(uint32_t id);

}  // namespace em8::dispatch
