/* Basic types shared by every host record: Booleans, resource ids, boxes,
 * points, rectangles, arcs and regions.  Plain C, usable from C11 and C++20.
 * Installed with the module's header, so it defines no unprefixed macro:
 * TRUE, FALSE and the region accessors are in constants.h. */
#ifndef EM8_HOST_TYPES_H
#define EM8_HOST_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define EM8_EXTERN_C_BEGIN extern "C" {
#define EM8_EXTERN_C_END }
#else
#define EM8_EXTERN_C_BEGIN
#define EM8_EXTERN_C_END
#endif

typedef int Bool;

typedef uint32_t XID;
typedef uint32_t RESTYPE;
typedef uint32_t Pixel;

/* A box; x2 and y2 are exclusive. */
typedef struct _Box {
    int16_t x1, y1, x2, y2;
} BoxRec, *BoxPtr;

/* The left end of a span, or any point. */
typedef struct _DDXPoint {
    int16_t x, y;
} DDXPointRec, *DDXPointPtr;

typedef struct _xRectangle {
    int16_t x, y;
    uint16_t width, height;
} xRectangle;

typedef struct _xSegment {
    int16_t x1, y1, x2, y2;
} xSegment;

/* Angles in 64ths of a degree, counter-clockwise from three o'clock. */
typedef struct _xArc {
    int16_t x, y;
    uint16_t width, height;
    int16_t angle1, angle2;
} xArc;

/* One colour definition of a StoreColors request. */
typedef struct _xColorItem {
    uint32_t pixel;
    uint16_t red, green, blue;
    uint8_t flags; /* DoRed | DoGreen | DoBlue */
    uint8_t pad;
} xColorItem;

/* Region data: size boxes allocated, numRects in use, the boxes follow.
 * The host's shared empty datum has size 0 and numRects 0. */
typedef struct _RegData {
    long size;
    long numRects;
    /* BoxRec rects[size]; */
} RegDataRec, *RegDataPtr;

/* A region: data == NULL means the single box extents. */
typedef struct _Region {
    BoxRec extents;
    RegDataPtr data;
} RegionRec, *RegionPtr;

typedef struct _Drawable DrawableRec, *DrawablePtr;
typedef struct _Window WindowRec, *WindowPtr;
typedef struct _WindowOpt WindowOptRec, *WindowOptPtr;
typedef struct _Pixmap PixmapRec, *PixmapPtr;
typedef struct _Screen ScreenRec, *ScreenPtr;
typedef struct _GC GC, *GCPtr;
typedef struct _GCOps GCOps;
typedef struct _GCFuncs GCFuncs;
typedef struct _Colormap ColormapRec, *ColormapPtr;
typedef struct _Visual VisualRec, *VisualPtr;
typedef struct _CharInfo CharInfoRec, *CharInfoPtr;
typedef struct _Font FontRec, *FontPtr;

#endif
