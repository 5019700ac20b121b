#include "xvfb/shape_table.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace em8::test {
namespace {

// Protocol values (the table must not depend on either side's headers).
enum : int { GXcopy = 3, GXxor = 6 };
enum : int { LineSolid = 0, LineOnOffDash = 1, LineDoubleDash = 2 };
enum : int { CapNotLast = 0, CapButt = 1, CapRound = 2, CapProjecting = 3 };
enum : int { JoinMiter = 0, JoinRound = 1, JoinBevel = 2 };
enum : int { EvenOddRule = 0, WindingRule = 1 };
enum : int { ArcChord = 0, ArcPieSlice = 1 };
enum : int { Complex = 0, Nonconvex = 1, Convex = 2 };
enum : int { CoordModeOrigin = 0, CoordModePrevious = 1 };

constexpr int W = kTableWidth, H = kTableHeight;

using Kind = DrawRequest::Kind;

class Table {
public:
    std::vector<ShapeCase> cases;

    void add(const std::string &kind, DrawRequest r) { cases.push_back({kind, {std::move(r)}}); }
    void add(const std::string &kind, std::vector<DrawRequest> rs) {
        cases.push_back({kind, std::move(rs)});
    }
};

DrawRequest request(Kind kind, std::vector<int> values, std::string label) {
    DrawRequest r;
    r.kind = kind;
    r.values = std::move(values);
    r.label = std::move(label);
    return r;
}

// count random points (x, y, x, y, ...) over the drawable and a margin
// around it.
std::vector<int> randomPoints(std::mt19937 &rng, int count, int margin) {
    std::uniform_int_distribution<int> x(-margin, W + margin), y(-margin, H + margin);
    std::vector<int> v;
    for (int k = 0; k < count; ++k) v.push_back(x(rng)), v.push_back(y(rng));
    return v;
}

std::string str(int v) {
    return std::to_string(v);
}

// End points around a centre: every octant, and the slopes whose true
// line passes exactly midway between two pixels.
std::vector<std::pair<int, int>> spokes(int radius) {
    std::vector<std::pair<int, int>> out;
    for (int deg = 0; deg < 360; deg += 5) {
        double a = deg * M_PI / 180;
        out.push_back({int(std::lround(radius * std::cos(a))), int(std::lround(radius * std::sin(a)))});
    }
    return out;
}

const std::vector<std::pair<int, int>> kTieSlopes = {
    {2, 1}, {4, 1}, {6, 1}, {4, 2}, {6, 3}, {10, 5}, {6, 5}, {10, 3}, {8, 6}, {1, 1}, {3, 1}, {12, 7},
};

void thinLines(Table &t) {
    // Single lines from a centre, both cap styles.
    for (int radius : {3, 11, 37})
        for (int cap : {CapButt, CapNotLast})
            for (auto [dx, dy] : spokes(radius)) {
                DrawRequest r = request(Kind::polyline, {70, 60, 70 + dx, 60 + dy},
                                        "spoke " + str(dx) + "," + str(dy) + " cap " + str(cap));
                r.capStyle = cap;
                t.add("thin line", r);
            }
    // The slopes with ties, in all eight octants, both ways round.
    for (auto [a, b] : kTieSlopes)
        for (int sx : {1, -1})
            for (int sy : {1, -1})
                for (bool swap : {false, true}) {
                    int dx = sx * (swap ? b : a), dy = sy * (swap ? a : b);
                    for (int k : {1, 3}) {
                        t.add("thin line", request(Kind::polyline, {60, 50, 60 + k * dx, 50 + k * dy},
                                                   "tie " + str(k * dx) + "," + str(k * dy)));
                    }
                }
    // Self-crossing polylines under xor: crossings are drawn as often as
    // they are crossed.
    std::mt19937 rng(13);
    std::uniform_int_distribution<int> n(3, 8);
    for (int i = 0; i < 40; ++i) {
        std::vector<int> v = randomPoints(rng, n(rng), 10);
        DrawRequest r = request(Kind::polyline, v, "xor polyline " + str(i));
        r.function = i % 2 ? GXxor : GXcopy;
        r.foreground = 5;
        r.capStyle = i % 4 < 2 ? CapButt : CapNotLast;
        r.coordMode = CoordModeOrigin;
        t.add("thin line", r);
    }
    // A closed path and a path running back over itself, under xor.
    for (std::vector<int> v : {std::vector<int>{10, 10, 50, 10, 50, 40, 10, 40, 10, 10},
                               std::vector<int>{20, 20, 60, 35, 20, 20, 40, 60, 60, 35},
                               std::vector<int>{5, 5, 5, 5, 30, 9, 30, 9},
                               std::vector<int>{5, 5, 30, 9, 5, 5}, std::vector<int>{5, 5, 30, 9, 5, 6}}) {
        DrawRequest r = request(Kind::polyline, v, "xor path");
        r.function = GXxor;
        t.add("thin line", r);
    }
    // Relative coordinates.
    DrawRequest rel = request(Kind::polyline, {10, 100, 30, -7, 25, 13, -40, -50}, "previous");
    rel.coordMode = CoordModePrevious;
    t.add("thin line", rel);
}

void thinSegments(Table &t) {
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> n(1, 6);
    for (int i = 0; i < 40; ++i) {
        std::vector<int> v = randomPoints(rng, 2 * n(rng), 20);
        DrawRequest r = request(Kind::segments, v, "segments " + str(i));
        r.function = i % 2 ? GXxor : GXcopy;
        r.capStyle = i % 3 == 0 ? CapNotLast : CapButt;
        t.add("thin segment", r);
    }
}

void polygons(Table &t) {
    std::mt19937 rng(19);
    std::uniform_int_distribution<int> n(3, 9);
    for (int i = 0; i < 60; ++i) {
        std::vector<int> v = randomPoints(rng, n(rng), 10);
        DrawRequest r = request(Kind::polygon, v, "polygon " + str(i));
        r.fillRule = i % 2 ? WindingRule : EvenOddRule;
        r.shape = (i / 2) % 3 == 0 ? Complex : Nonconvex;
        t.add("polygon", r);
    }
    // Small convex shapes, triangles and boxes whose edges pass through
    // pixel centres.
    std::uniform_int_distribution<int> sx(10, 40), sy(10, 40), d(0, 12);
    for (int i = 0; i < 40; ++i) {
        int cx = sx(rng), cy = sy(rng);
        std::vector<int> v = {cx, cy, cx + d(rng), cy + d(rng) / 3, cx + d(rng) / 2, cy + d(rng)};
        if (i % 3 == 0) v = {cx, cy, cx + d(rng), cy, cx + d(rng), cy + d(rng), cx, cy + 7};
        DrawRequest r = request(Kind::polygon, v, "small " + str(i));
        r.shape = Convex;
        t.add("polygon", r);
    }
    // Polygons that share edges, under xor: a shared edge belongs to one.
    std::vector<DrawRequest> fan;
    int cx = 80, cy = 64;
    for (int k = 0; k < 9; ++k) {
        double a0 = k * 2 * M_PI / 9, a1 = (k + 1) * 2 * M_PI / 9;
        DrawRequest r = request(Kind::polygon,
                                {cx, cy, cx + int(std::lround(50 * std::cos(a0))),
                                 cy + int(std::lround(50 * std::sin(a0))),
                                 cx + int(std::lround(50 * std::cos(a1))),
                                 cy + int(std::lround(50 * std::sin(a1)))},
                                "fan " + str(k));
        r.function = GXxor;
        r.shape = Convex;
        fan.push_back(r);
    }
    t.add("polygon", fan);
    std::vector<DrawRequest> grid;
    for (int gy = 0; gy < 3; ++gy)
        for (int gx = 0; gx < 3; ++gx) {
            int x0 = 10 + gx * 17 + gy * 5, y0 = 10 + gy * 13;
            DrawRequest r = request(Kind::polygon, {x0, y0, x0 + 17, y0, x0 + 22, y0 + 13, x0 + 5, y0 + 13},
                                    "grid");
            r.function = GXxor;
            grid.push_back(r);
        }
    t.add("polygon", grid);
    // A star, both rules, and relative coordinates.
    for (int rule : {EvenOddRule, WindingRule}) {
        DrawRequest r = request(Kind::polygon, {80, 5, 110, 100, 30, 40, 130, 40, 50, 100}, "star");
        r.fillRule = rule;
        t.add("polygon", r);
        DrawRequest p = request(Kind::polygon, {80, 5, 30, 95, -80, -60, 100, 0, -80, 60}, "star, relative");
        p.fillRule = rule;
        p.coordMode = CoordModePrevious;
        t.add("polygon", p);
    }
}

// Arc rectangles from 0x0 to large, and angles: whole, partial in every
// quadrant, negative extents and more than a full turn.
std::vector<std::vector<int>> arcSet(std::mt19937 &rng, int count) {
    std::vector<std::vector<int>> out;
    for (int w = 0; w <= 7; ++w)
        for (int h = 0; h <= 7; ++h) out.push_back({10 + 12 * w, 10 + 12 * h, w, h, 0, 360 * 64});
    std::uniform_int_distribution<int> size(0, 110), pos(-20, 80), angle(-400 * 64, 400 * 64);
    std::uniform_int_distribution<int> small(0, 16);
    for (int i = 0; i < count; ++i) {
        bool tiny = i % 3 == 0;
        int w = tiny ? small(rng) : size(rng), h = tiny ? small(rng) : size(rng);
        int a1 = angle(rng), a2 = angle(rng);
        if (i % 5 == 0) a1 = (i / 5 % 8) * 45 * 64, a2 = 90 * 64;
        if (i % 7 == 0) a2 = 360 * 64;
        out.push_back({pos(rng) + 40, pos(rng) + 20, w, h, a1, a2});
    }
    return out;
}

std::string arcLabel(const std::vector<int> &a) {
    return "arc " + str(a[0]) + "," + str(a[1]) + " " + str(a[2]) + "x" + str(a[3]) + " " +
           str(a[4]) + " " + str(a[5]);
}

void filledArcs(Table &t) {
    std::mt19937 rng(23);
    int i = 0;
    for (const auto &a : arcSet(rng, 120)) {
        DrawRequest r = request(Kind::fillArcs, a, arcLabel(a));
        r.arcMode = i++ % 2 ? ArcChord : ArcPieSlice;
        t.add("filled arc", r);
    }
}

void thinArcs(Table &t) {
    std::mt19937 rng(29);
    int i = 0;
    for (const auto &a : arcSet(rng, 120)) {
        DrawRequest r = request(Kind::arcs, a, arcLabel(a));
        r.function = i++ % 4 == 1 ? GXxor : GXcopy;
        t.add("thin arc", r);
    }
}

void wideLines(Table &t) {
    std::mt19937 rng(31);
    std::uniform_int_distribution<int> n(2, 5);
    // Every width, cap and join on random polylines.
    for (int width = 1; width <= 9; ++width)
        for (int cap : {CapButt, CapRound, CapProjecting, CapNotLast})
            for (int join : {JoinMiter, JoinRound, JoinBevel}) {
                std::vector<int> v = randomPoints(rng, n(rng), 10);
                DrawRequest r = request(Kind::polyline, v,
                                        "width " + str(width) + " cap " + str(cap) + " join " + str(join));
                r.lineWidth = width;
                r.capStyle = cap;
                r.joinStyle = join;
                r.function = (width + cap + join) % 3 == 0 ? GXxor : GXcopy;
                t.add("wide line", r);
            }
    // Straight runs and spokes at every width.
    for (int width = 1; width <= 9; ++width)
        for (auto [dx, dy] : spokes(30))
            if ((dx + dy + width) % 4 == 0) {
                DrawRequest r = request(Kind::polyline, {80, 64, 80 + dx, 64 + dy},
                                        "spoke width " + str(width));
                r.lineWidth = width;
                r.capStyle = width % 3 + 1;
                t.add("wide line", r);
            }
    // Sharp turns, where the miter limit decides.
    for (int width : {3, 6, 9})
        for (int tip : {2, 6, 12, 25}) {
            DrawRequest r = request(Kind::polyline, {20, 100, 80, 20, 80 + tip, 100}, "sharp " + str(tip));
            r.lineWidth = width;
            t.add("wide line", r);
        }
    // Segments, and a zero-length line with each cap.
    for (int width = 1; width <= 9; width += 2) {
        DrawRequest r = request(Kind::segments, randomPoints(rng, 8, 10), "segments width " + str(width));
        r.lineWidth = width;
        t.add("wide line", r);
        for (int cap : {CapButt, CapRound, CapProjecting}) {
            DrawRequest p = request(Kind::polyline, {40, 40, 40, 40}, "point width " + str(width));
            p.lineWidth = width;
            p.capStyle = cap;
            t.add("wide line", p);
        }
    }
}

void wideArcs(Table &t) {
    std::mt19937 rng(37);
    int i = 0;
    for (const auto &a : arcSet(rng, 100)) {
        if (i % 2 && a[2] < 8 && a[3] < 8 && a[5] == 360 * 64) {
            ++i;
            continue;
        }
        DrawRequest r = request(Kind::arcs, a, arcLabel(a));
        r.lineWidth = 1 + i % 9;
        r.capStyle = CapButt + i % 3;
        r.joinStyle = i % 3;
        ++i;
        t.add("wide arc", r);
    }
    // Round caps of widths from 3 to 40 on partial arcs, both ways round,
    // where the cap's outline (a polygon, not a circle) shows all round
    // its end.
    std::uniform_int_distribution<int> size(30, 100), angle(0, 360 * 64 - 1), extent(30 * 64, 300 * 64);
    for (int width = 3; width <= 40; width += 2) {
        int w = size(rng), h = size(rng), a1 = angle(rng), a2 = extent(rng) * (width % 4 == 1 ? -1 : 1);
        std::vector<int> a{80 - w / 2, 64 - h / 2, w, h, a1, a2};
        DrawRequest r = request(Kind::arcs, a, arcLabel(a));
        r.lineWidth = width;
        r.capStyle = CapRound;
        t.add("wide arc", r);
    }
}

void dashes(Table &t) {
    std::mt19937 rng(41);
    std::uniform_int_distribution<int> n(2, 5), dash(1, 9);
    const std::vector<std::vector<uint8_t>> lists = {{4, 4}, {1, 1}, {3}, {7, 2, 1, 2}, {2, 5, 9}};
    for (int i = 0; i < 60; ++i) {
        std::vector<int> v = randomPoints(rng, n(rng), 10);
        bool wide = i % 2;
        DrawRequest r = request(Kind::polyline, v, "dash " + str(i));
        r.lineStyle = i % 4 < 2 ? LineOnOffDash : LineDoubleDash;
        r.dashes = lists[std::size_t(i) % lists.size()];
        r.dashOffset = dash(rng);
        r.lineWidth = wide ? 1 + i % 9 : 0;
        r.capStyle = CapButt + i % 3;
        r.joinStyle = i % 3;
        t.add(wide ? "wide dash" : "thin dash", r);
    }
    int i = 0;
    for (const auto &a : arcSet(rng, 40)) {
        if (i++ < 64 && i % 4) continue;
        DrawRequest r = request(Kind::arcs, a, arcLabel(a));
        r.lineStyle = i % 2 ? LineOnOffDash : LineDoubleDash;
        r.dashes = lists[std::size_t(i) % lists.size()];
        r.lineWidth = i % 3 == 0 ? 0 : i % 7;
        t.add("dashed arc", r);
    }
}

// Partial thin arcs on small ellipses, where the rule for their ends
// shows: sweeps from near the axes and the diagonals as well as anywhere,
// both ways round, some coming round into the quadrant they began in; every
// third one double-dashed, where the path's order and its first and last
// pixels show too.
void thinArcEnds(Table &t) {
    std::mt19937 rng(43);
    std::uniform_int_distribution<int> size(3, 40), pos(10, 70), angle(0, 360 * 64 - 1);
    std::uniform_int_distribution<int> near(-3 * 64, 3 * 64), extent(64, 359 * 64);
    for (int i = 0; i < 150; ++i) {
        int w = size(rng), h = size(rng);
        int a1 = i % 3 == 0 ? (i / 3 % 8) * 45 * 64 + near(rng) : angle(rng);
        int a2 = i % 5 == 0 ? 360 * 64 : extent(rng);
        if (i % 2) a2 = -a2;
        std::vector<int> a = {pos(rng), pos(rng), w, h, a1, a2};
        DrawRequest r = request(Kind::arcs, a, arcLabel(a));
        if (i % 3 == 2) {
            r.lineStyle = LineDoubleDash;
            r.dashes = {static_cast<uint8_t>(1 + i % 4), 3};
        }
        t.add("thin arc end", r);
    }
    // Double-dashed sweeps where the order of the path shows: whole turns of
    // flat ellipses of odd height, whose two pixels at each end of the
    // horizontal axis come in the other order; sweeps whose start pixel
    // lies in the quadrant after their start angle's and that come round to
    // end in that quadrant; sweeps from the upper left or lower right whose
    // start pixel's row or column goes on beyond it; whole clockwise turns
    // there whose first pixel counter-clockwise lies in the quadrant before.
    const std::vector<std::vector<int>> ordered = {
        {10, 10, 40, 5, 0, 23040},     {10, 10, 30, 5, 11520, 23040},  {10, 10, 80, 9, 0, 23040},
        {10, 10, 40, 5, -5857, 25523}, {10, 10, 37, 38, 5618, 23989},  {10, 10, 11, 20, 5431, 21275},
        {10, 10, 9, 38, 17022, 18509}, {10, 10, 21, 24, 17248, -19262}, {10, 10, 30, 4, 9347, 16310},
        {10, 10, 35, 5, 21460, 23040}, {10, 10, 39, 8, 20269, 9748},   {10, 10, 4, 34, 8047, 22568},
        {10, 10, 35, 11, 17426, -23040}, {10, 10, 11, 38, 6304, -23040},
    };
    for (const auto &a : ordered) {
        DrawRequest r = request(Kind::arcs, a, arcLabel(a));
        r.lineStyle = LineDoubleDash;
        r.dashes = {1, static_cast<uint8_t>(1 + a[2] % 2)};
        t.add("thin arc end", r);
    }
    // Flat sweeps out to one end and back to their own start pixel, under
    // xor: that pixel is met at both ends of the path.
    const std::vector<std::vector<int>> outAndBack = {
        {10, 10, 0, 5, 10473, 13680},
        {10, 10, 11, 0, 11219, -21057},
        {10, 10, 55, 0, -8694, 17550},
        {10, 10, 0, 40, -7748, -19115},
    };
    for (const auto &a : outAndBack) {
        DrawRequest r = request(Kind::arcs, a, arcLabel(a));
        r.function = GXxor;
        t.add("thin arc end", r);
    }
    // Ends at angles whose sine is a half, exactly on the edge of a row.
    for (const auto &a : std::vector<std::vector<int>>{
             {10, 10, 31, 24, 21120, -13440}, {10, 10, 12, 4, 9600, 3840}, {10, 10, 19, 8, 13440, 7680}})
        t.add("thin arc end", request(Kind::arcs, a, arcLabel(a)));
    // Ends by rows in the top or bottom row of flat ellipses, just past the
    // diagonal and beyond, from starts in their own quadrant and the one
    // before: where the start says, not where the row begins.
    for (const auto &a : std::vector<std::vector<int>>{
             {10, 10, 38, 3, 4224, 4454}, {10, 10, 38, 3, 6400, 2278}, {10, 10, 16, 3, 5824, 2854},
             {10, 10, 16, 3, 2912, 5888}, {10, 10, 38, 3, 8592, 208}, {10, 10, 15, 1, 1777, 8527},
             {10, 10, 16, 1, 17280, 2918}, {10, 10, 10, 7, 20294, -5269}})
        t.add("thin arc end", request(Kind::arcs, a, arcLabel(a)));
}

// Solid partial arcs of flat ellipses whose line turns back near an end,
// where a projecting cap shows reaching back past the turn as far as on.
void flatArcCaps(Table &t) {
    const std::vector<std::vector<int>> arcs = {
        {20, 10, 0, 100, 250 * 64, 30 * 64}, {40, 10, 0, 100, 260 * 64, 30 * 64},
        {60, 10, 0, 100, 250 * 64, 40 * 64}, {80, 10, 0, 100, 80 * 64, 30 * 64},
        {10, 120, 140, 0, 170 * 64, 25 * 64}, {10, 100, 140, 0, -5 * 64, -20 * 64},
    };
    int i = 0;
    for (const auto &a : arcs) {
        DrawRequest r = request(Kind::arcs, a, arcLabel(a));
        r.lineWidth = 3 + i++ % 3;
        r.capStyle = CapProjecting;
        t.add("wide arc", r);
    }
    // Round caps on flat arcs, upright and lying, of widths whose caps
    // have an odd number of sides a half (5, 11 and 15), where the caps'
    // corners lie off the axes.
    for (const auto &a : arcs) {
        for (int width : {3, 7, 9}) {
            DrawRequest r = request(Kind::arcs, a, arcLabel(a));
            r.lineWidth = width;
            r.capStyle = CapRound;
            t.add("wide arc", r);
        }
    }
}

// Wide dashed arcs with long runs of short dashes, where each dash's end,
// rounded to the protocol's unit of angle and carried on to the next,
// drifts from the ellipse's true length: circles and flat ellipses, both
// ways round, through every quadrant; small circles whose line is wider
// than they are, where the dashes overlap and the outer top pixel shows;
// flat ellipses, whose line runs back over itself, the even dashes lying
// over the odd ones where they meet.
void wideDashRuns(Table &t) {
    struct Run {
        std::vector<int> arc;
        int width, style, offset;
        std::vector<uint8_t> dashes;
        int cap;
    };
    const std::vector<Run> runs = {
        {{5, 39, 150, 50, 0, 23040}, 8, LineDoubleDash, 0, {3, 3}, CapButt},
        {{20, 4, 120, 120, 5000, -3000}, 6, LineDoubleDash, 0, {2, 2}, CapButt},
        {{20, 4, 120, 120, 6000, 9000}, 6, LineDoubleDash, 0, {2, 2}, CapButt},
        {{60, 4, 40, 120, 1000, 20000}, 10, LineOnOffDash, 2, {5, 3}, CapButt},
        {{5, 49, 150, 30, 2000, -23040}, 4, LineDoubleDash, 1, {1, 2}, CapButt},
        {{40, 40, 4, 4, 0, 23040}, 10, LineDoubleDash, 0, {3, 3}, CapButt},
        {{40, 40, 4, 4, 0, 23040}, 10, LineDoubleDash, 3, {3, 3}, CapButt},
        // A whole turn takes caps where its sweep starts and ends (its
        // start's only when double-dashed), as does one of more than a turn.
        {{22, -1, 117, 130, 19696, -23040}, 12, LineDoubleDash, 1, {5, 1, 5}, CapProjecting},
        {{22, -1, 117, 130, 19696, -24822}, 12, LineDoubleDash, 1, {5, 1, 5}, CapProjecting},
        {{53, 53, 55, 23, -16767, 23040}, 7, LineOnOffDash, 13, {1, 9}, CapProjecting},
        {{64, 6, 32, 116, 32, 23040}, 9, LineDoubleDash, 0, {2}, CapRound},
        // A double-dashed arc's round caps at its ends lie beyond them only.
        {{42, 16, 76, 97, 13041, -21886}, 12, LineDoubleDash, 16, {8}, CapRound},
        // Sweeps of more than a whole turn are a whole turn from angle1.
        {{10, 10, 100, 80, -748, -24237}, 6, LineDoubleDash, 0, {5, 3}, CapButt},
        {{30, 20, 90, 70, 1000, 25000}, 5, LineOnOffDash, 2, {4, 6}, CapProjecting},
        // Flat ellipses run along a line and back.
        {{80, 10, 0, 100, 1000, 20000}, 6, LineDoubleDash, 0, {3, 4}, CapButt},
        {{80, 10, 0, 100, 1000, 20000}, 6, LineDoubleDash, 3, {3, 4}, CapButt},
        {{10, 60, 140, 0, 3000, -15000}, 5, LineOnOffDash, 1, {5, 2}, CapRound},
        {{20, 20, 0, 60, 17000, 9000}, 4, LineOnOffDash, 0, {4, 4}, CapProjecting},
        {{20, 90, 120, 0, -2000, 23040}, 3, LineDoubleDash, 3, {2, 3}, CapButt},
        {{60, 60, 0, 0, 0, 5000}, 6, LineOnOffDash, 0, {3, 3}, CapRound},
        {{90, 60, 0, 0, 0, 23040}, 6, LineDoubleDash, 0, {3, 3}, CapButt},
    };
    for (const Run &run : runs) {
        DrawRequest r = request(Kind::arcs, run.arc, arcLabel(run.arc));
        r.lineWidth = run.width;
        r.lineStyle = run.style;
        r.dashOffset = run.offset;
        r.dashes = run.dashes;
        r.capStyle = run.cap;
        t.add("wide dashed arc run", r);
    }
}

}  // namespace

std::vector<ShapeCase> shapeTable() {
    Table t;
    thinLines(t);
    thinSegments(t);
    polygons(t);
    filledArcs(t);
    thinArcs(t);
    wideLines(t);
    wideArcs(t);
    dashes(t);
    thinArcEnds(t);
    wideDashRuns(t);
    flatArcCaps(t);
    return t.cases;
}

std::vector<std::string> shapeKinds(const std::vector<ShapeCase> &table) {
    std::vector<std::string> kinds;
    for (const ShapeCase &c : table)
        if (std::find(kinds.begin(), kinds.end(), c.kind) == kinds.end()) kinds.push_back(c.kind);
    return kinds;
}

}  // namespace em8::test
