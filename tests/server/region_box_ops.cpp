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

// The union by bands against pixman's: random fragmented regions (and
// boxes, and empty ones) on both sides, into an empty region, another one,
// and either side itself.
TEST(RegionBoxOps, UnionByBandsGivesTheBoxesOfTheGeneralUnion) {
    Rng rng(5);
    for (int round = 0; round < 20000 && !::testing::Test::HasFailure(); ++round) {
        RegionRec a = randomRegion(rng), b = randomRegion(rng);
        if (rng.pick(0, 9) == 0) regions::empty(&b);
        if (rng.pick(0, 9) == 0) {
            const BoxRec box = rng.box(40);
            regions::reset(&b, &box);
        }
        RegionRec expected;
        regions::initEmpty(&expected);
        ASSERT_TRUE(regions::unite(&expected, &a, &b));
        const std::string what = describe(a) + " with " + describe(b);
        for (int into = 0; into < 4; ++into) {
            RegionRec sa, sb, other = randomRegion(rng), fresh;
            regions::initEmpty(&sa), regions::initEmpty(&sb), regions::initEmpty(&fresh);
            ASSERT_TRUE(regions::copy(&sa, &a) && regions::copy(&sb, &b));
            RegionRec *result = into == 0 ? &fresh : into == 1 ? &other : into == 2 ? &sa : &sb;
            ASSERT_TRUE(regions::uniteBands(result, &sa, &sb));
            EXPECT_TRUE(same(*result, expected))
                << what << " into " << into << "\nexpected " << describe(expected) << "\ngot " << describe(*result);
            for (RegionRec *r : {&sa, &sb, &other, &fresh}) regions::uninit(r);
        }
        for (RegionRec *r : {&a, &b, &expected}) regions::uninit(r);
    }
}

// A region less a box with its part within another box, in one pass,
// against the general subtraction and intersection one after the other
// (a window's borderClip less an area, and its clipList from it).
TEST(RegionBoxOps, LessABoxKeepingTheInsideGivesBothGeneralResults) {
    Rng rng(9);
    for (int round = 0; round < 20000 && !::testing::Test::HasFailure(); ++round) {
        RegionRec reg = randomRegion(rng), inside = randomRegion(rng);
        const BoxRec box = rng.box(40), within = rng.box(50);
        RegionRec boxRegion, withinRegion, lessExpected, insideExpected, lostExpected;
        regions::init(&boxRegion, &box);
        regions::init(&withinRegion, &within);
        for (RegionRec *r : {&lessExpected, &insideExpected, &lostExpected}) regions::initEmpty(r);
        ASSERT_TRUE(regions::copy(&lessExpected, &reg));  // in place: an empty result keeps its corner
        ASSERT_TRUE(regions::subtract(&lessExpected, &lessExpected, &boxRegion));
        ASSERT_TRUE(regions::copy(&insideExpected, &inside));
        ASSERT_TRUE(regions::intersect(&insideExpected, &lessExpected, &withinRegion));
        ASSERT_TRUE(regions::intersect(&lostExpected, &reg, &boxRegion));
        ASSERT_TRUE(regions::intersect(&lostExpected, &lostExpected, &withinRegion));
        const std::string what = describe(reg) + " less " + describe(boxRegion) + " within " + describe(withinRegion);
        bool lost = false;
        ASSERT_TRUE(regions::subtractBoxKeepingInside(&reg, box, &inside, within, &lost));
        EXPECT_TRUE(same(reg, lessExpected)) << what << "\nexpected " << describe(lessExpected) << "\ngot " << describe(reg);
        EXPECT_TRUE(same(inside, insideExpected))
            << what << "\nexpected inside " << describe(insideExpected) << "\ngot " << describe(inside);
        EXPECT_EQ(lost, regions::notEmpty(&lostExpected)) << what;
        for (RegionRec *r : {&reg, &inside, &boxRegion, &withinRegion, &lessExpected, &insideExpected, &lostExpected})
            regions::uninit(r);
    }
}

// A region from a list of boxes, whether the list is already banded (a
// region's own boxes: taken as they are) or spoilt by one change (boxes out
// of order, meeting in a band, overlapping, empty, a band continuing the
// one above with its columns): the boxes of the union of the boxes.
TEST(RegionBoxOps, BoxListsMakeTheRegionOfTheirUnion) {
    Rng rng(11);
    for (int round = 0; round < 20000 && !::testing::Test::HasFailure(); ++round) {
        RegionRec source = randomRegion(rng);
        const auto own = regions::boxes(&source);
        std::vector<BoxRec> list(own.begin(), own.end());
        regions::uninit(&source);
        if (list.size() < 2) continue;
        const std::size_t i = static_cast<std::size_t>(rng.pick(1, static_cast<int>(list.size()) - 1));
        switch (rng.pick(0, 6)) {
        case 0: break;  // as it is
        case 1: std::swap(list[i - 1], list[i]); break;
        case 2: list[i].x1 = list[i - 1].x2; break;
        case 3: list[i - 1].y2 = static_cast<int16_t>(list[i - 1].y2 + rng.pick(1, 3)); break;
        case 4: list[i].x2 = list[i].x1; break;
        case 5: {  // the last band again right below it
            const int16_t y1 = list.back().y1, y2 = list.back().y2;
            std::vector<BoxRec> again;
            for (const BoxRec &b : list)
                if (b.y1 == y1) again.push_back(BoxRec{b.x1, y2, b.x2, static_cast<int16_t>(y2 + rng.pick(1, 4))});
            list.insert(list.end(), again.begin(), again.end());
            break;
        }
        case 6: list.push_back(list[i]); break;
        }
        RegionRec expected;
        regions::initEmpty(&expected);
        for (const BoxRec &b : list) {
            RegionRec one;
            regions::init(&one, &b);
            ASSERT_TRUE(regions::unite(&expected, &expected, &one));
        }
        RegionRec got;
        ASSERT_TRUE(regions::initFromBoxes(&got, list));
        EXPECT_TRUE(same(got, expected)) << "expected " << describe(expected) << "\ngot " << describe(got);
        regions::uninit(&expected);
        regions::uninit(&got);
    }
}

}  // namespace
