// Colormaps: cell arrays per class, read-only cells that share their
// components through SHAREDCOLOR records, writable cells, installation.
#include "dix/colormap.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "dix/visual.h"
#include "server.h"

namespace em8::server {
namespace {

// Every cell array holds at least 256 cells, so that any 8-bit index into
// red, green or blue stays in bounds whatever the visual says.
constexpr int kMinCells = 256;

enum Channel { kRed, kGreen, kBlue };

struct ColormapState {
    int cells = 0;
    std::array<std::vector<Entry>, 3> arrays;
    // Decomposed classes: the number of values of each channel.
    std::array<int, 3> values{};
    // Component records shared by read-only cells of an indexed map.
    std::array<std::vector<std::unique_ptr<SHAREDCOLOR>>, 3> shared;
};

std::array<std::vector<ColormapPtr>, MAXSCREENS> screenMaps;
std::array<ColormapPtr, MAXSCREENS> installedMaps{};

ColormapState &stateOf(ColormapPtr pmap) { return *static_cast<ColormapState *>(pmap->devPrivate); }

bool isDecomposed(int c_class) { return c_class == TrueColor || c_class == DirectColor; }
bool isWritable(int c_class) { return (c_class & 1) != 0; }

uint16_t ramp(int i, int count) {
    if (count <= 1) return 0;
    return static_cast<uint16_t>(static_cast<long>(i) * 0xffff / (count - 1));
}

uint16_t &component(Entry &e, Channel c) {
    return c == kRed ? e.co.local.red : c == kGreen ? e.co.local.green : e.co.local.blue;
}
uint16_t componentOf(const Entry &e, Channel c) {
    return c == kRed ? e.co.local.red : c == kGreen ? e.co.local.green : e.co.local.blue;
}

uint32_t channelMask(const VisualRec &v, Channel c) {
    return c == kRed ? v.redMask : c == kGreen ? v.greenMask : v.blueMask;
}
int channelOffset(const VisualRec &v, Channel c) {
    return c == kRed ? v.offsetRed : c == kGreen ? v.offsetGreen : v.offsetBlue;
}
uint32_t channelIndex(const VisualRec &v, Channel c, uint32_t pixel) {
    return (pixel & channelMask(v, c)) >> (channelOffset(v, c) & 31);
}
uint32_t channelPixel(const VisualRec &v, Channel c, uint32_t index) {
    return (index << (channelOffset(v, c) & 31)) & channelMask(v, c);
}

// Indexed classes: the number of usable cells.
int indexedCells(ColormapPtr pmap) { return std::min<int>(pmap->pVisual->ColormapEntries, stateOf(pmap).cells); }

void fillStatic(ColormapPtr pmap) {
    ColormapState &st = stateOf(pmap);
    if (pmap->c_class == TrueColor) {
        for (Channel c : {kRed, kGreen, kBlue})
            for (int i = 0; i < st.values[c]; ++i) {
                Entry &e = st.arrays[c][static_cast<size_t>(i)];
                component(e, c) = ramp(i, st.values[c]);
                e.refcnt = 1;
            }
        return;
    }
    const int n = indexedCells(pmap);
    for (int i = 0; i < n; ++i) {
        Entry &e = st.arrays[kRed][static_cast<size_t>(i)];
        if (pmap->c_class == StaticGray) {
            uint16_t g = ramp(i, n);
            e.co.local = LOCOLOR{g, g, g};
        } else {  // StaticColor: a 3-3-2 colour cube
            e.co.local = LOCOLOR{ramp(i & 7, 8), ramp((i >> 3) & 7, 8), ramp((i >> 6) & 3, 4)};
        }
        e.refcnt = 1;
    }
}

void allocateAll(ColormapPtr pmap) {
    ColormapState &st = stateOf(pmap);
    if (pmap->c_class == DirectColor) {
        for (Channel c : {kRed, kGreen, kBlue})
            for (int i = 0; i < st.values[c]; ++i) st.arrays[c][static_cast<size_t>(i)].refcnt = AllocPrivate;
        return;
    }
    for (int i = 0; i < indexedCells(pmap); ++i) st.arrays[kRed][static_cast<size_t>(i)].refcnt = AllocPrivate;
}

SHAREDCOLOR *shareComponent(ColormapState &st, Channel c, uint16_t value) {
    for (auto &rec : st.shared[c])
        if (rec->refcnt > 0 && rec->color == value) {
            ++rec->refcnt;
            return rec.get();
        }
    st.shared[c].push_back(std::make_unique<SHAREDCOLOR>(SHAREDCOLOR{value, 1}));
    return st.shared[c].back().get();
}

bool sharedColourIs(const Entry &e, uint16_t r, uint16_t g, uint16_t b) {
    return e.fShared && e.co.shco.red->color == r && e.co.shco.green->color == g &&
           e.co.shco.blue->color == b;
}

std::optional<uint32_t> allocIndexedShared(ColormapPtr pmap, uint16_t r, uint16_t g, uint16_t b) {
    ColormapState &st = stateOf(pmap);
    auto &cells = st.arrays[kRed];
    const int n = indexedCells(pmap);
    for (int i = 0; i < n; ++i)
        if (cells[static_cast<size_t>(i)].refcnt > 0 && sharedColourIs(cells[static_cast<size_t>(i)], r, g, b)) {
            ++cells[static_cast<size_t>(i)].refcnt;
            return static_cast<uint32_t>(i);
        }
    for (int i = 0; i < n; ++i) {
        Entry &e = cells[static_cast<size_t>(i)];
        if (e.refcnt != 0) continue;
        e.fShared = 1;
        e.co.shco = SHCOLOR{shareComponent(st, kRed, r), shareComponent(st, kGreen, g),
                            shareComponent(st, kBlue, b)};
        e.refcnt = 1;
        return static_cast<uint32_t>(i);
    }
    return std::nullopt;
}

long distance2(const Entry &e, uint16_t r, uint16_t g, uint16_t b) {
    auto d = [](long x, long y) { return (x - y) * (x - y); };
    return d(e.co.local.red, r) + d(e.co.local.green, g) + d(e.co.local.blue, b);
}

uint32_t closestStatic(ColormapPtr pmap, uint16_t r, uint16_t g, uint16_t b) {
    ColormapState &st = stateOf(pmap);
    const VisualRec &v = *pmap->pVisual;
    if (pmap->c_class == TrueColor) {
        uint32_t pixel = 0;
        const uint16_t want[3] = {r, g, b};
        for (Channel c : {kRed, kGreen, kBlue}) {
            const int count = st.values[c];
            uint32_t index = count <= 1 ? 0
                                        : static_cast<uint32_t>((static_cast<long>(want[c]) * (count - 1) + 0x7fff) / 0xffff);
            pixel |= channelPixel(v, c, index);
        }
        return pixel;
    }
    const auto &cells = st.arrays[kRed];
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
    std::array<int, 3> chosen{-1, -1, -1};
    for (Channel c : {kRed, kGreen, kBlue}) {
        int freeCell = -1;
        for (int i = 0; i < st.values[c] && chosen[c] < 0; ++i) {
            const Entry &e = st.arrays[c][static_cast<size_t>(i)];
            if (e.refcnt > 0 && componentOf(e, c) == want[c]) chosen[c] = i;
            if (e.refcnt == 0 && freeCell < 0) freeCell = i;
        }
        if (chosen[c] < 0) chosen[c] = freeCell;
        if (chosen[c] < 0) return std::nullopt;
    }
    uint32_t pixel = 0;
    for (Channel c : {kRed, kGreen, kBlue}) {
        Entry &e = st.arrays[c][static_cast<size_t>(chosen[c])];
        if (e.refcnt == 0) {
            e.co.local = LOCOLOR{0, 0, 0};
            component(e, c) = want[c];
        }
        ++e.refcnt;
        pixel |= channelPixel(*pmap->pVisual, c, static_cast<uint32_t>(chosen[c]));
    }
    return pixel;
}

std::vector<int> freeCells(const std::vector<Entry> &cells, int limit, int count) {
    std::vector<int> found;
    for (int i = 0; i < limit && static_cast<int>(found.size()) < count; ++i)
        if (cells[static_cast<size_t>(i)].refcnt == 0) found.push_back(i);
    return found;
}

void makeWritable(Entry &e) {
    e = Entry{};
    e.refcnt = AllocPrivate;
}

bool writableCell(const ColormapState &st, Channel c, uint32_t index, int limit) {
    return index < static_cast<uint32_t>(limit) && st.arrays[c][index].refcnt == AllocPrivate;
}

bool storable(ColormapPtr pmap, const xColorItem &item) {
    const ColormapState &st = stateOf(pmap);
    if (pmap->c_class != DirectColor) return writableCell(st, kRed, item.pixel, indexedCells(pmap));
    const uint8_t flag[3] = {DoRed, DoGreen, DoBlue};
    for (Channel c : {kRed, kGreen, kBlue})
        if ((item.flags & flag[c]) &&
            !writableCell(st, c, channelIndex(*pmap->pVisual, c, item.pixel), st.values[c]))
            return false;
    return true;
}

void store(ColormapPtr pmap, const xColorItem &item) {
    ColormapState &st = stateOf(pmap);
    const uint16_t value[3] = {item.red, item.green, item.blue};
    const uint8_t flag[3] = {DoRed, DoGreen, DoBlue};
    for (Channel c : {kRed, kGreen, kBlue}) {
        if (!(item.flags & flag[c])) continue;
        Entry &e = pmap->c_class == DirectColor
                       ? st.arrays[c][channelIndex(*pmap->pVisual, c, item.pixel)]
                       : st.arrays[kRed][item.pixel];
        component(e, c) = value[c];
    }
}

std::vector<ColormapPtr> *mapsOf(ScreenPtr pScreen) {
    if (!pScreen || pScreen->myNum < 0 || pScreen->myNum >= MAXSCREENS) return nullptr;
    return &screenMaps[static_cast<size_t>(pScreen->myNum)];
}

bool ownVisual(ScreenPtr pScreen, VisualPtr pVisual) {
    for (int i = 0; i < pScreen->numVisuals; ++i)
        if (&pScreen->visuals[i] == pVisual) return true;
    return false;
}

}  // namespace

ColormapPtr CreateColormap(ScreenPtr pScreen, VisualPtr pVisual, bool allocAll) {
    std::vector<ColormapPtr> *maps = mapsOf(pScreen);
    if (!maps || !ownVisual(pScreen, pVisual) || pVisual->c_class < StaticGray ||
        pVisual->c_class > DirectColor || pVisual->ColormapEntries < 1)
        return nullptr;
    auto *st = new ColormapState;
    st->cells = std::max<int>(pVisual->ColormapEntries, kMinCells);
    const bool decomposed = isDecomposed(pVisual->c_class);
    for (Channel c : {kRed, kGreen, kBlue}) {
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
    pmap->red = st->arrays[kRed].data();
    pmap->green = decomposed ? st->arrays[kGreen].data() : nullptr;
    pmap->blue = decomposed ? st->arrays[kBlue].data() : nullptr;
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
    default: return allocIndexedShared(pmap, red, green, blue);
    }
}

std::optional<std::vector<uint32_t>> AllocColorCells(ColormapPtr pmap, int count) {
    if (!pmap || !isWritable(pmap->c_class) || count < 0) return std::nullopt;
    ColormapState &st = stateOf(pmap);
    std::vector<uint32_t> pixels;
    if (pmap->c_class != DirectColor) {
        std::vector<int> cells = freeCells(st.arrays[kRed], indexedCells(pmap), count);
        if (static_cast<int>(cells.size()) < count) return std::nullopt;
        for (int i : cells) {
            makeWritable(st.arrays[kRed][static_cast<size_t>(i)]);
            pixels.push_back(static_cast<uint32_t>(i));
        }
        return pixels;
    }
    std::array<std::vector<int>, 3> cells;
    for (Channel c : {kRed, kGreen, kBlue}) {
        cells[c] = freeCells(st.arrays[c], st.values[c], count);
        if (static_cast<int>(cells[c].size()) < count) return std::nullopt;
    }
    for (size_t k = 0; k < static_cast<size_t>(count); ++k) {
        uint32_t pixel = 0;
        for (Channel c : {kRed, kGreen, kBlue}) {
            makeWritable(st.arrays[c][static_cast<size_t>(cells[c][k])]);
            pixel |= channelPixel(*pmap->pVisual, c, static_cast<uint32_t>(cells[c][k]));
        }
        pixels.push_back(pixel);
    }
    return pixels;
}

bool StoreColors(ColormapPtr pmap, std::span<const xColorItem> items) {
    if (!pmap || !isWritable(pmap->c_class)) return false;
    for (const xColorItem &item : items)
        if (!storable(pmap, item)) return false;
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
    installedMaps[static_cast<size_t>(pmap->pScreen->myNum)] = pmap;
    if (pmap->pScreen->InstallColormap) pmap->pScreen->InstallColormap(pmap);
}

bool IsColormapInstalled(ColormapPtr pmap) {
    return pmap && mapsOf(pmap->pScreen) && installedMaps[static_cast<size_t>(pmap->pScreen->myNum)] == pmap;
}

void UninstallColormap(ColormapPtr pmap) {
    if (!pmap || !mapsOf(pmap->pScreen)) return;
    ColormapPtr &installed = installedMaps[static_cast<size_t>(pmap->pScreen->myNum)];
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
    if (installedMaps[static_cast<size_t>(pScreen->myNum)] == pmap) UninstallColormap(pmap);
    maps->erase(std::find(maps->begin(), maps->end(), pmap));
    FreeResource(pmap->mid);
    delete &stateOf(pmap);
    delete pmap;
}

namespace dix {

void freeScreenColormaps(ScreenPtr pScreen) {
    std::vector<ColormapPtr> *maps = mapsOf(pScreen);
    if (!maps) return;
    while (!maps->empty()) FreeColormap(maps->back());
    installedMaps[static_cast<size_t>(pScreen->myNum)] = nullptr;
}

}  // namespace dix
}  // namespace em8::server
