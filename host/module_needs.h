/* The host services libem8.so.1 calls or places in its GC vectors: the
 * device-independent layer, the machine-independent drawing and region
 * layer, the 8-bit renderer and two routines of the 1-bit renderer.  The
 * module leaves every one undefined; the program that loads it defines them
 * all with C linkage, as a server does for its modules (the substitute
 * server, libem8server, is one such program's library). */
#ifndef EM8_HOST_MODULE_NEEDS_H
#define EM8_HOST_MODULE_NEEDS_H

#include "gc.h"
#include "types.h"

/* These declarations are the module's outward contract: validation and creation call some of them
   directly, and store others as pointers in a GC's vector or private record for later drawing. A
   signature therefore has to match its slot type in gc.h as well as its callers, and C linkage
   keeps the names resolvable when the module is loaded. */
EM8_EXTERN_C_BEGIN

/* Device-independent layer. */
extern uint32_t serverGeneration;
int AllocateGCPrivateIndex(void);
/* The amount is in bytes. The index is renewed once per server generation, but this is called for
   each screen; a FALSE result makes em8to24Init fail before it records the target. */
Bool AllocateGCPrivate(ScreenPtr pScreen, int index, unsigned int amount);
void *LookupIDByType(XID id, RESTYPE rtype);
/* Walks up from the window to the nearest one whose optional record is present, since a window
   without one shares its ancestor's colormap and visual. */
WindowPtr FindWindowWithOptional(WindowPtr pWin);
void *Xalloc(unsigned long amount);
void Xfree(void *ptr);
/* chooseSpanFiller relies on this not returning: its default branch has no filler to leave in the
   private record. */
__attribute__((noreturn, format(printf, 1, 2))) void FatalError(const char *f, ...);

/* Regions (screen or drawable coordinates, as the caller keeps them). */
void miRegionDestroy(RegionPtr pReg);
Bool miIntersect(RegionPtr newReg, RegionPtr reg1, RegionPtr reg2);
void miTranslateRegion(RegionPtr pReg, int x, int y);
RegionPtr miRectsToRegion(int nrects, xRectangle *prect, int ctype);
/* The widest band's box count bounds the pieces one span can be cut into, so it sizes the output
   arrays of miClipSpans: 5 spans against a band of 3 boxes need room for 15. */
int miFindMaxBand(RegionPtr prgn);
int miClipSpans(RegionPtr prgnDst, DDXPointPtr ppt, int *pwidth, int nspans,
                DDXPointPtr pptNew, int *pwidthNew, int fSorted);

/* Machine-independent GC plumbing. */
void miChangeGC(GCPtr pGC, uint32_t mask);
void miCopyGC(GCPtr pGCSrc, uint32_t changes, GCPtr pGCDst);
void miDestroyGC(GCPtr pGC);
void miChangeClip(GCPtr pGC, int type, void *pvalue, int nrects);
void miDestroyClip(GCPtr pGC);
void miCopyClip(GCPtr pgcDst, GCPtr pgcSrc);
void miComputeCompositeClip(GCPtr pGC, DrawablePtr pDrawable);
/* A null result is survivable: validation keeps the shared vector and retries later. The caller
   sets devPrivate to 1 on the copy, because the prototype carries 0. */
GCOps *miCreateGCOps(const GCOps *prototype);
/* Callers also pass shared vectors such as em8to24Ops, so devPrivate has to decide whether
   anything is freed. They repoint pGC->ops straight afterwards. */
void miDestroyGCOps(GCOps *ops);

/* Machine-independent drawing: each draws only through the GC's own ops. */
RegionPtr miCopyArea(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, int srcx, int srcy, int w,
                     int h, int dstx, int dsty);
RegionPtr miCopyPlane(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, int srcx, int srcy, int w,
                      int h, int dstx, int dsty, uint32_t bitPlane);
void miPolyFillRect(DrawablePtr pDraw, GCPtr pGC, int nrectFill, xRectangle *prectInit);
void miPolyPoint(DrawablePtr pDraw, GCPtr pGC, int mode, int npt, DDXPointPtr pptInit);
void miZeroLine(DrawablePtr pDraw, GCPtr pGC, int mode, int npt, DDXPointPtr pptInit);
/* Chosen for thin dashed lines with a solid fill; thin dashed lines with a tile or stipple go to
   miWideDash. */
void miZeroDashLine(DrawablePtr pDraw, GCPtr pGC, int mode, int npt, DDXPointPtr pptInit);
void miWideLine(DrawablePtr pDraw, GCPtr pGC, int mode, int npt, DDXPointPtr pptInit);
void miWideDash(DrawablePtr pDraw, GCPtr pGC, int mode, int npt, DDXPointPtr pptInit);
void miPolySegment(DrawablePtr pDraw, GCPtr pGC, int nseg, xSegment *pSegs);
void miPolyRectangle(DrawablePtr pDraw, GCPtr pGC, int nrects, xRectangle *pRects);
void miZeroPolyArc(DrawablePtr pDraw, GCPtr pGC, int narcs, xArc *parcs);
void miPolyArc(DrawablePtr pDraw, GCPtr pGC, int narcs, xArc *parcs);
void miPolyFillArc(DrawablePtr pDraw, GCPtr pGC, int narcs, xArc *parcs);
void miFillPolygon(DrawablePtr pDraw, GCPtr pGC, int shape, int mode, int count,
                   DDXPointPtr pPts);
int miPolyText8(DrawablePtr pDraw, GCPtr pGC, int x, int y, int count, char *chars);
int miPolyText16(DrawablePtr pDraw, GCPtr pGC, int x, int y, int count, unsigned short *chars);
void miImageText8(DrawablePtr pDraw, GCPtr pGC, int x, int y, int count, char *chars);
void miImageText16(DrawablePtr pDraw, GCPtr pGC, int x, int y, int count,
                   unsigned short *chars);
void miImageGlyphBlt(DrawablePtr pDraw, GCPtr pGC, int x, int y, unsigned int nglyph,
                     CharInfoPtr *ppci, void *pglyphBase);
void miPolyGlyphBlt(DrawablePtr pDraw, GCPtr pGC, int x, int y, unsigned int nglyph,
                    CharInfoPtr *ppci, void *pglyphBase);

/* 1-bit renderer. */
void mfbPushPixels(GCPtr pGC, PixmapPtr pBitMap, DrawablePtr pDst, int w, int h, int x, int y);
/* ppdstPix may still hold the previous rotated pattern on entry. The rotation is in screen terms:
   patOrg.x 3 in a window at x 100 gives xrot 103. */
void mfbCopyRotatePixmap(PixmapPtr psrcPix, PixmapPtr *ppdstPix, int xrot, int yrot);

/* 8-bit renderer. */
extern int cfbGCPrivateIndex;
extern const GCOps cfbNonTEOps;
Bool cfbCreateGC(GCPtr pGC);
void cfbDestroyGC(GCPtr pGC);
/* Used here for pixmaps and undrawable windows. The first call after leaving the module's
   operations passes all component bits, because the plain vector has just been installed. */
void cfbValidateGC(GCPtr pGC, uint32_t changes, DrawablePtr pDrawable);
/* Folds function, foreground and plane mask into dst = (dst & and) ^ xor. GXclear on all planes
   gives and 0, xor 0, which is reported as GXcopy; hence validation also checks the GC's own alu. */
int cfbReduceRasterOp(int rop, uint32_t fg, uint32_t pm, uint32_t *andp, uint32_t *xorp);
PixmapPtr cfbCopyPixmap(PixmapPtr pSrc);
void cfbPadPixmap(PixmapPtr pPixmap);
/* At 8 bits a pixel, tiles 1, 2 or 4 pixels wide fit the 32-bit fillers; one of 8 needs 64 bits
   and goes to cfbUnnaturalTileFS. */
void cfbCopyRotatePixmap(PixmapPtr psrcPix, PixmapPtr *ppdstPix, int xrot, int yrot);
void cfbSolidSpansCopy(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pwidth,
                       int fSorted);
void cfbSolidSpansXor(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pwidth,
                      int fSorted);
void cfbSolidSpansGeneral(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pwidth,
                          int fSorted);
void cfbTile32FSCopy(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pwidth,
                     int fSorted);
void cfbTile32FSGeneral(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pwidth,
                        int fSorted);
void cfbUnnaturalTileFS(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pwidth,
                        int fSorted);
void cfb8Stipple32FS(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pwidth,
                     int fSorted);
void cfb8OpaqueStipple32FS(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pwidth,
                           int fSorted);
/* Serves both stippled styles when there is no rotated pattern, including a GC whose stipple is
   null. */
void cfbUnnaturalStippleFS(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pwidth,
                           int fSorted);
void cfbSetSpans(DrawablePtr pDraw, GCPtr pGC, char *psrc, DDXPointPtr ppt, int *pwidth,
                 int nspans, int fSorted);
void cfbPutImage(DrawablePtr pDraw, GCPtr pGC, int depth, int x, int y, int w, int h,
                 int leftPad, int format, char *pImage);
RegionPtr cfbCopyArea(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, int srcx, int srcy, int w,
                      int h, int dstx, int dsty);
void cfbPolyFillRect(DrawablePtr pDraw, GCPtr pGC, int nrectFill, xRectangle *prectInit);
/* One function fits both window paint hooks of a screen; what selects background or border. */
void cfbPaintWindow(WindowPtr pWin, RegionPtr pRegion, int what);
void cfbRestoreAreas(PixmapPtr pBacking, RegionPtr pRgnRestore, int xorg, int yorg,
                     WindowPtr pWin);

EM8_EXTERN_C_END

#endif
