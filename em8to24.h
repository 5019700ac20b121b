/* em8to24: show an 8-bit colormapped screen on a 24-bit target.
 *
 * The public header of the module libem8.so.1: every name it exports, the
 * host records it works on, and the host services it calls (which the
 * program that loads it defines).  Self-contained plain C, usable from C99,
 * C11 and C++.  It defines no unprefixed macro: the host's constants (GXcopy,
 * None, MAXSCREENS, ...) stay free for the program's own X headers. */
#ifndef EM8TO24_H
#define EM8TO24_H

#include "host/colormap.h"
#include "host/drawable.h"
#include "host/gc.h"
#include "host/module_needs.h"
#include "host/types.h"

#define EM8_EXPORT __attribute__((visibility("default")))

/* The module serves screens numbered 0 to EM8TO24_MAXSCREENS - 1. */
#define EM8TO24_MAXSCREENS 16

EM8_EXTERN_C_BEGIN

/* The target of one screen, recorded by em8to24Init. */
typedef struct _em8to24ScreenInfo {
    GCPtr pTargetGC;
    DrawablePtr pTargetDrawable;
    void *hostArg; /* stored unread */
} em8to24ScreenInfo;

/* The module's private record in every GC of the 8-bit screen. */
typedef struct _em8to24GCPriv {
    FillSpansProc FillSpans; /* 8-bit span filler for the GC's state */
    SetSpansProc SetSpans;
    PutImageProc PutImage;
    int plainOpsType; /* 0: translating; else the drawable type that made it plain */
    em8to24ScreenInfo *pScreenInfo;
} em8to24GCPrivRec, *em8to24GCPrivPtr;

/* Registration. */
EM8_EXPORT Bool em8to24AllocatePrivates(ScreenPtr pScreen);
EM8_EXPORT Bool em8to24Init(ScreenPtr pScreen, void *hostArg, DrawablePtr pTargetDrawable,
                            GCPtr pTargetGC);
EM8_EXPORT extern int em8to24GCPrivateIndex;

/* GC creation, validation and vectors. */
EM8_EXPORT Bool em8to24CreateGC(GCPtr pGC);
EM8_EXPORT void em8to24DestroyGC(GCPtr pGC);
EM8_EXPORT void em8to24ValidateGC(GCPtr pGC, uint32_t changes, DrawablePtr pDrawable);
EM8_EXPORT extern const GCOps em8to24Ops;
EM8_EXPORT extern const GCFuncs em8to24GCFuncs;

/* Span operations. */
EM8_EXPORT void em8to24GenFillSpans(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt,
                                    int *pwidth, int fSorted);
EM8_EXPORT void em8to24SolidFillSpans(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt,
                                      int *pwidth, int fSorted);
EM8_EXPORT void em8to24SetSpans(DrawablePtr pDraw, GCPtr pGC, char *psrc, DDXPointPtr ppt,
                                int *pwidth, int n, int fSorted);

/* Area operations and window hooks. */
EM8_EXPORT void em8to24PutImage(DrawablePtr pDraw, GCPtr pGC, int depth, int x, int y, int w,
                                int h, int leftPad, int format, char *pImage);
EM8_EXPORT RegionPtr em8to24CopyArea(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, int srcx,
                                     int srcy, int w, int h, int dstx, int dsty);
EM8_EXPORT RegionPtr em8to24CopyPlane(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, int srcx,
                                      int srcy, int w, int h, int dstx, int dsty,
                                      uint32_t bitPlane);
EM8_EXPORT void em8to24PolyFillRect(DrawablePtr pDraw, GCPtr pGC, int nrect,
                                    xRectangle *prect);
EM8_EXPORT void em8to24PaintWindow(WindowPtr pWin, RegionPtr pRegion, int what);
EM8_EXPORT void em8to24RestoreAreas(PixmapPtr pBacking, RegionPtr pRegion, int xorg, int yorg,
                                    WindowPtr pWin);

/* Colormaps and the translation table. */
EM8_EXPORT void em8to24StoreColors(ColormapPtr pmap, int ndef, xColorItem *pdefs);
EM8_EXPORT void em8to24InstallColormap(ColormapPtr pmap);
EM8_EXPORT void em8to24UninstallColormap(ColormapPtr pmap);
EM8_EXPORT uint32_t em8to24LookupColor(DrawablePtr pDraw, void *unused, uint32_t pixel);
EM8_EXPORT extern uint32_t lookup[256];
EM8_EXPORT extern ColormapPtr pLastMap;
EM8_EXPORT extern uint32_t lastDrawableSerial;

/* Translation onto the target. */
EM8_EXPORT void em8to24TranslateSpans(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt,
                                      int *pwidth, int fSorted, DrawablePtr pTargetDrawable,
                                      GCPtr pTargetGC);
EM8_EXPORT void em8to24SiphonArea(DrawablePtr pDraw, RegionPtr pRegion);
EM8_EXPORT void em8to24SiphonAreaSolid(DrawablePtr pDraw, RegionPtr pRegion, uint32_t pixel);

/* Deferral: nesting depth of host routines inside an operation, and the
 * number of translations skipped meanwhile. */
EM8_EXPORT extern int em8to24Defer;
EM8_EXPORT extern int em8to24DeferCnt;

EM8_EXTERN_C_END

#endif
