// The 24-bit target of each screen: a 32-bit-per-pixel pixmap and a GC of
// its own whose FillSpans and SetSpans draw into it, clipped to its bounds.
// Spans are in target (screen) coordinates.
#include <algorithm>
#include <array>
#include <cstring>
#include <cwchar>
#include <memory>

#include "dix/pixmap_store.h"
#include "observe/record.h"
#include "server.h"
#include "target_store.h"

namespace em8::server {

namespace {

// What changed on a target since its damage was last taken: one dirty
// column range a row, so that marking costs the same for any span.
class Damage {
public:
    // Top at height and bottom at 0 make an empty scan range that the first mark's min and max
    // replace. Sizes the row table, so it must run before the first mark.
    void reset(int height) {
        rows_.assign(static_cast<std::size_t>(height), Range{});
        top_ = height;
        bottom_ = 0;
    }
    void mark(int y, int x1, int x2) {
        // No bounds check here: y must be below the height given to reset. The span functions clip
        // first and pass only rows inside the pixmap.
        Range &r = rows_[static_cast<std::size_t>(y)];
        // Two spans far apart on one row become one range: [0, 10) and then [90, 100) leave [0,
        // 100), so damage may cover pixels that were not written.
        r.x1 = std::min(r.x1, x1);
        r.x2 = std::max(r.x2, x2);
        top_ = std::min(top_, y);
        bottom_ = std::max(bottom_, y + 1);
    }
    // Rows with overlapping dirty ranges are merged into boxes.
    std::vector<BoxRec> take() {
        std::vector<BoxRec> boxes;
        // Clears each range as it reads it, so a second call with no marks between returns
        // nothing.
        for (int y = top_; y < bottom_; ++y) {
            Range &r = rows_[static_cast<std::size_t>(y)];
            if (r.x1 >= r.x2) continue;
            // On the first dirty row this adds an empty 0,0,0,0 box, which cannot pass the overlap
            // test and is overwritten by the x1 == x2 branch below.
            BoxRec &last = boxes.empty() ? boxes.emplace_back(BoxRec{0, 0, 0, 0}) : boxes.back();
            // A row joins only when it lies directly under the box and shares a column with it.
            // Row 5 with [10, 20) and row 6 with [15, 30) give the box 10,5 to 30,7; a clean row
            // between them would start a new box.
            if (last.y2 == y && r.x1 < last.x2 && r.x2 > last.x1) {
                last.x1 = static_cast<int16_t>(std::min<int>(last.x1, r.x1));
                last.x2 = static_cast<int16_t>(std::max<int>(last.x2, r.x2));
                last.y2 = static_cast<int16_t>(y + 1);
            } else if (last.x1 == last.x2) {
                last = BoxRec{static_cast<int16_t>(r.x1), static_cast<int16_t>(y), static_cast<int16_t>(r.x2),
                              static_cast<int16_t>(y + 1)};
            } else {
                boxes.push_back({static_cast<int16_t>(r.x1), static_cast<int16_t>(y), static_cast<int16_t>(r.x2),
                                 static_cast<int16_t>(y + 1)});
            }
            r = Range{};
        }
        top_ = static_cast<int>(rows_.size());
        bottom_ = 0;
        return boxes;
    }

private:
    struct Range {
        // Inverted on purpose: x1 >= x2 means a clean row, and the first mark's min and max simply
        // take its ends, so 5 to 9 gives [5, 9).
        int x1 = INT16_MAX, x2 = INT16_MIN;
    };
    std::vector<Range> rows_;
    // Half-open row range that holds every dirty row, so that take need not scan the whole target.
    int top_ = 0, bottom_ = 0;
};

// A null pixmap marks the slot as having no target. The GC is owned here; the pixmap is released
// by destroyTarget.
struct TargetState {
    PixmapPtr pixmap = nullptr;
    std::unique_ptr<GC> gc;
    Damage damage;
};

std::array<TargetState, MAXSCREENS> targets;

// Null for a bad screen number as well as for a screen whose target is not made, so callers need
// one test only.
TargetState *stateOf(const ScreenRec *pScreen) {
    if (!pScreen || pScreen->myNum < 0 || pScreen->myNum >= MAXSCREENS) return nullptr;
    TargetState &t = targets[static_cast<std::size_t>(pScreen->myNum)];
    return t.pixmap ? &t : nullptr;
}

using observe::ptrArg;

// The 32-bpp pixmap behind a drawable, or null when it is not one.
PixmapPtr wordPixmap(DrawablePtr pDraw) {
    if (!pDraw || pDraw->type != DRAWABLE_PIXMAP || pDraw->bitsPerPixel != 32) return nullptr;
    // The cast relies on the drawable being the first member of the pixmap record.
    return reinterpret_cast<PixmapPtr>(pDraw);
}

// The part of span [x, x + width) on row y that lies inside the pixmap, as
// a first column and a count; count 0 when nothing does.
struct Clipped {
    // skip is the number of pixels cut off at the left, which targetSetSpans needs to find the
    // first source word it should copy.
    int x0 = 0, skip = 0, count = 0;
};
// With a 640-wide pixmap, x = -3 and width = 10 give left 0 and right 7, hence x0 = 0, skip = 3,
// count = 7.
Clipped clipToBounds(const PixmapRec *pPixmap, int x, int y, int width) {
    const DrawableRec &d = pPixmap->drawable;
    if (width <= 0 || y < 0 || y >= d.height) return {};
    const long left = std::max<long>(x, 0);
    const long right = std::min<long>(static_cast<long>(x) + width, d.width);
    if (left >= right) return {};
    return {static_cast<int>(left), static_cast<int>(left - x), static_cast<int>(right - left)};
}

unsigned char *rowAt(PixmapPtr pPixmap, int y) {
    // devKind is in bytes, so the pointer is stepped as bytes; widening y first keeps the product
    // out of int range limits. The caller must have checked y.
    return static_cast<unsigned char *>(pPixmap->devPrivate) +
           static_cast<std::ptrdiff_t>(y) * pPixmap->devKind;
}

void targetValidateGC(GCPtr pGC, uint32_t changes, DrawablePtr pDraw) {
    observe::note("target.ValidateGC",
                  {ptrArg(pGC), static_cast<std::intptr_t>(changes), ptrArg(pDraw)});
    // Clearing the changes and taking the drawable's serial number records the GC as valid for it.
    // No clip is computed, since the span functions clip to the pixmap themselves.
    pGC->stateChanges = 0;
    if (pDraw) pGC->serialNumber = pDraw->serialNumber;
}

void targetFillSpans(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pwidth,
                     int fSorted) {
    // The journal gets the spans as they were passed, before clipping, and even when the drawable
    // turns out not to be drawable here.
    if (observe::recording()) {
        observe::Entry e =
            observe::makeEntry("target.FillSpans", {ptrArg(pDraw), ptrArg(pGC), n, fSorted});
        for (int i = 0; i < n; ++i) e.spans.push_back({ppt[i].x, ppt[i].y, pwidth[i]});
        e.words = {pGC->fgPixel};
        observe::journal().record(std::move(e));
    }
    PixmapPtr pPixmap = wordPixmap(pDraw);
    if (!pPixmap) return;
    TargetState *t = stateOf(pDraw->pScreen);
    const uint32_t pixel = pGC->fgPixel;
    for (int i = 0; i < n; ++i) {
        Clipped c = clipToBounds(pPixmap, ppt[i].x, ppt[i].y, pwidth[i]);
        if (c.count == 0) continue;
        // Other 32-bit pixmaps can be filled too, but only the screen's own target keeps damage.
        if (t && t->pixmap == pPixmap) t->damage.mark(ppt[i].y, c.x0, c.x0 + c.count);
        // Target rows hold whole 32-bit words: the C library's word fill
        // (wchar_t is 32 bits here) stores them as wide as the machine can.
        static_assert(sizeof(wchar_t) == sizeof(uint32_t));
        auto *row = reinterpret_cast<wchar_t *>(rowAt(pPixmap, ppt[i].y));
        std::wmemset(row + c.x0, static_cast<wchar_t>(pixel), static_cast<std::size_t>(c.count));
    }
}

// Each span's source words follow the previous span's.
void targetSetSpans(DrawablePtr pDraw, GCPtr pGC, char *psrc, DDXPointPtr ppt, int *pwidth, int n,
                    int fSorted) {
    if (observe::recording()) {
        observe::Entry e = observe::makeEntry(
            "target.SetSpans", {ptrArg(pDraw), ptrArg(pGC), ptrArg(psrc), n, fSorted});
        std::size_t offset = 0;
        for (int i = 0; i < n; ++i) {
            e.spans.push_back({ppt[i].x, ppt[i].y, pwidth[i]});
            // A span of zero or negative width is recorded without words, which matches the
            // drawing loop below, where it uses up no source.
            for (int k = 0; k < pwidth[i]; ++k, offset += 4) {
                uint32_t word;
                std::memcpy(&word, psrc + offset, 4);
                e.words.push_back(word);
            }
        }
        observe::journal().record(std::move(e));
    }
    PixmapPtr pPixmap = wordPixmap(pDraw);
    TargetState *t = pPixmap ? stateOf(pDraw->pScreen) : nullptr;
    std::size_t offset = 0;
    for (int i = 0; i < n; ++i) {
        if (pwidth[i] <= 0) continue;
        if (pPixmap) {
            Clipped c = clipToBounds(pPixmap, ppt[i].x, ppt[i].y, pwidth[i]);
            if (c.count > 0 && t && t->pixmap == pPixmap) t->damage.mark(ppt[i].y, c.x0, c.x0 + c.count);
            // Copies only the visible part: for x = -3 and width 10, reading starts 12 bytes into
            // the span's source and 28 bytes are copied to column 0.
            if (c.count > 0)
                std::memcpy(rowAt(pPixmap, ppt[i].y) + static_cast<std::size_t>(c.x0) * 4,
                            psrc + offset + static_cast<std::size_t>(c.skip) * 4,
                            static_cast<std::size_t>(c.count) * 4);
        }
        // Advances by the full width even when the span was clipped or lies outside, or later
        // spans would read the wrong words. After a span of width 5, the next one starts 20 bytes
        // on.
        offset += static_cast<std::size_t>(pwidth[i]) * 4;
    }
}

// Only ValidateGC is supplied, so this GC must not go to code that calls the other hooks without
// testing them.
const GCFuncs targetFuncs = {
    .ValidateGC = targetValidateGC,
    .ChangeGC = nullptr,
    .CopyGC = nullptr,
    .DestroyGC = nullptr,
    .ChangeClip = nullptr,
    .DestroyClip = nullptr,
    .CopyClip = nullptr,
    .devPrivate = 0,
};

// Shared by every target GC and never changed.
GCOps targetOps = [] {
    // Value-initialised, so every drawing operation other than the two span calls is null.
    GCOps ops{};
    ops.FillSpans = targetFillSpans;
    ops.SetSpans = targetSetSpans;
    ops.devPrivate = 0;
    return ops;
}();

}  // namespace

bool createTarget(ScreenPtr pScreen) {
    if (!pScreen || pScreen->myNum < 0 || pScreen->myNum >= MAXSCREENS) return false;
    TargetState &t = targets[static_cast<std::size_t>(pScreen->myNum)];
    // Releases an earlier target of this screen first; if the new pixmap cannot be made, the
    // screen is left with none.
    destroyTarget(pScreen);
    PixmapPtr pixmap = createPixmapWithStride(pScreen, pScreen->width, pScreen->height, 24, 0);
    if (!pixmap) return false;
    auto gc = std::make_unique<GC>();
    gc->pScreen = pScreen;
    gc->depth = 24;
    gc->alu = GXcopy;
    gc->planemask = ~0u;
    gc->fgPixel = 0;
    gc->bgPixel = 0;
    gc->lineStyle = LineSolid;
    gc->capStyle = CapButt;
    gc->fillStyle = FillSolid;
    gc->tileIsPixel = 1;
    gc->stateChanges = 0;
    // With no pending changes and a matching serial number, the GC starts out as already validated
    // for its pixmap.
    gc->serialNumber = pixmap->drawable.serialNumber;
    gc->funcs = &targetFuncs;
    gc->ops = &targetOps;
    gc->devPrivates = nullptr;  // the target GC carries no private areas
    t.pixmap = pixmap;
    t.gc = std::move(gc);
    // reset must come before the marks, which index the rows it makes.
    t.damage.reset(pScreen->height);
    for (int y = 0; y < pScreen->height; ++y) t.damage.mark(y, 0, pScreen->width);  // shown whole
    return true;
}

void destroyTarget(ScreenPtr pScreen) {
    if (!pScreen || pScreen->myNum < 0 || pScreen->myNum >= MAXSCREENS) return;
    TargetState &t = targets[static_cast<std::size_t>(pScreen->myNum)];
    freePixmap(t.pixmap);
    // From here stateOf reports no target, so the old damage rows cannot be reached until
    // createTarget resets them.
    t.pixmap = nullptr;
    t.gc.reset();
}

// Both pointers are borrowed and go stale when the target is destroyed or made again.
Target GetTarget(ScreenPtr pScreen) {
    TargetState *t = stateOf(pScreen);
    if (!t) return Target{nullptr, nullptr};
    return Target{t->pixmap, t->gc.get()};
}

// Returns 0 outside the target or without one, the same value as a zeroed pixel.
uint32_t TargetPixel(ScreenPtr pScreen, int x, int y) {
    TargetState *t = stateOf(pScreen);
    if (!t || x < 0 || y < 0 || x >= t->pixmap->drawable.width || y >= t->pixmap->drawable.height)
        return 0;
    uint32_t word;
    std::memcpy(&word, rowAt(t->pixmap, y) + static_cast<std::size_t>(x) * 4, 4);
    return word;
}

std::vector<BoxRec> TakeTargetDamage(ScreenPtr pScreen) {
    TargetState *t = stateOf(pScreen);
    return t ? t->damage.take() : std::vector<BoxRec>{};
}

std::vector<uint32_t> TargetPixels(ScreenPtr pScreen) {
    TargetState *t = stateOf(pScreen);
    if (!t) return {};
    const int w = t->pixmap->drawable.width, h = t->pixmap->drawable.height;
    std::vector<uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // Copied row by row because the pixmap's stride is devKind bytes, which need not equal w * 4,
    // while the result is packed.
    for (int y = 0; y < h; ++y)
        std::memcpy(out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w),
                    rowAt(t->pixmap, y), static_cast<std::size_t>(w) * 4);
    return out;
}

}  // namespace em8::server
