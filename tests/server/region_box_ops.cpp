// A region less one box, and within one box, against pixman's general
// operations: random fragmented regions (unions and differences of random
// boxes) and random boxes, into the region itself, into another region with
// storage, and into an empty one.  The boxes, their order and the extents
// must be the same, and so must the representation of one box and of none.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "regions/regions.h"

namespace {

using namespace em8;

std::string describe(const RegionRec &r) {
    std::ostringstream os;
    os << "extents [" << r.extents.x1 << "," << r.extents.y1 << "-" << r.extents.x2 << "," << r.extents.y2 << ")"
       << (r.data ? "" : " one box") << (r.data == &miEmptyData ? " empty" : "") << ":";
    for (const BoxRec &b : regions::boxes(&r)) os << " [" << b.x1 << "," << b.y1 << "-" << b.x2 << "," << b.y2 << ")";
    return os.str();
}

class Rng {
public:
    explicit Rng(unsigned seed) : gen_(seed) {}
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen_); }
    BoxRec box(int span) {
        const int x = pick(-5, 60), y = pick(-5, 50);
        return BoxRec{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + pick(0, span)),
                      static_cast<int16_t>(y + pick(0, span))};
    }

private:
    std::mt19937 gen_;
};

// Unions and differences of random boxes: a clip list of stacked windows.
RegionRec randomRegion(Rng &rng) {
    RegionRec r;
    BoxRec first = rng.box(50);
    regions::init(&r, &first);
    for (int n = rng.pick(0, 12); n > 0; --n) {
        RegionRec b;
        BoxRec box = rng.box(30);
        regions::init(&b, &box);
        if (rng.pick(0, 2)) regions::subtract(&r, &r, &b);
        else regions::unite(&r, &r, &b);
        regions::uninit(&b);
    }
    return r;
}

bool same(const RegionRec &a, const RegionRec &b) {
    const auto ba = regions::boxes(&a), bb = regions::boxes(&b);
    if (ba.size() != bb.size() || (a.data == nullptr) != (b.data == nullptr)) return false;
    if ((a.data == &miEmptyData) != (b.data == &miEmptyData)) return false;
    const BoxRec &ea = a.extents, &eb = b.extents;
    if (ea.x1 != eb.x1 || ea.y1 != eb.y1 || ea.x2 != eb.x2 || ea.y2 != eb.y2) return false;
    for (std::size_t i = 0; i < ba.size(); ++i)
        if (ba[i].x1 != bb[i].x1 || ba[i].y1 != bb[i].y1 || ba[i].x2 != bb[i].x2 || ba[i].y2 != bb[i].y2) return false;
    return true;
}

using BoxOp = bool (*)(RegionPtr, const RegionRec *, const BoxRec &);
using GeneralOp = bool (*)(RegionPtr, const RegionRec *, const RegionRec *);

// The general operation into a copy of what dst holds, against the box
// operation into dst (an empty result keeps a corner that depends on dst).
void expectSame(BoxOp op, GeneralOp general, RegionRec *dst, RegionRec *reg, const BoxRec &box,
                const std::string &what) {
    const bool inPlace = dst == reg;
    RegionRec expected;
    regions::initEmpty(&expected);
    ASSERT_TRUE(regions::copy(&expected, dst));
    RegionRec source;
    regions::initEmpty(&source);
    ASSERT_TRUE(regions::copy(&source, reg));
    RegionRec boxRegion;
    regions::init(&boxRegion, &box);
    ASSERT_TRUE(general(&expected, inPlace ? &expected : &source, &boxRegion));
    ASSERT_TRUE(op(dst, reg, box));
    EXPECT_TRUE(same(*dst, expected)) << what << "\nexpected " << describe(expected) << "\ngot " << describe(*dst);
    regions::uninit(&expected);
    regions::uninit(&source);
}

void expectSameAsGeneral(BoxOp op, GeneralOp general, const char *name) {
    Rng rng(7);
    for (int round = 0; round < 20000 && !::testing::Test::HasFailure(); ++round) {
        RegionRec reg = randomRegion(rng);
        const BoxRec box = rng.box(40);
        const std::string what = describe(reg) + " " + name + " [" + std::to_string(box.x1) + "," +
                                 std::to_string(box.y1) + "-" + std::to_string(box.x2) + "," +
                                 std::to_string(box.y2) + ")";
        // Into an empty region, into one with storage of its own, and into
        // the region itself.
        RegionRec fresh;
        regions::initEmpty(&fresh);
        expectSame(op, general, &fresh, &reg, box, what + " into an empty region");
        RegionRec other = randomRegion(rng);
        expectSame(op, general, &other, &reg, box, what + " into another");
        expectSame(op, general, &reg, &reg, box, what + " in place");
        for (RegionRec *r : {&reg, &fresh, &other}) regions::uninit(r);
    }
}

TEST(RegionBoxOps, LessABoxGivesTheBoxesOfTheGeneralSubtraction) {
    expectSameAsGeneral(regions::subtractBox, regions::subtract, "less");
}

TEST(RegionBoxOps, WithinABoxGivesTheBoxesOfTheGeneralIntersection) {
    expectSameAsGeneral(regions::intersectBox, regions::intersect, "within");
}

}  // namespace
