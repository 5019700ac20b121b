// Colormap cells one at a time: what a pixel names and shows, writable
// cells with planes, freeing and taking single cells, and copying a map.
#include <bit>

#include "colormaps.h"
#include "dix/colormap_state.h"
#include "server.h"

namespace em8::server {
namespace {

using namespace dix;

// Works on single cells of a colormap, each named by a channel and an index. The state of a cell
// is its refcnt: 0 is free, AllocPrivate marks a writable cell, and a positive value counts the
// users of a read-only one. PixelCells splits a pixel into its cells, and the colour query builds
// on it. Allocation first searches without changing anything and only then calls makeWritable, so
// a failed request leaves the map as it was. Freeing ends in releaseEntry, which also gives up
// shared component records. Maps of a read-only class have nothing allocated or freed.
Entry &entryOf(ColormapPtr pmap, CellRef cell) { return stateOf(pmap).arrays[static_cast<size_t>(cell.channel)][cell.index]; }

// The channel range is tested before the cast to Channel. In an indexed map channelCells is 0 for
// green and blue, so a cell naming either is refused at every index.
bool cellInMap(ColormapPtr pmap, CellRef cell) {
    return cell.channel >= kRed && cell.channel <= kBlue &&
           cell.index < static_cast<uint32_t>(channelCells(pmap, static_cast<Channel>(cell.channel)));
}

// Every combination of the bits of mask, 0 first.
std::vector<uint32_t> subsetsOf(uint32_t mask) {
    // Each set bit doubles the list: for mask 0b101 it grows from {0} to {0, 1} and then to {0, 1,
    // 4, 5}.
    std::vector<uint32_t> out{0};
    // The test of bit ends the loop once the shift past bit 31 leaves 0; without it a mask with
    // bit 31 set would loop for ever.
    for (uint32_t bit = 1; bit && bit <= mask; bit <<= 1)
        if (mask & bit) {
            // The size is taken beforehand because push_back lengthens the list being read.
            const size_t n = out.size();
            for (size_t i = 0; i < n; ++i) out.push_back(out[i] | bit);
        }
    return out;
}

// Every mask of `planes` bits below `limit` in ascending order: adjacent
// bits only when contiguous.
std::vector<uint32_t> candidateMasks(uint32_t limit, int planes, bool contiguous) {
    std::vector<uint32_t> out;
    // No planes still gives one candidate, the mask 0, which makes each base a lone cell; an empty
    // list would make findFree fail.
    if (planes == 0) return {0};
    // The shift below is undefined from 32 planes on.
    if (planes >= 32) return out;
    const uint32_t run = (1u << planes) - 1;
    // For limit 16 and 2 planes the contiguous masks are 3, 6 and 12; otherwise they are 3, 5, 6,
    // 9, 10 and 12.
    if (contiguous) {
        for (int shift = 0; shift + planes <= 31 && (run << shift) < limit; ++shift) out.push_back(run << shift);
        return out;
    }
    // run is the smallest number with that many bits set, so nothing below it can qualify.
    for (uint32_t m = run; m < limit; ++m)
        if (std::popcount(m) == planes) out.push_back(m);
    return out;
}

// Stands for the cells base | s of one channel array, for each base and each subset s of mask: 3
// bases with a 2-bit mask are 12 cells.
struct ChannelCells {
    std::vector<uint32_t> bases;
    uint32_t mask = 0;
};

// The lowest mask (then the lowest bases) under which `colors` bases have
// every combination free in one channel array.
std::optional<ChannelCells> findFree(const std::vector<Entry> &cells, int limit, int colors, int planes, bool contiguous) {
    // The allocators rely on this refusal when they later cast colors and planes to size_t.
    if (colors <= 0 || planes < 0 || limit <= 0) return std::nullopt;
    for (uint32_t mask : candidateMasks(static_cast<uint32_t>(limit), planes, contiguous)) {
        const std::vector<uint32_t> subsets = subsetsOf(mask);
        // All bases must share one mask, so those found under the previous mask are dropped.
        ChannelCells found{{}, mask};
        for (uint32_t base = 0; base < static_cast<uint32_t>(limit) && static_cast<int>(found.bases.size()) < colors;
             ++base) {
            // A base holds no bit of the mask, so the cells of two bases never coincide. With 8
            // cells, only cell 0 taken, 2 colors and 1 plane, mask 1 rejects base 0 and yields 2
            // and 4, covering cells 2 to 5.
            if (base & mask) continue;
            bool allFree = true;
            // The limit need not be a power of two, so base | s is checked before it is used as an
            // index: with 6 cells and mask 2, base 4 would reach cell 6.
            for (uint32_t s : subsets)
                if ((base | s) >= static_cast<uint32_t>(limit) || cells[base | s].refcnt != 0) {
                    allFree = false;
                    break;
                }
            if (allFree) found.bases.push_back(base);
        }
        if (static_cast<int>(found.bases.size()) == colors) return found;
    }
    return std::nullopt;
}

void makeWritable(std::vector<Entry> &cells, const ChannelCells &found) {
    for (uint32_t base : found.bases)
        for (uint32_t s : subsetsOf(found.mask)) {
            Entry &e = cells[base | s];
            // Replacing the whole entry requires a released cell: one with fShared still set would
            // lose its hold on the component records without lowering their counts.
            e = Entry{};
            e.refcnt = AllocPrivate;
        }
}

// The set bits of a mask, lowest first.
std::vector<uint32_t> bitsOf(uint32_t mask) {
    std::vector<uint32_t> out;
    for (uint32_t bit = 1; bit && bit <= mask; bit <<= 1)
        if (mask & bit) out.push_back(bit);
    return out;
}

// Finds the cells of each channel with its own number of planes (decomposed
// maps), or of all planes in the one array (indexed maps); nothing is taken.
std::optional<std::array<ChannelCells, 3>> findPerChannel(ColormapPtr pmap, int colors, std::array<int, 3> planes,
                                                         bool contiguous) {
    ColormapState &st = stateOf(pmap);
    std::array<ChannelCells, 3> found;
    // One failing channel fails the whole search. For an indexed map green and blue keep no bases
    // and a mask of 0.
    for (Channel c : kChannels) {
        if (!isDecomposed(pmap->c_class) && c != kRed) continue;
        auto f = findFree(st.arrays[c], channelCells(pmap, c), colors, planes[c], contiguous);
        if (!f) return std::nullopt;
        found[c] = *f;
    }
    return found;
}

// Joins the i-th base of each channel, so every channel must have found more than i bases. With
// 8-bit channels at offsets 16, 8 and 0, bases 1, 2 and 3 give 0x010203.
uint32_t decomposedPixel(const VisualRec &v, const std::array<ChannelCells, 3> &found, size_t i) {
    uint32_t pixel = 0;
    for (Channel c : kChannels) pixel |= channelPixel(v, c, found[c].bases[i]);
    return pixel;
}

}  // namespace

Rgb HardwareColour(const VisualRec &visual, Rgb wanted) {
    if (visual.c_class == StaticGray || visual.c_class == GrayScale) {
        // The weights add up to 100, so equal components come out unchanged and full white stays
        // 65535.
        const auto gray = static_cast<uint16_t>((30L * wanted.red + 59L * wanted.green + 11L * wanted.blue) / 100);
        wanted = Rgb{gray, gray, gray};
    }
    const int bits = visual.bitsPerRGBValue;
    // With 8 bits, 0x1234 becomes 0x1212.
    return Rgb{cutToBits(wanted.red, bits), cutToBits(wanted.green, bits), cutToBits(wanted.blue, bits)};
}

bool PixelInMap(ColormapPtr pmap, uint32_t pixel) { return pmap && !PixelCells(pmap, pixel).empty(); }

std::vector<CellRef> PixelCells(ColormapPtr pmap, uint32_t pixel) {
    if (!pmap) return {};
    const VisualRec &v = *pmap->pVisual;
    if (!isDecomposed(pmap->c_class)) {
        if (pixel >= static_cast<uint32_t>(indexedCells(pmap))) return {};
        return {CellRef{kRed, pixel}};
    }
    // A bit outside the three masks belongs to no channel, so such a pixel names no cell.
    if (pixel & ~(v.redMask | v.greenMask | v.blueMask)) return {};
    std::vector<CellRef> cells;
    // The cells are added in the order red, green, blue, and QueryColor indexes the result by
    // channel.
    for (Channel c : kChannels) {
        const uint32_t index = channelIndex(v, c, pixel);
        if (index >= static_cast<uint32_t>(channelCells(pmap, c))) return {};
        cells.push_back(CellRef{c, index});
    }
    return cells;
}

std::optional<Rgb> QueryColor(ColormapPtr pmap, uint32_t pixel) {
    const std::vector<CellRef> cells = PixelCells(pmap, pixel);
    if (cells.empty()) return std::nullopt;
    // A single cell means an indexed map, where the colour may sit in shared records, so it is
    // read through entryColour.
    if (cells.size() == 1) {
        const LOCOLOR c = entryColour(entryOf(pmap, cells[0]));
        return Rgb{c.red, c.green, c.blue};
    }
    // In a decomposed map each channel array supplies only its own component.
    return Rgb{componentOf(entryOf(pmap, cells[kRed]), kRed), componentOf(entryOf(pmap, cells[kGreen]), kGreen),
               componentOf(entryOf(pmap, cells[kBlue]), kBlue)};
}

std::optional<CellAllocation> AllocColorCells(ColormapPtr pmap, int colors, int planes, bool contiguous) {
    if (!pmap || !isWritable(pmap->c_class)) return std::nullopt;
    auto found = findPerChannel(pmap, colors, {planes, planes, planes}, contiguous);
    if (!found) return std::nullopt;
    ColormapState &st = stateOf(pmap);
    const VisualRec &v = *pmap->pVisual;
    CellAllocation out;
    if (!isDecomposed(pmap->c_class)) {
        makeWritable(st.arrays[kRed], (*found)[kRed]);
        out.pixels = (*found)[kRed].bases;
        out.masks = bitsOf((*found)[kRed].mask);
        return out;
    }
    // Each plane mask takes the same-numbered bit of every channel's mask.
    std::array<std::vector<uint32_t>, 3> bits;
    for (Channel c : kChannels) {
        makeWritable(st.arrays[c], (*found)[c]);
        bits[c] = bitsOf((*found)[c].mask);
    }
    for (size_t i = 0; i < static_cast<size_t>(colors); ++i) out.pixels.push_back(decomposedPixel(v, *found, i));
    // Every channel's mask has exactly `planes` bits, so bits[c][k] exists. If the red, green and
    // blue index masks are all 3, the first plane mask joins their bits 0 and the second their
    // bits 1.
    for (size_t k = 0; k < static_cast<size_t>(planes); ++k) {
        uint32_t mask = 0;
        for (Channel c : kChannels) mask |= channelPixel(v, c, bits[c][k]);
        out.masks.push_back(mask);
    }
    return out;
}

std::optional<PlaneAllocation> AllocColorPlanes(ColormapPtr pmap, int colors, int reds, int greens, int blues,
                                                bool contiguous) {
    // Negative counts are refused one by one, because in the sum for an indexed map a negative one
    // could be hidden by the others.
    if (!pmap || !isWritable(pmap->c_class) || reds < 0 || greens < 0 || blues < 0) return std::nullopt;
    const bool decomposed = isDecomposed(pmap->c_class);
    const std::array<int, 3> planes = decomposed ? std::array<int, 3>{reds, greens, blues}
                                                 : std::array<int, 3>{reds + greens + blues, 0, 0};
    auto found = findPerChannel(pmap, colors, planes, contiguous);
    if (!found) return std::nullopt;
    ColormapState &st = stateOf(pmap);
    const VisualRec &v = *pmap->pVisual;
    PlaneAllocation out;
    if (decomposed) {
        for (Channel c : kChannels) makeWritable(st.arrays[c], (*found)[c]);
        for (size_t i = 0; i < static_cast<size_t>(colors); ++i) out.pixels.push_back(decomposedPixel(v, *found, i));
        out.redMask = channelPixel(v, kRed, (*found)[kRed].mask);
        out.greenMask = channelPixel(v, kGreen, (*found)[kGreen].mask);
        out.blueMask = channelPixel(v, kBlue, (*found)[kBlue].mask);
        return out;
    }
    // One mask of all planes in the one array, its lowest bits to red,
    // the next to green, the rest to blue.
    makeWritable(st.arrays[kRed], (*found)[kRed]);
    out.pixels = (*found)[kRed].bases;
    const std::vector<uint32_t> bits = bitsOf((*found)[kRed].mask);
    // With 1 red, 2 green and 1 blue plane and the mask 0x0F, red gets 0x01, green 0x06 and blue
    // 0x08.
    for (size_t k = 0; k < bits.size(); ++k) {
        const int n = static_cast<int>(k);
        (n < reds ? out.redMask : n < reds + greens ? out.greenMask : out.blueMask) |= bits[k];
    }
    return out;
}

bool FreeCell(ColormapPtr pmap, CellRef cell) {
    if (!pmap || !cellInMap(pmap, cell)) return false;
    if (!isWritable(pmap->c_class)) return true;
    Entry &e = entryOf(pmap, cell);
    // Freeing a cell that is already free is reported as a failure.
    if (e.refcnt == 0) return false;
    // AllocPrivate is a marker and not a count, so a writable cell is released at once instead of
    // being decremented.
    if (e.refcnt == AllocPrivate || e.refcnt == 1)
        releaseEntry(e);
    else
        --e.refcnt;
    return true;
}

bool TakeCell(ColormapPtr pmap, CellRef cell, bool writable, Rgb colour) {
    if (!pmap || !cellInMap(pmap, cell)) return false;
    if (!isWritable(pmap->c_class)) return true;
    Entry &e = entryOf(pmap, cell);
    const auto c = static_cast<Channel>(cell.channel);
    const bool decomposed = isDecomposed(pmap->c_class);
    const uint16_t value[3] = {colour.red, colour.green, colour.blue};
    // A cell already in use can gain another read-only user only if it holds exactly the wanted
    // colour; a decomposed cell compares just its own channel. fShared is tested before the record
    // pointers are followed.
    if (e.refcnt > 0 && !writable) {
        const bool same = decomposed ? componentOf(e, c) == value[c]
                                     : e.fShared && e.co.shco.red->color == colour.red &&
                                           e.co.shco.green->color == colour.green && e.co.shco.blue->color == colour.blue;
        if (!same) return false;
        // Only the cell's count rises: the component records count cells, not the users of a cell.
        ++e.refcnt;
        return true;
    }
    // What remains in use is a writable cell, or a read-only one that was asked for as writable.
    if (e.refcnt != 0) return false;
    if (!writable && !decomposed) {
        ColormapState &st = stateOf(pmap);
        e.fShared = 1;
        e.co.shco = SHCOLOR{shareComponent(st, kRed, colour.red), shareComponent(st, kGreen, colour.green),
                            shareComponent(st, kBlue, colour.blue)};
        e.refcnt = 1;
        return true;
    }
    // A fresh entry clears the colour left behind by releaseEntry, so a decomposed cell carries
    // nothing over in its other two components.
    e = Entry{};
    if (decomposed)
        component(e, c) = value[c];
    else
        e.co.local = LOCOLOR{colour.red, colour.green, colour.blue};
    e.refcnt = writable ? AllocPrivate : 1;
    return true;
}

Rgb CellColour(ColormapPtr pmap, CellRef cell) {
    if (!pmap || !cellInMap(pmap, cell)) return {};
    const LOCOLOR c = entryColour(entryOf(pmap, cell));
    return Rgb{c.red, c.green, c.blue};
}

void CopyCellColours(ColormapPtr from, ColormapPtr to) {
    // Cells are paired by index, which relies on both maps having the same visual.
    if (!from || !to || from->pVisual != to->pVisual) return;
    for (Channel c : kChannels)
        for (int i = 0; i < channelCells(from, c); ++i) {
            Entry &e = stateOf(to).arrays[c][static_cast<size_t>(i)];
            // A shared source colour is flattened to a plain value, so no reference count changes
            // in either map.
            const LOCOLOR colour = entryColour(stateOf(from).arrays[c][static_cast<size_t>(i)]);
            if (e.fShared) continue;  // only writable or free cells take a copy
            e.co.local = colour;
        }
}

// Ignores how many users a cell still has, and leaves each colour readable in its freed cell.
void FreeAllCells(ColormapPtr pmap) {
    if (!pmap || !isWritable(pmap->c_class)) return;
    for (Channel c : kChannels)
        for (int i = 0; i < channelCells(pmap, c); ++i) releaseEntry(stateOf(pmap).arrays[c][static_cast<size_t>(i)]);
}

namespace dix {

LOCOLOR entryColour(const Entry &e) {
    if (e.fShared) return LOCOLOR{e.co.shco.red->color, e.co.shco.green->color, e.co.shco.blue->color};
    return e.co.local;
}

void releaseEntry(Entry &e) {
    if (e.fShared) {
        // The colour is read while fShared is still set, since entryColour follows the records
        // only then.
        const LOCOLOR colour = entryColour(e);
        // Only the counts drop here; the records themselves belong to ColormapState::shared.
        for (SHAREDCOLOR *rec : {e.co.shco.red, e.co.shco.green, e.co.shco.blue}) --rec->refcnt;
        e.fShared = 0;
        e.co.local = colour;
    }
    e.refcnt = 0;
}

}  // namespace dix
}  // namespace em8::server
