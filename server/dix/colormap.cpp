// Colormaps: cell arrays per class, read-only cells that share their
// components through SHAREDCOLOR records, writable cells, installation.
#include "dix/colormap.h"

#include <algorithm>
#include <cstdlib>
#include <array>
#include <memory>
#include <vector>

#include "colormaps.h"
#include "dix/colormap_state.h"
#include "dix/visual.h"
#include "server.h"

namespace em8::server {
namespace {

// Every cell array holds at least 256 cells, so that any 8-bit index into
// red, green or blue stays in bounds whatever the visual says.
constexpr int kMinCells = 256;

using namespace dix;

// Live colormaps of each screen, in creation order. CreateColormap appends, FreeColormap erases,
// and a map not listed under its screen is left alone by FreeColormap.
std::array<std::vector<ColormapPtr>, MAXSCREENS> screenMaps;
// At most one installed map per screen, null when there is none. The entry does not own the map,
// so FreeColormap clears it before the map is deleted.
std::array<ColormapPtr, MAXSCREENS> installedMaps{};

// Spreads count values evenly from 0 to 0xffff, rounding down: step 3 of 8 gives 3 * 65535 / 7 =
// 28086. A single value is 0, which also keeps the divisor from being 0.
uint16_t ramp(int i, int count) {
    if (count <= 1) return 0;
    return static_cast<uint16_t>(static_cast<long>(i) * 0xffff / (count - 1));
}

// Static cells hold what the visual's significant bits can: the ramps
// cut to them.
void fillStatic(ColormapPtr pmap) {
    ColormapState &st = stateOf(pmap);
    const VisualRec &v = *pmap->pVisual;
    if (pmap->c_class == TrueColor) {
        for (Channel c : {kRed, kGreen, kBlue})
            for (int i = 0; i < st.values[c]; ++i) {
                Entry &e = st.arrays[c][static_cast<size_t>(i)];
                component(e, c) = cutToBits(ramp(i, st.values[c]), v.bitsPerRGBValue);
                // A count of 1 makes the cell read-only: neither free (0) nor AllocPrivate.
                e.refcnt = 1;
            }
        return;
    }
    const int n = indexedCells(pmap);
    for (int i = 0; i < n; ++i) {
        Entry &e = st.arrays[kRed][static_cast<size_t>(i)];
        Rgb colour;
        if (pmap->c_class == StaticGray) {
            const uint16_t g = ramp(i, n);
            colour = Rgb{g, g, g};
        } else {  // StaticColor: a 3-3-2 colour cube
            // Bits 0-2 of the index choose red, 3-5 green and 6-7 blue. Index 0x4B gives steps 3,
            // 1 and 1, so 28086, 9362 and 21845 before the cut. Indices from 256 up repeat the
            // cube.
            colour = Rgb{ramp(i & 7, 8), ramp((i >> 3) & 7, 8), ramp((i >> 6) & 3, 4)};
        }
        // The cell keeps the reduced colour, so closestStatic measures its distances against what
        // the cell really holds and not against the ideal ramp.
        const Rgb held = HardwareColour(v, colour);
        e.co.local = LOCOLOR{held.red, held.green, held.blue};
        e.refcnt = 1;
    }
}

// Marks every cell in use as writable. storable then accepts each of them, and the read-only
// allocators find none with a count of 0 to take.
void allocateAll(ColormapPtr pmap) {
    ColormapState &st = stateOf(pmap);
    if (pmap->c_class == DirectColor) {
        for (Channel c : {kRed, kGreen, kBlue})
            for (int i = 0; i < st.values[c]; ++i) st.arrays[c][static_cast<size_t>(i)].refcnt = AllocPrivate;
        return;
    }
    for (int i = 0; i < indexedCells(pmap); ++i) st.arrays[kRed][static_cast<size_t>(i)].refcnt = AllocPrivate;
}

// fShared has to be tested first: the shco pointers mean something only in a cell that makeShared
// filled, as other cells hold their components in co.local.
bool sharedColourIs(const Entry &e, uint16_t r, uint16_t g, uint16_t b) {
    return e.fShared && e.co.shco.red->color == r && e.co.shco.green->color == g &&
           e.co.shco.blue->color == b;
}

// The lowest read-only cell of an indexed map holding this colour.
std::optional<uint32_t> findShared(ColormapPtr pmap, uint16_t r, uint16_t g, uint16_t b) {
    const auto &cells = stateOf(pmap).arrays[kRed];
    for (int i = 0; i < indexedCells(pmap); ++i)
        if (cells[static_cast<size_t>(i)].refcnt > 0 && sharedColourIs(cells[static_cast<size_t>(i)], r, g, b))
            return static_cast<uint32_t>(i);
    return std::nullopt;
}

// Takes one reference on a component record per channel, so cells with the same red value point to
// one red record. The old contents are overwritten without releasing anything, hence the cell must
// be free (refcnt 0) on entry.
void makeShared(ColormapState &st, Entry &e, uint16_t r, uint16_t g, uint16_t b) {
    e.fShared = 1;
    e.co.shco = SHCOLOR{shareComponent(st, kRed, r), shareComponent(st, kGreen, g), shareComponent(st, kBlue, b)};
    e.refcnt = 1;
}

// An equal read-only cell is shared; otherwise the first free cell from
// the preferred pixel up (wrapping round), or from 0.
std::optional<uint32_t> allocIndexedShared(ColormapPtr pmap, uint16_t r, uint16_t g, uint16_t b,
                                           std::optional<uint32_t> preferred = std::nullopt) {
    ColormapState &st = stateOf(pmap);
    auto &cells = st.arrays[kRed];
    // An equal cell wins even over a free preferred pixel, so preferred is only a hint. Sharing
    // adds a reference and uses up no cell.
    if (auto same = findShared(pmap, r, g, b)) {
        ++cells[*same].refcnt;
        return same;
    }
    const auto n = static_cast<uint32_t>(indexedCells(pmap));
    // A preferred pixel outside the map counts as none.
    const uint32_t start = preferred && *preferred < n ? *preferred : 0;
    // Visits each cell once: with n = 256 and start = 254 the order is 254, 255, 0, 1 and so on up
    // to 253. An empty map never enters the loop, so the remainder by n is never taken with n = 0.
    for (uint32_t k = 0; k < n; ++k) {
        Entry &e = cells[(start + k) % n];
        if (e.refcnt != 0) continue;
        makeShared(st, e, r, g, b);
        return (start + k) % n;
    }
    return std::nullopt;
}

long distance2(const Entry &e, uint16_t r, uint16_t g, uint16_t b) {
    auto d = [](long x, long y) { return (x - y) * (x - y); };
    return d(e.co.local.red, r) + d(e.co.local.green, g) + d(e.co.local.blue, b);
}

// Always yields a pixel, since static cells cannot be allocated or changed. No reference is taken
// either.
uint32_t closestStatic(ColormapPtr pmap, uint16_t r, uint16_t g, uint16_t b) {
    ColormapState &st = stateOf(pmap);
    const VisualRec &v = *pmap->pVisual;
    if (pmap->c_class == TrueColor) {
        // Each channel's nearest value; a tie goes to the lower one.
        uint32_t pixel = 0;
        const uint16_t want[3] = {r, g, b};
        for (Channel c : kChannels) {
            uint32_t best = 0;
            auto off = [&](uint32_t i) { return std::abs(long{componentOf(st.arrays[c][i], c)} - want[c]); };
            for (uint32_t i = 1; i < static_cast<uint32_t>(st.values[c]); ++i)
                if (off(i) < off(best)) best = i;
            pixel |= channelPixel(v, c, best);
        }
        return pixel;
    }
    const auto &cells = st.arrays[kRed];
    // The search starts with cell 0 as the best, and the strict comparison keeps the lowest index
    // among equally near cells.
    uint32_t best = 0;
    for (int i = 1; i < indexedCells(pmap); ++i)
        if (distance2(cells[static_cast<size_t>(i)], r, g, b) < distance2(cells[best], r, g, b))
            best = static_cast<uint32_t>(i);
    return best;
}

// DirectColor: a read-only cell per channel, reused when one of equal value
// exists.
std::optional<uint32_t> allocDecomposedReadOnly(ColormapPtr pmap, uint16_t r, uint16_t g, uint16_t b) {
    ColormapState &st = stateOf(pmap);
    const uint16_t want[3] = {r, g, b};
    // Cell index per channel, -1 while none is found. All three are settled before any cell is
    // altered, so running out in blue leaves no reference behind in red or green.
    std::array<int, 3> chosen{-1, -1, -1};
    for (Channel c : {kRed, kGreen, kBlue}) {
        int freeCell = -1;
        for (int i = 0; i < st.values[c] && chosen[c] < 0; ++i) {
            const Entry &e = st.arrays[c][static_cast<size_t>(i)];
            if (e.refcnt > 0 && componentOf(e, c) == want[c]) chosen[c] = i;
            // The first free cell is only remembered, as an equal one may still follow. If cell 1
            // is free and cell 2 holds the value, 2 is chosen; without such a match it is 1.
            if (e.refcnt == 0 && freeCell < 0) freeCell = i;
        }
        if (chosen[c] < 0) chosen[c] = freeCell;
        if (chosen[c] < 0) return std::nullopt;
    }
    uint32_t pixel = 0;
    for (Channel c : {kRed, kGreen, kBlue}) {
        Entry &e = st.arrays[c][static_cast<size_t>(chosen[c])];
        // A newly taken cell gets its value here; a reused one already has it. Both then gain one
        // reference, which takes a new cell from 0 to 1.
        if (e.refcnt == 0) {
            e.co.local = LOCOLOR{0, 0, 0};
            component(e, c) = want[c];
        }
        ++e.refcnt;
        pixel |= channelPixel(*pmap->pVisual, c, static_cast<uint32_t>(chosen[c]));
    }
    return pixel;
}

// The limit is checked before the array is read, because index may come straight from a caller's
// pixel. The limit is the number of usable cells, which can be below the array's size.
bool writableCell(const ColormapState &st, Channel c, uint32_t index, int limit) {
    return index < static_cast<uint32_t>(limit) && st.arrays[c][index].refcnt == AllocPrivate;
}

bool storable(ColormapPtr pmap, const xColorItem &item) {
    const ColormapState &st = stateOf(pmap);
    // In an indexed map the pixel is itself the cell index, and the cell must be writable whatever
    // the flags say. In DirectColor only the flagged channels are checked, so an item without
    // flags passes.
    if (pmap->c_class != DirectColor) return writableCell(st, kRed, item.pixel, indexedCells(pmap));
    const uint8_t flag[3] = {DoRed, DoGreen, DoBlue};
    for (Channel c : {kRed, kGreen, kBlue})
        if ((item.flags & flag[c]) &&
            !writableCell(st, c, channelIndex(*pmap->pVisual, c, item.pixel), st.values[c]))
            return false;
    return true;
}

// Checks nothing itself: every item must have passed storable, or the index may lie outside the
// array. Channels without their flag keep their old value.
void store(ColormapPtr pmap, const xColorItem &item) {
    ColormapState &st = stateOf(pmap);
    const uint16_t value[3] = {item.red, item.green, item.blue};
    const uint8_t flag[3] = {DoRed, DoGreen, DoBlue};
    for (Channel c : {kRed, kGreen, kBlue}) {
        if (!(item.flags & flag[c])) continue;
        // A DirectColor pixel names up to three cells, one per channel array. In an indexed map
        // all three components go into the same cell of the red array.
        Entry &e = pmap->c_class == DirectColor
                       ? st.arrays[c][channelIndex(*pmap->pVisual, c, item.pixel)]
                       : st.arrays[kRed][item.pixel];
        component(e, c) = value[c];
    }
}

// Null for a missing screen or a number outside 0 to MAXSCREENS - 1. Callers rely on this check
// before they index installedMaps with myNum.
std::vector<ColormapPtr> *mapsOf(ScreenPtr pScreen) {
    if (!pScreen || pScreen->myNum < 0 || pScreen->myNum >= MAXSCREENS) return nullptr;
    return &screenMaps[static_cast<size_t>(pScreen->myNum)];
}

// Compares addresses, so an equal copy of a visual is refused. The colormap keeps the pointer it
// was given.
bool ownVisual(ScreenPtr pScreen, VisualPtr pVisual) {
    for (int i = 0; i < pScreen->numVisuals; ++i)
        if (&pScreen->visuals[i] == pVisual) return true;
    return false;
}

}  // namespace

ColormapPtr CreateColormap(ScreenPtr pScreen, VisualPtr pVisual, bool allocAll) {
    std::vector<ColormapPtr> *maps = mapsOf(pScreen);
    // All checks come before the first allocation, so a refusal has nothing to undo. The range
    // test relies on the class numbers running from StaticGray to DirectColor.
    if (!maps || !ownVisual(pScreen, pVisual) || pVisual->c_class < StaticGray ||
        pVisual->c_class > DirectColor || pVisual->ColormapEntries < 1)
        return nullptr;
    auto *st = new ColormapState;
    st->cells = std::max<int>(pVisual->ColormapEntries, kMinCells);
    const bool decomposed = isDecomposed(pVisual->c_class);
    for (Channel c : {kRed, kGreen, kBlue}) {
        // Indexed classes keep whole colours in the red array, so green and blue stay empty.
        if (c != kRed && !decomposed) continue;
        st->arrays[c].assign(static_cast<size_t>(st->cells), Entry{});
        if (decomposed)
            st->values[c] = dix::channelValues(channelMask(*pVisual, c), channelOffset(*pVisual, c), st->cells);
    }
    auto *pmap = new ColormapRec{};
    pmap->pVisual = pVisual;
    pmap->c_class = pVisual->c_class;
    pmap->pScreen = pScreen;
    pmap->devPrivate = st;
    // These point into the vectors' storage, so the arrays must not be resized while the map
    // lives.
    pmap->red = st->arrays[kRed].data();
    pmap->green = decomposed ? st->arrays[kGreen].data() : nullptr;
    pmap->blue = decomposed ? st->arrays[kBlue].data() : nullptr;
    // allocAll has no effect on static classes, whose cells are filled and read-only from the
    // start.
    if (!isWritable(pmap->c_class))
        fillStatic(pmap);
    else if (allocAll)
        allocateAll(pmap);
    pmap->mid = NewResourceID();
    AddResource(pmap->mid, RT_COLORMAP, pmap);
    maps->push_back(pmap);
    return pmap;
}

std::optional<uint32_t> AllocColor(ColormapPtr pmap, uint16_t red, uint16_t green, uint16_t blue) {
    if (!pmap) return std::nullopt;
    switch (pmap->c_class) {
    case StaticGray:
    case StaticColor:
    case TrueColor: return closestStatic(pmap, red, green, blue);
    case DirectColor: return allocDecomposedReadOnly(pmap, red, green, blue);
    // GrayScale and PseudoColor. As with DirectColor, each success adds a reference, and no value
    // is returned once no cell fits or is free.
    default: return allocIndexedShared(pmap, red, green, blue);
    }
}

std::optional<std::vector<uint32_t>> AllocColorCells(ColormapPtr pmap, int count) {
    if (!pmap || !isWritable(pmap->c_class) || count < 0) return std::nullopt;
    // Asking for no cells succeeds with an empty list, unlike the failures above.
    if (count == 0) return std::vector<uint32_t>{};
    auto cells = AllocColorCells(pmap, count, 0, false);
    if (!cells) return std::nullopt;
    return std::move(cells->pixels);
}

bool StoreColors(ColormapPtr pmap, std::span<const xColorItem> items) {
    if (!pmap || !isWritable(pmap->c_class)) return false;
    // Every item is checked before the first is stored, so one bad item leaves the whole map
    // unchanged.
    for (const xColorItem &item : items)
        if (!storable(pmap, item)) return false;
    // Returning here keeps the screen's hook from seeing a count of 0, which FreeColormap uses to
    // announce that a map is going away.
    if (items.empty()) return true;
    for (const xColorItem &item : items) store(pmap, item);
    if (pmap->pScreen->StoreColors) {
        std::vector<xColorItem> defs(items.begin(), items.end());
        pmap->pScreen->StoreColors(pmap, static_cast<int>(defs.size()), defs.data());
    }
    return true;
}

void InstallColormap(ColormapPtr pmap) {
    if (!pmap || !mapsOf(pmap->pScreen)) return;
    // Recorded before the hook runs, so a query made from inside the hook already sees the new
    // map. The previous map is just replaced, without a call to its uninstall hook.
    installedMaps[static_cast<size_t>(pmap->pScreen->myNum)] = pmap;
    if (pmap->pScreen->InstallColormap) pmap->pScreen->InstallColormap(pmap);
}

bool IsColormapInstalled(ColormapPtr pmap) {
    return pmap && mapsOf(pmap->pScreen) && installedMaps[static_cast<size_t>(pmap->pScreen->myNum)] == pmap;
}

void UninstallColormap(ColormapPtr pmap) {
    if (!pmap || !mapsOf(pmap->pScreen)) return;
    ColormapPtr &installed = installedMaps[static_cast<size_t>(pmap->pScreen->myNum)];
    // Another map's installation is left untouched, though the hook is called either way.
    if (installed == pmap) installed = nullptr;
    if (pmap->pScreen->UninstallColormap) pmap->pScreen->UninstallColormap(pmap);
}

void FreeColormap(ColormapPtr pmap) {
    if (!pmap) return;
    ScreenPtr pScreen = pmap->pScreen;
    std::vector<ColormapPtr> *maps = mapsOf(pScreen);
    if (!maps || std::find(maps->begin(), maps->end(), pmap) == maps->end()) return;
    // Whatever caches this colormap by address must forget it before the
    // address can be reused.
    if (pScreen->StoreColors) pScreen->StoreColors(pmap, 0, nullptr);
    // Must come while pmap is still whole, as the uninstall hook receives it.
    if (installedMaps[static_cast<size_t>(pScreen->myNum)] == pmap) UninstallColormap(pmap);
    maps->erase(std::find(maps->begin(), maps->end(), pmap));
    FreeResource(pmap->mid);
    // The state goes first because it is reached through pmap.
    delete &stateOf(pmap);
    delete pmap;
}

// Tries to give the colour the same pixel in pmap as in pattern. If pattern shares it at pixel 40,
// the search in pmap begins at 40; if pattern lacks it, at 0. Other classes, a missing pattern or
// a different visual get a plain AllocColor.
std::optional<uint32_t> AllocColorLike(ColormapPtr pmap, Rgb colour, ColormapPtr pattern) {
    if (!pmap || (pmap->c_class != PseudoColor && pmap->c_class != GrayScale) || !pattern || pattern == pmap ||
        pattern->pVisual != pmap->pVisual)
        return AllocColor(pmap, colour.red, colour.green, colour.blue);
    return allocIndexedShared(pmap, colour.red, colour.green, colour.blue,
                              findShared(pattern, colour.red, colour.green, colour.blue));
}

bool CanStore(ColormapPtr pmap, const xColorItem &item) { return pmap && isWritable(pmap->c_class) && storable(pmap, item); }

ColormapPtr InstalledColormap(ScreenPtr pScreen) {
    return mapsOf(pScreen) ? installedMaps[static_cast<size_t>(pScreen->myNum)] : nullptr;
}

namespace dix {

// Returns a record with one reference added for the caller. The whole list is searched for a live
// equal value before the first unused record is taken over.
SHAREDCOLOR *shareComponent(ColormapState &st, Channel c, uint16_t value) {
    SHAREDCOLOR *unused = nullptr;
    for (auto &rec : st.shared[c]) {
        if (rec->refcnt > 0 && rec->color == value) {
            ++rec->refcnt;
            return rec.get();
        }
        if (rec->refcnt <= 0 && !unused) unused = rec.get();
    }
    // A record no cell uses any more is taken again, so that allocating
    // and freeing in a loop keeps the list short.
    if (unused) {
        *unused = SHAREDCOLOR{value, 1};
        return unused;
    }
    // Cells keep raw pointers to these records. Each is allocated on its own, so growing the
    // vector does not move it.
    st.shared[c].push_back(std::make_unique<SHAREDCOLOR>(SHAREDCOLOR{value, 1}));
    return st.shared[c].back().get();
}

void freeScreenColormaps(ScreenPtr pScreen) {
    // Each FreeColormap call erases its map from this same list, which is what ends the loop
    // below. Indices or iterators held across the calls would go stale.
    std::vector<ColormapPtr> *maps = mapsOf(pScreen);
    if (!maps) return;
    while (!maps->empty()) FreeColormap(maps->back());
    installedMaps[static_cast<size_t>(pScreen->myNum)] = nullptr;
}

}  // namespace dix
}  // namespace em8::server
