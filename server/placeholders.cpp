// Placeholders for host services not yet written: each ends the process
// with a message naming itself.  Real definitions replace them at link time.
#include <cstdio>
#include <cstdlib>
#include "host/services.h"
#include "server.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-declarations"

namespace {
// The functions below that declare a result have no return statement, which holds only because
// control never comes back from here; if it did, running off their end would be undefined
// behaviour. stderr is unbuffered, so the message is out before abort raises SIGABRT. abort skips
// destructors and atexit handlers, so nothing is tidied up, but a debugger or core dump still
// shows who made the call.
[[noreturn]] void notWritten(const char *name) {
    std::fprintf(stderr, "host service not written yet: %s\n", name);
    std::abort();
}
}  // namespace

extern "C" {
// A weak symbol gives way to an ordinary definition of the same name in another object file, with
// no duplicate-symbol error, and is used when there is none. A linker does not usually pull a
// member out of a static archive just to replace a weak definition it already has, so a real
// service kept in an archive may need its object named on the link line. A variable also cannot
// report its use as a function can: whoever reads this one gets 1 and no message.
__attribute__((weak)) uint32_t serverGeneration = 1;
// Static storage starts zeroed, so this reads as 0 until something assigns it.
__attribute__((weak)) int cfbGCPrivateIndex;
// A const object at namespace scope has internal linkage in C++ unless it is declared extern, and
// the surrounding extern "C" braces do not change that. Without the keyword the table would be
// private to this file: other files could not link to it, and the compiler would refuse weak on
// it.
extern const GCOps cfbNonTEOps;
// Empty braces put no stub into the table, so its members do not lead to notWritten and print no
// name.
__attribute__((weak)) extern const GCOps cfbNonTEOps = {};
// As one external object this has the same address in every file that links to it, so a pointer
// can be compared with &miEmptyData. A static copy in each file would break such a test.
__attribute__((weak)) RegDataRec miEmptyData = {0, 0};
// C linkage leaves the parameter types out of the symbol. A real definition with other parameters
// therefore still takes this one's place, and the linker does not notice that callers were
// compiled for a different list; the mismatch shows only when the call goes wrong. This holds down
// to the closing brace of the extern "C" block.
__attribute__((weak)) int AllocateGCPrivateIndex(void) { notWritten("AllocateGCPrivateIndex"); }
__attribute__((weak)) Bool AllocateGCPrivate(ScreenPtr pScreen, int index, unsigned int amount) { notWritten("AllocateGCPrivate"); }
__attribute__((weak)) void * LookupIDByType(XID id, RESTYPE rtype) { notWritten("LookupIDByType"); }
__attribute__((weak)) WindowPtr FindWindowWithOptional(WindowPtr pWin) { notWritten("FindWindowWithOptional"); }
// The process ends rather than return null, so a caller's out-of-memory branch is not exercised by
// this stub. The amount is not looked at: Xalloc(0) aborts too.
__attribute__((weak)) void * Xalloc(unsigned long amount) { notWritten("Xalloc"); }
// Aborts for a null pointer as well, unlike free, so even a clean-up path with nothing to release
// ends the process here.
__attribute__((weak)) void Xfree(void *ptr) { notWritten("Xfree"); }
// Hands on the caller's format string, not its own name. FatalError("no screen %d", 3) prints
// "host service not written yet: no screen %d": notWritten prints f through %s, so the percent
// sign is not interpreted and the 3 is dropped. When the message ends in a sentence rather than a
// function name, the cause is the error the caller met, not a service to be written. f must not be
// null.
__attribute__((weak)) void FatalError(const char *f, ...) { notWritten(f); }
__attribute__((weak)) RegionPtr miRegionCreate(BoxPtr rect, int size) { notWritten("miRegionCreate"); }
__attribute__((weak)) void miRegionInit(RegionPtr pReg, BoxPtr rect, int size) { notWritten("miRegionInit"); }
__attribute__((weak)) void miRegionDestroy(RegionPtr pReg) { notWritten("miRegionDestroy"); }
__attribute__((weak)) void miRegionUninit(RegionPtr pReg) { notWritten("miRegionUninit"); }
// No FALSE comes back from this or the other Bool functions: a caller that tests the result does
// not get as far as the test, and dst is not written.
__attribute__((weak)) Bool miRegionCopy(RegionPtr dst, RegionPtr src) { notWritten("miRegionCopy"); }
__attribute__((weak)) Bool miIntersect(RegionPtr newReg, RegionPtr reg1, RegionPtr reg2) { notWritten("miIntersect"); }
__attribute__((weak)) Bool miUnion(RegionPtr newReg, RegionPtr reg1, RegionPtr reg2) { notWritten("miUnion"); }
__attribute__((weak)) Bool miSubtract(RegionPtr regD, RegionPtr regM, RegionPtr regS) { notWritten("miSubtract"); }
__attribute__((weak)) Bool miInverse(RegionPtr newReg, RegionPtr reg1, BoxPtr invRect) { notWritten("miInverse"); }
__attribute__((weak)) void miTranslateRegion(RegionPtr pReg, int x, int y) { notWritten("miTranslateRegion"); }
__attribute__((weak)) RegionPtr miRectsToRegion(int nrects, xRectangle *prect, int ctype) { notWritten("miRectsToRegion"); }
__attribute__((weak)) int miRectIn(RegionPtr region, BoxPtr prect) { notWritten("miRectIn"); }
__attribute__((weak)) Bool miPointInRegion(RegionPtr pReg, int x, int y, BoxPtr box) { notWritten("miPointInRegion"); }
__attribute__((weak)) Bool miRegionNotEmpty(RegionPtr pReg) { notWritten("miRegionNotEmpty"); }
__attribute__((weak)) void miRegionEmpty(RegionPtr pReg) { notWritten("miRegionEmpty"); }
__attribute__((weak)) void miRegionReset(RegionPtr pReg, BoxPtr pBox) { notWritten("miRegionReset"); }
__attribute__((weak)) int miFindMaxBand(RegionPtr prgn) { notWritten("miFindMaxBand"); }
// Aborts with nspans 0 as well. No stub tests its arguments first, so an empty list is not a cheap
// no-op here; a caller that must run against the stubs has to skip the call itself.
__attribute__((weak)) int miClipSpans(RegionPtr prgnDst, DDXPointPtr ppt, int *pwidth, int nspans, DDXPointPtr pptNew, int *pwidthNew, int fSorted) { notWritten("miClipSpans"); }
// Taking the address of a stub is harmless; the abort comes only when it is called. A table of
// functions can therefore be filled with these and passed about, and the process ends at the first
// call through such an entry, perhaps far from where the table was set up. The printed name then
// tells which entry it was.
__attribute__((weak)) void miChangeGC(GCPtr pGC, uint32_t mask) { notWritten("miChangeGC"); }
__attribute__((weak)) void miCopyGC(GCPtr pGCSrc, uint32_t changes, GCPtr pGCDst) { notWritten("miCopyGC"); }
__attribute__((weak)) void miDestroyGC(GCPtr pGC) { notWritten("miDestroyGC"); }
__attribute__((weak)) void miChangeClip(GCPtr pGC, int type, void *pvalue, int nrects) { notWritten("miChangeClip"); }
__attribute__((weak)) void miDestroyClip(GCPtr pGC) { notWritten("miDestroyClip"); }
__attribute__((weak)) void miCopyClip(GCPtr pgcDst, GCPtr pgcSrc) { notWritten("miCopyClip"); }
__attribute__((weak)) void miComputeCompositeClip(GCPtr pGC, DrawablePtr pDrawable) { notWritten("miComputeCompositeClip"); }
__attribute__((weak)) GCOps * miCreateGCOps(const GCOps *prototype) { notWritten("miCreateGCOps"); }
__attribute__((weak)) void miDestroyGCOps(GCOps *ops) { notWritten("miDestroyGCOps"); }
__attribute__((weak)) RegionPtr miCopyArea(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, int srcx, int srcy, int w, int h, int dstx, int dsty) { notWritten("miCopyArea"); }
__attribute__((weak)) RegionPtr miCopyPlane(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, int srcx, int srcy, int w, int h, int dstx, int dsty, uint32_t bitPlane) { notWritten("miCopyPlane"); }
__attribute__((weak)) void miPolyFillRect(DrawablePtr pDraw, GCPtr pGC, int nrectFill, xRectangle *prectInit) { notWritten("miPolyFillRect"); }
// The quoted name is separate from the function's own, and the compiler does not compare the two.
// When a line is copied or renamed, change both, or the message points to the wrong service.
__attribute__((weak)) void miPolyPoint(DrawablePtr pDraw, GCPtr pGC, int mode, int npt, DDXPointPtr pptInit) { notWritten("miPolyPoint"); }
__attribute__((weak)) void miZeroLine(DrawablePtr pDraw, GCPtr pGC, int mode, int npt, DDXPointPtr pptInit) { notWritten("miZeroLine"); }
__attribute__((weak)) void miZeroDashLine(DrawablePtr pDraw, GCPtr pGC, int mode, int npt, DDXPointPtr pptInit) { notWritten("miZeroDashLine"); }
__attribute__((weak)) void miWideLine(DrawablePtr pDraw, GCPtr pGC, int mode, int npt, DDXPointPtr pptInit) { notWritten("miWideLine"); }
__attribute__((weak)) void miWideDash(DrawablePtr pDraw, GCPtr pGC, int mode, int npt, DDXPointPtr pptInit) { notWritten("miWideDash"); }
__attribute__((weak)) void miPolySegment(DrawablePtr pDraw, GCPtr pGC, int nseg, xSegment *pSegs) { notWritten("miPolySegment"); }
__attribute__((weak)) void miPolyRectangle(DrawablePtr pDraw, GCPtr pGC, int nrects, xRectangle *pRects) { notWritten("miPolyRectangle"); }
__attribute__((weak)) void miZeroPolyArc(DrawablePtr pDraw, GCPtr pGC, int narcs, xArc *parcs) { notWritten("miZeroPolyArc"); }
__attribute__((weak)) void miPolyArc(DrawablePtr pDraw, GCPtr pGC, int narcs, xArc *parcs) { notWritten("miPolyArc"); }
__attribute__((weak)) void miPolyFillArc(DrawablePtr pDraw, GCPtr pGC, int narcs, xArc *parcs) { notWritten("miPolyFillArc"); }
__attribute__((weak)) void miFillPolygon(DrawablePtr pDraw, GCPtr pGC, int shape, int mode, int count, DDXPointPtr pPts) { notWritten("miFillPolygon"); }
__attribute__((weak)) int miPolyText8(DrawablePtr pDraw, GCPtr pGC, int x, int y, int count, char *chars) { notWritten("miPolyText8"); }
__attribute__((weak)) int miPolyText16(DrawablePtr pDraw, GCPtr pGC, int x, int y, int count, unsigned short *chars) { notWritten("miPolyText16"); }
__attribute__((weak)) void miImageText8(DrawablePtr pDraw, GCPtr pGC, int x, int y, int count, char *chars) { notWritten("miImageText8"); }
__attribute__((weak)) void miImageText16(DrawablePtr pDraw, GCPtr pGC, int x, int y, int count, unsigned short *chars) { notWritten("miImageText16"); }
__attribute__((weak)) void miImageGlyphBlt(DrawablePtr pDraw, GCPtr pGC, int x, int y, unsigned int nglyph, CharInfoPtr *ppci, void *pglyphBase) { notWritten("miImageGlyphBlt"); }
__attribute__((weak)) void miPolyGlyphBlt(DrawablePtr pDraw, GCPtr pGC, int x, int y, unsigned int nglyph, CharInfoPtr *ppci, void *pglyphBase) { notWritten("miPolyGlyphBlt"); }
__attribute__((weak)) void mfbPushPixels(GCPtr pGC, PixmapPtr pBitMap, DrawablePtr pDst, int w, int h, int x, int y) { notWritten("mfbPushPixels"); }
__attribute__((weak)) void mfbCopyRotatePixmap(PixmapPtr psrcPix, PixmapPtr *ppdstPix, int xrot, int yrot) { notWritten("mfbCopyRotatePixmap"); }
__attribute__((weak)) Bool cfbCreateGC(GCPtr pGC) { notWritten("cfbCreateGC"); }
__attribute__((weak)) void cfbDestroyGC(GCPtr pGC) { notWritten("cfbDestroyGC"); }
__attribute__((weak)) void cfbValidateGC(GCPtr pGC, uint32_t changes, DrawablePtr pDrawable) { notWritten("cfbValidateGC"); }
// The results also go out through andp and xorp, which are not written here. A real definition has
// to fill them as well as return a value.
__attribute__((weak)) int cfbReduceRasterOp(int rop, uint32_t fg, uint32_t pm, uint32_t *andp, uint32_t *xorp) { notWritten("cfbReduceRasterOp"); }
__attribute__((weak)) PixmapPtr cfbCopyPixmap(PixmapPtr pSrc) { notWritten("cfbCopyPixmap"); }
__attribute__((weak)) void cfbPadPixmap(PixmapPtr pPixmap) { notWritten("cfbPadPixmap"); }
__attribute__((weak)) void cfbCopyRotatePixmap(PixmapPtr psrcPix, PixmapPtr *ppdstPix, int xrot, int yrot) { notWritten("cfbCopyRotatePixmap"); }
__attribute__((weak)) PixmapPtr cfbCreatePixmap(ScreenPtr pScreen, int width, int height, int depth) { notWritten("cfbCreatePixmap"); }
__attribute__((weak)) Bool cfbDestroyPixmap(PixmapPtr pPixmap) { notWritten("cfbDestroyPixmap"); }
// From here to cfbUnnaturalStippleFS the parameter types are the same, so one function pointer
// type fits them all. Changing the list of one would stop it from being assigned to a pointer
// shared with the others.
__attribute__((weak)) void cfbSolidSpansCopy(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pwidth, int fSorted) { notWritten("cfbSolidSpansCopy"); }
__attribute__((weak)) void cfbSolidSpansXor(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pwidth, int fSorted) { notWritten("cfbSolidSpansXor"); }
__attribute__((weak)) void cfbSolidSpansGeneral(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pwidth, int fSorted) { notWritten("cfbSolidSpansGeneral"); }
__attribute__((weak)) void cfbTile32FSCopy(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pwidth, int fSorted) { notWritten("cfbTile32FSCopy"); }
__attribute__((weak)) void cfbTile32FSGeneral(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pwidth, int fSorted) { notWritten("cfbTile32FSGeneral"); }
__attribute__((weak)) void cfbUnnaturalTileFS(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pwidth, int fSorted) { notWritten("cfbUnnaturalTileFS"); }
__attribute__((weak)) void cfb8Stipple32FS(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pwidth, int fSorted) { notWritten("cfb8Stipple32FS"); }
__attribute__((weak)) void cfb8OpaqueStipple32FS(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pwidth, int fSorted) { notWritten("cfb8OpaqueStipple32FS"); }
__attribute__((weak)) void cfbUnnaturalStippleFS(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pwidth, int fSorted) { notWritten("cfbUnnaturalStippleFS"); }
// The count follows the widths here, while the fill functions above take it before the points, and
// there is a pixel pointer besides. The two kinds cannot share a function pointer type.
__attribute__((weak)) void cfbSetSpans(DrawablePtr pDraw, GCPtr pGC, char *psrc, DDXPointPtr ppt, int *pwidth, int nspans, int fSorted) { notWritten("cfbSetSpans"); }
__attribute__((weak)) void cfbGetSpans(DrawablePtr pDraw, int wMax, DDXPointPtr ppt, int *pwidth, int nspans, char *pdstStart) { notWritten("cfbGetSpans"); }
__attribute__((weak)) void cfbGetImage(DrawablePtr pDraw, int sx, int sy, int w, int h, unsigned int format, uint32_t planeMask, char *pdstLine) { notWritten("cfbGetImage"); }
__attribute__((weak)) void cfbPutImage(DrawablePtr pDraw, GCPtr pGC, int depth, int x, int y, int w, int h, int leftPad, int format, char *pImage) { notWritten("cfbPutImage"); }
// The prefix is part of the printed name, which tells this function from miCopyArea with its
// identical parameters.
__attribute__((weak)) RegionPtr cfbCopyArea(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, int srcx, int srcy, int w, int h, int dstx, int dsty) { notWritten("cfbCopyArea"); }
__attribute__((weak)) void cfbPolyFillRect(DrawablePtr pDraw, GCPtr pGC, int nrectFill, xRectangle *prectInit) { notWritten("cfbPolyFillRect"); }
__attribute__((weak)) void cfbPaintWindow(WindowPtr pWin, RegionPtr pRegion, int what) { notWritten("cfbPaintWindow"); }
__attribute__((weak)) void cfbRestoreAreas(PixmapPtr pBacking, RegionPtr pRgnRestore, int xorg, int yorg, WindowPtr pWin) { notWritten("cfbRestoreAreas"); }
}

namespace em8::server {
// These have C++ linkage, so namespace and parameter types are part of the symbol: under the
// Itanium ABI the name of MapWindow begins _ZN3em86server9MapWindow and goes on with its
// parameter. A real definition with another parameter type, or outside em8::server, is a different
// function and does not replace the stub; callers of the old signature still link, and abort when
// they run. The return type is not in the symbol, so a difference there goes unnoticed by the
// linker.
__attribute__((weak)) ScreenPtr AddScreen(const ScreenConfig &config) { notWritten("AddScreen"); }
// Does not answer 0 for "no screens": a loop bounded by ScreenCount() ends the process at its
// first test.
__attribute__((weak)) int ScreenCount() { notWritten("ScreenCount"); }
__attribute__((weak)) ScreenPtr GetScreen(int n) { notWritten("GetScreen"); }
// Each symbol is resolved by itself, so real services and stubs can be mixed in one program. A
// real ResetServer that calls FreeResource, say, runs up to that call and aborts there if
// FreeResource is still the stub.
__attribute__((weak)) void ResetServer() { notWritten("ResetServer"); }
__attribute__((weak)) VisualPtr FindVisual(ScreenPtr pScreen, int c_class) { notWritten("FindVisual"); }
__attribute__((weak)) VisualPtr AddVisual(ScreenPtr pScreen, const VisualRec &templ) { notWritten("AddVisual"); }
__attribute__((weak)) XID NewResourceID() { notWritten("NewResourceID"); }
__attribute__((weak)) void AddResource(XID id, RESTYPE type, void *value) { notWritten("AddResource"); }
__attribute__((weak)) void FreeResource(XID id) { notWritten("FreeResource"); }
__attribute__((weak)) ColormapPtr CreateColormap(ScreenPtr pScreen, VisualPtr pVisual, bool allocAll) { notWritten("CreateColormap"); }
// An empty optional is not returned, so a caller's handling of a failed allocation is not reached
// with this stub.
__attribute__((weak)) std::optional<uint32_t> AllocColor(ColormapPtr pmap, uint16_t red, uint16_t green, uint16_t blue) { notWritten("AllocColor"); }
__attribute__((weak)) std::optional<std::vector<uint32_t>> AllocColorCells(ColormapPtr pmap, int count) { notWritten("AllocColorCells"); }
__attribute__((weak)) bool StoreColors(ColormapPtr pmap, std::span<const xColorItem> items) { notWritten("StoreColors"); }
__attribute__((weak)) void InstallColormap(ColormapPtr pmap) { notWritten("InstallColormap"); }
__attribute__((weak)) void UninstallColormap(ColormapPtr pmap) { notWritten("UninstallColormap"); }
__attribute__((weak)) void FreeColormap(ColormapPtr pmap) { notWritten("FreeColormap"); }
__attribute__((weak)) WindowPtr CreateWindow(WindowPtr parent, int x, int y, int width, int height, int borderWidth, int c_class, const WindowAttributes &attrs) { notWritten("CreateWindow"); }
__attribute__((weak)) void DestroyWindow(WindowPtr pWin) { notWritten("DestroyWindow"); }
__attribute__((weak)) void MapWindow(WindowPtr pWin) { notWritten("MapWindow"); }
__attribute__((weak)) void UnmapWindow(WindowPtr pWin) { notWritten("UnmapWindow"); }
__attribute__((weak)) void RaiseWindow(WindowPtr pWin) { notWritten("RaiseWindow"); }
__attribute__((weak)) void LowerWindow(WindowPtr pWin) { notWritten("LowerWindow"); }
__attribute__((weak)) void MoveWindow(WindowPtr pWin, int x, int y) { notWritten("MoveWindow"); }
__attribute__((weak)) void ResizeWindow(WindowPtr pWin, int width, int height) { notWritten("ResizeWindow"); }
__attribute__((weak)) void SetWindowColormap(WindowPtr pWin, XID colormap) { notWritten("SetWindowColormap"); }
__attribute__((weak)) void SetWindowBackground(WindowPtr pWin, const WindowAttributes &attrs) { notWritten("SetWindowBackground"); }
__attribute__((weak)) void ClearArea(WindowPtr pWin, int x, int y, int width, int height) { notWritten("ClearArea"); }
__attribute__((weak)) void SaveToBacking(WindowPtr pWin) { notWritten("SaveToBacking"); }
__attribute__((weak)) void RestoreFromBacking(WindowPtr pWin, int x, int y, int width, int height) { notWritten("RestoreFromBacking"); }
__attribute__((weak)) PixmapPtr CreatePixmap(ScreenPtr pScreen, int width, int height, int depth) { notWritten("CreatePixmap"); }
__attribute__((weak)) void DestroyPixmap(PixmapPtr pPixmap) { notWritten("DestroyPixmap"); }
__attribute__((weak)) GCPtr CreateGC(DrawablePtr pDraw, uint32_t mask, const GCValues &values) { notWritten("CreateGC"); }
__attribute__((weak)) bool ChangeGC(GCPtr pGC, uint32_t mask, const GCValues &values) { notWritten("ChangeGC"); }
__attribute__((weak)) void SetClipRects(GCPtr pGC, int xOrigin, int yOrigin, std::span<const xRectangle> rects) { notWritten("SetClipRects"); }
__attribute__((weak)) void ValidateGC(DrawablePtr pDraw, GCPtr pGC) { notWritten("ValidateGC"); }
__attribute__((weak)) void FreeGC(GCPtr pGC) { notWritten("FreeGC"); }
__attribute__((weak)) Target GetTarget(ScreenPtr pScreen) { notWritten("GetTarget"); }
__attribute__((weak)) uint32_t TargetPixel(ScreenPtr pScreen, int x, int y) { notWritten("TargetPixel"); }
__attribute__((weak)) std::vector<uint32_t> TargetPixels(ScreenPtr pScreen) { notWritten("TargetPixels"); }
__attribute__((weak)) uint8_t FrameBufferPixel(ScreenPtr pScreen, int x, int y) { notWritten("FrameBufferPixel"); }
// A stub added to the list needs the weak attribute as well: without it the program links until
// the real definition arrives, and then fails with a duplicate symbol.
__attribute__((weak)) FontPtr BuiltinFont() { notWritten("BuiltinFont"); }
}  // namespace em8::server
