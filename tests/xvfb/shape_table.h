// The table of drawing cases replayed on a real 8-bit server and on ours:
// thin and wide lines at angles around every octant and at every width from
// 0 to 9 with every cap and join, self-crossing polylines under xor,
// polygons of both fill rules and all shapes, filled, thin and wide arcs
// from 0x0 to large, and dashes.  Each case is a few requests drawn one
// after the other on a cleared drawable; cases are grouped by kind, the
// unit the figures are given in.
#pragma once

#include <string>
#include <vector>

#include "xvfb/draw_request.h"

namespace em8::test {

struct ShapeCase {
    std::string kind;  // "thin line", "polygon", "filled arc", ...
    std::vector<DrawRequest> requests;
};

inline constexpr int kTableWidth = 160, kTableHeight = 128;

// Every case, in a fixed order (seeded generators, the same on every run).
std::vector<ShapeCase> shapeTable();
// The kinds in the order of the table.
std::vector<std::string> shapeKinds(const std::vector<ShapeCase> &table);

}  // namespace em8::test
