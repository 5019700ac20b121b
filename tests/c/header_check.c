/* The public header is self-contained plain C (built as C99 and C11):
 * alone it names every record and field a host needs and leaves the host's
 * unprefixed names free; the host constants, from the server-side header
 * after it, keep their values. */
#include "em8to24.h"

/* Names an X header of the program's own defines differently. */
#if defined(TRUE) || defined(FALSE) || defined(None) || defined(GXcopy) || defined(MAXSCREENS)
#error "em8to24.h defines a host constant"
#endif
#if defined(Always) || defined(Complex) || defined(PseudoColor) || defined(DRAWABLE_WINDOW)
#error "em8to24.h defines a host constant"
#endif
#if defined(REGION_RECTS) || defined(rgnOUT) || defined(GCForeground) || defined(DoRed)
#error "em8to24.h defines a host macro"
#endif
#if EM8TO24_MAXSCREENS != 16
#error "the module serves 16 screens"
#endif

#include "host/constants.h"

#include <stdio.h>

int main(void) {
    GC gc = {0};
    DrawableRec draw = {0};
    WindowRec win = {0};
    WindowOptRec opt = {0};
    ScreenRec screen = {0};
    PixmapRec pix = {0};
    ColormapRec cmap = {0};
    VisualRec vis = {0};
    Entry cell = {0};
    SHAREDCOLOR shared = {0};
    RegionRec reg = {0};
    RegDataRec data = {0};
    BoxRec box = {0};
    DDXPointRec pt = {0};
    GCOps ops = {0};
    GCFuncs funcs = {0};
    cfbPrivGC cfb = {0};
    em8to24ScreenInfo info = {0};
    em8to24GCPrivRec priv = {0};

    gc.alu = GXcopy;
    gc.fillStyle = FillSolid;
    gc.lineStyle = LineDoubleDash;
    gc.miTranslate = 1;
    gc.serialNumber = DRAWABLE_SERIAL_BITS;
    draw.type = DRAWABLE_WINDOW;
    draw.c_class = InputOnly;
    win.drawable = draw;
    win.optional = &opt;
    win.realized = 1;
    opt.colormap = 0;
    screen.myNum = MAXSCREENS - 1;
    pix.drawable.type = DRAWABLE_PIXMAP;
    pix.devKind = 4;
    cmap.c_class = PseudoColor;
    cmap.pVisual = &vis;
    vis.ColormapEntries = 256;
    cell.co.local.red = 0xffff;
    cell.co.shco.green = &shared;
    cell.fShared = 1;
    reg.extents = box;
    reg.data = &data;
    data.numRects = 0;
    pt.x = 1;
    ops.devPrivate = 1;
    funcs.ValidateGC = 0;
    cfb.and_ = 0;
    cfb.xor_ = 0;
    cfb.rop = GXxor;
    info.pTargetGC = &gc;
    priv.plainOpsType = DRAWABLE_PIXMAP;

    unsigned long mask = GCForeground | GCFunction | GCArcMode;
    if (mask != 0x400005ul || RT_COLORMAP != 6 || GCAllBits != 0x7fffffu) return 1;
    printf("C header ok (%zu-byte GC)\n", sizeof gc);
    (void)cell, (void)cmap, (void)pix, (void)screen, (void)win, (void)ops, (void)funcs;
    (void)cfb, (void)info, (void)priv, (void)reg, (void)pt;
    return 0;
}
