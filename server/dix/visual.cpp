// Visuals: one built-in visual of each class per screen, and visuals added
// by programs from a template.
#include "dix/visual.h"

#include <array>
#include <cstddef>

#include "server.h"

namespace em8::server {
namespace {

constexpr int kVisualCapacity = 64;
using ScreenVisuals = std::array<VisualRec, kVisualCapacity>;
std::array<ScreenVisuals, MAXSCREENS> visualStore{};

// Null for a null screen or one whose number is outside 0 to MAXSCREENS - 1, so callers test the
// result instead of the index.
ScreenVisuals *storeOf(ScreenPtr pScreen) {
    if (!pScreen || pScreen->myNum < 0 || pScreen->myNum >= MAXSCREENS) return nullptr;
    return &visualStore[static_cast<size_t>(pScreen->myNum)];
}

bool isDecomposed(int c_class) { return c_class == TrueColor || c_class == DirectColor; }

VisualRec builtinVisual(int c_class) {
    VisualRec v{};
    v.c_class = static_cast<int16_t>(c_class);
    v.bitsPerRGBValue = 8;
    v.ColormapEntries = 256;
    v.nplanes = 8;
    if (isDecomposed(c_class)) {
        // 3-3-2: the widest channel has 8 values.
        v.redMask = 0x07, v.greenMask = 0x38, v.blueMask = 0xc0;
        // An offset is the index of its mask's lowest set bit. 0xc0 holds only bits 6 and 7, so
        // blue takes 4 values where red and green take 8.
        v.offsetRed = 0, v.offsetGreen = 3, v.offsetBlue = 6;
        v.ColormapEntries = 8;
    }
    return v;
}

// Checked before AddVisual copies a program's template. Offsets must lie in 0 to 31, since a
// larger shift of a 32-bit mask is undefined.
bool soundTemplate(const VisualRec &t) {
    if (t.c_class < StaticGray || t.c_class > DirectColor) return false;
    if (!isDecomposed(t.c_class)) return t.ColormapEntries >= 1 && t.ColormapEntries <= 256;
    if (t.ColormapEntries < 1 || t.ColormapEntries > 4096) return false;
    for (int offset : {t.offsetRed, t.offsetGreen, t.offsetBlue})
        if (offset < 0 || offset > 31) return false;
    return true;
}

}  // namespace

namespace dix {

int channelValues(uint32_t mask, int offset, int cells) {
    // The one is added in 64 bits: mask 0xffffffff at offset 0 gives 2^32, which is then cut to
    // `cells`, where 32 bits would wrap to 0. Mask 0xc0 at offset 6 gives 3 + 1 = 4.
    uint64_t values = static_cast<uint64_t>(mask >> (offset & 31)) + 1;
    return static_cast<int>(values < static_cast<uint64_t>(cells) ? values : static_cast<uint64_t>(cells));
}

VisualPtr installBuiltinVisuals(ScreenPtr pScreen) {
    ScreenVisuals *store = storeOf(pScreen);
    if (!store) return nullptr;
    // A built-in's class is also its slot, which the PseudoColor return below relies on. The slots
    // after DirectColor are left for AddVisual.
    for (int c = StaticGray; c <= DirectColor; ++c) {
        VisualRec &v = (*store)[static_cast<size_t>(c)];
        v = builtinVisual(c);
        v.vid = NewResourceID();
    }
    pScreen->visuals = store->data();
    pScreen->numVisuals = DirectColor + 1;
    return &(*store)[PseudoColor];
}

void releaseScreenVisuals(ScreenPtr pScreen) {
    if (ScreenVisuals *store = storeOf(pScreen)) store->fill(VisualRec{});
    pScreen->visuals = nullptr;
    pScreen->numVisuals = 0;
}

}  // namespace dix

// The first match wins, so an added visual does not hide the built-in of its class.
VisualPtr FindVisual(ScreenPtr pScreen, int c_class) {
    if (!pScreen || !pScreen->visuals) return nullptr;
    // The built-ins come first, in class order.
    for (int i = 0; i < pScreen->numVisuals; ++i)
        if (pScreen->visuals[i].c_class == c_class) return &pScreen->visuals[i];
    return nullptr;
}

VisualPtr AddVisual(ScreenPtr pScreen, const VisualRec &templ) {
    ScreenVisuals *store = storeOf(pScreen);
    // The store comparison fails before installBuiltinVisuals and after releaseScreenVisuals, so
    // added visuals go behind the built-ins.
    if (!store || pScreen->visuals != store->data() || !soundTemplate(templ)) return nullptr;
    if (pScreen->numVisuals >= kVisualCapacity) return nullptr;
    VisualRec &v = (*store)[static_cast<size_t>(pScreen->numVisuals)];
    v = templ;
    v.vid = NewResourceID();
    if (v.nplanes <= 0) v.nplanes = 8;
    if (v.bitsPerRGBValue <= 0) v.bitsPerRGBValue = 8;
    ++pScreen->numVisuals;
    return &v;
}

}  // namespace em8::server
