// One picture drawn with every routine: a house with a roof, windows, a
// door and a chimney, a flag on a pole, a path, a fence, the sun with its
// rays, a rainbow, birds, stars and two labels.  The expected picture is
// painted from the per-pixel models in the same order; every shape has its
// own pixel value, and the count of each value in the frame buffer must
// match the model (exactly for exact shapes, within the stated tolerance
// for arcs).  EM8_SCENE_PPM=file writes the window as a picture to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "server/font/glyph_art.h"
#include "support/shape_model.h"

namespace em8::test {
namespace {

class Scene : public DrawingFixture {
protected:
    // What the model expects: a value per pixel, and per value the number
    // of pixels the model cannot decide (boundary pixels) or the share of
    // its count it may be off by.
    struct Expect {
        int undecided = 0;
        double share = 0;
        int count = -1;  // when set, the count the model gives by other means
    };
    std::vector<uint8_t> picture = std::vector<uint8_t>(size_t(kWinW) * kWinH, kPaper);
    std::map<uint8_t, Expect> expect;

    void paint(const PixelMask &m, uint8_t v) {
        for (int y = 0; y < kWinH; ++y)
            for (int x = 0; x < kWinW; ++x)
                if (m.get(x, y)) picture[size_t(y) * kWinW + size_t(x)] = v;
    }
    void paint(const ModelMasks &m, uint8_t v) {
        paint(m.in, v);
        // An undecided pixel may show this shape or the one beneath: both
        // counts may be off by it.
        for (int y = 0; y < kWinH; ++y)
            for (int x = 0; x < kWinW; ++x) {
                if (!m.undecided.get(x, y)) continue;
                uint8_t &cell = picture[size_t(y) * kWinW + size_t(x)];
                if (cell != kPaper) ++expect[cell].undecided;
                cell = v;
            }
        expect[v].undecided += m.undecided.count();
    }
    [[gnu::noinline]] void ink(uint8_t v) {
        server::GCValues g;
        g.foreground = v;
        change(GCForeground, g);
    }
    [[gnu::noinline]] void line(int width, int style, int cap) {
        server::GCValues g;
        g.lineWidth = width;
        g.lineStyle = style;
        g.capStyle = cap;
        change(GCLineWidth | GCLineStyle | GCCapStyle, g);
    }
    PixelMask polygonMask(const std::vector<Pt> &poly) {
        PixelMask m(kWinW, kWinH);
        for (int y = 0; y < kWinH; ++y)
            for (int x = 0; x < kWinW; ++x)
                if (insidePolygon(poly, EvenOddRule, x, y)) m.set(x, y);
        return m;
    }
    void polygon(const std::vector<Pt> &poly, uint8_t v) {
        ink(v);
        std::vector<DDXPointRec> pts;
        for (Pt p : poly) pts.push_back({int16_t(p.x), int16_t(p.y)});
        gc->ops->FillPolygon(draw(), gc, Convex, CoordModeOrigin, int(pts.size()), pts.data());
        paint(polygonMask(poly), v);
    }
    PixelMask textMask(const std::string &s, int x, int y) {
        PixelMask m(kWinW, kWinH);
        for (size_t i = 0; i < s.size(); ++i) {
            std::string art = font::kGlyphArt[s[i] - 0x20];
            int row = 0, col = 0;
            for (char c : art) {
                if (c == ' ') {
                    ++row, col = 0;
                    continue;
                }
                if (c == '#') m.set(x + 6 * long(i) + col, y - 7 + row);
                ++col;
            }
        }
        return m;
    }
};

TEST_F(Scene, EveryShapeHasItsModelsPixels) {
    // Ground, house, roof, door.
    polygon({{0, 95}, {160, 95}, {160, 120}, {0, 120}}, 10);
    polygon({{30, 60}, {90, 60}, {90, 95}, {30, 95}}, 13);
    polygon({{24, 60}, {60, 30}, {96, 60}}, 14);
    polygon({{54, 75}, {66, 75}, {66, 95}, {54, 95}}, 16);

    // Sun and its rays.
    ink(11);
    xArc sun{120, 5, 24, 24, 0, 360 * 64};
    gc->ops->PolyFillArc(draw(), gc, 1, &sun);
    paint(
        modelOf(kWinW, kWinH, [](double x, double y) { return std::hypot(x - 132, y - 17) < 12; }),
        11);
    ink(12);
    std::vector<xSegment> rays;
    PixelMask rayMask(kWinW, kWinH);
    for (int k = 0; k < 8; ++k) {
        double t = k * M_PI / 4 + 0.2;
        xSegment s{int16_t(std::lround(132 + 15 * std::cos(t))),
                   int16_t(std::lround(17 - 15 * std::sin(t))),
                   int16_t(std::lround(132 + 20 * std::cos(t))),
                   int16_t(std::lround(17 - 20 * std::sin(t)))};
        rays.push_back(s);
        for (Pt p : bresenham({s.x1, s.y1}, {s.x2, s.y2})) rayMask.set(p.x, p.y);
    }
    gc->ops->PolySegment(draw(), gc, int(rays.size()), rays.data());
    paint(rayMask, 12);

    // Windows, and the chimney as a wide outline.
    ink(15);
    std::vector<xRectangle> windows = {{38, 66, 12, 10}, {70, 66, 12, 10}};
    gc->ops->PolyRectangle(draw(), gc, 2, windows.data());
    PixelMask winMask(kWinW, kWinH);
    for (const xRectangle &r : windows)
        for (int y = r.y; y <= r.y + r.height; ++y)
            for (int x = r.x; x <= r.x + r.width; ++x)
                if (x == r.x || y == r.y || x == r.x + r.width || y == r.y + r.height)
                    winMask.set(x, y);
    paint(winMask, 15);
    ink(28);
    line(2, LineSolid, CapButt);
    xRectangle chimney{76, 34, 6, 10};
    gc->ops->PolyRectangle(draw(), gc, 1, &chimney);
    PixelMask chimneyMask(kWinW, kWinH);
    for (int y = 33; y < 45; ++y)
        for (int x = 75; x < 83; ++x)
            if (!(x >= 77 && x < 81 && y >= 35 && y < 43)) chimneyMask.set(x, y);
    paint(chimneyMask, 28);

    // The path, round-capped.
    ink(17);
    line(8, LineSolid, CapRound);
    DDXPointRec path[2] = {{60, 95}, {75, 119}};
    gc->ops->Polylines(draw(), gc, CoordModeOrigin, 2, path);
    paint(modelOf(kWinW, kWinH,
                  [](double x, double y) { return distanceToSegment(x, y, 60, 95, 75, 119) < 4; }),
          17);

    // The fence: a thin dashed rail and a wide double-dashed one.
    ink(18);
    line(0, LineOnOffDash, CapButt);
    DDXPointRec rail[2] = {{100, 88}, {158, 88}};
    gc->ops->Polylines(draw(), gc, CoordModeOrigin, 2, rail);
    paint(zeroDashModel(kWinW, kWinH, {{100, 88}, {158, 88}}, false, {4, 4}, 0).on, 18);
    ink(19);
    server::GCValues bg;
    bg.background = 20;
    change(GCBackground, bg);
    line(3, LineDoubleDash, CapButt);
    DDXPointRec top[2] = {{100, 80}, {158, 80}};
    gc->ops->Polylines(draw(), gc, CoordModeOrigin, 2, top);
    PixelMask evenRail(kWinW, kWinH), oddRail(kWinW, kWinH);
    for (int y = 78; y <= 80; ++y)
        for (int x = 100; x < 158; ++x) ((x - 100) % 8 < 4 ? evenRail : oddRail).set(x, y);
    paint(evenRail, 19);
    paint(oddRail, 20);

    // Flag pole and flag.
    ink(27);
    line(0, LineSolid, CapButt);
    DDXPointRec pole[2] = {{57, 30}, {57, 16}};
    gc->ops->Polylines(draw(), gc, CoordModeOrigin, 2, pole);
    PixelMask poleMask(kWinW, kWinH);
    for (int y = 16; y <= 30; ++y) poleMask.set(57, y);
    paint(poleMask, 27);
    ink(26);
    PixmapPtr flag = makePixmap(8, 6, 1);
    PixelMask flagMask(kWinW, kWinH);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x + y) % 2 == 0) {
                static_cast<uint8_t *>(flag->devPrivate)[y * flag->devKind + x / 8] |=
                    uint8_t(1 << (x % 8));
                flagMask.set(58 + x, 16 + y);
            }
    gc->ops->PushPixels(gc, flag, draw(), 8, 6, 58, 16);
    paint(flagMask, 26);
    server::DestroyPixmap(flag);

    // Rainbow, birds and stars.
    ink(24);
    line(4, LineSolid, CapButt);
    xArc rainbow{100, 35, 56, 56, 0, 180 * 64};
    gc->ops->PolyArc(draw(), gc, 1, &rainbow);
    ModelMasks bow = modelOf(kWinW, kWinH, [](double x, double y) {
        return std::fabs(std::hypot(x - 128, y - 63) - 28) < 2 && y <= 63;
    });
    paint(bow, 24);
    expect[24].share = 0.03;
    ink(22);
    line(0, LineSolid, CapButt);
    std::vector<xArc> birds = {{8, 10, 12, 6, 0, 180 * 64}, {24, 14, 10, 6, 0, 180 * 64}};
    gc->ops->PolyArc(draw(), gc, 2, birds.data());
    PixelMask birdMask(kWinW, kWinH);
    for (const xArc &b : birds)
        for (int i = 0; i <= 400; ++i) {
            double t = M_PI * i / 400;
            birdMask.set(std::lround(b.x + b.width / 2.0 + b.width / 2.0 * std::cos(t)),
                         std::lround(b.y + b.height / 2.0 - b.height / 2.0 * std::sin(t)));
        }
    paint(birdMask, 22);
    // Counted on a real server given the same arcs: each half ellipse
    // takes its top row (7 and 5 pixels), two pixels on each side of the
    // next row, and the two rows down to its ends on each side.
    expect[22].count = (7 + 4 + 2 + 2) + (5 + 4 + 2 + 2);
    ink(23);
    std::vector<DDXPointRec> stars = {{5, 30}, {40, 6}, {70, 12}, {95, 22}, {150, 45}, {110, 10}};
    gc->ops->PolyPoint(draw(), gc, CoordModeOrigin, int(stars.size()), stars.data());
    PixelMask starMask(kWinW, kWinH);
    for (auto s : stars) starMask.set(s.x, s.y);
    paint(starMask, 23);

    // Labels: poly text in the sky, image text on the ground.
    ink(25);
    std::string sky = "em8";
    gc->ops->PolyText8(draw(), gc, 4, 45, 3, sky.data());
    paint(textMask(sky, 4, 45), 25);
    ink(21);
    std::string home = "HOME";
    gc->ops->ImageText8(draw(), gc, 4, 114, 4, home.data());
    PixelMask box(kWinW, kWinH);
    for (int y = 104; y < 117; ++y)
        for (int x = 4; x < 28; ++x) box.set(x, y);
    paint(box, 20);
    paint(textMask(home, 4, 114), 21);

    if (const char *out = std::getenv("EM8_SCENE_PPM")) {
        if (FILE *f = std::fopen(out, "wb")) {
            std::fprintf(f, "P6 %d %d 255\n", kWinW, kWinH);
            for (int y = 0; y < kWinH; ++y)
                for (int x = 0; x < kWinW; ++x) {
                    uint8_t v = pixel(x, y);
                    uint8_t rgb[3] = {uint8_t(v * 97), uint8_t(v * 53 + 40), uint8_t(v * 29 + 90)};
                    if (v == kPaper) rgb[0] = 140, rgb[1] = 190, rgb[2] = 250;
                    std::fwrite(rgb, 1, 3, f);
                }
            std::fclose(f);
        }
    }

    std::map<uint8_t, int> drawnCount, modelCount;
    for (int y = 0; y < kWinH; ++y)
        for (int x = 0; x < kWinW; ++x) {
            ++drawnCount[pixel(x, y)];
            ++modelCount[picture[size_t(y) * kWinW + size_t(x)]];
        }
    for (auto [v, want] : modelCount) {
        if (v == kPaper) continue;
        const Expect &e = expect[v];
        if (e.count >= 0) want = e.count;
        double slack = e.undecided + e.share * want;
        EXPECT_LE(std::abs(drawnCount[v] - want), slack)
            << "shape " << int(v) << ": " << drawnCount[v] << " pixels, the model has " << want;
        EXPECT_GT(drawnCount[v], 0) << "shape " << int(v);
    }
    EXPECT_EQ(strayPixels(), 0);
}

}  // namespace
}  // namespace em8::test
