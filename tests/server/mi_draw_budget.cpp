// The drawing layer's work budget per request: a request that runs out is
// stopped part-way, having drawn only where the whole request draws; a
// request inside its budget draws exactly what it draws without one;
// outside a request nothing is bounded.  The reference for each case is
// the same request drawn with no budget.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "server/mi/draw_budget.h"
#include "support/shape_model.h"

namespace em8::test {
namespace {

class Budget : public DrawingFixture {
public:
    void line(int width, int style, int cap, int join) {
        server::GCValues v;
        v.lineWidth = width;
        v.lineStyle = style;
        v.capStyle = cap;
        v.joinStyle = join;
        v.dashes = {1, 1};
        change(GCLineWidth | GCLineStyle | GCCapStyle | GCJoinStyle | GCDashList, v);
    }

protected:
    // The window's pixels after the request, drawn on fresh paper.
    std::vector<uint8_t> drawn(const std::function<void()> &request) {
        paintWindow(kPaper);
        request();
        return windowPixels();
    }
};

struct Case {
    const char *name;
    std::function<void(Budget &)> style;
    std::function<void(DrawablePtr, GCPtr)> draw;
};

// Points zigzagging over the window and far past its sides.
std::vector<DDXPointRec> zigzag(int n) {
    std::vector<DDXPointRec> p;
    for (int i = 0; i < n; ++i) p.push_back({int16_t(i % 2 ? 400 : -200), int16_t(i * 37 % 150 - 15)});
    return p;
}
const std::vector<DDXPointRec> kZigzag = zigzag(400);
const std::vector<xArc> kArcs = [] {
    std::vector<xArc> a;
    for (int i = 0; i < 60; ++i) a.push_back({int16_t(-40 + i), int16_t(-30 + i % 9), 240, 180, int16_t(i * 64), 300 * 64});
    return a;
}();

const std::vector<Case> kCases = {
    {"wide round-joined line", [](Budget &b) { b.line(9, LineSolid, CapRound, JoinRound); },
     [](DrawablePtr d, GCPtr gc) { gc->ops->Polylines(d, gc, CoordModeOrigin, int(kZigzag.size()), const_cast<DDXPointRec *>(kZigzag.data())); }},
    {"thin line", [](Budget &b) { b.line(0, LineSolid, CapButt, JoinMiter); },
     [](DrawablePtr d, GCPtr gc) { gc->ops->Polylines(d, gc, CoordModeOrigin, int(kZigzag.size()), const_cast<DDXPointRec *>(kZigzag.data())); }},
    {"wide double-dashed line", [](Budget &b) { b.line(7, LineDoubleDash, CapButt, JoinRound); },
     [](DrawablePtr d, GCPtr gc) { gc->ops->Polylines(d, gc, CoordModeOrigin, int(kZigzag.size()), const_cast<DDXPointRec *>(kZigzag.data())); }},
    {"complex polygon", [](Budget &) {},
     [](DrawablePtr d, GCPtr gc) { gc->ops->FillPolygon(d, gc, Complex, CoordModeOrigin, int(kZigzag.size()), const_cast<DDXPointRec *>(kZigzag.data())); }},
    {"thin arcs", [](Budget &b) { b.line(0, LineSolid, CapButt, JoinMiter); },
     [](DrawablePtr d, GCPtr gc) { gc->ops->PolyArc(d, gc, int(kArcs.size()), const_cast<xArc *>(kArcs.data())); }},
    {"wide double-dashed arcs", [](Budget &b) { b.line(11, LineDoubleDash, CapRound, JoinRound); },
     [](DrawablePtr d, GCPtr gc) { gc->ops->PolyArc(d, gc, int(kArcs.size()), const_cast<xArc *>(kArcs.data())); }},
    {"partial filled arcs", [](Budget &) {},
     [](DrawablePtr d, GCPtr gc) { gc->ops->PolyFillArc(d, gc, int(kArcs.size()), const_cast<xArc *>(kArcs.data())); }},
};

// Far less than these requests need, so that each stops early.
constexpr std::int64_t kSmallLimit = 3000;

TEST_F(Budget, ARequestThatRunsOutDrawsOnlyWhatTheWholeRequestDraws) {
    for (const Case &c : kCases) {
        c.style(*this);
        const std::vector<uint8_t> whole = drawn([&] { c.draw(draw(), gc); });
        bool exceeded = false;
        const std::vector<uint8_t> part = drawn([&] {
            const draw::RequestBudget budget(kSmallLimit);
            c.draw(draw(), gc);
            exceeded = budget.exceeded();
        });
        EXPECT_TRUE(exceeded) << c.name;
        EXPECT_NE(part, whole) << c.name << ": stopped, yet all of it drawn";
        // Only where the whole request draws, in a colour it draws (where
        // double dashes overlap, the last dash's colour is not yet there).
        std::set<uint8_t> colours(whole.begin(), whole.end());
        int foreign = 0;
        for (size_t i = 0; i < part.size(); ++i)
            foreign += part[i] != kPaper && (whole[i] == kPaper || !colours.count(part[i]));
        EXPECT_EQ(foreign, 0) << c.name;
        EXPECT_EQ(strayPixels(), 0) << c.name;
    }
}

TEST_F(Budget, ARequestInsideItsBudgetDrawsAsWithoutOne) {
    for (const Case &c : kCases) {
        c.style(*this);
        const std::vector<uint8_t> whole = drawn([&] { c.draw(draw(), gc); });
        const draw::RequestBudget budget;
        EXPECT_EQ(drawn([&] { c.draw(draw(), gc); }), whole) << c.name;
        EXPECT_FALSE(budget.exceeded()) << c.name;
        EXPECT_GT(budget.spent(), kSmallLimit) << c.name;
    }
}

TEST(BudgetScope, NothingIsBoundedOutsideARequestAndScopesNest) {
    EXPECT_TRUE(draw::chargeWork(draw::kRequestWorkLimit * 4));
    {
        const draw::RequestBudget outer(100);
        EXPECT_TRUE(draw::chargeWork(60));
        {
            const draw::RequestBudget inner(10);
            EXPECT_FALSE(draw::chargeWork(11));
            EXPECT_FALSE(draw::chargeWork(0));  // stays spent
            EXPECT_TRUE(inner.exceeded());
        }
        EXPECT_FALSE(outer.exceeded());
        EXPECT_EQ(outer.spent(), 60);
        EXPECT_FALSE(draw::chargeWork(41));
        EXPECT_TRUE(outer.exceeded());
    }
    EXPECT_TRUE(draw::chargeWork(draw::kRequestWorkLimit * 4));
}

}  // namespace
}  // namespace em8::test
