// The module-wide translation table and its validation against the
// colormap of a window.
#include "translate/translate.h"

namespace {

// Target pixel: the high byte of each 16-bit component, red lowest.
uint32_t targetPixel(uint16_t red, uint16_t green, uint16_t blue) {
    return static_cast<uint32_t>(red >> 8) | static_cast<uint32_t>(green >> 8) << 8 |
           static_cast<uint32_t>(blue >> 8) << 16;
}

// All three components of pixel i are in red[i]; entries from the cell
// count up keep what they held.
void buildIndexed(ColormapPtr pmap) {
    const int cells = pmap->pVisual->ColormapEntries;
    const int count = cells < 256 ? cells : 256;
    for (int i = 0; i < count; ++i) {
        const Entry &cell = pmap->red[i];
        if (cell.fShared)
            lookup[i] = targetPixel(cell.co.shco.red->color, cell.co.shco.green->color,
                                    cell.co.shco.blue->color);
        else
            lookup[i] = targetPixel(cell.co.local.red, cell.co.local.green, cell.co.local.blue);
    }
}

// Each channel's cell index is the channel's field of the pixel; a visual
// of 256 cells or more indexes every channel by the pixel itself.  Only the
// low 8 bits of the visual's masks can select anything in an 8-bit pixel.
void buildDecomposed(ColormapPtr pmap) {
    const VisualRec &visual = *pmap->pVisual;
    uint32_t redMask = 0xff, greenMask = 0xff, blueMask = 0xff;
    unsigned redShift = 0, greenShift = 0, blueShift = 0;
    if (visual.ColormapEntries < 256) {
        redMask = visual.redMask & 0xff;
        greenMask = visual.greenMask & 0xff;
        blueMask = visual.blueMask & 0xff;
        redShift = static_cast<unsigned>(visual.offsetRed) % 32;
        greenShift = static_cast<unsigned>(visual.offsetGreen) % 32;
        blueShift = static_cast<unsigned>(visual.offsetBlue) % 32;
    }
    for (uint32_t i = 0; i < 256; ++i) {
        const uint16_t red = pmap->red[(i & redMask) >> redShift].co.local.red;
        const uint16_t green = pmap->green[(i & greenMask) >> greenShift].co.local.green;
        const uint16_t blue = pmap->blue[(i & blueMask) >> blueShift].co.local.blue;
        lookup[i] = targetPixel(red, green, blue);
    }
}

bool isDecomposed(ColormapPtr pmap) { return (pmap->c_class | 1) == DirectColor; }

}  // namespace

void validateColormap(DrawablePtr pDraw) {
    if (pDraw->type != DRAWABLE_WINDOW) return;
    if (pDraw->c_class == InputOnly) return;

    auto *pWin = reinterpret_cast<WindowPtr>(pDraw);
    // A window without attributes of its own shares its nearest such
    // ancestor's; a host that finds none is treated as colormap None.
    const WindowRec *pOwner = pWin->optional != nullptr ? pWin : FindWindowWithOptional(pWin);
    if (pOwner == nullptr || pOwner->optional == nullptr) return;
    const XID colormapId = pOwner->optional->colormap;
    if (colormapId == 0) return;

    auto *pmap = static_cast<ColormapPtr>(LookupIDByType(colormapId, RT_COLORMAP));
    if (pmap == nullptr) return;

    if (pmap != pLastMap) {
        if (isDecomposed(pmap))
            buildDecomposed(pmap);
        else
            buildIndexed(pmap);
        pLastMap = pmap;
    }
    lastDrawableSerial = pDraw->serialNumber;
}
