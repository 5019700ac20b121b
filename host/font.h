/* Fonts as the text routines see them. */
#ifndef EM8_HOST_FONT_H
#define EM8_HOST_FONT_H

#include "types.h"

typedef struct _xCharInfo {
    int16_t leftSideBearing, rightSideBearing, characterWidth, ascent, descent;
    uint16_t attributes;
} xCharInfo;

/* A glyph: rows of (rightSideBearing - leftSideBearing) pixels, ascent +
 * descent rows, each row padded to 32 bits, least significant bit first. */
struct _CharInfo {
    xCharInfo metrics;
    unsigned char *bits;
};

struct _Font {
    int16_t ascent, descent;
    xCharInfo minbounds, maxbounds;
    uint16_t firstChar, lastChar, defaultChar; /* 16-bit character codes */
    CharInfoPtr glyphs; /* lastChar - firstChar + 1 glyphs */
};

#endif
