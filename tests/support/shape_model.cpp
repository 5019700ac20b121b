/*
 * Computes, independently of the server's drawing code, which pixels lines, dashes, polygons and
 * arcs should cover, and compares that with what was drawn. Shapes given as a point test become a
 * pair of masks, one for pixels inside and one for pixels too close to an edge to judge;
 * zero-width lines are walked pixel by pixel, and the dash model builds on the same walk. The
 * fixture at the end supplies a window and GC to draw with and reads the frame buffer back as
 * masks.
 */
#include "support/shape_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace em8::test {

int PixelMask::count() const {
    int n = 0;
    for (uint8_t b : bits_) n += b;
    return n;
}

PixelMask &PixelMask::operator|=(const PixelMask &o) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x)
            if (o.get(x, y)) set(x, y);
    return *this;
}

PixelMask &PixelMask::operator&=(const PixelMask &o) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x)
            if (!o.get(x, y)) set(x, y, false);
    return *this;
}

PixelMask PixelMask::minus(const PixelMask &o) const {
    PixelMask r = *this;
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x)
            if (o.get(x, y)) r.set(x, y, false);
    return r;
}

std::string PixelMask::ascii() const {
    std::string s;
    for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x) s += get(x, y) ? '#' : '.';
        s += '\n';
    }
    return s;
}

// Probes the centre and four points 1e-7 away along the axes. If any of them disagrees with the
// centre, the pixel lies on an edge, where rounding could tip the answer, so it is left undecided.
Inside decide(const PointTest &test, long px, long py) {
    double cx = double(px), cy = double(py);
    bool c = test(cx, cy);
    const double e = 1e-7;
    if (test(cx + e, cy) != c || test(cx - e, cy) != c || test(cx, cy + e) != c ||
        test(cx, cy - e) != c)
        return Inside::undecided;
    return c ? Inside::yes : Inside::no;
}

ModelMasks modelOf(int width, int height, const PointTest &test) {
    ModelMasks m{PixelMask(width, height), PixelMask(width, height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Inside in = decide(test, x, y);
            if (in == Inside::yes) m.in.set(x, y);
            if (in == Inside::undecided) m.undecided.set(x, y);
        }
    return m;
}

namespace {

::testing::AssertionResult compare(const PixelMask &drawn, const PixelMask &want,
                                   const PixelMask *ignore) {
    std::ostringstream out;
    int bad = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            if (ignore && ignore->get(x, y)) continue;
            if (drawn.get(x, y) == want.get(x, y)) continue;
            // Only the first twelve differences are listed, while bad goes on counting them all
            // for the message.
            if (bad++ < 12) out << " (" << x << "," << y << ")" << (drawn.get(x, y) ? "+" : "-");
        }
    if (bad == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << bad << " pixels differ (+ extra, - missing):" << out.str();
}

}  // namespace

::testing::AssertionResult matchesModel(const PixelMask &drawn, const ModelMasks &model) {
    return compare(drawn, model.in, &model.undecided);
}

::testing::AssertionResult sameMask(const PixelMask &drawn, const PixelMask &want) {
    return compare(drawn, want, nullptr);
}

// Steps one pixel at a time along the longer axis and returns both end points, so a line has dMaj
// + 1 pixels and a zero-length one has a single pixel. From (0,0) to (4,1) the error reaches 4
// after x = 1, so the pixels from x = 2 on have y = 1.
std::vector<Pt> bresenham(Pt a, Pt b) {
    std::vector<Pt> out;
    long dx = b.x - a.x, dy = b.y - a.y;
    bool xMajor = std::labs(dx) >= std::labs(dy);
    long dMaj = std::labs(xMajor ? dx : dy), dMin = std::labs(xMajor ? dy : dx);
    long majStep = (xMajor ? dx : dy) < 0 ? -1 : 1, minStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
    long major = xMajor ? a.x : a.y, minor = xMajor ? a.y : a.x;
    long err = 0;  // 2 * dMaj * (distance of the true line from minor, towards b)
    for (long i = 0; i <= dMaj; ++i, major += majStep) {
        out.push_back(xMajor ? Pt{major, minor} : Pt{minor, major});
        err += 2 * dMin;
        // Half a pixel off or more: step (a tie goes towards b).
        if (err >= dMaj && dMaj > 0) minor += minStep, err -= 2 * dMaj;
    }
    return out;
}

// Drops each segment's last pixel because the next segment starts on it. The final one is kept
// only if capNotLast is off and the path is not closed, since a closed path has already drawn that
// point. Positions run on across joints: for (0,0), (3,0), (3,2) the second segment starts at
// position 3.
std::vector<PathPixel> zeroPathPixels(const std::vector<Pt> &path, bool capNotLast) {
    std::vector<PathPixel> out;
    bool closed = path.size() > 2 && path.front().x == path.back().x &&
                  path.front().y == path.back().y;
    long pos = 0;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        std::vector<Pt> px = bresenham(path[i], path[i + 1]);
        bool last = i + 2 == path.size();
        size_t n = px.size() - ((last && !capNotLast && !closed) ? 0 : 1);
        for (size_t k = 0; k < n; ++k) out.push_back({px[k], pos + long(k)});
        pos += long(px.size()) - 1;
    }
    return out;
}

PixelMask zeroPolylineModel(int w, int h, const std::vector<Pt> &path, bool capNotLast) {
    PixelMask m(w, h);
    for (const PathPixel &p : zeroPathPixels(path, capNotLast)) m.set(p.at.x, p.at.y);
    return m;
}

PixelMask zeroPolylineXorModel(int w, int h, const std::vector<Pt> &path, bool capNotLast) {
    PixelMask m(w, h);
    // Each visit toggles the pixel, so one that the path crosses twice ends up clear, as with a
    // GXxor drawing.
    for (const PathPixel &p : zeroPathPixels(path, capNotLast))
        m.set(p.at.x, p.at.y, !m.get(p.at.x, p.at.y));
    return m;
}

DashMasks zeroDashModel(int w, int h, const std::vector<Pt> &path, bool capNotLast,
                        const std::vector<int> &dashList, int offset, bool doubleDash) {
    DashMasks m{PixelMask(w, h), PixelMask(w, h)};
    std::vector<int> dashes = dashList;
    // An odd list is repeated once so that even indices are dashes and odd ones gaps throughout:
    // {3} becomes {3, 3}, with a period of 6.
    if (dashes.size() % 2) dashes.insert(dashes.end(), dashList.begin(), dashList.end());
    long period = 0;
    for (int d : dashes) period += d;
    for (const PathPixel &px : zeroPathPixels(path, capNotLast)) {
        bool on = true;
        // A zero period means no dashes, so the line is solid and the modulo is not reached. With
        // {3, 3} and offset 2, position 1 gives 3 and falls in the gap, while position 4 wraps to
        // 0 and is on.
        if (period > 0) {
            long p = (offset + px.pos) % period;
            size_t d = 0;
            while (p >= dashes[d]) p -= dashes[d++];
            on = d % 2 == 0;
        }
        // The pixel shows the dash drawn last; odd dashes of LineOnOffDash
        // draw nothing.
        (on ? m.on : m.off).set(px.at.x, px.at.y);
        // A gap of an on-off line leaves an earlier on mark in place, so such a pixel can be set
        // in both masks.
        if (on || doubleDash) (on ? m.off : m.on).set(px.at.x, px.at.y, false);
    }
    return m;
}

bool insidePolygon(const std::vector<Pt> &poly, int rule, double x, double y) {
    // Crossings of the ray from the point to the left, an edge counted
    // when it spans the point's row half-open (top in, bottom out) and
    // crosses at or left of the point.  Coordinates are pixel centres:
    // doubled they are integers, so the comparison is exact.
    long X = std::lround(2 * x), Y = std::lround(2 * y);
    int winding = 0, crossings = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        Pt a = poly[i], b = poly[(i + 1) % poly.size()];
        long ay = 2 * a.y, by = 2 * b.y;
        if (ay == by) continue;
        // The direction is taken before the swap below, which orders the edge top to bottom and
        // would lose it.
        int dir = ay < by ? 1 : -1;
        if (ay > by) std::swap(a, b), std::swap(ay, by);
        if (!(ay <= Y && Y < by)) continue;
        // x of the edge at Y, doubled: 2 a.x + (Y - ay) (b.x - a.x) / (b.y - a.y)
        long num = 2 * a.x * (by - ay) + (Y - ay) * 2 * (b.x - a.x);
        long den = by - ay;  // > 0
        // Multiplying by the positive den avoids a division. For a square from 0 to 4, a point on
        // the left edge counts one crossing and is inside; one on the right edge counts two that
        // cancel, and is outside.
        if (num <= X * den) crossings++, winding += dir;
    }
    return rule == EvenOddRule ? (crossings % 2) == 1 : winding != 0;
}

double distanceToSegment(double x, double y, double ax, double ay, double bx, double by) {
    double dx = bx - ax, dy = by - ay;
    double len2 = dx * dx + dy * dy;
    // Clamping t to 0..1 measures to the nearer end point when the foot of the perpendicular falls
    // outside the segment. A zero-length segment uses its start point.
    double t = len2 == 0 ? 0 : std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// Scales by the two radii first, so the result is the angle on the ellipse's parameter circle, not
// the geometric one. Subtracting y from cy makes angles grow counterclockwise on a y-down screen;
// the result is brought up from negative values by a full turn.
double arcAngle(const xArc &arc, double x, double y) {
    double cx = arc.x + arc.width / 2.0, cy = arc.y + arc.height / 2.0;
    double t = std::atan2((cy - y) / (arc.height / 2.0), (x - cx) / (arc.width / 2.0));
    return t < 0 ? t + 2 * M_PI : t;
}

// Arc angles are in 1/64 degree. A negative extent is turned into a positive one from the other
// end, and the difference is wrapped into one turn: start 270, extent 180 and t at 45 degrees give
// -225, then 135, which is on the sweep.
bool onSweep(const xArc &arc, double t) {
    double a1 = arc.angle1 / 64.0 * M_PI / 180, ext = arc.angle2 / 64.0 * M_PI / 180;
    if (ext < 0) a1 += ext, ext = -ext;
    if (ext >= 2 * M_PI) return true;
    double d = std::fmod(t - a1, 2 * M_PI);
    if (d < 0) d += 2 * M_PI;
    return d <= ext;
}

void DrawingFixture::SetUp() {
    // The base fixture must run first, since the window is created on the screen it adds.
    ServerFixture::SetUp();
    server::WindowAttributes attrs;
    attrs.backgroundPixel = kPaper;
    win = server::CreateWindow(screen->root, kWinX, kWinY, kWinW, kWinH, 0, InputOutput, attrs);
    ASSERT_NE(win, nullptr);
    server::MapWindow(win);
    server::GCValues v;
    v.foreground = kInk;
    v.background = kBack;
    gc = makeGC(draw(), GCForeground | GCBackground, v);
    ASSERT_NE(gc, nullptr);
    validate();
}

void DrawingFixture::TearDown() {
    // The GC goes before the base class resets the server it came from; it is null when SetUp
    // stopped early.
    if (gc) server::FreeGC(gc);
    gc = nullptr;
    ServerFixture::TearDown();
}

void DrawingFixture::change(uint32_t mask, const server::GCValues &values) {
    ASSERT_TRUE(server::ChangeGC(gc, mask, values));
    // Validates again so that the next drawing call uses the changed GC state; clipTo does the
    // same after setting its rectangles.
    validate();
}

void DrawingFixture::clipTo(const std::vector<xRectangle> &rects) {
    server::SetClipRects(gc, 0, 0, rects);
    validate();
}

PixelMask DrawingFixture::clipMask(const std::vector<xRectangle> &rects) const {
    PixelMask m(kWinW, kWinH);
    for (const xRectangle &r : rects)
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x) m.set(x, y);
    return m;
}

std::vector<uint8_t> DrawingFixture::windowPixels() const {
    std::vector<uint8_t> out;
    for (int y = 0; y < kWinH; ++y)
        for (int x = 0; x < kWinW; ++x) out.push_back(pixel(x, y));
    return out;
}

uint8_t DrawingFixture::pixel(int x, int y) const {
    return server::FrameBufferPixel(screen, kWinX + x, kWinY + y);
}

PixelMask DrawingFixture::pixelsEqual(uint8_t v) const {
    PixelMask m(kWinW, kWinH);
    for (int y = 0; y < kWinH; ++y)
        for (int x = 0; x < kWinW; ++x)
            if (pixel(x, y) == v) m.set(x, y);
    return m;
}

// Counts nonzero pixels outside the window, which shows drawing that escaped it. This relies on
// the rest of the screen holding 0.
int DrawingFixture::strayPixels() const {
    int n = 0;
    for (int y = 0; y < screen->height; ++y)
        for (int x = 0; x < screen->width; ++x) {
            bool inWin = x >= kWinX && x < kWinX + kWinW && y >= kWinY && y < kWinY + kWinH;
            if (!inWin && server::FrameBufferPixel(screen, x, y) != 0) ++n;
        }
    return n;
}

// Writes straight into the frame buffer's memory, one byte per pixel and devKind bytes per row, so
// neither the GC nor its clip affects the fill.
void DrawingFixture::paintWindow(uint8_t v) {
    PixmapPtr fb = server::FrameBuffer(screen);
    auto *bytes = static_cast<uint8_t *>(fb->devPrivate);
    for (int y = 0; y < kWinH; ++y)
        for (int x = 0; x < kWinW; ++x)
            bytes[size_t(kWinY + y) * size_t(fb->devKind) + size_t(kWinX + x)] = v;
}

}  // namespace em8::test
