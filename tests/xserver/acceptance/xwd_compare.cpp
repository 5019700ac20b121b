// xwd_compare: compares two 8-bit window dumps pixel by pixel and prints
// the share of pixels whose values agree and of those whose colours (each
// through its dump's colormap) agree: servers may choose other cells for
// the same colour.
//
//   xwd_compare [-label NAME] A.xwd B.xwd
//
// Exit status 0 when every pixel's colour agrees, 1 when some differ (or
// the sizes do), 2 when a file cannot be read.
#include <algorithm>
#include <cstdio>
#include <string>

#include "xwd_file.h"

int main(int argc, char **argv) {
    std::string label;
    int first = 1;
    if (argc == 5 && std::string(argv[1]) == "-label") {
        label = argv[2];
        first = 3;
    }
    if (argc - first != 2) {
        std::fprintf(stderr, "usage: xwd_compare [-label NAME] A.xwd B.xwd\n");
        return 2;
    }
    em8::acceptance::XwdImage a, b;
    std::string error;
    if (!em8::acceptance::readXwd(argv[first], a, error) || !em8::acceptance::readXwd(argv[first + 1], b, error)) {
        std::fprintf(stderr, "xwd_compare: %s\n", error.c_str());
        return 2;
    }
    const char *name = label.empty() ? argv[first + 1] : label.c_str();
    if (a.width != b.width || a.height != b.height) {
        std::printf("%s: sizes differ: %dx%d and %dx%d\n", name, a.width, a.height, b.width, b.height);
        return 1;
    }
    long values = 0, agree = 0;
    int x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;  // box of the colour differences
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            values += a.at(x, y) == b.at(x, y);
            if (a.colours[a.at(x, y)] == b.colours[b.at(x, y)]) {
                ++agree;
                continue;
            }
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    const double total = static_cast<double>(a.width) * a.height;
    std::printf("%s: colours of %.2f%% of %.0f pixels agree, values of %.2f%%", name, 100.0 * static_cast<double>(agree) / total,
                total, 100.0 * static_cast<double>(values) / total);
    if (agree != static_cast<long>(total)) std::printf("; colours differ within %dx%d+%d+%d", x1 - x0 + 1, y1 - y0 + 1, x0, y0);
    std::printf("\n");
    return agree == static_cast<long>(total) ? 0 : 1;
}
