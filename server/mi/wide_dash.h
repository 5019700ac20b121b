// Wide dashed paths, shared by wide dashed lines and wide dashed arcs.
#pragma once

#include <cstdint>
#include <vector>

#include "mi/dash_pattern.h"
#include "mi/poly_scan.h"
#include "mi/wide_line.h"

namespace em8::draw {

// The pixels of a dashed wide line, each drawn once, in the colour of the
// last dash along the line that covers it (a cap or join of one dash laid
// over its neighbour shows, as on a real server).  Each row of the clip
// box keeps its painted runs sorted and disjoint, so the memory follows
// the rows painted and what they show, not the number of dashes.
class DashPaint {
public:
    // Which dash a pixel that several dashes cover shows: the last laid
    // (a wide line's), or an even one over any odd one and else the last
    // (a wide arc's: the real server draws its odd dashes under the even).
    enum class Layering { lastOnTop, evenOnTop };

    explicit DashPaint(const ClipBox &clip, Layering layering = Layering::lastOnTop)
        : clip_(clip), layering_(layering) {}
    const ClipBox &clip() const { return clip_; }

    // Lays the piece of an even (foreground) or odd dash over what is there
    // (an odd one under the even ones there, by Layering::evenOnTop).
    void paint(const Coverage &piece, bool even);
    // Draws the even dashes with the foreground, the odd ones as the line
    // style has it.
    void fill(DrawablePtr pDraw, GCPtr pGC) const;

private:
    struct Span {
        int x1, x2;
        bool even;
    };
    using Row = std::vector<Span>;
    static void paintRun(Row &row, Span s);
    // Lays odd span s where no even span of the row lies.
    static void paintRunUnder(Row &row, Span s);

    ClipBox clip_;
    Layering layering_;
    std::vector<Row> rows_;
    std::int64_t held_ = 0;  // spans in all rows
};

// How far the dash pattern moves on over one segment of a path: a line's
// segment moves it by its length rounded up to whole pixels (as real
// servers do); the short chords that follow a curve by their real length.
enum class DashAdvance { wholePixels, realLength };

// The stretch [t0, t1] of the segment a + d t, 0 <= t <= len, whose
// cross-sections (the width 2h across the line at t) meet the clip box
// grown by a pixel, widened by reach on both sides: a dash (its caps
// reaching reach further along) that lies wholly outside it draws
// nothing.  False when there is none.
bool visibleRange(PointF a, VecF d, double len, double h, double reach, const ClipBox &clip,
                  double *t0, double *t1);

// Draws the path (screen coordinates) with the GC's width, cap style and
// line style, joining its interior points with joinStyle.
void drawWideDashPath(DrawablePtr pDraw, GCPtr pGC, const std::vector<PointF> &path,
                      const DashPattern &dashes, int joinStyle, DashAdvance advance);

}  // namespace em8::draw
