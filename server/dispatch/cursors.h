// Cursors as clients make them: an image (source and mask bits), the hot
// spot and two colours, kept as RT_CURSOR resources for showing later.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/services.h"

namespace em8::dispatch {

struct CursorImage {
    int width = 0, height = 0;
    int xHot = 0, yHot = 0;
    // One byte per pixel, row by row: source 1 = foreground, mask 1 = shown.
    std::vector<uint8_t> source, mask;
    uint16_t foreRed = 0, foreGreen = 0, foreBlue = 0;
    uint16_t backRed = 0, backGreen = 0, backBlue = 0;
};

// Null when id names no cursor.
const CursorImage *findCursor(uint32_t id);
// The image of CreateGlyphCursor's glyphs (mask null: none), colours left
// at zero.
std::unique_ptr<CursorImage> glyphCursorImage(CharInfoPtr source, CharInfoPtr mask);

}  // namespace em8::dispatch
