// Colormaps as the protocol's colour requests need them beyond server.h:
// the colours a visual can hold, reading cells back, allocating writable
// cells with planes, freeing single cells, moving cells to another map,
// the installed map of a screen and the windows that use a colormap.
//
// A cell is one entry of one channel array: indexed classes use channel 0
// (red[pixel] holds all three components); DirectColor and TrueColor
// pixels name one cell in each of the three channel arrays.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "host/services.h"

namespace em8::server {

struct Rgb {
    uint16_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb &) const = default;
};

struct CellRef {
    int channel;  // 0 red, 1 green, 2 blue
    uint32_t index;
    auto operator<=>(const CellRef &) const = default;
};

// The colour a cell of the visual's class stores for a requested one: each
// component cut to the visual's significant bits (and repeated down to 16
// bits), gray classes taking the intensity of the three.
Rgb HardwareColour(const VisualRec &visual, Rgb wanted);

// The pixel names cells of the map (BadValue otherwise).
bool PixelInMap(ColormapPtr pmap, uint32_t pixel);
// The distinct cells a pixel names; empty when it is not in the map.
std::vector<CellRef> PixelCells(ColormapPtr pmap, uint32_t pixel);
// What the pixel shows (free cells show what they last held).
std::optional<Rgb> QueryColor(ColormapPtr pmap, uint32_t pixel);
// The item's flagged components of its pixel are writable cells.
bool CanStore(ColormapPtr pmap, const xColorItem &item);

// As AllocColor; a new read-only cell of an indexed map goes to the pixel
// where pattern (another map of the same visual) holds this colour
// read-only, when that pixel is free here, so that switching maps changes
// as few pixels as possible.
std::optional<uint32_t> AllocColorLike(ColormapPtr pmap, Rgb colour, ColormapPtr pattern);

// Writable cells: colors pixels and planes masks such that every pixel
// ORed with any combination of the masks is a newly writable cell.  The
// masks are single bits (DirectColor: one bit of each channel's field),
// adjacent when contiguous; the lowest possible masks and pixels win.
struct CellAllocation {
    std::vector<uint32_t> pixels;
    std::vector<uint32_t> masks;
};
std::optional<CellAllocation> AllocColorCells(ColormapPtr pmap, int colors, int planes, bool contiguous);

// Writable cells with reds, greens and blues planes in separate masks.
struct PlaneAllocation {
    std::vector<uint32_t> pixels;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0;
};
std::optional<PlaneAllocation> AllocColorPlanes(ColormapPtr pmap, int colors, int reds, int greens, int blues,
                                                bool contiguous);

// Drops one allocation of a cell: one reference of a read-only cell or the
// whole writable cell.  Static classes never free (always true).  False
// when the cell is free.
bool FreeCell(ColormapPtr pmap, CellRef cell);
// Makes a free cell read-only (with one reference, or one more when it
// already is read-only with this colour) or writable, holding the colour.
bool TakeCell(ColormapPtr pmap, CellRef cell, bool writable, Rgb colour);
// The colour held by a cell.
Rgb CellColour(ColormapPtr pmap, CellRef cell);
// Copies every cell's colour from one map to another of the same visual.
void CopyCellColours(ColormapPtr from, ColormapPtr to);
// Frees every cell of a writable map.
void FreeAllCells(ColormapPtr pmap);

// The map installed on the screen (null: none).
ColormapPtr InstalledColormap(ScreenPtr pScreen);
bool IsColormapInstalled(ColormapPtr pmap);

// The windows of the screen whose colormap is mid, in tree order from the
// root: with inherited false only those that name it in their own record,
// otherwise also those that take it from an ancestor.
std::vector<WindowPtr> WindowsWithColormap(ScreenPtr pScreen, XID mid, bool inherited = true);
// Calls use with what a window shows of itself in screen coordinates: its
// clip list and the visible part of its border.
void WithShownArea(WindowPtr pWin, const std::function<void(RegionPtr)> &use);

}  // namespace em8::server
