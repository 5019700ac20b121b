// The server's private part of a colormap record (pmap->devPrivate): the
// cell arrays and the component records read-only cells share, with the
// helpers that read a pixel's channels.  Shared by the colormap files only.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/services.h"

namespace em8::server::dix {

enum Channel { kRed, kGreen, kBlue };
constexpr Channel kChannels[] = {kRed, kGreen, kBlue};

struct ColormapState {
    int cells = 0;
    std::array<std::vector<Entry>, 3> arrays;
    // Decomposed classes: the number of values of each channel.
    std::array<int, 3> values{};
    // Component records shared by read-only cells of an indexed map.
    std::array<std::vector<std::unique_ptr<SHAREDCOLOR>>, 3> shared;
};

inline ColormapState &stateOf(ColormapPtr pmap) { return *static_cast<ColormapState *>(pmap->devPrivate); }

inline bool isDecomposed(int c_class) { return c_class == TrueColor || c_class == DirectColor; }
inline bool isWritable(int c_class) { return (c_class & 1) != 0; }

inline uint16_t &component(Entry &e, Channel c) {
    return c == kRed ? e.co.local.red : c == kGreen ? e.co.local.green : e.co.local.blue;
}
inline uint16_t componentOf(const Entry &e, Channel c) {
    return c == kRed ? e.co.local.red : c == kGreen ? e.co.local.green : e.co.local.blue;
}

inline uint32_t channelMask(const VisualRec &v, Channel c) {
    return c == kRed ? v.redMask : c == kGreen ? v.greenMask : v.blueMask;
}
inline int channelOffset(const VisualRec &v, Channel c) {
    return c == kRed ? v.offsetRed : c == kGreen ? v.offsetGreen : v.offsetBlue;
}
inline uint32_t channelIndex(const VisualRec &v, Channel c, uint32_t pixel) {
    return (pixel & channelMask(v, c)) >> (channelOffset(v, c) & 31);
}
inline uint32_t channelPixel(const VisualRec &v, Channel c, uint32_t index) {
    return (index << (channelOffset(v, c) & 31)) & channelMask(v, c);
}

// Indexed classes: the number of usable cells.
inline int indexedCells(ColormapPtr pmap) {
    return std::min<int>(pmap->pVisual->ColormapEntries, stateOf(pmap).cells);
}
// The usable cells of one channel array: every channel of a decomposed
// map, only red of an indexed one.
inline int channelCells(ColormapPtr pmap, Channel c) {
    if (isDecomposed(pmap->c_class)) return stateOf(pmap).values[c];
    return c == kRed ? indexedCells(pmap) : 0;
}

// A component cut to a number of significant bits, those bits repeated
// down to bit 0 (as a DAC of that width shows it).
inline uint16_t cutToBits(uint16_t v, int bits) {
    if (bits <= 0 || bits >= 16) return v;
    const uint32_t top = static_cast<uint32_t>(v) >> (16 - bits);
    uint32_t out = 0;
    for (int pos = 16 - bits; pos > -bits; pos -= bits) out |= pos >= 0 ? top << pos : top >> -pos;
    return static_cast<uint16_t>(out);
}

// A shared component record of this value (one more cell uses it).
SHAREDCOLOR *shareComponent(ColormapState &st, Channel c, uint16_t value);
// The colour of an entry, shared or local.
LOCOLOR entryColour(const Entry &e);
// Frees an entry whatever its references: a shared cell keeps its colour
// as a local one.
void releaseEntry(Entry &e);

}  // namespace em8::server::dix
