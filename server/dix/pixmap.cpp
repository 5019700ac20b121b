// Pixmaps of depth 1, 8 and 24 (32 bits per pixel).  The record and its
// pixel memory are one zeroed block.
#include <cstdlib>
#include <limits>
#include <unordered_set>

#include "observe/record.h"
#include "pixmap_store.h"
#include "resources.h"
#include "serial.h"
#include "server.h"

namespace em8::server {

namespace {

constexpr int kMaxDimension = 32767;
// Rounds the record size up to a multiple of 16, so the pixels start at a 16-byte multiple from
// the block's start: a record of 50 bytes would give (50 + 15) / 16 * 16 = 64.
constexpr std::size_t kHeaderBytes = (sizeof(PixmapRec) + 15) / 16 * 16;

// Holds the pixmaps made by createPixmapWithStride and not yet freed. freePixmap and
// cfbDestroyPixmap look a pointer up here by address alone, before they read anything through it.
std::unordered_set<PixmapPtr> &livePixmaps() {
    static std::unordered_set<PixmapPtr> live;
    return live;
}

// Depth 24 takes a full 32 bits per pixel, like depth 32. Callers take 0 to mean a depth that is
// not supported.
int bitsPerPixelOf(int depth) {
    switch (depth) {
        case 1:
            return 1;
        case 8:
            return 8;
        case 24:
        case 32:
            return 32;
        default:
            return 0;
    }
}

// The id lives inside the block and FreeResource reads the pixmap's size through the table, so the
// block must be freed last.
void release(PixmapPtr pPixmap) {
    FreeResource(pPixmap->drawable.id);
    livePixmaps().erase(pPixmap);
    std::free(pPixmap);
}

}  // namespace

// Rows are padded to whole 32-bit units: 33 pixels at depth 1 give (33 + 31) / 32 * 4 = 8 bytes
// per row. A bad depth or negative size gives 0, as does an empty pixmap.
std::size_t PixmapStorageBytes(int width, int height, int depth) {
    const long bpp = bitsPerPixelOf(depth);
    if (bpp == 0 || width < 0 || height < 0) return 0;
    return static_cast<std::size_t>((width * bpp + 31) / 32 * 4) * static_cast<std::size_t>(height);
}

PixmapPtr createPixmapWithStride(ScreenPtr pScreen, int width, int height, int depth, int devKind) {
    const int bpp = bitsPerPixelOf(depth);
    if (bpp == 0 || width < 0 || height < 0 || width > kMaxDimension || height > kMaxDimension)
        return nullptr;
    // Width ≤ 32767 and bpp ≤ 32 keep the padded row well inside an int.
    const long padded = (static_cast<long>(width) * bpp + 31) / 32 * 4;
    // A caller's stride may be tighter than the padded one: 10 pixels at depth 1 need 2 bytes,
    // though the default row is 4. A negative stride falls below this minimum and is refused.
    const long minimum = (static_cast<long>(width) * bpp + 7) / 8;
    if (devKind == 0) devKind = static_cast<int>(padded);
    if (devKind < minimum) return nullptr;
    const std::size_t rowBytes = static_cast<std::size_t>(devKind);
    const std::size_t rows = static_cast<std::size_t>(height);
    // Dividing the limit by the row count keeps the test itself from overflowing. Zero rows skip
    // the division, and such a pixmap gets a header with no pixel bytes.
    if (rows != 0 && rowBytes > (std::numeric_limits<std::size_t>::max() - kHeaderBytes) / rows)
        return nullptr;
    const std::size_t total = kHeaderBytes + rowBytes * rows;
    auto *block = static_cast<unsigned char *>(std::calloc(1, total));
    if (!block) return nullptr;

    auto *pPixmap = reinterpret_cast<PixmapPtr>(block);
    DrawableRec &d = pPixmap->drawable;
    d.type = DRAWABLE_PIXMAP;
    d.c_class = 0;
    d.depth = static_cast<uint8_t>(depth);
    d.bitsPerPixel = static_cast<uint8_t>(bpp);
    d.id = NewResourceID();
    d.x = d.y = 0;
    d.width = static_cast<uint16_t>(width);
    d.height = static_cast<uint16_t>(height);
    d.pScreen = pScreen;
    d.serialNumber = NextSerialNumber();
    pPixmap->refcnt = 1;
    pPixmap->devKind = devKind;
    // The pixels share the record's block, so devPrivate must not be freed on its own.
    pPixmap->devPrivate = block + kHeaderBytes;
    // The table charges devKind * height bytes to the id's owner here and subtracts the same
    // product in FreeResource. Both fields must therefore be set before this call and stay
    // unchanged while the pixmap is registered.
    AddResource(d.id, RT_PIXMAP, pPixmap);
    livePixmaps().insert(pPixmap);
    return pPixmap;
}

void freePixmap(PixmapPtr pPixmap) {
    if (pPixmap && livePixmaps().contains(pPixmap)) release(pPixmap);
}

void freeAllPixmaps() {
    std::unordered_set<PixmapPtr> all;
    // The registry is emptied first, so the loop walks a set that nothing else can change.
    all.swap(livePixmaps());
    for (PixmapPtr p : all) {
        FreeResource(p->drawable.id);
        std::free(p);
    }
}

bool isLivePixmap(const PixmapRec *pPixmap) {
    return livePixmaps().contains(const_cast<PixmapPtr>(pPixmap));
}

// The screen's hook comes first, so a program that wraps it sees the call; without a screen or
// hook the cfb version does the work.
PixmapPtr CreatePixmap(ScreenPtr pScreen, int width, int height, int depth) {
    if (pScreen && pScreen->CreatePixmap)
        return pScreen->CreatePixmap(pScreen, width, height, depth);
    return cfbCreatePixmap(pScreen, width, height, depth);
}

void DestroyPixmap(PixmapPtr pPixmap) {
    if (!pPixmap) return;
    ScreenPtr pScreen = pPixmap->drawable.pScreen;
    if (pScreen && pScreen->DestroyPixmap)
        pScreen->DestroyPixmap(pPixmap);
    else
        cfbDestroyPixmap(pPixmap);
}

}  // namespace em8::server

extern "C" {

PixmapPtr cfbCreatePixmap(ScreenPtr pScreen, int width, int height, int depth) {
    return em8::server::createPixmapWithStride(pScreen, width, height, depth, 0);
}

Bool cfbDestroyPixmap(PixmapPtr pPixmap) {
    em8::observe::note("cfbDestroyPixmap", {em8::observe::ptrArg(pPixmap)});
    if (!pPixmap) return TRUE;
    // A pixmap this server did not make is not ours to free.
    if (!em8::server::isLivePixmap(pPixmap)) return TRUE;
    // Creation sets the count to 1, so one destroy normally frees the pixmap. With a count of 3,
    // two calls only lower it and the third releases the block.
    if (--pPixmap->refcnt > 0) return TRUE;
    em8::server::freePixmap(pPixmap);
    return TRUE;
}

}  // extern "C"
