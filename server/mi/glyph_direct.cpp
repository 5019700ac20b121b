#include "mi/glyph_direct.h"

#include <algorithm>

#include "cfb/row_words.h"
#include "mi/direct_spans.h"
#include "mi/draw_budget.h"
#include "observe/journal.h"

namespace em8::draw {
namespace {

GlyphPath glyphPath = GlyphPath::fast;

// Bytes in one row of a glyph's bitmap: rows are padded to 32 bits.
int glyphRowBytes(int width) {
    return (width + 31) / 32 * 4;
}

// Columns col .. col + 7 of a glyph row `width` pixels wide as bits, least
// significant first; columns outside the row are 0.
unsigned eightBits(const uint8_t *row, int width, int col) {
    if (!row || col >= width || col <= -8) return 0;
    unsigned v;
    if (col < 0) {
        v = unsigned{row[0]} << -col;
    } else {
        const int at = col >> 3, shift = col & 7;
        v = unsigned{row[at]} >> shift;
        if (shift && at + 1 < (width + 7) / 8) v |= unsigned{row[at + 1]} << (8 - shift);
    }
    if (width - col < 8) v &= (1u << (width - col)) - 1;
    return v & 0xff;
}

// Bits for the first n (<= 8) pixels of a group.
unsigned firstBits(int n) {
    return n >= 8 ? 0xffu : (1u << n) - 1;
}

}  // namespace

void setGlyphPath(GlyphPath path) {
    glyphPath = path;
}

std::optional<DirectGlyphs> DirectGlyphs::forGC(DrawablePtr pDraw, GCPtr pGC, bool image) {
    if (glyphPath != GlyphPath::fast || observe::recording()) return std::nullopt;
    if (!image && pGC->fillStyle != FillSolid) return std::nullopt;
    if (!pGC->devPrivates || cfbGCPrivateIndex < 0) return std::nullopt;
    if (pGC->ops->PushPixels != mfbPushPixels) return std::nullopt;
    const cfbPrivGCPtr priv = cfb::privOf(pGC);
    if (!priv || !priv->pCompositeClip || !spansReachRenderer(pGC)) return std::nullopt;
    DirectGlyphs d;
    d.raster_ = cfb::rasterOf(pDraw);
    if (!d.raster_.bits || d.raster_.bitsPerPixel != 8) return std::nullopt;
    d.clip_ = priv->pCompositeClip;
    d.origin_ = drawOrigin(pDraw, pGC);
    if (image) {
        // Image text copies on the plane mask, whatever the GC's function.
        auto copyInk = [pGC](uint32_t pixel) {
            uint32_t andBits, xorBits;
            cfb::reduceRasterOp(GXcopy, pixel, pGC->planemask, &andBits, &xorBits);
            return Ink{cfb::byteWord(andBits), cfb::byteWord(xorBits)};
        };
        d.fg_ = copyInk(pGC->fgPixel);
        d.bg_ = copyInk(pGC->bgPixel);
        d.planes_ = cfb::byteWord(pGC->planemask);
    } else {
        d.fg_ = {cfb::byteWord(priv->and_), cfb::byteWord(priv->xor_)};
    }
    return d;
}

template <class Piece>
void DirectGlyphs::clipped(long x1, long y1, long x2, long y2, Piece piece) const {
    x1 = std::max(x1, 0L), y1 = std::max(y1, 0L);
    x2 = std::min(x2, long{raster_.width}), y2 = std::min(y2, long{raster_.height});
    const BoxRec &ext = clip_->extents;
    if (x1 >= x2 || y1 >= y2 || x2 <= ext.x1 || x1 >= ext.x2 || y2 <= ext.y1 || y1 >= ext.y2)
        return;
    const BoxRec *boxes = REGION_RECTS(clip_);
    const int nboxes = REGION_NUM_RECTS(clip_);
    for (int b = 0; b < nboxes; ++b) {
        const BoxRec &box = boxes[b];
        if (box.y2 <= y1) continue;
        if (box.y1 >= y2) break;  // boxes are sorted by band
        const long a = std::max<long>(x1, box.x1), e = std::min<long>(x2, box.x2);
        if (a < e)
            piece(int(a), int(e), int(std::max<long>(y1, box.y1)), int(std::min<long>(y2, box.y2)));
    }
}

void DirectGlyphs::glyphs(long x, long y, unsigned nglyph, const CharInfoPtr *ppci, Ink ink) const {
    const cfb::Raster &r = raster_;
    for (unsigned i = 0; i < nglyph; ++i) {
        const CharInfoRec *ci = ppci[i];
        if (!ci) continue;
        const xCharInfo &m = ci->metrics;
        const int w = m.rightSideBearing - m.leftSideBearing, h = m.ascent + m.descent;
        if (w > 0 && h > 0 && ci->bits) {
            const long gx = x + m.leftSideBearing, gy = y - m.ascent;
            const auto *bits = static_cast<const uint8_t *>(ci->bits);
            const int rowBytes = glyphRowBytes(w);
            clipped(gx, gy, gx + w, gy + h, [&](int x1, int x2, int y1, int y2) {
                if (!chargeWork(y2 - y1)) return;
                for (int row = y1; row < y2; ++row) {
                    const uint8_t *src = bits + (row - gy) * rowBytes;
                    uint8_t *dst = r.row(row);
                    for (int px = x1; px < x2; px += 8) {
                        const unsigned set = eightBits(src, w, int(px - gx)) & firstBits(x2 - px);
                        if (!set) continue;
                        if (px + 8 <= r.width) {
                            const uint64_t mask = cfb::bitsToBytes(uint8_t(set));
                            const uint64_t d = cfb::loadWord(dst + px);
                            cfb::storeWord(dst + px,
                                           (d & (ink.andBits | ~mask)) ^ (ink.xorBits & mask));
                            continue;
                        }
                        for (int k = 0; px + k < x2; ++k)
                            if (set >> k & 1)
                                dst[px + k] = uint8_t((dst[px + k] & ink.andBits) ^ ink.xorBits);
                    }
                }
            });
        }
        x += m.characterWidth;
    }
}

void DirectGlyphs::box(long x1, long y1, long x2, long y2, Ink ink) const {
    clipped(x1, y1, x2, y2, [&](int a, int e, int top, int bottom) {
        if (!chargeWork(bottom - top)) return;
        for (int row = top; row < bottom; ++row) {
            uint8_t *dst = raster_.row(row);
            if (ink.andBits == 0) {
                std::memset(dst + a, int(ink.xorBits & 0xff), std::size_t(e - a));
                continue;
            }
            cfb::rewriteRowWords(
                dst, a, e, [&ink](int, uint64_t d) { return (d & ink.andBits) ^ ink.xorBits; });
        }
    });
}

// Every glyph inside its cell (the font's ascent and descent by its
// advance): each pixel of the box is then the foreground where a glyph
// inks it and the background elsewhere, written once.
bool DirectGlyphs::cells(long x, long y, int ascent, int descent, unsigned nglyph,
                         const CharInfoPtr *ppci) const {
    for (unsigned i = 0; i < nglyph; ++i) {
        const CharInfoRec *ci = ppci[i];
        if (!ci) return false;
        const xCharInfo &m = ci->metrics;
        if (m.characterWidth <= 0 || m.leftSideBearing < 0 ||
            m.rightSideBearing > m.characterWidth || m.ascent > ascent || m.descent > descent)
            return false;
    }
    const cfb::Raster &r = raster_;
    const uint64_t fg = fg_.xorBits, bg = bg_.xorBits;  // copies: and is the planes kept
    for (unsigned i = 0; i < nglyph; ++i) {
        const xCharInfo &m = ppci[i]->metrics;
        const int w = m.rightSideBearing - m.leftSideBearing, h = m.ascent + m.descent;
        const auto *bits = static_cast<const uint8_t *>(ppci[i]->bits);
        const int rowBytes = glyphRowBytes(w);
        const long inkX = x + m.leftSideBearing, inkY = y - m.ascent;
        clipped(
            x, y - ascent, x + m.characterWidth, y + descent, [&](int x1, int x2, int y1, int y2) {
                if (!chargeWork(y2 - y1)) return;
                for (int row = y1; row < y2; ++row) {
                    const long j = row - inkY;
                    const uint8_t *src =
                        bits && w > 0 && j >= 0 && j < h ? bits + j * rowBytes : nullptr;
                    uint8_t *dst = r.row(row);
                    for (int px = x1; px < x2; px += 8) {
                        const int n = std::min(8, x2 - px);
                        const uint64_t ink =
                            cfb::bitsToBytes(uint8_t(eightBits(src, w, int(px - inkX))));
                        const uint64_t value = (fg & ink) | (bg & ~ink);
                        if (px + 8 <= r.width) {
                            const uint64_t written =
                                planes_ & cfb::bitsToBytes(uint8_t(firstBits(n)));
                            const uint64_t d = cfb::loadWord(dst + px);
                            cfb::storeWord(dst + px, (d & ~written) | (value & written));
                            continue;
                        }
                        uint8_t bytes[8];
                        cfb::storeWord(bytes, value);
                        const auto planes = uint8_t(planes_);
                        for (int k = 0; k < n; ++k)
                            dst[px + k] = uint8_t((dst[px + k] & ~planes) | (bytes[k] & planes));
                    }
                }
            });
        x += m.characterWidth;
    }
    return true;
}

void DirectGlyphs::poly(long x, long y, unsigned nglyph, const CharInfoPtr *ppci) const {
    glyphs(x + origin_.x, y + origin_.y, nglyph, ppci, fg_);
}

void DirectGlyphs::image(long x, long y, long x1, long x2, int ascent, int descent, unsigned nglyph,
                         const CharInfoPtr *ppci) const {
    x += origin_.x, y += origin_.y;
    if (cells(x, y, ascent, descent, nglyph, ppci)) return;
    box(x1 + origin_.x, y - ascent, x2 + origin_.x, y + descent, bg_);
    glyphs(x, y, nglyph, ppci, fg_);
}

}  // namespace em8::draw
