// Independent per-pixel models of what the drawing routines must draw, and
// a fixture that draws into a window of the plain renderer's screen and
// reads the frame buffer back.  Models work in the window's (drawable)
// coordinates and test every pixel on its own: Bresenham's error-term walk
// for thin lines, a crossing count for polygons, distances for wide lines,
// implicit equations and angles for arcs.  Pixel (x, y) is centred on the
// point (x, y): the protocol's coordinates coincide with pixel centres.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/server_fixture.h"

namespace em8::test {

// A set of pixels over a width × height grid; pixels outside are ignored.
class PixelMask {
public:
    PixelMask(int width, int height) : w_(width), h_(height), bits_(size_t(width) * height) {}
    int width() const { return w_; }
    int height() const { return h_; }
    bool inside(long x, long y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    void set(long x, long y, bool on = true) {
        if (inside(x, y)) bits_[size_t(y) * w_ + size_t(x)] = on;
    }
    bool get(long x, long y) const { return inside(x, y) && bits_[size_t(y) * w_ + size_t(x)]; }
    int count() const;
    PixelMask &operator|=(const PixelMask &o);
    PixelMask &operator&=(const PixelMask &o);
    PixelMask minus(const PixelMask &o) const;
    bool operator==(const PixelMask &o) const = default;
    std::string ascii() const;  // '#' set, '.' clear, for failure messages

private:
    int w_, h_;
    std::vector<uint8_t> bits_;
};

// Three-valued model answer: pixels whose centre lies on (or within a
// hair of) a curved or slanted boundary are undecided and not compared.
enum class Inside { no, yes, undecided };
using PointTest = std::function<bool(double x, double y)>;
// Evaluates the test at the pixel centre and four points 1e-7 around it.
Inside decide(const PointTest &test, long px, long py);
// The mask of decided-inside pixels and the mask of undecided ones.
struct ModelMasks {
    PixelMask in, undecided;
};
ModelMasks modelOf(int width, int height, const PointTest &test);

// Compares drawn against the model, ignoring undecided pixels.
::testing::AssertionResult matchesModel(const PixelMask &drawn, const ModelMasks &model);
::testing::AssertionResult sameMask(const PixelMask &drawn, const PixelMask &want);

// ---- thin lines -------------------------------------------------------------

struct Pt {
    long x, y;
};
// The pixels of a thin segment, both ends included, in order from a to b:
// Bresenham's error-term walk from a, a tie stepping towards b (as real
// servers draw them, observed on one).
std::vector<Pt> bresenham(Pt a, Pt b);
// Every pixel a thin polyline draws, in drawing order, with its position
// along the path in pixel steps: every segment without its end point; the
// final end point unless capNotLast or the path is closed (its last line
// joins its first).  A pixel crossed twice comes twice.
struct PathPixel {
    Pt at;
    long pos;
};
std::vector<PathPixel> zeroPathPixels(const std::vector<Pt> &path, bool capNotLast);
// The pixels of a thin polyline, and what it leaves under GXxor (the
// pixels drawn an odd number of times).
PixelMask zeroPolylineModel(int w, int h, const std::vector<Pt> &path, bool capNotLast);
PixelMask zeroPolylineXorModel(int w, int h, const std::vector<Pt> &path, bool capNotLast);
// Thin dashes: each pixel's position along the path picks the dash; on =
// even dashes, off = odd ones; a pixel crossed again shows the later one
// (an odd dash of LineOnOffDash, drawing nothing, leaves it as it was).
struct DashMasks {
    PixelMask on, off;
};
DashMasks zeroDashModel(int w, int h, const std::vector<Pt> &path, bool capNotLast,
                        const std::vector<int> &dashes, int offset, bool doubleDash = true);

// ---- filled shapes ------------------------------------------------------------

// Centre (x, y) inside the polygon with integer vertices, exactly, under
// EvenOddRule or WindingRule (left and top edges inside).
bool insidePolygon(const std::vector<Pt> &poly, int rule, double x, double y);
// Distance from (x, y) to the segment a-b.
double distanceToSegment(double x, double y, double ax, double ay, double bx, double by);
// Parameter angle of (x, y) on the ellipse of the arc rectangle, radians in
// [0, 2 pi), counter-clockwise from three o'clock with y up.
double arcAngle(const xArc &arc, double x, double y);
// Whether angle t lies on the arc's sweep.
bool onSweep(const xArc &arc, double t);

// ---- fixture -----------------------------------------------------------------

// A mapped window of the plain renderer's screen, background 0, away from
// the screen origin so that missing translation shows; a GC on it with
// foreground kInk.
class DrawingFixture : public ServerFixture {
protected:
    static constexpr int kWinX = 37, kWinY = 23, kWinW = 160, kWinH = 120;
    static constexpr uint8_t kInk = 7, kPaper = 0, kBack = 9;

    void SetUp() override;
    void TearDown() override;
    DrawablePtr draw() const { return &win->drawable; }
    // Changes GC components and validates the GC against the window.
    void change(uint32_t mask, const server::GCValues &values);
    void validate() { server::ValidateGC(draw(), gc); }
    // Clip to rectangles in window coordinates.
    void clipTo(const std::vector<xRectangle> &rects);
    PixelMask clipMask(const std::vector<xRectangle> &rects) const;
    // Window pixels (window coordinates) whose frame-buffer value is v.
    PixelMask pixelsEqual(uint8_t v) const;
    uint8_t pixel(int x, int y) const;  // window coordinates
    // Every window pixel, row by row.
    std::vector<uint8_t> windowPixels() const;
    // Frame-buffer pixels outside the window that are not 0.
    int strayPixels() const;
    // Paints the whole window with v, directly in the frame buffer.
    void paintWindow(uint8_t v);

    WindowPtr win = nullptr;
    GCPtr gc = nullptr;
};

}  // namespace em8::test
