/* Drawables (windows and pixmaps) and screens. */
#ifndef EM8_HOST_DRAWABLE_H
#define EM8_HOST_DRAWABLE_H

#include "types.h"

/* The header every window and pixmap begins with.  A window's x and y are
 * its origin (inside the border) in screen coordinates; a pixmap's are 0. */
struct _Drawable {
    uint8_t type;         /* DRAWABLE_WINDOW, DRAWABLE_PIXMAP, UNDRAWABLE_WINDOW */
    uint8_t c_class;      /* window class: InputOutput, InputOnly */
    uint8_t depth;
    uint8_t bitsPerPixel; /* 1, 8 or 32 */
    XID id;
    int16_t x, y;
    uint16_t width, height;
    ScreenPtr pScreen;
    uint32_t serialNumber; /* changes with geometry and clipping */
};

/* Pixel memory: a row is devKind bytes.  Depth 8: one byte a pixel.
 * Depth 1: pixel x is bit (x & 7) of byte x >> 3 (least significant bit
 * first).  32 bits per pixel: one native word a pixel. */
struct _Pixmap {
    DrawableRec drawable;
    int refcnt;
    int devKind;
    void *devPrivate;
};

/* Attributes a window may share with its ancestors. */
struct _WindowOpt {
    XID colormap; /* 0: none */
    VisualPtr visual;
};

struct _Window {
    DrawableRec drawable;
    WindowPtr parent;
    WindowPtr nextSib;    /* next lower sibling in the stacking order */
    WindowPtr prevSib;    /* next higher sibling */
    WindowPtr firstChild; /* topmost child */
    WindowPtr lastChild;  /* bottommost child */
    DDXPointRec origin;   /* relative to the parent's origin */
    uint16_t borderWidth;
    RegionRec clipList;   /* visible inside, screen coordinates */
    RegionRec borderClip; /* visible inside and border, screen coordinates */
    RegionRec winSize;    /* the inside, unclipped, screen coordinates */
    RegionRec borderSize; /* inside and border, unclipped, screen coordinates */
    WindowOptPtr optional;
    uint8_t backgroundState; /* None, ParentRelative, BackgroundPixel, BackgroundPixmap */
    uint32_t backgroundPixel;
    PixmapPtr backgroundPixmap;
    uint32_t borderPixel;
    PixmapPtr borderPixmap;
    PixmapPtr backingPixmap; /* saved contents, window coordinates */
    unsigned borderIsPixel : 1;
    unsigned backingStore : 2; /* NotUseful, WhenMapped, Always */
    unsigned mapped : 1;
    unsigned realized : 1; /* the window and all its ancestors are mapped */
    unsigned viewable : 1;
};

struct _Screen {
    int myNum; /* 0 .. MAXSCREENS - 1 */
    XID id;
    uint16_t width, height;
    uint8_t rootDepth;
    void *devPrivate; /* the 8-bit screen frame buffer, a PixmapRec */
    WindowPtr root;
    XID defColormap;
    int numVisuals;
    VisualPtr visuals;
    uint32_t whitePixel, blackPixel;

    /* Hooks the program wires: to the plain renderer, or to a module. */
    Bool (*CreateGC)(GCPtr pGC);
    void (*DestroyGC)(GCPtr pGC); /* after the GC's funcs DestroyGC */
    PixmapPtr (*CreatePixmap)(ScreenPtr pScreen, int width, int height, int depth);
    Bool (*DestroyPixmap)(PixmapPtr pPixmap);
    void (*PaintWindowBackground)(WindowPtr pWin, RegionPtr pRegion, int what);
    void (*PaintWindowBorder)(WindowPtr pWin, RegionPtr pRegion, int what);
    void (*RestoreAreas)(PixmapPtr pBacking, RegionPtr pRegion, int xorg, int yorg,
                         WindowPtr pWin);
    void (*StoreColors)(ColormapPtr pmap, int ndef, xColorItem *pdefs);
    void (*InstallColormap)(ColormapPtr pmap);
    void (*UninstallColormap)(ColormapPtr pmap);
    /* Reading pixels back: spans as bytes (depth 8) or words (32 bpp). */
    void (*GetSpans)(DrawablePtr pDraw, int wMax, DDXPointPtr ppt, int *pwidth, int nspans,
                     char *pdstStart);
    void (*GetImage)(DrawablePtr pDraw, int sx, int sy, int w, int h, unsigned int format,
                     uint32_t planeMask, char *pdstLine);

    void *devPrivates; /* server's own per-screen data */
};

#endif
