// End to end: random sequences of every kind of request on overlapping
// windows with different colormaps, through the substitute server and the
// module, each checked against the per-pixel target model: every pixel a
// request changed in the frame buffer shows on the target in its window's
// colours as they are at that moment, and nothing outside the request's
// window changes on the target.
//
// EM8_E2E_SEED=n runs only seed n and prints every request;
// EM8_E2E_ITERATIONS=k sets the number of requests per seed;
// EM8_E2E_TRACE_STEP=s prints the host calls of request s.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/module_fixture.h"
#include "support/target_model.h"

namespace em8::test {
namespace {

using server::GCValues;

// An unset or empty variable gives the fallback. Text that atoi cannot read as a number counts as
// 0, so a misspelt iteration count makes run() do no requests at all.
int envInt(const char *name, int fallback) {
    const char *v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// SetUp builds one Scene per screen, run() picks a scene for each step, makes one request on it
// and compares snapshots taken before and after. The helpers work on the scene that cur points to
// and take their random values from the one rng, so a seed repeats a run only as long as the order
// and number of pick() calls stay the same. Adding a call anywhere shifts everything after it.
class RandomRequests : public ModuleFixture, public ::testing::WithParamInterface<int> {
protected:
    // Two screens share the module's one translation table; each has its
    // own target.  Frame-buffer rows are wider than the screen.
    int screenCount() const override { return 2; }
    server::ScreenConfig screenConfig(int n) const override {
        return n == 0 ? server::ScreenConfig{200, 150, 203} : server::ScreenConfig{120, 100, 128};
    }

    // The base fixture comes first because the scenes need its screens. The generator is seeded
    // before buildScene, which already draws from it for colours, pixmap sizes and contents.
    void SetUp() override {
        ModuleFixture::SetUp();
        // A fatal assertion only returns from the function it stands in, so the caller has to ask
        // for the failure itself. The same check follows buildScene below.
        if (HasFatalFailure()) return;
        rng.seed(static_cast<unsigned>(seed()));
        verbose = std::getenv("EM8_E2E_SEED") != nullptr;
        scenes.resize(std::size_t(screenCount()));
        for (int n = 0; n < screenCount(); ++n) {
            // cur has to point at the scene before buildScene runs, since the helpers store what
            // they create through it.
            cur = &scenes[std::size_t(n)];
            cur->pScreen = screen(n);
            buildScene();
            if (HasFatalFailure()) return;
            // Computed once the whole window tree is mapped. After that only a stacking or mapping
            // request in run() computes it again.
            cur->owners = modelOwners(cur->pScreen);
        }
    }
    // GCs are freed while the server behind them still exists, and the scenes drop their pointers
    // before the base fixture takes the rest down. If SetUp stopped before the resize, scenes is
    // empty and the loop does nothing.
    void TearDown() override {
        for (Scene &scene : scenes)
            for (GCPtr gc : scene.gcs) server::FreeGC(gc);
        scenes.clear();
        ModuleFixture::TearDown();
    }
    // The environment wins over the test parameter, and SetUp and the failure messages both ask
    // here, so the seed reported is the seed used.
    int seed() const {
        const char *v = std::getenv("EM8_E2E_SEED");
        return v && *v ? std::atoi(v) : GetParam();
    }

    // Both ends are included, so indexing a list takes pick(0, size - 1). It needs lo <= hi, which
    // means the lists indexed this way must not be empty.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    // The draw is 0 to 99, so chance(40) holds for 0 to 39, and chance(0) would never hold.
    bool chance(int percent) { return pick(0, 99) < percent; }
    uint16_t component() { return static_cast<uint16_t>(pick(0, 0xffff)); }

    // All 256 cells get a random colour, so no pixel value is left with a colour the test did not
    // choose. The map is also listed in the scene's writable maps, from which the StoreColors
    // requests choose.
    ColormapPtr writableMap(int c_class) {
        ColormapPtr map =
            server::CreateColormap(cur->pScreen, server::FindVisual(cur->pScreen, c_class), true);
        std::vector<xColorItem> items;
        for (uint32_t p = 0; p < 256; ++p)
            items.push_back(
                {p, component(), component(), component(), DoRed | DoGreen | DoBlue, 0});
        EXPECT_TRUE(server::StoreColors(map, items));
        cur->writable.push_back(map);
        return map;
    }

    // Creates and maps in one go, and appends the window to the scene's list. Its index there is
    // the number describeGC prints. With no colormap given, the attribute is left unset for the
    // server to settle.
    WindowPtr window(WindowPtr parent, int x, int y, int w, int h, int border,
                     std::optional<XID> colormap) {
        server::WindowAttributes attrs;
        attrs.backgroundPixel = static_cast<uint32_t>(pick(0, 255));
        attrs.borderPixel = static_cast<uint32_t>(pick(0, 255));
        attrs.colormap = colormap;
        WindowPtr pWin = server::CreateWindow(parent, x, y, w, h, border, InputOutput, attrs);
        EXPECT_NE(pWin, nullptr);
        server::MapWindow(pWin);
        cur->windows.push_back(pWin);
        return pWin;
    }

    // The geometry overlaps on purpose: a starts at 10,10 and is 90 by 70, b starts at 60,40, so b
    // covers a's lower right part with another colormap. The same numbers serve both screens. On
    // the 120 by 100 one, b runs past the right edge, which adds clipping by the screen.
    void buildScene() {
        ColormapPtr pseudo = writableMap(PseudoColor);
        ColormapPtr direct = writableMap(DirectColor);
        ColormapPtr pseudo2 = writableMap(PseudoColor);
        // Not listed among the writable maps, because the cells of a TrueColor map are read-only
        // and a store request must not choose it.
        ColormapPtr trueColour =
            server::CreateColormap(cur->pScreen, server::FindVisual(cur->pScreen, TrueColor));
        // The root goes in first and so has index 0. The stacking requests in run() rely on this
        // and pick from index 1.
        cur->windows.push_back(cur->pScreen->root);
        WindowPtr a = window(cur->pScreen->root, 10, 10, 90, 70, 2, pseudo->mid);
        WindowPtr b = window(cur->pScreen->root, 60, 40, 100, 80, 3, trueColour->mid);
        window(cur->pScreen->root, 120, 5, 70, 60, 1, direct->mid);
        window(cur->pScreen->root, 30, 90, 80, 50, 0, std::nullopt);  // the root's colormap
        window(a, 5, 5, 40, 30, 1, std::nullopt);                     // inherits a's
        window(b, 20, 20, 30, 30, 2, pseudo2->mid);
        // Two GCs for each of the seven windows, 14 in all. gcs and gcWindow grow together, so one
        // index gives a GC and the window it draws on.
        for (WindowPtr w : cur->windows) {
            for (int i = 0; i < 2; ++i) {
                GCPtr gc = server::CreateGC(&w->drawable);
                ASSERT_NE(gc, nullptr);
                cur->gcs.push_back(gc);
                cur->gcWindow.push_back(w);
            }
        }
        // Widths in 8-bit pixels: 1, 2 and 4 divide a 32-bit word, 8 fills two of them, and 3 does
        // not line up with words at all.
        for (int width : {1, 2, 4, 8, 3}) {
            PixmapPtr t = server::CreatePixmap(cur->pScreen, width, pick(1, 5), 8);
            randomBytes(t);
            cur->tiles.push_back(t);
        }
        // Widths in bits: 1, 4, 8, 16 and 32 repeat evenly within a 32-bit word, 3 does not, and
        // 33 needs more than one word per row.
        for (int width : {1, 4, 8, 16, 32, 3, 33}) {
            PixmapPtr s = server::CreatePixmap(cur->pScreen, width, pick(1, 6), 1);
            randomBytes(s);
            cur->stipples.push_back(s);
        }
        // Serves as the source of copies and also as the destination of the pixmap drawing in
        // draw(), so its contents change during a run.
        cur->source = server::CreatePixmap(cur->pScreen, 64, 48, 8);
        randomBytes(cur->source);
        cur->bitmap = server::CreatePixmap(cur->pScreen, 64, 48, 1);
        randomBytes(cur->bitmap);
    }

    // devKind is the number of bytes in a row, so this works for depth 1 and depth 8 alike. It
    // also fills the padding at the end of rows, so a read past the pixmap's width picks up noise
    // rather than zeros.
    void randomBytes(PixmapPtr p) {
        auto *bytes = static_cast<uint8_t *>(p->devPrivate);
        for (std::size_t i = 0; i < std::size_t(p->devKind) * p->drawable.height; ++i)
            bytes[i] = static_cast<uint8_t>(pick(0, 255));
    }

    // Random GC components, most requests changing a few of them.
    void randomizeGC(GCPtr gc) {
        GCValues v;
        uint32_t mask = 0;
        if (chance(40)) {
            mask |= GCFunction;
            // Half the changes go to plain copy, the other half to any of the 16 functions, copy
            // among them.
            v.function = chance(50) ? GXcopy : pick(0, 15);
        }
        if (chance(20)) {
            mask |= GCPlaneMask;
            // Half the time all planes. Otherwise the low byte is random and the upper 24 bits are
            // all ones or all zeros: 0x0f with a 1 gives 0xffffff0f, with a 0 it gives 0x0000000f.
            // Both select the same planes of an 8-bit pixel.
            v.planemask =
                chance(50) ? ~0u : static_cast<uint32_t>(pick(0, 255)) | 0xffffff00u * pick(0, 1);
        }
        if (chance(60)) {
            mask |= GCForeground;
            // Goes beyond 8 bits on purpose: 300 is 0x12c, of which an 8-bit frame buffer can hold
            // only 0x2c, or 44.
            v.foreground = static_cast<uint32_t>(pick(0, 511));
        }
        if (chance(30)) {
            mask |= GCBackground;
            v.background = static_cast<uint32_t>(pick(0, 255));
        }
        if (chance(30)) {
            mask |= GCLineWidth;
            // Zero is a case of its own in the protocol, the thin line, so it gets half the draws.
            v.lineWidth = chance(50) ? 0 : pick(1, 5);
        }
        if (chance(25)) {
            mask |= GCLineStyle;
            v.lineStyle = pick(0, 2);
        }
        if (chance(15)) {
            mask |= GCCapStyle | GCJoinStyle;
            v.capStyle = pick(0, 3);
            v.joinStyle = pick(0, 2);
        }
        if (chance(40)) {
            mask |= GCFillStyle;
            v.fillStyle = pick(0, 3);
        }
        if (chance(10)) {
            mask |= GCFillRule;
            v.fillRule = pick(0, 1);
        }
        if (chance(25)) {
            mask |= GCTile;
            v.tile =
                chance(20) ? nullptr : cur->tiles[std::size_t(pick(0, int(cur->tiles.size()) - 1))];
        }
        if (chance(25)) {
            mask |= GCStipple;
            v.stipple = cur->stipples[std::size_t(pick(0, int(cur->stipples.size()) - 1))];
        }
        if (chance(20)) {
            mask |= GCTileStipXOrigin | GCTileStipYOrigin;
            // Negative origins are included so that the offset into the tile or stipple is not
            // always counted from a point inside the window.
            v.tsXOrigin = pick(-10, 10);
            v.tsYOrigin = pick(-10, 10);
        }
        if (chance(10)) {
            mask |= GCDashList | GCDashOffset;
            // Dash lengths start at 1 because the protocol does not allow a zero in a dash list.
            v.dashes = {static_cast<uint8_t>(pick(1, 6)), static_cast<uint8_t>(pick(1, 6))};
            v.dashOffset = pick(0, 5);
        }
        if (chance(10)) {
            mask |= GCArcMode;
            v.arcMode = pick(0, 1);
        }
        if (chance(8)) {
            mask |= GCClipMask;
            // A null clip mask means no client clip, which removes rectangles set by an earlier
            // request. Without it, clips would only ever be replaced and never go away.
            v.clipMask = nullptr;
        }
        // With no component chosen the GC is left as it is. The assertion leaves only this
        // function, so run() checks for a fatal failure after the call.
        if (mask) {
            ASSERT_TRUE(server::ChangeGC(gc, mask, v));
        }
        // Comes after ChangeGC, so when one call both drops the clip mask and sets rectangles, the
        // rectangles stay.
        if (chance(8)) {
            std::vector<xRectangle> rects;
            for (int i = pick(1, 4); i > 0; --i)
                rects.push_back({int16_t(pick(-5, 60)), int16_t(pick(-5, 60)),
                                 uint16_t(pick(1, 50)), uint16_t(pick(1, 50))});
            server::SetClipRects(gc, pick(-5, 5), pick(-5, 5), rects);
        }
    }

    // Origins run from 10 pixels outside the left or top edge to just past the right or bottom
    // one, and sizes include 0, so clipped, empty and wholly invisible rectangles all occur.
    std::vector<xRectangle> rectangles(WindowPtr w, int count) {
        std::vector<xRectangle> out;
        for (int i = 0; i < count; ++i)
            out.push_back({int16_t(pick(-10, w->drawable.width)),
                           int16_t(pick(-10, w->drawable.height)), uint16_t(pick(0, 40)),
                           uint16_t(pick(0, 30))});
        return out;
    }
    std::vector<DDXPointRec> points(WindowPtr w, int count) {
        std::vector<DDXPointRec> out;
        for (int i = 0; i < count; ++i)
            out.push_back({int16_t(pick(-10, w->drawable.width + 10)),
                           int16_t(pick(-10, w->drawable.height + 10))});
        return out;
    }
    // Angles are in 64ths of a degree, so a full circle is 23040, which still fits int16_t. The
    // second angle is the extent and may be negative, which runs clockwise.
    std::vector<xArc> arcs(WindowPtr w, int count) {
        std::vector<xArc> out;
        for (int i = 0; i < count; ++i)
            out.push_back({int16_t(pick(-10, w->drawable.width)),
                           int16_t(pick(-10, w->drawable.height)), uint16_t(pick(0, 40)),
                           uint16_t(pick(0, 40)), int16_t(pick(0, 360 * 64)),
                           int16_t(pick(-360 * 64, 360 * 64))});
        return out;
    }

    // One drawing request through a GC validated against its window.
    std::string draw(GCPtr gc, WindowPtr w) {
        DrawablePtr d = &w->drawable;
        // Validation fits the GC to this drawable and may replace its ops, so gc->ops is read only
        // afterwards.
        server::ValidateGC(d, gc);
        GCOps *ops = gc->ops;
        switch (pick(0, 15)) {
            case 0: {
                auto r = rectangles(w, pick(1, 4));
                ops->PolyFillRect(d, gc, int(r.size()), r.data());
                return "PolyFillRect";
            }
            case 1: {
                // Spans in screen coordinates, as drawing routines pass them.
                std::vector<DDXPointRec> pts;
                std::vector<int> widths;
                for (int i = pick(1, 6); i > 0; --i) {
                    pts.push_back(
                        {int16_t(d->x + pick(-10, d->width)), int16_t(d->y + pick(-5, d->height))});
                    widths.push_back(pick(0, 50));
                }
                // The final 0 says the spans are not sorted, as their rows are drawn at random.
                ops->FillSpans(d, gc, int(pts.size()), pts.data(), widths.data(), 0);
                return "FillSpans";
            }
            case 2: {
                std::vector<DDXPointRec> pts;
                std::vector<int> widths;
                std::vector<char> src;
                // Spans sit on consecutive rows, y0, y0 + 1 and so on, which is what allows the
                // final 1 (sorted) in the SetSpans call below.
                const int y0 = d->y + pick(-3, d->height);
                for (int i = 0, n = pick(1, 5); i < n; ++i) {
                    pts.push_back({int16_t(d->x + pick(-10, d->width)), int16_t(y0 + i)});
                    widths.push_back(pick(1, 40));
                    // Each span's pixels are padded to a multiple of 4 bytes: a width of 5 takes 8
                    // bytes. The next span's pixels start after the padding.
                    for (int k = 0; k < ((widths.back() + 3) & ~3); ++k)
                        src.push_back(char(pick(0, 255)));
                }
                ops->SetSpans(d, gc, src.data(), pts.data(), widths.data(), int(pts.size()), 1);
                return "SetSpans";
            }
            case 3: {
                const int iw = pick(1, 40), ih = pick(1, 30);
                if (chance(50)) {
                    std::vector<char> img(std::size_t((iw + 3) & ~3) * ih);
                    for (char &c : img) c = char(pick(0, 255));
                    ops->PutImage(d, gc, 8, pick(-10, d->width), pick(-10, d->height), iw, ih, 0,
                                  ZPixmap, img.data());
                    return "PutImage ZPixmap";
                }
                // A bitmap row is padded to whole 32-bit words: 32 pixels take 4 bytes, 33 take 8.
                std::vector<char> img(std::size_t((iw + 31) / 32 * 4) * ih);
                for (char &c : img) c = char(pick(0, 255));
                ops->PutImage(d, gc, 1, pick(-10, d->width), pick(-10, d->height), iw, ih, 0,
                              XYBitmap, img.data());
                return "PutImage XYBitmap";
            }
            case 4: {
                // The source window may be the destination itself, which gives overlapping copies,
                // or one with another colormap. In that case the copied pixel values must show in
                // the destination's colours.
                WindowPtr from = cur->windows[std::size_t(pick(0, int(cur->windows.size()) - 1))];
                DrawablePtr src = chance(50) ? &cur->source->drawable : &from->drawable;
                RegionPtr exposed =
                    ops->CopyArea(src, d, gc, pick(-5, 40), pick(-5, 30), pick(1, 50), pick(1, 40),
                                  pick(-10, d->width), pick(-10, d->height));
                // A returned region belongs to the caller, and null means there is none to free.
                if (exposed) miRegionDestroy(exposed);
                return "CopyArea";
            }
            case 5: {
                // The 8-bit source offers any of its eight planes, for example 1u << 3 for plane
                // 3. The bitmap has only plane 1.
                const bool deep = chance(40);
                RegionPtr exposed = ops->CopyPlane(
                    deep ? &cur->source->drawable : &cur->bitmap->drawable, d, gc, pick(0, 30),
                    pick(0, 20), pick(1, 40), pick(1, 30), pick(-10, d->width),
                    pick(-10, d->height), deep ? 1u << pick(0, 7) : 1u);
                if (exposed) miRegionDestroy(exposed);
                return "CopyPlane";
            }
            case 6: {
                auto p = points(w, pick(2, 6));
                ops->Polylines(d, gc, CoordModeOrigin, int(p.size()), p.data());
                return "Polylines";
            }
            case 7: {
                // Two points make one segment, so the count is always even. The cast relies on
                // xSegment being laid out as two consecutive x, y pairs of 16 bits.
                auto p = points(w, 2 * pick(1, 3));
                ops->PolySegment(d, gc, int(p.size() / 2), reinterpret_cast<xSegment *>(p.data()));
                return "PolySegment";
            }
            case 8: {
                auto r = rectangles(w, pick(1, 3));
                ops->PolyRectangle(d, gc, int(r.size()), r.data());
                return "PolyRectangle";
            }
            case 9: {
                auto a = arcs(w, pick(1, 3));
                ops->PolyArc(d, gc, int(a.size()), a.data());
                return "PolyArc";
            }
            case 10: {
                auto a = arcs(w, pick(1, 3));
                ops->PolyFillArc(d, gc, int(a.size()), a.data());
                return "PolyFillArc";
            }
            case 11: {
                auto p = points(w, pick(3, 7));
                // Random corners can make the outline cross itself, so no simpler shape than
                // Complex may be promised here.
                ops->FillPolygon(d, gc, Complex, CoordModeOrigin, int(p.size()), p.data());
                return "FillPolygon";
            }
            case 12: {
                char text[] = "Em8 gcops";
                const int x = pick(-10, d->width), y = pick(0, d->height + 10);
                if (chance(50)) {
                    ops->PolyText8(d, gc, x, y, int(std::strlen(text)), text);
                    return "PolyText8";
                }
                ops->ImageText8(d, gc, x, y, int(std::strlen(text)), text);
                return "ImageText8";
            }
            case 13: {
                auto p = points(w, pick(1, 10));
                ops->PolyPoint(d, gc, CoordModeOrigin, int(p.size()), p.data());
                return "PolyPoint";
            }
            case 14: {
                // Sizes stay within the 64 by 48 bitmap, so no bits are read from outside it.
                ops->PushPixels(gc, cur->bitmap, d, pick(1, 60), pick(1, 45), pick(-10, d->width),
                                pick(-10, d->height));
                return "PushPixels";
            }
            default: {
                // Into a pixmap with the same GC: plain drawing, nothing shown.
                server::ValidateGC(&cur->source->drawable, gc);
                auto r = rectangles(w, 2);
                // Uses gc->ops afresh, not the local ops, which was read while the GC was
                // validated for the window. The GC stays validated for the pixmap until the next
                // draw() validates it again.
                gc->ops->PolyFillRect(&cur->source->drawable, gc, int(r.size()), r.data());
                return "PolyFillRect into a pixmap";
            }
        }
    }

    // Gives the window as its index in the scene's list, 0 being the root, so that numbers in a
    // failure message can be matched with the order of creation in buildScene.
    std::string describeGC(GCPtr gc, WindowPtr w) {
        char text[200];
        std::snprintf(
            text, sizeof text,
            " on window %d: alu %d planemask 0x%x fg %u bg %u fill %d line %d/%d",
            int(std::find(cur->windows.begin(), cur->windows.end(), w) - cur->windows.begin()),
            gc->alu, gc->planemask, gc->fgPixel, gc->bgPixel, int(gc->fillStyle),
            int(gc->lineWidth), int(gc->lineStyle));
        return text;
    }

    WindowPtr anyWindow() {
        return cur->windows[std::size_t(pick(0, int(cur->windows.size()) - 1))];
    }

    // Each step takes snapshots of both screens, makes one request on one of them, and compares. A
    // request fills in touchable, ownersChange and storesOnly to say what it was allowed to
    // affect, and the checks after it go by these. A new kind of request must set them to match
    // what it does.
    void run(int iterations) {
        for (int step = 0; step < iterations; ++step) {
            cur = &scenes[std::size_t(pick(0, int(scenes.size()) - 1))];
            // Assumes exactly two scenes, as screenCount() gives.
            Scene *other = &scenes[cur == &scenes[0] ? 1 : 0];
            const ScreenSnapshot before = takeSnapshot(cur->pScreen);
            const ScreenSnapshot otherBefore = takeSnapshot(other->pScreen);
            std::string what;
            // The windows the request may draw in. Stacking and mapping requests leave it empty
            // and set ownersChange instead.
            std::set<WindowPtr> touchable;
            bool ownersChange = false, storesOnly = false;
            // Out of 100 steps, on average 70 draw through a GC, 8 clear an area, 6 use backing
            // store, 9 store colours and 7 change stacking or mapping.
            const int kind = pick(0, 99);
            // The fallback of -1 matches no step, so nothing is traced unless asked for.
            const bool trace = step == envInt("EM8_E2E_TRACE_STEP", -1);
            if (trace) {
                // Emptied first, so that the journal holds the calls of this step alone.
                observe::journal().clear();
                observe::journal().enable(true);
            }
            if (kind < 70) {
                const std::size_t g = std::size_t(pick(0, int(cur->gcs.size()) - 1));
                WindowPtr w = cur->gcWindow[g];
                // Often the GC is used as it is, so that the table cached for
                // another window must be noticed without a GC validation.
                if (chance(60)) randomizeGC(cur->gcs[g]);
                if (HasFatalFailure()) return;
                what = draw(cur->gcs[g], w) + describeGC(cur->gcs[g], w);
                touchable = {w};
            } else if (kind < 78) {
                WindowPtr w = anyWindow();
                server::ClearArea(w, pick(0, 40), pick(0, 40), pick(0, 50), pick(0, 50));
                what = "ClearArea";
                touchable = {w};
            } else if (kind < 84) {
                WindowPtr w = anyWindow();
                // The root is never saved, only restored. For it the && stops before chance(), so
                // one random number fewer is drawn.
                if (w != cur->pScreen->root && chance(50)) {
                    server::SaveToBacking(w);
                    what = "SaveToBacking";
                } else {
                    server::RestoreFromBacking(w, pick(0, 30), pick(0, 30), pick(0, 50),
                                               pick(0, 50));
                    what = "RestoreFromBacking";
                }
                touchable = {w};
            } else if (kind < 93) {
                ColormapPtr map =
                    cur->writable[std::size_t(pick(0, int(cur->writable.size()) - 1))];
                std::vector<xColorItem> items;
                // The flags run from 1 to 7, so at least one of red, green and blue is stored: 5
                // stores red and blue and leaves green. The same pixel may come up twice in one
                // list.
                for (int i = pick(1, 8); i > 0; --i)
                    items.push_back({uint32_t(pick(0, 255)), component(), component(), component(),
                                     uint8_t(pick(1, 7)), 0});
                server::StoreColors(map, items);
                what = "StoreColors";
                storesOnly = true;
            } else {
                // Starts at 1 to leave out the root, which cannot be restacked or unmapped.
                WindowPtr w = cur->windows[std::size_t(pick(1, int(cur->windows.size()) - 1))];
                switch (pick(0, 2)) {
                    case 0:
                        server::RaiseWindow(w);
                        what = "RaiseWindow";
                        break;
                    case 1:
                        // Both calls belong to one step, so only their combined result is compared
                        // with the snapshot.
                        server::UnmapWindow(w);
                        server::MapWindow(w);
                        what = "UnmapWindow + MapWindow";
                        break;
                    default:
                        server::LowerWindow(w);
                        what = "LowerWindow";
                        break;
                }
                ownersChange = true;
            }
            if (trace) {
                // Switched off before the model and the snapshots below run, so that they cannot
                // add entries to the trace.
                observe::journal().enable(false);
                for (const auto &e : observe::journal().entries()) {
                    std::printf("%s", e.name.c_str());
                    for (auto a : e.args) std::printf(" %lx", long(a));
                    for (auto sp : e.spans) std::printf(" [%d,%d,%d]", sp.x, sp.y, sp.width);
                    std::printf("\n");
                }
            }
            // Has to come before checkRequest, which would otherwise judge the new picture by the
            // old window layout.
            if (ownersChange) cur->owners = modelOwners(cur->pScreen);
            const ScreenSnapshot after = takeSnapshot(cur->pScreen);
            if (verbose)
                std::printf("seed %d step %d: screen %d: %s\n", seed(), step, cur->pScreen->myNum,
                            what.c_str());
            // Nothing reaches the other screen, nor its target.
            const ScreenSnapshot otherAfter = takeSnapshot(other->pScreen);
            ASSERT_EQ(otherAfter.target, otherBefore.target) << "step " << step << ": " << what;
            ASSERT_EQ(otherAfter.frameBuffer, otherBefore.frameBuffer)
                << "step " << step << ": " << what;
            if (storesOnly) {
                // A store changes no pixel: old pixels keep their old colours
                // until something draws them again.
                ASSERT_EQ(after.target, before.target) << "step " << step << ": " << what;
                ASSERT_EQ(after.frameBuffer, before.frameBuffer) << "step " << step << ": " << what;
                // The per-pixel check is passed over because the two comparisons above already
                // demand that nothing changed at all.
                continue;
            }
            const auto mismatches = checkRequest(before, after, cur->owners, touchable);
            ASSERT_TRUE(mismatches.empty()) << "seed " << seed() << " step " << step << ", screen "
                                            << cur->pScreen->myNum << ": " << what << "\n"
                                            << describe(mismatches);
            // The module's deferral state must be back at 0 once a request is done, or it would
            // carry over into the next one.
            ASSERT_EQ(em8to24Defer, 0);
        }
    }

    // Everything drawn on one screen: its windows and their GCs, colormaps
    // and the pixmaps the requests use.
    struct Scene {
        ScreenPtr pScreen = nullptr;
        std::vector<WindowPtr> windows;
        std::vector<GCPtr> gcs;
        // Runs parallel to gcs: entry i is the window that gcs[i] was created for and draws on.
        std::vector<WindowPtr> gcWindow;
        std::vector<ColormapPtr> writable;
        std::vector<PixmapPtr> tiles, stipples;
        PixmapPtr source = nullptr, bitmap = nullptr;
        // What modelOwners returned for the present window tree, kept between steps because
        // drawing and colour stores do not alter the tree.
        std::vector<WindowPtr> owners;
    };

    std::mt19937 rng;
    bool verbose = false;
    // Must not be resized after SetUp has sized it, because cur points into it.
    std::vector<Scene> scenes;
    Scene *cur = nullptr;
};

TEST_P(RandomRequests, EveryDrawnPixelShowsInItsWindowsColours) {
    run(envInt("EM8_E2E_ITERATIONS", 300));
}

// Each value is a test of its own with fresh screens. With EM8_E2E_SEED set, all six run that one
// seed.
INSTANTIATE_TEST_SUITE_P(FixedSeeds, RandomRequests, ::testing::Values(1, 2, 3, 4, 5, 6));

}  // namespace
}  // namespace em8::test
