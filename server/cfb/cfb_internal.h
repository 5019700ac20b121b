// Renderer routines that other parts of the renderer and the GC plumbing
// call directly (not through the journaled entry points).
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/services.h"

namespace em8::cfb {

int reduceRasterOp(int alu, uint32_t fg, uint32_t planemask, uint32_t *andp, uint32_t *xorp);

// Pattern copies; every new pixmap comes from the screen's CreatePixmap hook
// and goes back through its DestroyPixmap hook.
PixmapPtr copyPixmap(PixmapPtr pSrc);
void padPixmap(PixmapPtr pPixmap);
void copyRotatePixmap(PixmapPtr pSrc, PixmapPtr *ppDst, int xrot, int yrot);
void copyRotateBitmap(PixmapPtr pSrc, PixmapPtr *ppDst, int xrot, int yrot);

// True when a pattern of this width (pixels) can be held widened and rotated
// for the 32-bit fillers: depth 8 up to 4 pixels, depth 1 up to 32 pixels,
// a power of two.
bool rotatableTileWidth(int width);
bool rotatableStippleWidth(int width);

// The span filler for the GC's fill style and reduced raster op.
FillSpansProc chooseFiller(GCPtr pGC);

// Span pixel data (the SetSpans source, the GetSpans result): the spans'
// pixels one after another, a byte a pixel at depth 8 (a 32-bit word at 32
// bits per pixel), each span starting at a 4-byte aligned offset.  Span
// points are in screen coordinates for windows, pixmap coordinates for
// pixmaps.
//
// Bytes a span of pixel data takes: its pixels, padded to 4 bytes.
std::size_t spanBytes(int width, int bytesPerPixel);

// Fills spans (screen coordinates for windows) for the GC's current fill
// style and reduced raster op, as the filler chosen for that state would,
// without going through the GC's vector.  FillPath::reference takes the
// general pixel-by-pixel routine instead of the word-at-a-time one.
enum class FillPath { fast, reference };
void fillSpansForState(DrawablePtr pDraw, GCPtr pGC, int n, const DDXPointRec *ppt,
                       const int *pwidth, FillPath path = FillPath::fast);

// An area copy as cfbCopyArea does it, without journalling; returns the
// exposures it reports.  CopyPath::reference takes the general
// pixel-by-pixel routine whatever the depth.
enum class CopyPath { fast, reference };
RegionPtr copyArea(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, int srcx, int srcy, int w,
                   int h, int dstx, int dsty, CopyPath path);

// The bodies of the span, image and copy routines, without journalling.
void setSpans(DrawablePtr pDraw, GCPtr pGC, const char *psrc, const DDXPointRec *ppt,
              const int *pwidth, int nspans);
void getSpans(DrawablePtr pDraw, int wMax, const DDXPointRec *ppt, const int *pwidth,
              int nspans, char *pdst);
void getImage(DrawablePtr pDraw, int sx, int sy, int w, int h, unsigned format,
              uint32_t planeMask, char *pdst);

}  // namespace em8::cfb
