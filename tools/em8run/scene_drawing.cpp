// Scene drawing requests.  Each validates its GC against the drawable and
// calls the GC's operation, as a server's dispatch layer does.  Request
// coordinates are in the drawable's space; they are checked to stay within
// 16 bits once the drawable's screen origin is added, and every request's
// work is estimated and charged against the scene's budget.
#include <algorithm>
#include <cstdlib>

#include "scene_error.h"
#include "scene_state.h"

namespace em8run {
namespace srv = em8::server;

namespace {

constexpr int64_t kInt16Min = -32768;
constexpr int64_t kInt16Max = 32767;

// Reads request coordinates and checks them against the drawable.
class Coords {
public:
    // For a window the origin is its screen position; a pixmap has none, so 0 is used. The margin
    // is how far drawing may reach beyond a given coordinate on either side. The arguments are
    // held by reference and must outlive this object.
    Coords(const SceneArgs &a, DrawablePtr pDraw, int64_t margin)
        : a_(a), ox_(pDraw->type == DRAWABLE_PIXMAP ? 0 : pDraw->x),
          oy_(pDraw->type == DRAWABLE_PIXMAP ? 0 : pDraw->y), margin_(margin),
          dw_(pDraw->width), dh_(pDraw->height) {}

    int16_t x(size_t i) const { return axis(i, "x", ox_); }
    int16_t y(size_t i) const { return axis(i, "y", oy_); }
    // A width or height that, from `start`, stays within 16 bits.
    uint16_t extent(size_t i, const char *what, int16_t start, int64_t origin) const {
        int64_t v = a_.integer(i, what, 0, 65535);
        // Only the upper end needs a test, because v is not negative and start has passed its own
        // check. With origin 100, start 32000 and margin 1, a width of 666 lands on 32767 and
        // passes; 667 is refused.
        if (origin + start + v + margin_ > kInt16Max)
            throw RunError(std::string(what) + " " + a_.text(i) +
                           " reaches outside the 16-bit coordinate space");
        return static_cast<uint16_t>(v);
    }
    uint16_t width(size_t i, int16_t x0) const { return extent(i, "width", x0, ox_); }
    uint16_t height(size_t i, int16_t y0) const { return extent(i, "height", y0, oy_); }
    int16_t angle(size_t i) const {
        return static_cast<int16_t>(a_.integer(i, "angle", kInt16Min, kInt16Max));
    }

    // Pixel work of something w by h, clipped by the drawable, plus rows.
    int64_t area(int64_t w, int64_t h) const {
        // 1000 by 10 on a 200 by 100 drawable costs 200 * 10 + 10 + 1 = 2011. The added h is not
        // clipped, so a tall shape pays for its rows even where they miss the drawable.
        return std::min<int64_t>(w, dw_) * std::min<int64_t>(h, dh_) + h + 1;
    }
    int64_t drawableArea() const { return int64_t{dw_} * dh_; }
    int64_t originX() const { return ox_; }
    int64_t originY() const { return oy_; }

    // A point given relative to the previous one: the running position
    // must stay within 16 bits.
    int16_t absolute(int64_t value, int64_t origin, const char *what) const {
        // The sums are made in 64 bits, so they can't wrap before the test. The origin takes part
        // only in the test: the value returned is still relative to the drawable. Several callers
        // use this purely as a check and drop the result.
        if (value - margin_ + origin < kInt16Min || value + margin_ + origin > kInt16Max)
            throw RunError(std::string(what) + " " + std::to_string(value) +
                           " outside the 16-bit coordinate space");
        return static_cast<int16_t>(value);
    }

private:
    int16_t axis(size_t i, const char *what, int64_t origin) const {
        int64_t v = a_.integer(i, what, kInt16Min, kInt16Max);
        return absolute(v, origin, what);
    }

    const SceneArgs &a_;
    int64_t ox_, oy_, margin_;
    int64_t dw_, dh_;
};

size_t itemCount(const SceneArgs &a, size_t first, size_t per, const char *usage) {
    // The subtraction is unsigned, so the request must hold at least `first` words. Callers pass 2
    // and have been through drawingTarget(), which demands two. No items at all is accepted and
    // gives 0.
    size_t n = a.count() - first;
    if (n % per)
        throw RunError(a.command() + " takes groups of " + std::to_string(per) + " numbers (" +
                       usage + ")");
    if (n / per > SceneLimits::kMaxItems)
        throw RunError(a.command() + ": too many items (at most " +
                       std::to_string(SceneLimits::kMaxItems) + ")");
    return n / per;
}

int coordMode(SceneArgs &a) {
    std::optional<std::string> mode = a.option("mode");
    if (!mode || *mode == "origin") return CoordModeOrigin;
    if (*mode == "previous") return CoordModePrevious;
    throw RunError("mode must be origin or previous, not '" + *mode + "'");
}

// Points of a points, lines or polygon request; in CoordModePrevious the
// running sum is what must fit.
std::vector<DDXPointRec> readPoints(const SceneArgs &a, const Coords &c, size_t first, int mode,
                                    int64_t &length) {
    size_t n = itemCount(a, first, 2, "X Y");
    std::vector<DDXPointRec> pts(n);
    int64_t px = 0, py = 0;
    length = 0;
    for (size_t i = 0; i < n; ++i) {
        int64_t x = a.integer(first + 2 * i, "x", kInt16Min, kInt16Max);
        int64_t y = a.integer(first + 2 * i + 1, "y", kInt16Min, kInt16Max);
        // In previous mode the first point is absolute and each later one is added to the running
        // position: 10, 5, 5 visits 10, 15 and 20. Only the range check and the length use these
        // sums.
        int64_t ax = mode == CoordModePrevious && i ? px + x : x;
        int64_t ay = mode == CoordModePrevious && i ? py + y : y;
        c.absolute(ax, c.originX(), "x");
        c.absolute(ay, c.originY(), "y");
        // A step costs its longer axis plus one, so going from (0,0) to (10,4) adds 11.
        if (i) length += std::max(std::llabs(ax - px), std::llabs(ay - py)) + 1;
        // Stored as given, not summed: the GC operation receives the mode along with the points
        // and would otherwise add the offsets twice.
        pts[i] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
        px = ax, py = ay;
    }
    return pts;
}

std::vector<xRectangle> readRects(const SceneArgs &a, const Coords &c, size_t first) {
    size_t n = itemCount(a, first, 4, "X Y WIDTH HEIGHT");
    std::vector<xRectangle> rects(n);
    for (size_t i = 0; i < n; ++i) {
        size_t k = first + 4 * i;
        xRectangle &r = rects[i];
        r.x = c.x(k), r.y = c.y(k + 1);
        // The position has to be stored first, since the size is checked starting from r.x and
        // r.y.
        r.width = c.width(k + 2, r.x), r.height = c.height(k + 3, r.y);
    }
    return rects;
}

std::vector<xArc> readArcs(const SceneArgs &a, const Coords &c, size_t first) {
    size_t n = itemCount(a, first, 6, "X Y WIDTH HEIGHT ANGLE1 ANGLE2");
    std::vector<xArc> arcs(n);
    for (size_t i = 0; i < n; ++i) {
        size_t k = first + 6 * i;
        xArc &r = arcs[i];
        r.x = c.x(k), r.y = c.y(k + 1);
        r.width = c.width(k + 2, r.x), r.height = c.height(k + 3, r.y);
        // Angles are not positions, so neither origin nor margin applies. X counts them in 1/64
        // degree, which puts a full circle at 23040, within 16 bits.
        r.angle1 = c.angle(k + 4), r.angle2 = c.angle(k + 5);
    }
    return arcs;
}

// The text of a text request: a string, or for the 16-bit requests the
// character codes one a word.
std::vector<uint16_t> readText(const SceneArgs &a, size_t first, bool wide) {
    std::vector<uint16_t> chars;
    // A single quoted word is read byte by byte even for a 16-bit request, while a bare word there
    // is a code: "65" in quotes gives the two characters 0x36 and 0x35, and 65 without them gives
    // one character, 65. Reading as unsigned char keeps bytes above 127 from turning into codes
    // such as 0xFFE9.
    if (a.count() == first + 1 && (a.word(first).quoted || !wide)) {
        for (unsigned char ch : a.text(first)) chars.push_back(ch);
    } else if (wide) {
        for (size_t i = first; i < a.count(); ++i)
            chars.push_back(static_cast<uint16_t>(a.integer(i, "character code", 0, 0xffff)));
    } else {
        throw RunError(a.command() + " takes one string (quote it if it has blanks)");
    }
    if (chars.size() > SceneLimits::kMaxText)
        throw RunError("text longer than " + std::to_string(SceneLimits::kMaxText) + " characters");
    return chars;
}

// Span lists reach the span operations in screen coordinates (the checks
// above made sure the sums fit 16 bits).
void toScreen(std::vector<DDXPointRec> &pts, DrawablePtr pDraw) {
    // The same choice as in Coords, which takes a pixmap's origin as 0; the sums made here are
    // therefore the ones already checked.
    if (pDraw->type == DRAWABLE_PIXMAP) return;
    for (DDXPointRec &p : pts) {
        p.x = static_cast<int16_t>(p.x + pDraw->x);
        p.y = static_cast<int16_t>(p.y + pDraw->y);
    }
}

// Coords applies this on both sides of a coordinate. Width 0 still gives 1, and width 10 gives 11.
int64_t lineMargin(GCPtr pGC) { return int64_t{pGC->lineWidth} + 1; }

}  // namespace

// The common start of requests that name a GC and one drawable. It returns only a pair with the
// same screen and depth, which X requires before a GC is validated against a drawable. It also
// ensures that two words exist, which the readers starting at index 2 rely on.
Scene::Target Scene::drawingTarget(SceneArgs &a) {
    a.expectAtLeast(2, "GC DRAWABLE ...");
    GCPtr pGC = gcArg(a.text(0));
    DrawablePtr pDraw = drawableArg(a.text(1), true);
    if (pDraw->pScreen != pGC->pScreen)
        throw RunError("GC '" + a.text(0) + "' and '" + a.text(1) + "' are on different screens");
    if (pDraw->depth != pGC->depth)
        throw RunError("wrong depth: '" + a.text(1) + "' has depth " + std::to_string(pDraw->depth) +
                       ", GC '" + a.text(0) + "' depth " + std::to_string(pGC->depth));
    return {pGC, pDraw};
}

// The order here is shared by the other requests: parse and check, charge the work, validate the
// GC, draw, count. A request that throws during the checks has drawn nothing, and one that throws
// at any step is not counted. Validation comes right before the operation because it can replace
// the ops table that the next line reads.
void Scene::cmdPoints(SceneArgs &a) {
    int mode = coordMode(a);
    auto [pGC, pDraw] = drawingTarget(a);
    Coords c(a, pDraw, 0);
    int64_t length;
    std::vector<DDXPointRec> pts = readPoints(a, c, 2, mode, length);
    addWork(static_cast<int64_t>(pts.size()) + 1);
    srv::ValidateGC(pDraw, pGC);
    pGC->ops->PolyPoint(pDraw, pGC, mode, static_cast<int>(pts.size()), pts.data());
    countRequest("points");
}

void Scene::cmdLines(SceneArgs &a) {
    int mode = coordMode(a);
    auto [pGC, pDraw] = drawingTarget(a);
    Coords c(a, pDraw, lineMargin(pGC));
    int64_t length;
    std::vector<DDXPointRec> pts = readPoints(a, c, 2, mode, length);
    // Steps along the path, plus the pixels a wide line covers (at most
    // the drawable a joint).
    const int64_t lw = pGC->lineWidth, joints = static_cast<int64_t>(pts.size());
    // For two points 100 apart with width 4, length is 101, so the charge is 101 + 2 * 5 + 505 + 1
    // = 617 on a large drawable. On a 10 by 10 one the covered part is capped at 2 * 100, giving
    // 312.
    addWork(length + joints * (lw + 1) + std::min(length * (lw + 1), c.drawableArea() * joints) + 1);
    srv::ValidateGC(pDraw, pGC);
    pGC->ops->Polylines(pDraw, pGC, mode, static_cast<int>(pts.size()), pts.data());
    countRequest("lines");
}

void Scene::cmdSegments(SceneArgs &a) {
    auto [pGC, pDraw] = drawingTarget(a);
    Coords c(a, pDraw, lineMargin(pGC));
    size_t n = itemCount(a, 2, 4, "X1 Y1 X2 Y2");
    std::vector<xSegment> segs(n);
    int64_t work = 1, lw = pGC->lineWidth;
    for (size_t i = 0; i < n; ++i) {
        size_t k = 2 + 4 * i;
        segs[i] = {c.x(k), c.y(k + 1), c.x(k + 2), c.y(k + 3)};
        // The differences are computed as int, so two 16-bit ends as far apart as 65535 don't
        // overflow. From (0,0) to (30,-40) the length is 40; with line width 0 that costs 41 for
        // the path plus 42 for the area, 83 in all.
        int64_t len = std::max(std::abs(segs[i].x2 - segs[i].x1), std::abs(segs[i].y2 - segs[i].y1));
        work += len + lw + 1 + c.area(len + lw, lw + 1);
    }
    addWork(work);
    srv::ValidateGC(pDraw, pGC);
    pGC->ops->PolySegment(pDraw, pGC, static_cast<int>(n), segs.data());
    countRequest("segments");
}

void Scene::cmdRectangles(SceneArgs &a) {
    auto [pGC, pDraw] = drawingTarget(a);
    Coords c(a, pDraw, lineMargin(pGC));
    std::vector<xRectangle> rects = readRects(a, c, 2);
    int64_t work = 1, lw = pGC->lineWidth;
    // Outline, four corners of line width, then the bounding area. A 20 by 10 rectangle with width
    // 2 costs 60 + 12 + 277 = 349 when the drawable doesn't clip it.
    for (const xRectangle &r : rects)
        work += 2 * (r.width + r.height) + 4 * (lw + 1) + c.area(r.width + lw, r.height + lw);
    addWork(work);
    srv::ValidateGC(pDraw, pGC);
    pGC->ops->PolyRectangle(pDraw, pGC, static_cast<int>(rects.size()), rects.data());
    countRequest("rectangles");
}

void Scene::cmdArcs(SceneArgs &a) {
    auto [pGC, pDraw] = drawingTarget(a);
    Coords c(a, pDraw, lineMargin(pGC));
    std::vector<xArc> arcs = readArcs(a, c, 2);
    int64_t work = 1, lw = pGC->lineWidth;
    // The path of an arc is charged at twice the outline of its box, and the area as for a
    // rectangle grown by the line width. The angles don't lower the charge, so a short arc costs
    // as much as a full ellipse.
    for (const xArc &r : arcs)
        work += 4 * (r.width + r.height + lw + 1) + c.area(r.width + lw, r.height + lw);
    addWork(work);
    srv::ValidateGC(pDraw, pGC);
    pGC->ops->PolyArc(pDraw, pGC, static_cast<int>(arcs.size()), arcs.data());
    countRequest("arcs");
}

void Scene::cmdPolygon(SceneArgs &a) {
    int mode = coordMode(a);
    std::optional<std::string> shapeText = a.option("shape");
    // Complex promises nothing about the outline, so it holds for any polygon. The other two are
    // hints that are passed on without checking them against the points.
    int shape = Complex;
    if (shapeText) {
        if (*shapeText == "complex") shape = Complex;
        else if (*shapeText == "nonconvex") shape = Nonconvex;
        else if (*shapeText == "convex") shape = Convex;
        else throw RunError("shape must be complex, nonconvex or convex, not '" + *shapeText + "'");
    }
    auto [pGC, pDraw] = drawingTarget(a);
    Coords c(a, pDraw, 1);
    int64_t length;
    std::vector<DDXPointRec> pts = readPoints(a, c, 2, mode, length);
    // Tighter than the general item limit's own test, because the charge below multiplies points
    // by rows.
    if (pts.size() > 4096) throw RunError("polygon with more than 4096 points");
    int64_t minY = 0, maxY = 0, y = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        // The points hold offsets in previous mode, so the absolute y is rebuilt here: 5, 10, -3
        // gives 5, 15, 12, and thus 11 rows. With no points the extremes stay 0 and rows is 1.
        y = mode == CoordModePrevious && i ? y + pts[i].y : pts[i].y;
        if (i == 0 || y < minY) minY = y;
        if (i == 0 || y > maxY) maxY = y;
    }
    int64_t rows = maxY - minY + 1;
    // Three points over 11 rows on a 100 by 100 drawable cost 33 + 10000 + 1 = 10034. The whole
    // drawable is charged however small the polygon is.
    addWork(static_cast<int64_t>(pts.size()) * rows + c.drawableArea() + 1);
    srv::ValidateGC(pDraw, pGC);
    pGC->ops->FillPolygon(pDraw, pGC, shape, mode, static_cast<int>(pts.size()), pts.data());
    countRequest("polygon");
}

void Scene::cmdFillRectangles(SceneArgs &a) {
    auto [pGC, pDraw] = drawingTarget(a);
    Coords c(a, pDraw, 0);
    std::vector<xRectangle> rects = readRects(a, c, 2);
    int64_t work = 1;
    // Overlapping rectangles are each charged in full. One of zero width still costs its height
    // plus one.
    for (const xRectangle &r : rects) work += c.area(r.width, r.height);
    addWork(work);
    srv::ValidateGC(pDraw, pGC);
    pGC->ops->PolyFillRect(pDraw, pGC, static_cast<int>(rects.size()), rects.data());
    countRequest("fill-rectangles");
}

void Scene::cmdFillArcs(SceneArgs &a) {
    auto [pGC, pDraw] = drawingTarget(a);
    Coords c(a, pDraw, 1);
    std::vector<xArc> arcs = readArcs(a, c, 2);
    int64_t work = 1;
    for (const xArc &r : arcs) work += 2 * (r.width + r.height + 1) + c.area(r.width, r.height);
    addWork(work);
    srv::ValidateGC(pDraw, pGC);
    pGC->ops->PolyFillArc(pDraw, pGC, static_cast<int>(arcs.size()), arcs.data());
    countRequest("fill-arcs");
}

namespace {

// Known only in this file, which is why drawText() takes the kind as an int and casts it back.
enum class TextKind { Poly8, Image8, Poly16, Image16 };

// Text is drawn from the baseline origin; glyphs reach at most the font's
// bounds on either side, which must stay within 16 bits too.
struct TextBounds {
    int64_t advance, left, ascent, descent;
};

TextBounds textBounds(GCPtr pGC) {
    FontPtr f = pGC->font;
    // Without a font the estimate and the range checks still need sizes, so fixed ones are used.
    if (!f) return {32, 32, 32, 32};
    // The advance is at least 1, so each character costs something, and it covers the right
    // bearing so that the last glyph's ink is included. A left bearing is negative when ink lies
    // left of the origin: -3 gives a reach of 3, while 2 gives 0.
    return {std::max<int64_t>({1, f->maxbounds.characterWidth, f->maxbounds.rightSideBearing}),
            std::max<int64_t>(0, -f->minbounds.leftSideBearing),
            std::max<int64_t>({0, f->ascent, f->maxbounds.ascent}),
            std::max<int64_t>({0, f->descent, f->maxbounds.descent})};
}

}  // namespace

void Scene::drawText(SceneArgs &a, int kind) {
    const bool wide = kind == static_cast<int>(TextKind::Poly16) ||
                      kind == static_cast<int>(TextKind::Image16);
    auto [pGC, pDraw] = drawingTarget(a);
    // 16-bit text may be spread over many words, one code each; 8-bit text is exactly one word.
    if (wide) a.expectAtLeast(5, "GC DRAWABLE X Y STRING-or-CODES");
    else a.expectCount(5, "GC DRAWABLE X Y STRING");
    Coords c(a, pDraw, 0);
    int16_t x = c.x(2), y = c.y(3);
    std::vector<uint16_t> codes = readText(a, 4, wide);
    TextBounds b = textBounds(pGC);
    const int64_t n = static_cast<int64_t>(codes.size());
    // Coords has margin 0 here, so the reach of the glyphs is tested explicitly. At x = 100 with a
    // left reach of 2 and ten characters of advance 8, the edges tested are 98 and 180.
    c.absolute(int64_t{x} - b.left, c.originX(), "text left edge");
    c.absolute(int64_t{x} + n * b.advance, c.originX(), "text right edge");
    c.absolute(int64_t{y} - b.ascent, c.originY(), "text top");
    c.absolute(int64_t{y} + b.descent, c.originY(), "text bottom");
    addWork(n * b.advance * (b.ascent + b.descent + 1) + 1);
    // Both forms are built, but the narrow one is used only by the 8-bit kinds, whose codes came
    // from single bytes and so lose nothing.
    std::string chars(codes.begin(), codes.end());
    std::vector<unsigned short> chars16(codes.begin(), codes.end());
    const int count = static_cast<int>(n);
    srv::ValidateGC(pDraw, pGC);
    switch (static_cast<TextKind>(kind)) {
    case TextKind::Poly8:
        pGC->ops->PolyText8(pDraw, pGC, x, y, count, chars.data());
        countRequest("text");
        break;
    case TextKind::Image8:
        pGC->ops->ImageText8(pDraw, pGC, x, y, count, chars.data());
        countRequest("image-text");
        break;
    case TextKind::Poly16:
        pGC->ops->PolyText16(pDraw, pGC, x, y, count, chars16.data());
        countRequest("text16");
        break;
    case TextKind::Image16:
        pGC->ops->ImageText16(pDraw, pGC, x, y, count, chars16.data());
        countRequest("image-text16");
        break;
    }
}

void Scene::cmdText(SceneArgs &a) { drawText(a, static_cast<int>(TextKind::Poly8)); }
void Scene::cmdImageText(SceneArgs &a) { drawText(a, static_cast<int>(TextKind::Image8)); }
void Scene::cmdText16(SceneArgs &a) { drawText(a, static_cast<int>(TextKind::Poly16)); }
void Scene::cmdImageText16(SceneArgs &a) { drawText(a, static_cast<int>(TextKind::Image16)); }

void Scene::cmdPutImage(SceneArgs &a) {
    std::optional<int64_t> leftPad = a.optionInteger("left-pad", 0, 31);
    auto [pGC, pDraw] = drawingTarget(a);
    a.expectCount(5, "GC DRAWABLE X Y IMAGE");
    Coords c(a, pDraw, 0);
    int16_t x = c.x(2), y = c.y(3);
    SceneObject &img = pixmapArg(a.text(4));
    const size_t w = static_cast<size_t>(img.width), h = static_cast<size_t>(img.height);
    c.absolute(int64_t{x} + img.width, c.originX(), "image right edge");
    c.absolute(int64_t{y} + img.height, c.originY(), "image bottom edge");
    std::vector<char> data;
    int format, depth;
    int pad = static_cast<int>(leftPad.value_or(0));
    if (img.depth == 8) {
        // The test is on the option being present, not on its value, so left-pad=0 is refused here
        // too.
        if (leftPad) throw RunError("left-pad belongs to depth-1 images");
        // ZPixmap: a byte a pixel, rows padded to 32 bits.
        const size_t stride = (w + 3) / 4 * 4;
        // A width of 5 gives rows of 8 bytes. The zero fill covers the three padding bytes that
        // the row copy doesn't write.
        data.assign(stride * h, 0);
        for (size_t r = 0; r < h; ++r)
            std::copy_n(img.values.begin() + static_cast<std::ptrdiff_t>(r * w), w,
                        data.begin() + static_cast<std::ptrdiff_t>(r * stride));
        format = ZPixmap, depth = 8;
    } else {
        // XYBitmap: bit (leftPad + x) of each row, least significant first,
        // rows padded to 32 bits.
        const size_t bits = w + static_cast<size_t>(pad);
        // The left pad takes up room in the row: 20 pixels after a pad of 15 are 35 bits, so each
        // row needs 8 bytes instead of 4.
        const size_t stride = (bits + 31) / 32 * 4;
        data.assign(stride * h, 0);
        for (size_t r = 0; r < h; ++r)
            for (size_t i = 0; i < w; ++i)
                if (img.values[r * w + i]) {
                    // With a pad of 10, pixel 0 is bit 10, which is mask 4 in byte 1. Bits of
                    // clear pixels and of the pad stay 0 from the fill.
                    size_t bit = i + static_cast<size_t>(pad);
                    data[r * stride + (bit >> 3)] |= static_cast<char>(1u << (bit & 7));
                }
        // The image depth is 1 whatever the drawable's depth: X paints set bits of an XYBitmap in
        // the GC's foreground and clear bits in its background.
        format = XYBitmap, depth = 1;
    }
    addWork(c.area(img.width, img.height));
    srv::ValidateGC(pDraw, pGC);
    pGC->ops->PutImage(pDraw, pGC, depth, x, y, img.width, img.height, pad, format, data.data());
    countRequest("put-image");
}

void Scene::cmdCopyArea(SceneArgs &a) {
    // Two drawables are named, so drawingTarget() doesn't fit and its screen and depth checks are
    // made here for both.
    a.expectCount(9, "GC SOURCE DESTINATION SRC-X SRC-Y WIDTH HEIGHT DST-X DST-Y");
    GCPtr pGC = gcArg(a.text(0));
    DrawablePtr pSrc = drawableArg(a.text(1), true);
    DrawablePtr pDst = drawableArg(a.text(2), true);
    if (pSrc->pScreen != pGC->pScreen || pDst->pScreen != pGC->pScreen)
        throw RunError("copy-area: the GC and both drawables must be on one screen");
    if (pSrc->depth != pGC->depth || pDst->depth != pGC->depth)
        throw RunError("wrong depth: copy-area copies between depth-8 drawables");
    // Source and destination can have different origins, so each gets its own checker.
    Coords cs(a, pSrc, 0), cd(a, pDst, 0);
    int16_t sx = cs.x(3), sy = cs.y(4);
    uint16_t w = cs.width(5, sx), h = cs.height(6, sy);
    int16_t dx = cd.x(7), dy = cd.y(8);
    // The size was checked from the source position only; the same size must also fit from the
    // destination position.
    cd.absolute(int64_t{dx} + w, cd.originX(), "destination right edge");
    cd.absolute(int64_t{dy} + h, cd.originY(), "destination bottom edge");
    addWork(cd.area(w, h));
    srv::ValidateGC(pDst, pGC);
    RegionPtr exposed = pGC->ops->CopyArea(pSrc, pDst, pGC, sx, sy, w, h, dx, dy);
    // CopyArea may return a region of exposed parts, or null. Nothing here uses it, and it belongs
    // to the caller, so it is freed.
    if (exposed) miRegionDestroy(exposed);
    countRequest("copy-area");
}

void Scene::cmdCopyPlane(SceneArgs &a) {
    a.expectCount(10, "GC SOURCE DESTINATION SRC-X SRC-Y WIDTH HEIGHT DST-X DST-Y PLANE");
    GCPtr pGC = gcArg(a.text(0));
    DrawablePtr pSrc = drawableArg(a.text(1), true);
    DrawablePtr pDst = drawableArg(a.text(2), true);
    if (pSrc->pScreen != pGC->pScreen || pDst->pScreen != pGC->pScreen)
        throw RunError("copy-plane: the GC and both drawables must be on one screen");
    // Only the destination must match the GC's depth. The source may differ, since just one of its
    // bits per pixel is read; its depth sets the range of the plane below.
    if (pDst->depth != pGC->depth)
        throw RunError("wrong depth: copy-plane draws on depth-8 drawables");
    Coords cs(a, pSrc, 0), cd(a, pDst, 0);
    int16_t sx = cs.x(3), sy = cs.y(4);
    uint16_t w = cs.width(5, sx), h = cs.height(6, sy);
    int16_t dx = cd.x(7), dy = cd.y(8);
    cd.absolute(int64_t{dx} + w, cd.originX(), "destination right edge");
    cd.absolute(int64_t{dy} + h, cd.originY(), "destination bottom edge");
    int64_t plane = a.integer(9, "plane", 1, (int64_t{1} << pSrc->depth) - 1);
    // A power of two shares no bit with the number below it: 8 & 7 is 0 and passes, 12 & 11 is 8
    // and is refused. For a depth-1 source the range leaves only plane 1.
    if (plane & (plane - 1)) throw RunError("plane " + a.text(9) + " is not a single bit");
    addWork(cd.area(w, h));
    srv::ValidateGC(pDst, pGC);
    RegionPtr exposed = pGC->ops->CopyPlane(pSrc, pDst, pGC, sx, sy, w, h, dx, dy,
                                            static_cast<uint32_t>(plane));
    if (exposed) miRegionDestroy(exposed);
    countRequest("copy-plane");
}

void Scene::cmdFillSpans(SceneArgs &a) {
    // Must come first: it takes the word out of the positional list, which would otherwise upset
    // the groups of three that itemCount() expects.
    bool sorted = a.flag("sorted");
    auto [pGC, pDraw] = drawingTarget(a);
    Coords c(a, pDraw, 0);
    size_t n = itemCount(a, 2, 3, "X Y WIDTH");
    std::vector<DDXPointRec> pts(n);
    std::vector<int> widths(n);
    int64_t work = 1;
    for (size_t i = 0; i < n; ++i) {
        size_t k = 2 + 3 * i;
        pts[i] = {c.x(k), c.y(k + 1)};
        widths[i] = c.width(k + 2, pts[i].x);
        work += c.area(widths[i], 1);
    }
    addWork(work);
    // Span operations take screen coordinates, as the drawing layer passes them.
    toScreen(pts, pDraw);
    srv::ValidateGC(pDraw, pGC);
    // `sorted` tells the operation that the spans are in y order. It is the scene's word, passed
    // on without a check.
    pGC->ops->FillSpans(pDraw, pGC, static_cast<int>(n), pts.data(), widths.data(), sorted);
    countRequest("fill-spans");
}

void Scene::cmdSetSpans(SceneArgs &a) {
    bool sorted = a.flag("sorted");
    auto [pGC, pDraw] = drawingTarget(a);
    Coords c(a, pDraw, 0);
    size_t n = itemCount(a, 2, 3, "X Y PIXELS");
    std::vector<DDXPointRec> pts(n);
    std::vector<int> widths(n);
    // Each span's pixels start on a 32-bit boundary of the source.
    std::vector<char> source;
    int64_t work = 1;
    for (size_t i = 0; i < n; ++i) {
        size_t k = 2 + 3 * i;
        pts[i] = {c.x(k), c.y(k + 1)};
        const std::string &hex = a.text(k + 2);
        // Each pixel takes two digits, so an odd count is refused, and an empty span is too.
        if (hex.empty() || hex.size() % 2 || hex.size() / 2 > 4096)
            throw RunError("span pixels '" + hex + "' must be 1 to 4096 pixels of two hex digits");
        size_t width = hex.size() / 2;
        c.absolute(int64_t{pts[i].x} + static_cast<int64_t>(width), c.originX(), "span end");
        size_t at = source.size();
        // Offsets are used because growing the vector can move it. A span of 5 pixels takes 8
        // bytes, so the next one starts 8 further on, and the gap is zero.
        source.resize(at + (width + 3) / 4 * 4, 0);
        for (size_t p = 0; p < width; ++p) {
            // The prefix makes the two digits read as hex, so "1f" gives 31; two digits can't
            // exceed 255 and fit one byte.
            std::optional<int64_t> v = parseInteger("0x" + hex.substr(2 * p, 2));
            if (!v) throw RunError("span pixels '" + hex + "' are not hex");
            source[at + p] = static_cast<char>(*v);
        }
        widths[i] = static_cast<int>(width);
        work += c.area(widths[i], 1);
    }
    addWork(work);
    toScreen(pts, pDraw);
    srv::ValidateGC(pDraw, pGC);
    pGC->ops->SetSpans(pDraw, pGC, source.data(), pts.data(), widths.data(), static_cast<int>(n),
                       sorted);
    countRequest("set-spans");
}

void Scene::cmdPushPixels(SceneArgs &a) {
    // The bitmap stands between the GC and the drawable, so the pair is looked up and checked here
    // instead of in drawingTarget().
    a.expectCount(7, "GC BITMAP DRAWABLE WIDTH HEIGHT X Y");
    GCPtr pGC = gcArg(a.text(0));
    SceneObject &bitmap = pixmapArg(a.text(1));
    if (bitmap.depth != 1) throw RunError("wrong depth: push-pixels takes a depth-1 bitmap");
    DrawablePtr pDraw = drawableArg(a.text(2), true);
    if (pDraw->pScreen != pGC->pScreen || bitmap.pixmap->drawable.pScreen != pGC->pScreen)
        throw RunError("push-pixels: the GC, bitmap and drawable must be on one screen");
    if (pDraw->depth != pGC->depth) throw RunError("wrong depth: push-pixels draws on depth 8");
    Coords c(a, pDraw, 0);
    // The bitmap's own size is the upper bound, so the operation is never asked for bits beyond
    // it, and a size of 0 is refused. The position is read afterwards, and the far edges are then
    // checked against the 16-bit space.
    int64_t w = a.integer(3, "width", 1, bitmap.width);
    int64_t h = a.integer(4, "height", 1, bitmap.height);
    int16_t x = c.x(5), y = c.y(6);
    c.absolute(x + w, c.originX(), "right edge");
    c.absolute(y + h, c.originY(), "bottom edge");
    addWork(c.area(w, h));
    srv::ValidateGC(pDraw, pGC);
    pGC->ops->PushPixels(pGC, bitmap.pixmap, pDraw, static_cast<int>(w), static_cast<int>(h), x, y);
    countRequest("push-pixels");
}

}  // namespace em8run
