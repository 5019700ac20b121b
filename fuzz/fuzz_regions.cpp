// Region building, intersection, translation and span clipping of the
// substitute server, against a per-pixel model on a small grid.  Every
// region must come back in the banded form the module relies on (y-x
// banded, one box with null data, empty with numRects 0), and clipped
// spans must cover exactly the pixels of the spans inside the region,
// within the n × miFindMaxBand entries the caller provides.  Rectangles
// reaching past the 16-bit plane are checked at their corners.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "host/services.h"

namespace {

// Draws two small rectangle lists from the fuzz input and keeps two versions of each result, a
// region and a Bitmap holding the expected pixels. The entry point at the end takes both through
// building, intersection and translation, calling check after each step, then clips spans against
// the same bitmaps. checkWideRects stands apart from the grid and uses a list of clamped
// rectangles as its model. One FuzzedDataProvider feeds it all, so the order of calls decides what
// each input byte means. A mismatch ends the process through fail.
constexpr int kOrigin = -16;  // grid covers [kOrigin, kOrigin + kSide) on both axes
constexpr int kSide = 128;

// One byte per pixel, row by row, so pixel (0, 0) sits at index 16 * 128 + 16 = 2064. Neither at()
// checks its arguments: x = 112 would land on the first cell of the next row, so doubtful
// coordinates must pass inside() first.
struct Bitmap {
    std::array<uint8_t, kSide * kSide> cells{};
    uint8_t &at(int x, int y) { return cells[(y - kOrigin) * kSide + (x - kOrigin)]; }
    uint8_t at(int x, int y) const { return cells[(y - kOrigin) * kSide + (x - kOrigin)]; }
    static bool inside(int x, int y) {
        return x >= kOrigin && x < kOrigin + kSide && y >= kOrigin && y < kOrigin + kSide;
    }
};

[[noreturn]] void fail(const char *what, int x = 0, int y = 0) {
    std::fprintf(stderr, "region model mismatch: %s at (%d, %d)\n", what, x, y);
    std::abort();
}

// The ranges keep every rectangle on the grid: a far edge is at most 60 + 40 = 100, and the grid
// ends at 112. Zero widths and heights are drawn too and must add nothing to the region. Once the
// input runs out, the provider returns the lower bound, so an empty input gives an empty list.
std::vector<xRectangle> takeRects(FuzzedDataProvider &in) {
    std::vector<xRectangle> rects(in.ConsumeIntegralInRange<size_t>(0, 12));
    for (xRectangle &r : rects) {
        r.x = in.ConsumeIntegralInRange<int16_t>(-8, 60);
        r.y = in.ConsumeIntegralInRange<int16_t>(-8, 60);
        r.width = in.ConsumeIntegralInRange<uint16_t>(0, 40);
        r.height = in.ConsumeIntegralInRange<uint16_t>(0, 40);
    }
    return rects;
}

// Relies on the ranges in takeRects instead of a bounds test. Overlaps store 1 again rather than
// counting, which keeps cells at 0 or 1 as both() and check() need.
Bitmap paint(const std::vector<xRectangle> &rects) {
    Bitmap b;
    for (const xRectangle &r : rects)
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x) b.at(x, y) = 1;
    return b;
}

Bitmap both(const Bitmap &a, const Bitmap &b) {
    Bitmap r;
    for (size_t i = 0; i < r.cells.size(); ++i) r.cells[i] = a.cells[i] & b.cells[i];
    return r;
}

Bitmap shifted(const Bitmap &a, int dx, int dy) {
    Bitmap r;
    for (int y = kOrigin; y < kOrigin + kSide; ++y)
        for (int x = kOrigin; x < kOrigin + kSide; ++x)
            if (a.at(x, y)) {
                // Guards the model itself: painted pixels end at 99 and a shift is at most 4, so
                // this fires only if those ranges outgrow the grid.
                if (!Bitmap::inside(x + dx, y + dy)) fail("shift leaves the grid", x, y);
                r.at(x + dx, y + dy) = 1;
            }
    return r;
}

// For an empty region the pointer refers to no valid box, so callers must go by the box count.
const BoxRec *boxesOf(const RegionRec *r) {
    return r->data ? REGION_BOXPTR(r) : &r->extents;
}

// The region's boxes against the model, its representation and its widest band.
void check(RegionPtr r, const Bitmap &want, FuzzedDataProvider &in) {
    const int n = REGION_NUM_RECTS(r);
    const BoxRec *box = boxesOf(r);
    if (n == 1 && r->data != nullptr) fail("one box with region data");
    if (n == 0 && (r->data == nullptr || r->data->numRects != 0)) fail("empty region form");
    Bitmap got;
    int maxBand = 0, band = 0;
    for (int i = 0; i < n; ++i) {
        const BoxRec &b = box[i];
        if (b.x1 >= b.x2 || b.y1 >= b.y2) fail("empty box", b.x1, b.y1);
        if (b.x1 < r->extents.x1 || b.x2 > r->extents.x2 || b.y1 < r->extents.y1 ||
            b.y2 > r->extents.y2)
            fail("box outside extents", b.x1, b.y1);
        if (i > 0) {
            const BoxRec &p = box[i - 1];
            const bool sameBand = p.y1 == b.y1 && p.y2 == b.y2;
            // Neighbours in a band need a gap: [0, 5) followed by [5, 9) fails, since they should
            // be one box. A new band may start exactly where the previous one ended.
            if (sameBand ? p.x2 >= b.x1 : b.y1 < p.y2) fail("boxes not y-x banded", b.x1, b.y1);
            band = sameBand ? band + 1 : 1;
        } else {
            band = 1;
        }
        maxBand = std::max(maxBand, band);
        for (int y = b.y1; y < b.y2; ++y)
            for (int x = b.x1; x < b.x2; ++x) {
                if (!Bitmap::inside(x, y)) fail("box leaves the grid", x, y);
                // Tests the old count, so the second box to reach a pixel fails. Cells therefore
                // stay 0 or 1 and can be compared with the model whole.
                if (got.at(x, y)++) fail("boxes overlap", x, y);
            }
    }
    if (got.cells != want.cells) {
        for (int y = kOrigin; y < kOrigin + kSide; ++y)
            for (int x = kOrigin; x < kOrigin + kSide; ++x)
                if (got.at(x, y) != want.at(x, y)) fail("pixel coverage", x, y);
    }
    // For an empty region maxBand is still 0, and miFindMaxBand must agree. checkClipSpans sizes
    // its buffers by this value.
    if (miFindMaxBand(r) != maxBand) fail("miFindMaxBand");
    for (int i = 0; i < 16; ++i) {
        const int x = in.ConsumeIntegralInRange<int>(kOrigin, kOrigin + kSide - 1);
        const int y = in.ConsumeIntegralInRange<int>(kOrigin, kOrigin + kSide - 1);
        BoxRec found;
        if ((miPointInRegion(r, x, y, &found) != 0) != (want.at(x, y) != 0))
            fail("miPointInRegion", x, y);
    }
}

// Clips spans to r and checks that every pixel is covered as often as the
// input spans cover it inside the region.
void checkClipSpans(RegionPtr r, const Bitmap &inRegion, FuzzedDataProvider &in) {
    const int n = in.ConsumeIntegralInRange<int>(0, 24);
    std::vector<DDXPointRec> points(static_cast<size_t>(n));
    std::vector<int> widths(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        points[i].x = in.ConsumeIntegralInRange<int16_t>(-8, 90);
        points[i].y = in.ConsumeIntegralInRange<int16_t>(-8, 100);
        widths[i] = in.ConsumeIntegralInRange<int>(0, 60);
    }
    const bool sorted = in.ConsumeBool();
    // The flag passed to miClipSpans promises ascending y, so points and widths are reordered
    // through one index list to stay paired. Spans on the same row keep their drawn order and may
    // overlap.
    if (sorted) {
        std::vector<int> order(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return points[a].y < points[b].y; });
        std::vector<DDXPointRec> p2;
        std::vector<int> w2;
        for (int i : order) p2.push_back(points[i]), w2.push_back(widths[i]);
        points.swap(p2);
        widths.swap(w2);
    }

    // Counts rather than flags, since each span is clipped on its own: two equal spans over a
    // region pixel make 2. A span can end at 90 + 60 = 150, past the grid, hence the inside()
    // test.
    std::vector<int> want(kSide * kSide, 0);
    for (int i = 0; i < n; ++i)
        for (int x = points[i].x; x < points[i].x + widths[i]; ++x)
            if (Bitmap::inside(x, points[i].y) && inRegion.at(x, points[i].y))
                ++want[(points[i].y - kOrigin) * kSide + (x - kOrigin)];

    // Exactly the promised room, so that a write past it is caught.
    const size_t room = static_cast<size_t>(n) * static_cast<size_t>(miFindMaxBand(r));
    // A span lies in one row, so it meets at most one band and yields no more pieces than that
    // band has boxes: 24 spans and a widest band of 3 need at most 72 entries. With an empty
    // region the arrays have length 0.
    auto outPoints = std::make_unique<DDXPointRec[]>(room);
    auto outWidths = std::make_unique<int[]>(room);
    const int k = miClipSpans(r, points.data(), widths.data(), n, outPoints.get(), outWidths.get(),
                              sorted ? 1 : 0);
    // Must precede the loop below, which reads k entries of both arrays.
    if (k < 0 || static_cast<size_t>(k) > room)
        fail("miClipSpans count", k, static_cast<int>(room));
    std::vector<int> got(kSide * kSide, 0);
    for (int i = 0; i < k; ++i) {
        // A negative width would cover nothing in the loop below and so slip through the coverage
        // comparison.
        if (outWidths[i] < 0) fail("negative clipped width", outPoints[i].x, outPoints[i].y);
        for (int x = outPoints[i].x; x < outPoints[i].x + outWidths[i]; ++x) {
            if (!Bitmap::inside(x, outPoints[i].y))
                fail("clipped span leaves the grid", x, outPoints[i].y);
            ++got[(outPoints[i].y - kOrigin) * kSide + (x - kOrigin)];
        }
    }
    if (got != want) {
        for (int y = kOrigin; y < kOrigin + kSide; ++y)
            for (int x = kOrigin; x < kOrigin + kSide; ++x) {
                const size_t i = static_cast<size_t>((y - kOrigin) * kSide + (x - kOrigin));
                if (got[i] != want[i]) fail("clipped span coverage", x, y);
            }
    }
}

// Rectangles anywhere in the 16-bit plane, of any size: far ends past
// 32767 are clamped to it.  Checked at the corners of every rectangle and
// just outside them, and by the extents.
void checkWideRects(FuzzedDataProvider &in) {
    std::vector<xRectangle> rects(in.ConsumeIntegralInRange<size_t>(1, 6));
    for (xRectangle &r : rects) {
        r.x = in.ConsumeIntegral<int16_t>();
        r.y = in.ConsumeIntegral<int16_t>();
        r.width = in.ConsumeIntegral<uint16_t>();
        r.height = in.ConsumeIntegral<uint16_t>();
    }
    struct Clamped {
        int x1, y1, x2, y2;
    };
    std::vector<Clamped> model;
    for (const xRectangle &r : rects) {
        // The sums are made in int and cannot wrap: x = 32000 with width 1000 gives 33000, clamped
        // to 32767. A rectangle starting at 32767 has nothing left after clamping and drops out,
        // like one of zero size.
        const Clamped c{r.x, r.y, std::min(r.x + r.width, 32767), std::min(r.y + r.height, 32767)};
        if (c.x1 < c.x2 && c.y1 < c.y2) model.push_back(c);
    }
    auto inModel = [&](int x, int y) {
        for (const Clamped &c : model)
            if (x >= c.x1 && x < c.x2 && y >= c.y1 && y < c.y2) return true;
        return false;
    };

    RegionPtr reg = miRectsToRegion(static_cast<int>(rects.size()), rects.data(), CT_UNSORTED);
    if (!reg) fail("miRectsToRegion returned null");
    if (model.empty() != (REGION_NUM_RECTS(reg) == 0)) fail("wide region emptiness");
    if (!model.empty()) {
        Clamped bounds = model[0];
        for (const Clamped &c : model)
            bounds = {std::min(bounds.x1, c.x1), std::min(bounds.y1, c.y1),
                      std::max(bounds.x2, c.x2), std::max(bounds.y2, c.y2)};
        if (reg->extents.x1 != bounds.x1 || reg->extents.y1 != bounds.y1 ||
            reg->extents.x2 != bounds.x2 || reg->extents.y2 != bounds.y2)
            fail("wide region extents", reg->extents.x1, reg->extents.y1);
    }
    // Probes 16 points per rectangle, on both sides of each edge. Far edges are exclusive, so x2
    // is outside this rectangle, but another may cover it; inModel therefore looks at the whole
    // list.
    for (const Clamped &c : model)
        for (const int x : {c.x1 - 1, c.x1, c.x2 - 1, c.x2})
            for (const int y : {c.y1 - 1, c.y1, c.y2 - 1, c.y2}) {
                // A rectangle starting at -32768 gives the probe -32769, which is outside the
                // 16-bit plane.
                if (x < -32768 || x > 32767 || y < -32768 || y > 32767) continue;
                BoxRec found;
                if ((miPointInRegion(reg, x, y, &found) != 0) != inModel(x, y))
                    fail("wide region membership", x, y);
            }
    miRegionDestroy(reg);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    std::vector<xRectangle> rectsA = takeRects(in), rectsB = takeRects(in);
    const Bitmap a = paint(rectsA), b = paint(rectsB);

    RegionPtr regA = miRectsToRegion(static_cast<int>(rectsA.size()), rectsA.data(), CT_UNSORTED);
    RegionPtr regB = miRectsToRegion(static_cast<int>(rectsB.size()), rectsB.data(), CT_UNSORTED);
    if (!regA || !regB) fail("miRectsToRegion returned null");
    check(regA, a, in);
    check(regB, b, in);

    // Into a fresh region, and in place (the result aliasing an operand).
    RegionRec meet;
    miRegionInit(&meet, nullptr, 0);
    if (!miIntersect(&meet, regA, regB)) fail("miIntersect failed");
    const Bitmap ab = both(a, b);
    check(&meet, ab, in);
    // Overwrites regA, so it must follow the intersection into meet; from here on regA is compared
    // with ab, not a.
    if (!miIntersect(regA, regA, regB)) fail("miIntersect in place failed");
    check(regA, ab, in);

    const int dx = in.ConsumeIntegralInRange<int>(-4, 4),
              dy = in.ConsumeIntegralInRange<int>(-4, 4);
    miTranslateRegion(&meet, dx, dy);
    check(&meet, shifted(ab, dx, dy), in);
    // Undoes the shift so that meet matches ab again for the clipping check.
    miTranslateRegion(&meet, -dx, -dy);

    checkClipSpans(&meet, ab, in);
    checkClipSpans(regB, b, in);

    miRegionUninit(&meet);
    miRegionDestroy(regA);
    miRegionDestroy(regB);

    checkWideRects(in);
    return 0;
}
