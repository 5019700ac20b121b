/*
 * Predicts target colours from the window tree, the colormap cells and the frame buffer, then
 * holds the real target against them. A test takes the owners and a first snapshot, makes its
 * request, takes a second snapshot and hands all of them to checkRequest. That looks at the pixels
 * that differ between the snapshots, finds the owner's colormap with modelColormapOf and turns the
 * frame buffer's value into a target word through modelColour. Cells are read when checkRequest
 * runs, so it must come before any later colormap change.
 */
#include "target_model.h"

#include <algorithm>
#include <cstdio>

#include "server/server.h"
#include "support/target_word.h"

namespace em8::test {

namespace {

// A shared cell points to a separate record for each component, while a private one holds the
// three values itself.
uint16_t indexedComponent(const Entry &cell, int channel) {
    if (cell.fShared) {
        const SHAREDCOLOR *records[] = {cell.co.shco.red, cell.co.shco.green, cell.co.shco.blue};
        return records[channel]->color;
    }
    const uint16_t local[] = {cell.co.local.red, cell.co.local.green, cell.co.local.blue};
    return local[channel];
}

// Index into one channel's cells of a decomposed colormap.
int channelIndex(const VisualRec &v, uint32_t mask, int offset, uint8_t pixel) {
    // With 256 or more entries, each channel is indexed by the whole pixel. Below that, the
    // channel's own field is cut out of the pixel: mask 0x38, offset 3 and pixel 0x2a give 0x28 >>
    // 3 = 5.
    if (v.ColormapEntries >= 256) return pixel;
    return int((pixel & (mask & 0xffu)) >> (unsigned(offset) % 32u));
}

// Half-open: x2 and y2 lie just past the last pixel. Rectangles that do not meet intersect to one
// with x1 >= x2 or y1 >= y2, over which the paint loops run zero times.
struct Rect {
    int x1, y1, x2, y2;
    Rect intersect(const Rect &o) const {
        return {std::max(x1, o.x1), std::max(y1, o.y1), std::min(x2, o.x2), std::min(y2, o.y2)};
    }
    bool empty() const { return x1 >= x2 || y1 >= y2; }
};

// Paints window ownership in stacking order: a window over its parent, a
// higher sibling over a lower one, each clipped to its parent's inside.
void paintOwners(WindowPtr pWin, const Rect &parentInside, std::vector<WindowPtr> &owners,
                 int width, int height) {
    if (!pWin->realized || pWin->drawable.c_class == InputOnly) return;
    const int bw = pWin->borderWidth;
    const Rect inside{pWin->drawable.x, pWin->drawable.y, pWin->drawable.x + pWin->drawable.width,
                      pWin->drawable.y + pWin->drawable.height};
    const Rect outer{inside.x1 - bw, inside.y1 - bw, inside.x2 + bw, inside.y2 + bw};
    // Clipping to the screen keeps the index below within owners, since a window may hang over the
    // edge.
    const Rect shown = outer.intersect(parentInside).intersect(Rect{0, 0, width, height});
    for (int y = shown.y1; y < shown.y2; ++y)
        for (int x = shown.x1; x < shown.x2; ++x) owners[std::size_t(y) * width + x] = pWin;
    // Children are clipped to the inside, so the border just painted stays this window's. The clip
    // narrows at each level and so carries every ancestor's limits.
    const Rect childClip = inside.intersect(parentInside);
    if (childClip.empty()) return;
    // The bottom child is painted first and prevSib leads upwards, so the topmost window's write
    // is the one that remains.
    for (WindowPtr child = pWin->lastChild; child != nullptr; child = child->prevSib)
        paintOwners(child, childClip, owners, width, height);
}

}  // namespace

uint32_t modelColour(const ColormapRec &map, uint8_t pixel) {
    if (map.c_class == TrueColor || map.c_class == DirectColor) {
        const VisualRec &v = *map.pVisual;
        const int r = channelIndex(v, v.redMask, v.offsetRed, pixel);
        const int g = channelIndex(v, v.greenMask, v.offsetGreen, pixel);
        const int b = channelIndex(v, v.blueMask, v.offsetBlue, pixel);
        return targetWord(map.red[r].co.local.red, map.green[g].co.local.green,
                    map.blue[b].co.local.blue);
    }
    const Entry &cell = map.red[pixel];
    return targetWord(indexedComponent(cell, 0), indexedComponent(cell, 1),
                      indexedComponent(cell, 2));
}

// An optional record ends the climb even if its colormap is 0; the parent is not asked then.
ColormapPtr modelColormapOf(WindowPtr pWin) {
    while (pWin != nullptr && pWin->optional == nullptr) pWin = pWin->parent;
    if (pWin == nullptr || pWin->optional->colormap == 0) return nullptr;
    return static_cast<ColormapPtr>(LookupIDByType(pWin->optional->colormap, RT_COLORMAP));
}

std::vector<WindowPtr> modelOwners(ScreenPtr pScreen) {
    const int width = pScreen->width, height = pScreen->height;
    std::vector<WindowPtr> owners(std::size_t(width) * height, nullptr);
    paintOwners(pScreen->root, Rect{0, 0, width, height}, owners, width, height);
    return owners;
}

ScreenSnapshot takeSnapshot(ScreenPtr pScreen) {
    ScreenSnapshot s;
    s.width = pScreen->width;
    s.height = pScreen->height;
    s.frameBuffer.resize(std::size_t(s.width) * s.height);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            s.frameBuffer[std::size_t(y) * s.width + x] = server::FrameBufferPixel(pScreen, x, y);
    s.target = server::TargetPixels(pScreen);
    return s;
}

std::vector<ModelMismatch> checkRequest(const ScreenSnapshot &before, const ScreenSnapshot &after,
                                        const std::vector<WindowPtr> &owners,
                                        const std::set<WindowPtr> &touchable, std::size_t limit) {
    std::vector<ModelMismatch> out;
    // Colours are computed once per window and request.
    std::vector<std::pair<WindowPtr, std::vector<uint32_t>>> palettes;
    // Keeps 256 colours per window, found by linear search. The pointer goes into palettes and
    // holds only until the next emplace_back, so it is used at once for one pixel.
    auto paletteOf = [&](WindowPtr pWin) -> const std::vector<uint32_t> * {
        for (const auto &[w, p] : palettes)
            if (w == pWin) return &p;
        ColormapPtr map = modelColormapOf(pWin);
        if (map == nullptr) return nullptr;
        std::vector<uint32_t> p(256);
        for (int i = 0; i < 256; ++i) p[std::size_t(i)] = modelColour(*map, uint8_t(i));
        palettes.emplace_back(pWin, std::move(p));
        return &palettes.back().second;
    };
    for (int y = 0; y < after.height && out.size() < limit; ++y) {
        for (int x = 0; x < after.width && out.size() < limit; ++x) {
            const std::size_t i = std::size_t(y) * after.width + x;
            const bool drawn = before.frameBuffer[i] != after.frameBuffer[i];
            const bool shown = before.target[i] != after.target[i];
            // Pixels that changed in neither buffer are skipped, so a stale colour from earlier is
            // not blamed on this request.
            if (!drawn && !shown) continue;
            WindowPtr owner = owners[i];
            const uint32_t got = after.target[i];
            if (owner == nullptr) {
                out.push_back({x, y, before.target[i], got,
                               drawn ? "frame buffer changed where no window shows"
                                     : "target changed where no window shows"});
                continue;
            }
            if (!touchable.empty() && !touchable.contains(owner)) {
                out.push_back({x, y, before.target[i], got,
                               drawn ? "frame buffer changed outside the request's window"
                                     : "target changed outside the request's window"});
                continue;
            }
            const std::vector<uint32_t> *palette = paletteOf(owner);
            if (palette == nullptr) continue;  // a window without colours shows anything
            const uint32_t want = (*palette)[after.frameBuffer[i]];
            // A drawn pixel may leave the target as it was: if values 3 and 5 have the same
            // colour, changing 3 to 5 still gives got equal to want.
            if (got != want)
                out.push_back({x, y, want, got,
                               drawn ? "drawn pixel not shown in its window's colours"
                                     : "target pixel rewritten in the wrong colour"});
        }
    }
    return out;
}

std::string describe(const std::vector<ModelMismatch> &mismatches) {
    std::string text;
    char line[160];
    for (const ModelMismatch &m : mismatches) {
        std::snprintf(line, sizeof line, "  (%d, %d): want 0x%06x, got 0x%06x: %s\n", m.x, m.y,
                      m.want, m.got, m.why.c_str());
        text += line;
    }
    return text;
}

}  // namespace em8::test
