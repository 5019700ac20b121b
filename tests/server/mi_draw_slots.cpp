// The drawing routines reach the frame buffer only through the GC's own
// operation slots (which is what lets a module wrap them): with the GC's
// vector replaced by a copy whose slots count their calls and pass them
// on, each routine calls exactly the slots it is meant to, and what it
// draws is what it draws through the plain vector.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "support/shape_model.h"

namespace em8::test {
namespace {

// Draws each routine twice on a freshly painted window, once through the GC's plain vector and
// once through spied(), then compares the slot counts with a table and the two sets of foreground
// pixels with each other. The spy functions share gReal, the vector they forward to, and gCalls,
// their tally, so spied() has to set the first and clear the second before the drawing runs. A
// second test calls slots directly and reads from the journal which routines ran beneath them.
const GCOps *gReal = nullptr;
// Keyed by slot name. A slot that was not called has no entry, so comparing whole maps also
// catches calls nobody expected.
std::map<std::string, int> gCalls;

// Forwards through gReal, since g->ops is the spying copy during a run and calling through it
// would recurse without end. The GC passed on still carries that copy, so slots the real routine
// calls in turn are counted too.
void spyFillSpans(DrawablePtr d, GCPtr g, int n, DDXPointPtr p, int *w, int s) {
    ++gCalls["FillSpans"];
    gReal->FillSpans(d, g, n, p, w, s);
}
void spyPolyFillRect(DrawablePtr d, GCPtr g, int n, xRectangle *r) {
    ++gCalls["PolyFillRect"];
    gReal->PolyFillRect(d, g, n, r);
}
void spyPushPixels(GCPtr g, PixmapPtr b, DrawablePtr d, int w, int h, int x, int y) {
    ++gCalls["PushPixels"];
    gReal->PushPixels(g, b, d, w, h, x, y);
}
void spyPolylines(DrawablePtr d, GCPtr g, int mode, int n, DDXPointPtr p) {
    ++gCalls["Polylines"];
    gReal->Polylines(d, g, mode, n, p);
}
void spyPolyGlyphBlt(DrawablePtr d, GCPtr g, int x, int y, unsigned n, CharInfoPtr *c, void *b) {
    ++gCalls["PolyGlyphBlt"];
    gReal->PolyGlyphBlt(d, g, x, y, n, c, b);
}
void spyImageGlyphBlt(DrawablePtr d, GCPtr g, int x, int y, unsigned n, CharInfoPtr *c, void *b) {
    ++gCalls["ImageGlyphBlt"];
    gReal->ImageGlyphBlt(d, g, x, y, n, c, b);
}
void spySetSpans(DrawablePtr d, GCPtr g, char *s, DDXPointPtr p, int *w, int n, int f) {
    ++gCalls["SetSpans"];
    gReal->SetSpans(d, g, s, p, w, n, f);
}
void spyPutImage(DrawablePtr d, GCPtr g, int depth, int x, int y, int w, int h, int pad, int fmt,
                 char *img) {
    ++gCalls["PutImage"];
    gReal->PutImage(d, g, depth, x, y, w, h, pad, fmt, img);
}

class Slots : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        server::GCValues v;
        v.font = server::BuiltinFont();
        change(GCFont, v);
    }
    // Runs the drawing with the spying vector in place; returns the slots
    // it called.
    std::map<std::string, int> spied(const std::function<void()> &drawing) {
        gReal = gc->ops;
        // A copy of the whole vector, so slots not replaced below keep their real functions and go
        // uncounted.
        GCOps spy = *gc->ops;
        spy.FillSpans = spyFillSpans;
        spy.SetSpans = spySetSpans;
        spy.PutImage = spyPutImage;
        spy.PolyFillRect = spyPolyFillRect;
        spy.PushPixels = spyPushPixels;
        spy.Polylines = spyPolylines;
        spy.PolyGlyphBlt = spyPolyGlyphBlt;
        spy.ImageGlyphBlt = spyImageGlyphBlt;
        gCalls.clear();
        // The copy lives on this stack frame, so the GC must get its own vector back before the
        // function returns.
        gc->ops = &spy;
        drawing();
        gc->ops = const_cast<GCOps *>(gReal);
        return gCalls;
    }
};

TEST_F(Slots, EachRoutineDrawsThroughItsSlots) {
    DrawablePtr d = draw();
    DDXPointRec pts[3] = {{10, 10}, {80, 50}, {20, 90}};
    xSegment segs[2] = {{0, 0, 50, 50}, {50, 0, 0, 50}};
    xRectangle rect{10, 10, 40, 30};
    xArc arc{10, 10, 80, 60, 0, 270 * 64};
    std::string text = "slots";
    // Four rows of four bytes. The bitmap is 8 pixels wide, so only the first byte of each row
    // holds pixels and devKind steps over the other three.
    std::vector<uint8_t> bits(4 * 4, 0xa5);
    PixmapRec bitmap{};
    bitmap.drawable.depth = 1;
    bitmap.drawable.width = 8;
    bitmap.drawable.height = 4;
    bitmap.devKind = 4;
    bitmap.devPrivate = bits.data();
    using Calls = std::map<std::string, int>;
    struct Case {
        const char *name;
        std::function<void()> draw;
        Calls want;  // slots and how often; slots not named must not be called
    };
    // Counts include nested calls. Two segments make two Polylines, each ending in one FillSpans.
    // The five letters of "slots" make one PolyGlyphBlt, then a PushPixels and a FillSpans for
    // each glyph; image text adds one PolyFillRect for its background. That rectangle adds nothing
    // to FillSpans, which stays at five.
    const std::vector<Case> cases = {
        {"miPolyPoint", [&] { miPolyPoint(d, gc, CoordModeOrigin, 3, pts); }, {{"FillSpans", 1}}},
        {"miZeroLine", [&] { miZeroLine(d, gc, CoordModeOrigin, 3, pts); }, {{"FillSpans", 1}}},
        {"miWideLine", [&] { miWideLine(d, gc, CoordModeOrigin, 3, pts); }, {{"FillSpans", 1}}},
        {"miZeroDashLine",
         [&] { miZeroDashLine(d, gc, CoordModeOrigin, 3, pts); },
         {{"FillSpans", 1}}},
        {"miWideDash", [&] { miWideDash(d, gc, CoordModeOrigin, 3, pts); }, {{"FillSpans", 1}}},
        {"miPolySegment",
         [&] { miPolySegment(d, gc, 2, segs); },
         {{"Polylines", 2}, {"FillSpans", 2}}},
        {"miPolyRectangle", [&] { miPolyRectangle(d, gc, 1, &rect); }, {{"PolyFillRect", 1}}},
        {"miFillPolygon",
         [&] { miFillPolygon(d, gc, Complex, CoordModeOrigin, 3, pts); },
         {{"FillSpans", 1}}},
        {"miZeroPolyArc", [&] { miZeroPolyArc(d, gc, 1, &arc); }, {{"FillSpans", 1}}},
        {"miPolyArc", [&] { miPolyArc(d, gc, 1, &arc); }, {{"FillSpans", 1}}},
        {"miPolyFillArc", [&] { miPolyFillArc(d, gc, 1, &arc); }, {{"FillSpans", 1}}},
        {"miPolyText8",
         [&] { miPolyText8(d, gc, 5, 50, 5, text.data()); },
         {{"PolyGlyphBlt", 1}, {"PushPixels", 5}, {"FillSpans", 5}}},
        {"miImageText8",
         [&] { miImageText8(d, gc, 5, 50, 5, text.data()); },
         {{"ImageGlyphBlt", 1}, {"PolyFillRect", 1}, {"PushPixels", 5}, {"FillSpans", 5}}},
        {"mfbPushPixels", [&] { mfbPushPixels(gc, &bitmap, d, 8, 4, 30, 30); }, {{"FillSpans", 1}}},
    };
    for (const Case &c : cases) {
        paintWindow(kPaper);
        c.draw();
        PixelMask plain = pixelsEqual(kInk);
        // Without repainting, ink left by the plain run would hide pixels the spied run failed to
        // draw.
        paintWindow(kPaper);
        Calls calls = spied(c.draw);
        EXPECT_EQ(calls, c.want) << c.name;
        EXPECT_TRUE(sameMask(pixelsEqual(kInk), plain)) << c.name;
    }
}

TEST_F(Slots, RoutinesRecordThemselvesInTheJournal) {
    startJournal();
    DDXPointRec pts[2] = {{10, 10}, {80, 50}};
    gc->ops->Polylines(draw(), gc, CoordModeOrigin, 2, pts);
    std::string text = "ab";
    gc->ops->PolyText8(draw(), gc, 5, 50, 2, text.data());
    auto line = journal().named("miZeroLine");
    // Fatal, because the next check indexes the first entry.
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].args, (std::vector<std::intptr_t>{intptr_t(draw()), intptr_t(gc)}));
    EXPECT_EQ(journal().count("miPolyText8"), 1u);
    EXPECT_EQ(journal().count("miPolyGlyphBlt"), 1u);
    // One push for each glyph of "ab", while the text and glyph routines above run once for the
    // whole string.
    EXPECT_EQ(journal().count("mfbPushPixels"), 2u);
}

}  // namespace
}  // namespace em8::test
