// Region algebra on pixman's 16-bit region code.  Our RegionRec is declared
// by the host headers; pixman works on the very same memory.
#include <pixman.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "observe/journal.h"
#include "regions.h"

static_assert(sizeof(BoxRec) == sizeof(pixman_box16_t));
static_assert(offsetof(BoxRec, x1) == offsetof(pixman_box16_t, x1));
static_assert(offsetof(BoxRec, y1) == offsetof(pixman_box16_t, y1));
static_assert(offsetof(BoxRec, x2) == offsetof(pixman_box16_t, x2));
static_assert(offsetof(BoxRec, y2) == offsetof(pixman_box16_t, y2));
static_assert(sizeof(RegDataRec) == sizeof(pixman_region16_data_t));
static_assert(offsetof(RegDataRec, size) == offsetof(pixman_region16_data_t, size));
static_assert(offsetof(RegDataRec, numRects) == offsetof(pixman_region16_data_t, numRects));
static_assert(sizeof(RegionRec) == sizeof(pixman_region16_t));
static_assert(offsetof(RegionRec, extents) == offsetof(pixman_region16_t, extents));
static_assert(offsetof(RegionRec, data) == offsetof(pixman_region16_t, data));

extern "C" {
RegDataRec miEmptyData = {0, 0};
}

namespace em8::regions {

namespace {

pixman_region16_t *px(RegionPtr reg) {
    return reinterpret_cast<pixman_region16_t *>(reg);
}
pixman_region16_t *px(const RegionRec *reg) {
    // pixman's read-only calls take const pointers; the writing ones never
    // receive a source region through this overload.
    return reinterpret_cast<pixman_region16_t *>(const_cast<RegionPtr>(reg));
}
const pixman_box16_t *px(const BoxRec *box) {
    return reinterpret_cast<const pixman_box16_t *>(box);
}

int16_t clamp16(long v) {
    return static_cast<int16_t>(std::clamp<long>(v, std::numeric_limits<int16_t>::min(),
                                                 std::numeric_limits<int16_t>::max()));
}

bool boxEmpty(const BoxRec &b) {
    return b.x1 >= b.x2 || b.y1 >= b.y2;
}

bool holds(const BoxRec &outer, const BoxRec &inner) {
    return outer.x1 <= inner.x1 && outer.y1 <= inner.y1 && outer.x2 >= inner.x2 &&
           outer.y2 >= inner.y2;
}

void freeData(RegionPtr reg) {
    if (reg->data && reg->data->size) std::free(reg->data);
}

// What pixman leaves when an operation runs out of memory: an empty region.
bool refused(RegionPtr result) {
    uninit(result);
    result->extents = BoxRec{0, 0, 0, 0};
    return false;
}

// Region records that destroy() released wait here for the next one made:
// requests that build a region each time (rectangle fills) reuse them.
class RecordPool {
public:
    RegionPtr take() {
        if (count_ > 0) return records_[--count_];
        return static_cast<RegionPtr>(std::malloc(sizeof(RegionRec)));
    }
    void give(RegionPtr reg) {
        if (count_ < records_.size())
            records_[count_++] = reg;
        else
            std::free(reg);
    }

private:
    std::array<RegionPtr, 32> records_{};
    std::size_t count_ = 0;
};

RecordPool &recordPool() {
    static RecordPool pool;
    return pool;
}

// A record for a heap region, null when the regionAlloc switch refuses.
RegionPtr newRecord() {
    return mayAllocate() ? recordPool().take() : nullptr;
}

}  // namespace

bool mayAllocate() {
    // Asked by every operation: a disarmed switch (the usual case) is read
    // here rather than called.
    observe::FaultSwitch &regionAlloc = observe::faults().regionAlloc;
    return regionAlloc.count == 0 || !regionAlloc.trip();
}

void normalise(RegionPtr reg) {
    if (!reg->data) return;
    if (reg->data->numRects == 0) {
        freeData(reg);
        reg->data = &miEmptyData;
        reg->extents.x2 = reg->extents.x1;
        reg->extents.y2 = reg->extents.y1;
    } else if (reg->data->numRects == 1) {
        reg->extents = *REGION_BOXPTR(reg);
        freeData(reg);
        reg->data = nullptr;
    }
}

void initEmpty(RegionPtr reg) {
    reg->extents = BoxRec{0, 0, 0, 0};
    reg->data = &miEmptyData;
}

void init(RegionPtr reg, const BoxRec *box) {
    if (!box || boxEmpty(*box)) {
        initEmpty(reg);
        return;
    }
    reg->extents = *box;
    reg->data = nullptr;
}

void uninit(RegionPtr reg) {
    freeData(reg);
    reg->data = &miEmptyData;
}

RegionPtr create(const BoxRec *box) {
    RegionPtr reg = newRecord();
    if (reg) init(reg, box);
    return reg;
}

void destroy(RegionPtr reg) {
    if (!reg) return;
    freeData(reg);
    recordPool().give(reg);
}

namespace {

// A copy the fault switch was already asked about.
bool copyAllowed(RegionPtr dst, const RegionRec *src) {
    if (dst == src) return true;
    // One box (most of the regions made) needs no call.
    if (!src->data) {
        freeData(dst);
        dst->extents = src->extents;
        dst->data = nullptr;
        return true;
    }
    bool ok = pixman_region_copy(px(dst), px(src));
    normalise(dst);
    return ok;
}

}  // namespace

bool copy(RegionPtr dst, const RegionRec *src) {
    if (dst == src) return true;
    if (!mayAllocate()) return refused(dst);
    return copyAllowed(dst, src);
}

bool intersect(RegionPtr result, const RegionRec *a, const RegionRec *b) {
    if (!mayAllocate()) return refused(result);
    // A single box holding the other region (a clip of one box around a
    // drawing, the usual case) leaves that region as it is, with no new
    // storage when it is the result itself.
    if (!b->data && holds(b->extents, a->extents)) return copyAllowed(result, a);
    if (!a->data && holds(a->extents, b->extents)) return copyAllowed(result, b);
    bool ok = pixman_region_intersect(px(result), px(a), px(b));
    normalise(result);
    return ok;
}

bool unite(RegionPtr result, const RegionRec *a, const RegionRec *b) {
    if (!mayAllocate()) return refused(result);
    // With nothing on one side the other is the union (a region that has
    // pixels has one form).
    const auto nothing = [](const RegionRec *r) { return r->data && r->data->numRects == 0; };
    if (nothing(a) && !nothing(b)) return copyAllowed(result, b);
    if (nothing(b) && !nothing(a)) return copyAllowed(result, a);
    bool ok = pixman_region_union(px(result), px(a), px(b));
    normalise(result);
    return ok;
}

bool subtract(RegionPtr result, const RegionRec *minuend, const RegionRec *subtrahend) {
    if (!mayAllocate()) return refused(result);
    bool ok = pixman_region_subtract(px(result), px(minuend), px(subtrahend));
    normalise(result);
    return ok;
}

bool inverse(RegionPtr result, const RegionRec *reg, const BoxRec *bounds) {
    if (!mayAllocate()) return refused(result);
    pixman_box16_t b = *px(bounds);
    bool ok = pixman_region_inverse(px(result), px(reg), &b);
    normalise(result);
    return ok;
}

void translate(RegionPtr reg, int dx, int dy) {
    // pixman clips boxes that leave the 16-bit range.
    pixman_region_translate(px(reg), dx, dy);
    normalise(reg);
}

void reset(RegionPtr reg, const BoxRec *box) {
    uninit(reg);
    init(reg, box);
}

void empty(RegionPtr reg) {
    BoxRec at{reg->extents.x1, reg->extents.y1, reg->extents.x1, reg->extents.y1};
    uninit(reg);
    reg->extents = at;
}

bool notEmpty(const RegionRec *reg) {
    return !(reg->data && reg->data->numRects == 0) && !boxEmpty(reg->extents);
}

int rectIn(const RegionRec *reg, const BoxRec *box) {
    if (boxEmpty(*box) || !notEmpty(reg)) return rgnOUT;
    pixman_box16_t b = *px(box);
    switch (pixman_region_contains_rectangle(px(reg), &b)) {
        case PIXMAN_REGION_IN:
            return rgnIN;
        case PIXMAN_REGION_PART:
            return rgnPART;
        default:
            return rgnOUT;
    }
}

bool containsPoint(const RegionRec *reg, int x, int y, BoxPtr boxOut) {
    pixman_box16_t found{};
    bool in = pixman_region_contains_point(px(reg), x, y, &found);
    if (in && boxOut) *boxOut = BoxRec{found.x1, found.y1, found.x2, found.y2};
    return in;
}

bool initFromBoxes(RegionPtr reg, std::span<const BoxRec> in) {
    if (in.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        initEmpty(reg);
        return false;
    }
    if (!mayAllocate()) {
        initEmpty(reg);
        return false;
    }
    // A list drawn row by row (small rectangles, say) is often already a
    // region's boxes: taken as they are, without pixman's sort and merge.
    if (in.size() > 1 && initFromBandedBoxes(reg, in)) return reg->data != &miEmptyData;
    bool ok = pixman_region_init_rects(px(reg), reinterpret_cast<const pixman_box16_t *>(in.data()),
                                       static_cast<int>(in.size()));
    normalise(reg);
    return ok;
}

namespace {

// A box as one number whose order is the region's (top to bottom, left to
// right): integers sort several times faster than boxes compared field by
// field.
uint64_t sortKey(const BoxRec &b) {
    auto u = [](int16_t v) { return uint64_t(uint16_t(v) ^ 0x8000u); };
    return u(b.y1) << 48 | u(b.x1) << 32 | u(b.y2) << 16 | u(b.x2);
}
BoxRec fromSortKey(uint64_t k) {
    auto s = [](uint64_t v) { return int16_t(uint16_t(v) ^ 0x8000u); };
    return BoxRec{s(k >> 32), s(k >> 48), s(k), s(k >> 16)};
}

// Rectangles that do not meet, drawn in rows or columns, are a region's
// boxes once in its order, taken as they are (initFromBoxes): the sort
// costs less than pixman's sort and merge.
void sortForRegion(std::span<BoxRec> boxes) {
    // The keys on the stack when they are few, as the boxes are.
    constexpr std::size_t kFew = 32;
    std::array<uint64_t, kFew> few;
    static std::vector<uint64_t> many;
    if (boxes.size() > kFew) many.resize(boxes.size());
    const std::span<uint64_t> keys{boxes.size() > kFew ? many.data() : few.data(), boxes.size()};
    bool sorted = true;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        keys[i] = sortKey(boxes[i]);
        sorted = sorted && (i == 0 || keys[i - 1] <= keys[i]);
    }
    if (sorted) return;
    std::sort(keys.begin(), keys.end());
    for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i] = fromSortKey(keys[i]);
}

}  // namespace

RegionPtr fromRectangles(std::span<const xRectangle> rects) {
    // The boxes on the stack when they are few, else in storage of the
    // region code's own, kept for the next call.
    constexpr std::size_t kFew = 32;
    std::array<BoxRec, kFew> few;
    static std::vector<BoxRec> many;
    if (!mayAllocate()) return nullptr;
    if (rects.size() > kFew) many.resize(rects.size());
    BoxRec *boxList = rects.size() > kFew ? many.data() : few.data();
    std::size_t n = 0;
    for (const xRectangle &r : rects) {
        if (r.width == 0 || r.height == 0) continue;
        BoxRec b{clamp16(r.x), clamp16(r.y), clamp16(long{r.x} + r.width),
                 clamp16(long{r.y} + r.height)};
        if (!boxEmpty(b)) boxList[n++] = b;
    }
    sortForRegion({boxList, n});
    RegionPtr reg = newRecord();
    if (!reg) return nullptr;
    if (!initFromBoxes(reg, {boxList, n})) {
        destroy(reg);
        return nullptr;
    }
    return reg;
}

}  // namespace em8::regions
