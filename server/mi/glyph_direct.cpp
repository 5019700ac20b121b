#include "mi/glyph_direct.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "cfb/row_words.h"
#include "mi/direct_spans.h"
#include "mi/draw_budget.h"
#include "mi/shape_path.h"

namespace em8::draw {
namespace {

// Bytes in one row of a glyph's bitmap: rows are padded to 32 bits.
int glyphRowBytes(int width) {
    return (width + 31) / 32 * 4;
}

uint64_t lowBits(int n) {
    return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
}

// What drawing a piece costs the request's work budget: a unit a row and
// a unit a group of eight pixels written.
std::int64_t pieceWork(int x1, int x2, int y1, int y2) {
    return std::int64_t{y2 - y1} * (1 + (x2 - x1 + 7) / 8);
}

// n pixels rounded up to whole groups of eight.
int wholeGroups(int n) {
    return (n + 7) & ~7;
}

// The word whose byte k (the pixel at offset k) is 0xff where bit k of
// the index is set: built at compile time, so that it is a plain load.
constexpr auto kByteMasks = [] {
    std::array<uint64_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        std::array<uint8_t, 8> bytes{};
        for (unsigned k = 0; k < 8; ++k) bytes[k] = (b >> k) & 1 ? 0xff : 0;
        table[b] = std::bit_cast<uint64_t>(bytes);
    }
    return table;
}();

uint64_t byteMask(unsigned set) {
    return kByteMasks[set & 0xff];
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

// The ink of n pixels of one glyph row (null: a blank row) from its column
// col on, eight pixels at a time.  A row of at most 32 pixels is read in
// one load (rows are padded to 32 bits) when the n pixels fit one word.
class RowBits {
public:
    RowBits(const uint8_t *row, int width, int col, int n)
        : row_(row), width_(width), col_(col), n_(n) {
        narrow_ = !row || (width <= 32 && col > -32 && n <= 64 && col + n <= 64);
        if (!narrow_ || !row) return;
        uint32_t word;
        std::memcpy(&word, row, 4);
        const uint64_t bits = word & lowBits(width);
        bits_ = (col >= 0 ? bits >> col : bits << -col) & lowBits(n);
    }
    // No ink left in the row.
    bool blank() const { return narrow_ && bits_ == 0; }
    unsigned next() {
        if (narrow_) {
            const auto v = unsigned(bits_ & 0xff);
            bits_ >>= 8;
            return v;
        }
        const unsigned v = eightBits(row_, width_, col_) & unsigned(lowBits(n_));
        col_ += 8, n_ -= 8;
        return v;
    }

private:
    const uint8_t *row_;
    int width_, col_, n_;
    bool narrow_ = true;
    uint64_t bits_ = 0;
};

// The eight pixels at p: those whose bit is set become (d & and) ^ xor.
void inkWord(uint8_t *p, unsigned set, uint64_t andBits, uint64_t xorBits) {
    const uint64_t mask = byteMask(set);
    cfb::storeWord(p, (cfb::loadWord(p) & (andBits | ~mask)) ^ (xorBits & mask));
}

// The same for the group at px of a row, whose set bits all lie before
// x2; a group reaching past the raster's width is written pixel by pixel.
void inkGroup(uint8_t *dst, int px, int x2, int rasterWidth, unsigned set, uint64_t andBits,
              uint64_t xorBits) {
    if (!set) return;
    if (px + 8 <= rasterWidth) return inkWord(dst + px, set, andBits, xorBits);
    for (int k = 0; px + k < x2; ++k)
        if (set >> k & 1) dst[px + k] = uint8_t((dst[px + k] & andBits) ^ xorBits);
}

// Image-text pixels: the first n (<= 8) of the group at px of a row take
// the foreground where their bit is set and the background elsewhere, on
// the planes of the mask.
void cellGroup(uint8_t *row, int px, int n, int rasterWidth, unsigned set, uint64_t fg, uint64_t bg,
               uint64_t planes) {
    const uint64_t ink = byteMask(set);
    const uint64_t value = (fg & ink) | (bg & ~ink);
    uint8_t *p = row + px;
    if (px + 8 > rasterWidth) {
        uint8_t values[8], kept[8];
        cfb::storeWord(values, value & planes);
        cfb::storeWord(kept, ~planes);
        for (int k = 0; k < n; ++k) p[k] = uint8_t((p[k] & kept[k]) | values[k]);
    } else if (n == 8 && planes == ~uint64_t{0}) {
        cfb::storeWord(p, value);
    } else {
        const uint64_t written = planes & byteMask(unsigned(lowBits(n)));
        cfb::storeWord(p, (cfb::loadWord(p) & ~written) | (value & written));
    }
}

// One cell of image text, its glyph inside it (screen coordinates).
struct Cell {
    long x;            // the cell's left edge
    int width;         // its advance, at most 32
    long inkTop;       // the glyph's first row
    int inkRows;       // 0: no ink
    int inkLeft;       // the glyph's first column from the cell's edge
    uint32_t inkMask;  // the bits of a glyph row that are pixels
    const uint8_t *bits;
    int rowBytes;

    // The cell's pixels on a row as bits, least significant first.
    uint64_t rowBits(long row) const {
        const long j = row - inkTop;
        if (static_cast<unsigned long>(j) >= static_cast<unsigned long>(inkRows)) return 0;
        uint32_t word;  // a row of at most 32 pixels: one padded word
        std::memcpy(&word, bits + j * rowBytes, 4);
        return uint64_t{word & inkMask} << inkLeft;
    }
};

// The rows top .. bottom-1 of pixels a .. e-1 of image text in cells on
// all planes, where every group of eight from a lies inside the raster:
// whole groups are stored without a read.  first: the cell holding a.
void wholeRows(const Cell *first, const Cell *end, int a, int e, int top, int bottom, uint8_t *rows,
               std::ptrdiff_t stride, uint64_t fg, uint64_t bg) {
    const Cell *stop =
        std::lower_bound(first, end, long{e}, [](const Cell &c, long v) { return c.x < v; });
    auto select = [fg, bg](uint64_t set) {
        const uint64_t ink = byteMask(unsigned(set & 0xff));
        return (fg & ink) | (bg & ~ink);
    };
    for (int row = top; row < bottom; ++row) {
        uint8_t *p = rows + row * stride + a;
        // Bits not yet written (count of them), pixels still to write.
        uint64_t pending = first->rowBits(row) >> (a - first->x);
        int count = int(first->x + first->width - a), left = e - a;
        for (const Cell *c = first + 1;; ++c) {
            for (; count >= 8 && left >= 8; count -= 8, left -= 8, pending >>= 8, p += 8)
                cfb::storeWord(p, select(pending));
            if (c == stop) break;
            pending |= c->rowBits(row) << count;
            count += c->width;
        }
        if (left > 0) {
            const uint64_t written = byteMask(unsigned(lowBits(left)));
            cfb::storeWord(p, (cfb::loadWord(p) & ~written) | (select(pending) & written));
        }
    }
}

}  // namespace

std::optional<DirectGlyphs> DirectGlyphs::forGC(DrawablePtr pDraw, GCPtr pGC, bool image) {
    if (shapePath() != ShapePath::fast || (!image && pGC->fillStyle != FillSolid))
        return std::nullopt;
    if (pGC->ops->PushPixels != mfbPushPixels) return std::nullopt;
    const std::optional<DirectTarget> target = directTarget(pDraw, pGC);
    if (!target) return std::nullopt;
    DirectGlyphs d;
    d.raster_ = target->raster;
    d.clip_ = target->clip;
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
        const cfbPrivGCPtr priv = cfb::privOf(pGC);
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
    const uint64_t andBits = ink.andBits, xorBits = ink.xorBits;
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
                if (!chargeWork(pieceWork(x1, x2, y1, y2))) return;
                const uint8_t *src = bits + (y1 - gy) * rowBytes;
                const int from = int(x1 - gx), n = x2 - x1;
                if (w <= 32 && x1 + wholeGroups(n) <= r.width) {
                    // The common case: a row in one load, whole groups.
                    const uint64_t keep = lowBits(n);
                    uint8_t *dst = r.row(y1) + x1;
                    for (int row = y1; row < y2; ++row, src += rowBytes, dst += r.stride) {
                        uint32_t word;
                        std::memcpy(&word, src, 4);
                        uint64_t set = (uint64_t{word} >> from) & keep;
                        for (uint8_t *p = dst; set; p += 8, set >>= 8)
                            inkWord(p, unsigned(set & 0xff), andBits, xorBits);
                    }
                    return;
                }
                for (int row = y1; row < y2; ++row, src += rowBytes) {
                    uint8_t *dst = r.row(row);
                    RowBits set(src, w, from, n);
                    for (int px = x1; px < x2 && !set.blank(); px += 8)
                        inkGroup(dst, px, x2, r.width, set.next(), andBits, xorBits);
                }
            });
        }
        x += m.characterWidth;
    }
}

void DirectGlyphs::box(long x1, long y1, long x2, long y2, Ink ink) const {
    clipped(x1, y1, x2, y2, [&](int a, int e, int top, int bottom) {
        if (!chargeWork(pieceWork(a, e, top, bottom))) return;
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

// Every glyph inside its cell (the font's ascent and descent by an
// advance of at most 32): each pixel of the box is then the foreground
// where a glyph inks it and the background elsewhere, and each row of the
// box is written once, eight pixels at a time.
bool DirectGlyphs::cells(long x, long y, int ascent, int descent, unsigned nglyph,
                         const CharInfoPtr *ppci) const {
    static std::vector<Cell> cells;  // reused: the server draws on one thread
    cells.clear();
    long right = x;
    for (unsigned i = 0; i < nglyph; ++i) {
        const CharInfoRec *ci = ppci[i];
        if (!ci) return false;
        const xCharInfo &m = ci->metrics;
        if (m.characterWidth <= 0 || m.characterWidth > 32 || m.leftSideBearing < 0 ||
            m.rightSideBearing > m.characterWidth || m.ascent > ascent || m.descent > descent)
            return false;
        const int w = m.rightSideBearing - m.leftSideBearing, h = m.ascent + m.descent;
        const bool inked = w > 0 && h > 0 && ci->bits;
        cells.push_back({right, m.characterWidth, y - m.ascent, inked ? h : 0, m.leftSideBearing,
                         uint32_t(lowBits(w)), static_cast<const uint8_t *>(ci->bits),
                         glyphRowBytes(w)});
        right += m.characterWidth;
    }
    // Locals, since stores through the rows' bytes could alias members.
    const uint64_t fg = fg_.xorBits, bg = bg_.xorBits;  // copies: and is the planes kept
    const uint64_t planes = planes_;
    const int width = raster_.width;
    uint8_t *const rows = raster_.bits;
    const std::ptrdiff_t stride = raster_.stride;
    const Cell *const begin = cells.data(), *const end = begin + cells.size();
    clipped(x, y - ascent, right, y + descent, [&](int a, int e, int top, int bottom) {
        if (!chargeWork(pieceWork(a, e, top, bottom))) return;
        const Cell *first = std::upper_bound(
            begin, end, long{a}, [](long v, const Cell &c) { return v < c.x + c.width; });
        if (planes == ~uint64_t{0} && a + wholeGroups(e - a) <= width) {
            wholeRows(first, end, a, e, top, bottom, rows, stride, fg, bg);
            return;
        }
        for (int row = top; row < bottom; ++row) {
            uint8_t *dst = rows + row * stride;
            // Pixels from px on, as bits not yet written (count of them).
            int px = a, count = 0;
            uint64_t pending = 0;
            for (const Cell *c = first; c != end && c->x < e; ++c) {
                // Only the first and the last cell of a piece are cut.
                uint64_t bits = c->rowBits(row);
                int n = c->width;
                if (c->x < a) bits >>= a - c->x, n -= int(a - c->x);
                if (c->x + c->width > e)
                    n -= int(c->x + c->width - e);  // bits past n: never written
                pending |= bits << count;
                for (count += n; count >= 8; count -= 8, pending >>= 8, px += 8)
                    cellGroup(dst, px, 8, width, unsigned(pending & 0xff), fg, bg, planes);
            }
            if (count > 0)
                cellGroup(dst, px, count, width, unsigned(pending & 0xff), fg, bg, planes);
        }
    });
    return true;
}

void DirectGlyphs::poly(long x, long y, unsigned nglyph, const CharInfoPtr *ppci) const {
    // A unit for each glyph placed, visible or not (and the pieces drawn).
    if (!chargeWork(nglyph)) return;
    glyphs(x + origin_.x, y + origin_.y, nglyph, ppci, fg_);
}

void DirectGlyphs::image(long x, long y, long x1, long x2, int ascent, int descent, unsigned nglyph,
                         const CharInfoPtr *ppci) const {
    x += origin_.x, y += origin_.y;
    if (!chargeWork(nglyph)) return;
    if (cells(x, y, ascent, descent, nglyph, ppci)) return;
    box(x1 + origin_.x, y - ascent, x2 + origin_.x, y + descent, bg_);
    glyphs(x, y, nglyph, ppci, fg_);
}

}  // namespace em8::draw
