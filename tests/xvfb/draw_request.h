// One drawing request and the GC state it is drawn with, in plain values
// that neither the server's headers nor Xlib's define, so that the same
// description can be replayed on both.  Constants (functions, styles, rules,
// modes) take their protocol values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace em8::test {

struct DrawRequest {
    enum class Kind { polyline, segments, polygon, arcs, fillArcs };
    Kind kind = Kind::polyline;
    // polyline, polygon: x, y per point; segments: x1, y1, x2, y2;
    // arcs: x, y, width, height, angle1, angle2.
    std::vector<int> values;
    int coordMode = 0;  // CoordModeOrigin
    int shape = 0;      // Complex

    int function = 3;  // GXcopy
    uint32_t foreground = 1, background = 2;
    int lineWidth = 0;
    int lineStyle = 0;  // LineSolid
    int capStyle = 1;   // CapButt
    int joinStyle = 0;  // JoinMiter
    int fillRule = 0;   // EvenOddRule
    int arcMode = 1;    // ArcPieSlice
    int dashOffset = 0;
    std::vector<uint8_t> dashes{4, 4};

    std::string label;  // what the case is, for messages and figures
};

}  // namespace em8::test
