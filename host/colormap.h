/* Visuals, colormaps and colormap cells. */
#ifndef EM8_HOST_COLORMAP_H
#define EM8_HOST_COLORMAP_H

#include "types.h"

struct _Visual {
    XID vid;
    int16_t c_class;
    int16_t bitsPerRGBValue;
    int16_t ColormapEntries; /* number of cells */
    int16_t nplanes;
    uint32_t redMask, greenMask, blueMask;
    int offsetRed, offsetGreen, offsetBlue; /* bit position of each mask */
};

/* One component shared by read-only cells of equal colour. */
typedef struct _SHAREDCOLOR {
    uint16_t color;
    int16_t refcnt;
} SHAREDCOLOR;

typedef struct _LOCOLOR {
    uint16_t red, green, blue;
} LOCOLOR;

typedef struct _SHCOLOR {
    SHAREDCOLOR *red, *green, *blue;
} SHCOLOR;

typedef struct _Entry {
    union {
        LOCOLOR local;
        SHCOLOR shco;
    } co;
    int16_t refcnt; /* 0: free; -1 (AllocPrivate): writable cell */
    Bool fShared;   /* non-zero: the components are in co.shco */
} Entry, *EntryPtr;

#define AllocPrivate (-1)

/* For TrueColor and DirectColor the red, green and blue arrays are indexed
 * by the decomposed fields of a pixel; for every other class all three
 * components of pixel i are in red[i]. */
struct _Colormap {
    VisualPtr pVisual;
    int16_t c_class; /* the visual's class; bit 0 set means writable */
    XID mid;
    ScreenPtr pScreen;
    int16_t flags;
    EntryPtr red;
    EntryPtr green;
    EntryPtr blue;
    void *devPrivate; /* server's own data */
};

#endif
