// xwd_compare: compares two 8-bit window dumps pixel value by pixel value
// and prints the share of pixels that agree.
//
//   xwd_compare [-label NAME] A.xwd B.xwd
//
// Exit status 0 when every pixel agrees, 1 when some differ (or the sizes
// do), 2 when a file cannot be read.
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
    long agree = 0;
    int x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;  // box of the disagreement
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (a.at(x, y) == b.at(x, y)) {
                ++agree;
                continue;
            }
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    const long total = static_cast<long>(a.width) * a.height;
    std::printf("%s: %ld of %ld pixels agree (%.2f%%)", name, agree, total, 100.0 * static_cast<double>(agree) / static_cast<double>(total));
    if (agree != total) std::printf(", differences within %dx%d+%d+%d", x1 - x0 + 1, y1 - y0 + 1, x0, y0);
    std::printf("\n");
    return agree == total ? 0 : 1;
}
