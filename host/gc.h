/* Graphics contexts, their two vectors and the 8-bit renderer's GC private. */
#ifndef EM8_HOST_GC_H
#define EM8_HOST_GC_H

#include "types.h"

typedef void (*FillSpansProc)(DrawablePtr pDraw, GCPtr pGC, int nInit, DDXPointPtr pptInit,
                              int *pwidthInit, int fSorted);
typedef void (*SetSpansProc)(DrawablePtr pDraw, GCPtr pGC, char *psrc, DDXPointPtr ppt,
                             int *pwidth, int nspans, int fSorted);
typedef void (*PutImageProc)(DrawablePtr pDraw, GCPtr pGC, int depth, int x, int y, int w,
                             int h, int leftPad, int format, char *pImage);

struct _GCOps {
    FillSpansProc FillSpans;
    SetSpansProc SetSpans;
    PutImageProc PutImage;
    RegionPtr (*CopyArea)(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, int srcx, int srcy,
                          int w, int h, int dstx, int dsty);
    RegionPtr (*CopyPlane)(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, int srcx, int srcy,
                           int w, int h, int dstx, int dsty, uint32_t bitPlane);
    void (*PolyPoint)(DrawablePtr pDraw, GCPtr pGC, int mode, int npt, DDXPointPtr pptInit);
    void (*Polylines)(DrawablePtr pDraw, GCPtr pGC, int mode, int npt, DDXPointPtr pptInit);
    void (*PolySegment)(DrawablePtr pDraw, GCPtr pGC, int nseg, xSegment *pSegs);
    void (*PolyRectangle)(DrawablePtr pDraw, GCPtr pGC, int nrects, xRectangle *pRects);
    void (*PolyArc)(DrawablePtr pDraw, GCPtr pGC, int narcs, xArc *parcs);
    void (*FillPolygon)(DrawablePtr pDraw, GCPtr pGC, int shape, int mode, int count,
                        DDXPointPtr pPts);
    void (*PolyFillRect)(DrawablePtr pDraw, GCPtr pGC, int nrectFill, xRectangle *prectInit);
    void (*PolyFillArc)(DrawablePtr pDraw, GCPtr pGC, int narcs, xArc *parcs);
    int (*PolyText8)(DrawablePtr pDraw, GCPtr pGC, int x, int y, int count, char *chars);
    int (*PolyText16)(DrawablePtr pDraw, GCPtr pGC, int x, int y, int count,
                      unsigned short *chars);
    void (*ImageText8)(DrawablePtr pDraw, GCPtr pGC, int x, int y, int count, char *chars);
    void (*ImageText16)(DrawablePtr pDraw, GCPtr pGC, int x, int y, int count,
                        unsigned short *chars);
    void (*ImageGlyphBlt)(DrawablePtr pDraw, GCPtr pGC, int x, int y, unsigned int nglyph,
                          CharInfoPtr *ppci, void *pglyphBase);
    void (*PolyGlyphBlt)(DrawablePtr pDraw, GCPtr pGC, int x, int y, unsigned int nglyph,
                         CharInfoPtr *ppci, void *pglyphBase);
    void (*PushPixels)(GCPtr pGC, PixmapPtr pBitMap, DrawablePtr pDst, int w, int h, int x,
                       int y);
    void (*LineHelper)(void);
    long devPrivate; /* 1: copied for one GC; 0: shared, never changed */
};

struct _GCFuncs {
    void (*ValidateGC)(GCPtr pGC, uint32_t changes, DrawablePtr pDraw);
    void (*ChangeGC)(GCPtr pGC, uint32_t mask);
    void (*CopyGC)(GCPtr pGCSrc, uint32_t mask, GCPtr pGCDst);
    void (*DestroyGC)(GCPtr pGC);
    void (*ChangeClip)(GCPtr pGC, int type, void *pvalue, int nrects);
    void (*DestroyClip)(GCPtr pGC);
    void (*CopyClip)(GCPtr pgcDst, GCPtr pgcSrc);
    long devPrivate;
};

struct _GC {
    ScreenPtr pScreen;
    uint8_t depth;
    uint8_t alu;
    uint16_t lineWidth;
    uint16_t dashOffset;
    uint16_t numInDashList;
    uint8_t *dash;
    unsigned lineStyle : 2;
    unsigned capStyle : 2;
    unsigned joinStyle : 2;
    unsigned fillStyle : 2;
    unsigned fillRule : 1;
    unsigned arcMode : 1;
    unsigned subWindowMode : 1;
    unsigned graphicsExposures : 1;
    unsigned clientClipType : 5; /* CT_NONE, CT_REGION, ... */
    unsigned miTranslate : 1;
    unsigned tileIsPixel : 1;
    uint32_t planemask;
    uint32_t fgPixel;
    uint32_t bgPixel;
    PixmapPtr tile;     /* when tileIsPixel is 0 */
    uint32_t tilePixel; /* when tileIsPixel is 1 */
    PixmapPtr stipple;
    DDXPointRec patOrg;     /* relative to the drawable */
    FontPtr font;
    void *clientClip;       /* a RegionPtr, drawable coordinates relative to clipOrg */
    DDXPointRec clipOrg;
    DDXPointRec lastWinOrg; /* drawable origin at the last validation */
    uint32_t stateChanges;
    uint32_t serialNumber;
    const GCFuncs *funcs;
    GCOps *ops;
    void **devPrivates; /* indexed by GC private index */
};

/* The 8-bit renderer's private record in every GC. */
typedef struct _cfbPrivGC {
    uint8_t rop;     /* reduced raster op: GXcopy, GXxor, or general */
    uint8_t oneRect; /* the composite clip is one rectangle */
    uint8_t freeCompClip; /* pCompositeClip is owned by this record */
    PixmapPtr pRotatedPixmap;
    RegionPtr pCompositeClip; /* screen coordinates */
    uint32_t xor_, and_;      /* general op: dst = (dst & and_) ^ xor_ */
    /* The renderer's own choices for its plain vector, set by cfbValidateGC. */
    FillSpansProc fillSpans; /* the span filler for the fill style and raster op */
} cfbPrivGC, *cfbPrivGCPtr;

#endif
