// The plain per-pixel loop that translateRow is checked against, pixel for
// pixel.  Built into the tests' and benchmarks' archive of the module, not
// into libem8.so.1.
#include "translate/translate.h"

void translateRowReference(const uint8_t *src, uint32_t *dst, int width, const uint32_t *table) {
    for (int i = 0; i < width; ++i) dst[i] = table[src[i]];
}
