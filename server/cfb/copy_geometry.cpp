#include "cfb/copy_geometry.h"

#include <algorithm>

#include "cfb/raster.h"
#include "regions/regions.h"

namespace em8::cfb {
namespace {

int16_t clampCoord(long v) { return int16_t(std::clamp<long>(v, INT16_MIN, INT16_MAX)); }

BoxRec boxOf(long x, long y, long w, long h) {
    return BoxRec{clampCoord(x), clampCoord(y), clampCoord(x + w), clampCoord(y + h)};
}

}  // namespace

void readableArea(DrawablePtr pDraw, int subWindowMode, RegionPtr out) {
    if (pDraw->type == DRAWABLE_PIXMAP) {
        const BoxRec bounds = boxOf(0, 0, pDraw->width, pDraw->height);
        regions::reset(out, &bounds);
        return;
    }
    if (pDraw->type != DRAWABLE_WINDOW) {
        regions::empty(out);
        return;
    }
    auto *pWin = reinterpret_cast<WindowPtr>(pDraw);
    if (subWindowMode == IncludeInferiors)
        regions::intersect(out, &pWin->borderClip, &pWin->winSize);
    else
        regions::copy(out, &pWin->clipList);
    // Never read outside the frame buffer, whatever the window records say.
    const Raster r = rasterOf(pDraw);
    const BoxRec fb = boxOf(0, 0, r.width, r.height);
    RegionRec bounds;
    regions::init(&bounds, &fb);
    regions::intersect(out, out, &bounds);
    regions::uninit(&bounds);
}

CopyGeometry::CopyGeometry(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, int srcx, int srcy,
                           int w, int h, int dstx, int dsty)
    : pGC_(pGC), pDst_(pDst) {
    regions::initEmpty(&copyable_);
    regions::initEmpty(&missing_);
    if (w <= 0 || h <= 0) return;
    const long sx = long(srcx) + pSrc->x, sy = long(srcy) + pSrc->y;
    const long tx = long(dstx) + pDst->x, ty = long(dsty) + pDst->y;
    dx_ = int(tx - sx);
    dy_ = int(ty - sy);

    // Readable source pixels of the source rectangle, moved to the destination.
    const BoxRec srcBox = boxOf(sx, sy, w, h);
    RegionRec readable;
    regions::initEmpty(&readable);
    readableArea(pSrc, pGC->subWindowMode, &readable);
    RegionRec srcRect;
    regions::init(&srcRect, &srcBox);
    regions::intersect(&copyable_, &readable, &srcRect);
    regions::translate(&copyable_, dx_, dy_);
    regions::uninit(&srcRect);
    regions::uninit(&readable);

    // The destination rectangle, within the composite clip and the
    // destination's own pixels.
    const BoxRec dstBox = boxOf(tx, ty, w, h);
    RegionRec dstRect;
    regions::init(&dstRect, &dstBox);
    RegionPtr clip = privOf(pGC)->pCompositeClip;
    if (clip) regions::intersect(&dstRect, &dstRect, clip);
    const Raster r = rasterOf(pDst);
    const BoxRec dstBounds = boxOf(0, 0, r.width, r.height);
    RegionRec bounds;
    regions::init(&bounds, &dstBounds);
    regions::intersect(&dstRect, &dstRect, &bounds);
    regions::uninit(&bounds);

    regions::intersect(&copyable_, &copyable_, &dstRect);
    // The usual copy has all of its source: nothing is missing (missing_
    // stays empty), and the subtraction, which allocates even for an empty
    // result, is not needed.
    if (dstRect.data || regions::rectIn(&copyable_, &dstRect.extents) != rgnIN)
        regions::subtract(&missing_, &dstRect, &copyable_);
    regions::uninit(&dstRect);
}

CopyGeometry::~CopyGeometry() {
    regions::uninit(&copyable_);
    regions::uninit(&missing_);
}

RegionPtr CopyGeometry::exposures() const {
    if (!pGC_->graphicsExposures || !regions::notEmpty(&missing_)) return nullptr;
    RegionPtr out = regions::create(nullptr);
    if (!out) return nullptr;
    regions::copy(out, &missing_);
    regions::translate(out, -pDst_->x, -pDst_->y);
    return out;
}

}  // namespace em8::cfb
