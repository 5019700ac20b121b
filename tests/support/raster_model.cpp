/*
 * Computes expected drawing results one pixel at a time, and moves pixels between server pixmaps
 * and plain images so that tests can compare the two. A test typically fills pixmaps with seeded
 * noise, predicts each pixel from the pattern lookup, the clip and the blend, then reads the
 * pixmap back and asks for the first difference. Images are packed by width, while pixmap rows are
 * devKind bytes apart.
 */
#include "raster_model.h"

#include <cstdlib>
#include <sstream>

namespace em8::test {

uint32_t modelAlu(int alu, uint32_t src, uint32_t dst) {
    uint32_t out = 0;
    for (int bit = 0; bit < 32; ++bit) {
        const unsigned s = (src >> bit) & 1, d = (dst >> bit) & 1;
        // Truth-table index: 0 for (1, 1), 1 for (1, 0), 2 for (0, 1), 3 for (0, 0).
        const unsigned index = ((1 - s) << 1) | (1 - d);
        // For alu 6 (0110 in binary), the pairs (1, 0) and (0, 1) pick bits 1 and 2, which are
        // set, and (1, 1) and (0, 0) pick clear bits: exclusive or.
        out |= uint32_t((alu >> index) & 1) << bit;
    }
    return out;
}

uint8_t modelBlend(int alu, uint32_t planemask, uint32_t src, uint8_t dst) {
    const uint32_t v = modelAlu(alu, src, dst);
    uint8_t out = 0;
    for (int bit = 0; bit < 8; ++bit) {
        // Alu 3 (copy) with mask 0x0f, src 0xab and dst 0x12 gives 0x1b: the low half comes from
        // src, the high half stays.
        const bool fromAlu = (planemask >> bit) & 1;
        out |= uint8_t(((fromAlu ? v : dst) >> bit) & 1) << bit;
    }
    return out;
}

Image8 readPixmap(PixmapPtr pPix) {
    Image8 img(pPix->drawable.width, pPix->drawable.height);
    const auto *bits = static_cast<const uint8_t *>(pPix->devPrivate);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) img.at(x, y) = bits[std::size_t(y) * pPix->devKind + x];
    return img;
}

void writePixmap(PixmapPtr pPix, const Image8 &img) {
    auto *bits = static_cast<uint8_t *>(pPix->devPrivate);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) bits[std::size_t(y) * pPix->devKind + x] = img.at(x, y);
}

Image8 noiseImage(int w, int h, uint32_t seed) {
    Image8 img(w, h);
    Rng rng(seed);
    for (auto &p : img.pixels) p = uint8_t(rng.next() >> 24);
    return img;
}

Bitmap readBitmap(PixmapPtr pPix) {
    Bitmap bm{pPix->drawable.width, pPix->drawable.height, {}};
    bm.bits.resize(std::size_t(bm.width) * bm.height);
    const auto *bits = static_cast<const uint8_t *>(pPix->devPrivate);
    // The leftmost pixel is the lowest bit of a byte: x = 10 is bit 2 of byte 1.
    for (int y = 0; y < bm.height; ++y)
        for (int x = 0; x < bm.width; ++x)
            bm.bits[std::size_t(y) * bm.width + x] =
                (bits[std::size_t(y) * pPix->devKind + x / 8] >> (x % 8)) & 1;
    return bm;
}

void writeBitmap(PixmapPtr pPix, const Bitmap &bm) {
    auto *bits = static_cast<uint8_t *>(pPix->devPrivate);
    for (int y = 0; y < bm.height; ++y)
        for (int x = 0; x < bm.width; ++x) {
            uint8_t &b = bits[std::size_t(y) * pPix->devKind + x / 8];
            // Only the pixel's own bit changes, so padding bits past the width keep their value.
            if (bm.at(x, y))
                b |= uint8_t(1 << (x % 8));
            else
                b &= uint8_t(~(1 << (x % 8)));
        }
}

Bitmap noiseBitmap(int w, int h, uint32_t seed) {
    Bitmap bm{w, h, std::vector<uint8_t>(std::size_t(w) * h)};
    Rng rng(seed);
    for (auto &b : bm.bits) b = (rng.next() >> 31) & 1;
    return bm;
}

namespace {
int wrap(int v, int m) {
    // The remainder takes the sign of v: -3 % 8 is -3, which becomes 5. This lets patterns repeat
    // to the left of and above their origin; m must be positive.
    int r = v % m;
    return r < 0 ? r + m : r;
}
}  // namespace

uint8_t tileAt(const Image8 &tile, int ox, int oy, int x, int y) {
    return tile.at(wrap(x - ox, tile.width), wrap(y - oy, tile.height));
}

bool stippleAt(const Bitmap &stipple, int ox, int oy, int x, int y) {
    return stipple.at(wrap(x - ox, stipple.width), wrap(y - oy, stipple.height));
}

bool ClipModel::contains(int x, int y) const {
    for (const BoxRec &b : boxes)
        if (x >= b.x1 && x < b.x2 && y >= b.y1 && y < b.y2) return true;
    return false;
}

ClipModel clipOf(const RegionRec *region) {
    ClipModel m;
    // A null region gives no boxes, so contains is false everywhere.
    if (!region) return m;
    // Without a data block the region is the single box in its extents.
    if (!region->data) {
        m.boxes.push_back(region->extents);
        return m;
    }
    const auto *boxes = reinterpret_cast<const BoxRec *>(region->data + 1);
    m.boxes.assign(boxes, boxes + region->data->numRects);
    return m;
}

std::string firstDifference(const Image8 &expected, const Image8 &actual) {
    if (expected.width != actual.width || expected.height != actual.height) return "size differs";
    int count = 0;
    std::ostringstream out;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            if (expected.at(x, y) != actual.at(x, y)) {
                // Only the first mismatch in row order is described, but the scan goes on to count
                // the rest.
                if (count++ == 0)
                    out << "first at (" << x << ", " << y << "): expected "
                        << int(expected.at(x, y)) << " got " << int(actual.at(x, y));
            }
    if (count) out << "; " << count << " pixels differ";
    return out.str();
}

uint32_t Rng::next() {
    // The shifts and their order fix the sequence a seed produces. A zero state would stay zero;
    // the 1 added in the constructor gives seed 0 a usable start.
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return uint32_t(state >> 16);
}

// range(3, 7) adds a remainder of 0 to 4 to 3. lo must not exceed hi: hi = lo - 1 would divide by
// zero.
int Rng::range(int lo, int hi) { return lo + int(next() % uint32_t(hi - lo + 1)); }

uint64_t baseSeed(uint64_t fallback) {
    const char *s = std::getenv("EM8_SEED");
    // Base 0 accepts decimal, 0x hexadecimal and octal with a leading 0; text that is no number
    // gives 0, not the fallback.
    return s ? std::strtoull(s, nullptr, 0) : fallback;
}

// Being set is enough, even to 0.
bool verbose() { return std::getenv("EM8_VERBOSE") != nullptr; }

}  // namespace em8::test
