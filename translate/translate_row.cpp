// The per-pixel translation loop through which every read-back pixel
// passes.  The plain loop it is checked against is in
// translate_row_reference.cpp.
#include "translate/translate.h"

// Eight pixels a round: the loads of one round are independent, so they
// overlap; the table stays in a register.
void translateRow(const uint8_t *src, uint32_t *dst, int width, const uint32_t *table) {
    const uint32_t *const t = table;
    int i = 0;
    for (; width - i >= 8; i += 8) {  // never overflows: i <= width
        const uint32_t p0 = t[src[i + 0]];
        const uint32_t p1 = t[src[i + 1]];
        const uint32_t p2 = t[src[i + 2]];
        const uint32_t p3 = t[src[i + 3]];
        const uint32_t p4 = t[src[i + 4]];
        const uint32_t p5 = t[src[i + 5]];
        const uint32_t p6 = t[src[i + 6]];
        const uint32_t p7 = t[src[i + 7]];
        dst[i + 0] = p0;
        dst[i + 1] = p1;
        dst[i + 2] = p2;
        dst[i + 3] = p3;
        dst[i + 4] = p4;
        dst[i + 5] = p5;
        dst[i + 6] = p6;
        dst[i + 7] = p7;
    }
    for (; i < width; ++i) dst[i] = t[src[i]];
}
