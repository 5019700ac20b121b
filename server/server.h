// The substitute server's own interface: what a program (a tool or a test)
// uses to build screens, windows, colormaps, pixmaps and GCs, and to read
// the 24-bit target back.  The C records and host services the module calls
// are in host/; this is the C++ side that a real server's dispatch layer
// would be.
//
// Coordinates: window geometry is relative to the parent's inside, as in
// the protocol; every region of a window record is in screen coordinates.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fonts.h"
#include "properties.h"
#include "host/services.h"

namespace em8::server {

// ---- screens and server lifetime -----------------------------------------

struct ScreenConfig {
    int width = 640;
    int height = 480;
    int devKind = 0;  // frame-buffer bytes per row; 0: the width. Must be >= width.
};

// Adds the next screen (numbered 0 upward, at most MAXSCREENS).  Creates its
// 8-bit frame buffer (pScreen->devPrivate), one visual of each of the six
// classes (pScreen->visuals; the PseudoColor one is the default), a default
// PseudoColor colormap installed on the screen (pScreen->defColormap), the
// root window (mapped, realized, the default colormap, background 0), and
// the 24-bit target with its GC.  Every hook is wired to the plain renderer
// (cfb) until the program rewires it.  Returns null past MAXSCREENS.
ScreenPtr AddScreen(const ScreenConfig &config);
int ScreenCount();
ScreenPtr GetScreen(int n);

// Frees every screen, window, colormap, pixmap and GC and advances
// serverGeneration.  Journal and fault switches are left as they are.
void ResetServer();

// ---- visuals ----------------------------------------------------------------

// The screen's built-in visual of a class (256 entries; TrueColor and
// DirectColor with 3-3-2 masks: red 0x07, green 0x38, blue 0xc0).
VisualPtr FindVisual(ScreenPtr pScreen, int c_class);
// Adds a visual with the given class, ColormapEntries, masks and offsets
// (vid is assigned).  Returns null when the template is not sound.
VisualPtr AddVisual(ScreenPtr pScreen, const VisualRec &templ);

// ---- resources ----------------------------------------------------------------

XID NewResourceID();
void AddResource(XID id, RESTYPE type, void *value);
void FreeResource(XID id);  // forgets the id; the object is not freed

struct ResourceEntry {
    RESTYPE type;
    void *value;
};
std::optional<ResourceEntry> LookupResource(XID id);
// Moves an object's entry to the id a client chose for it; windows, pixmaps
// and colormaps also take the new id into their records.  False when from
// is unknown or to is 0 or taken.
bool RebindResource(XID from, XID to);
// Every id with (id & ~mask) == base, ascending: one client's resources.
std::vector<XID> ResourceIDsIn(XID base, XID mask);

// ---- colormaps ----------------------------------------------------------------

// A colormap of the visual, registered as RT_COLORMAP under a new id
// (pmap->mid).  Writable classes start with every cell free (allocAll:
// every cell allocated writable); static classes and TrueColor are filled
// with a standard ramp.
ColormapPtr CreateColormap(ScreenPtr pScreen, VisualPtr pVisual, bool allocAll = false);
// Allocates a read-only cell of this colour, sharing SHAREDCOLOR records
// with existing read-only cells of equal components; returns the pixel.
std::optional<uint32_t> AllocColor(ColormapPtr pmap, uint16_t red, uint16_t green, uint16_t blue);
// Allocates writable cells; returns the pixels.
std::optional<std::vector<uint32_t>> AllocColorCells(ColormapPtr pmap, int count);
// Stores into writable cells (indexed classes: red[pixel]; DirectColor:
// each channel's field of the pixel), then calls pScreen->StoreColors.
// Returns false, storing nothing, when a pixel is not a writable cell.
bool StoreColors(ColormapPtr pmap, std::span<const xColorItem> items);
void InstallColormap(ColormapPtr pmap);    // calls pScreen->InstallColormap
void UninstallColormap(ColormapPtr pmap);  // calls pScreen->UninstallColormap
// Calls pScreen->StoreColors(pmap, 0, nullptr) first, so that nothing that
// caches the colormap by address keeps it, then frees it and its id.
void FreeColormap(ColormapPtr pmap);

// ---- windows ----------------------------------------------------------------

struct WindowAttributes {
    std::optional<uint32_t> backgroundPixel;  // else backgroundPixmap, else None
    PixmapPtr backgroundPixmap = nullptr;
    uint32_t borderPixel = 0;
    PixmapPtr borderPixmap = nullptr;  // else borderPixel
    std::optional<XID> colormap;  // set: own optional record with it (0: None); unset: inherit
    int backingStore = NotUseful;
};

// Creates an unmapped child of parent, stacked on top of its siblings.
// c_class InputOutput or InputOnly (InputOnly windows are UNDRAWABLE_WINDOW).
// Registered as RT_WINDOW under drawable.id.
WindowPtr CreateWindow(WindowPtr parent, int x, int y, int width, int height, int borderWidth,
                       int c_class, const WindowAttributes &attrs = {});
void DestroyWindow(WindowPtr pWin);  // and its subwindows
// Mapping a window that becomes realized paints its border and background
// (through the screen hooks) over the area that becomes visible; unmapping
// repaints what it uncovers in the windows below.  So do the others.
void MapWindow(WindowPtr pWin);
void UnmapWindow(WindowPtr pWin);
void RaiseWindow(WindowPtr pWin);
void LowerWindow(WindowPtr pWin);
void MoveWindow(WindowPtr pWin, int x, int y);
void ResizeWindow(WindowPtr pWin, int width, int height);
void SetWindowColormap(WindowPtr pWin, XID colormap);
void SetWindowBackground(WindowPtr pWin, const WindowAttributes &attrs);
// Paints the background of a rectangle of the window (window coordinates;
// width or height 0: to the edge) through pScreen->PaintWindowBackground.
void ClearArea(WindowPtr pWin, int x, int y, int width, int height);
// Saves the window's visible contents into its backing pixmap (created on
// demand, window size, depth 8), then restores the given rectangle from it
// through pScreen->RestoreAreas (the region in screen coordinates,
// clipped to the window's clip list).
void SaveToBacking(WindowPtr pWin);
void RestoreFromBacking(WindowPtr pWin, int x, int y, int width, int height);

// Called after a tree change has painted the newly visible inside of a
// realized InputOutput window, with that region in screen coordinates (what
// came back from backing store excluded): the protocol side turns it into
// Expose events.  One handler; an empty function turns it off.
using ExposureHandler = std::function<void(WindowPtr pWin, const RegionRec &exposed)>;
void SetExposureHandler(ExposureHandler handler);

// ---- pixmaps ----------------------------------------------------------------

PixmapPtr CreatePixmap(ScreenPtr pScreen, int width, int height, int depth);  // zeroed
void DestroyPixmap(PixmapPtr pPixmap);  // drops one reference

// ---- GCs ----------------------------------------------------------------

// GC component values as ChangeGC takes them; only the fields named in the
// mask are read.
struct GCValues {
    int function = GXcopy;
    uint32_t planemask = ~0u;
    uint32_t foreground = 0;
    uint32_t background = 1;
    int lineWidth = 0;
    int lineStyle = LineSolid;
    int capStyle = CapButt;
    int joinStyle = JoinMiter;
    int fillStyle = FillSolid;
    int fillRule = EvenOddRule;
    PixmapPtr tile = nullptr;  // null with GCTile: a tile of the foreground pixel
    PixmapPtr stipple = nullptr;
    int tsXOrigin = 0, tsYOrigin = 0;
    FontPtr font = nullptr;
    int subwindowMode = ClipByChildren;
    bool graphicsExposures = true;
    int clipXOrigin = 0, clipYOrigin = 0;
    PixmapPtr clipMask = nullptr;  // depth 1, or null for None
    int dashOffset = 0;
    std::vector<uint8_t> dashes{4, 4};
    int arcMode = ArcPieSlice;
};

// Creates a GC for drawables like pDraw: protocol defaults, the private
// areas reserved on the screen, then pScreen->CreateGC.  Null on failure.
GCPtr CreateGC(DrawablePtr pDraw, uint32_t mask = 0, const GCValues &values = {});
// Sets the components in mask, ORs them into stateChanges, calls the GC's
// funcs->ChangeGC.  Returns false for a bad value (nothing changed).
bool ChangeGC(GCPtr pGC, uint32_t mask, const GCValues &values);
// Client clip as rectangles relative to the clip origin (CT_UNSORTED).
void SetClipRects(GCPtr pGC, int xOrigin, int yOrigin, std::span<const xRectangle> rects);
// Validates the GC against the drawable when its state changed or the
// drawable differs, as the dispatch layer does before every request.
void ValidateGC(DrawablePtr pDraw, GCPtr pGC);
// funcs->DestroyGC, then pScreen->DestroyGC, then frees the record.
void FreeGC(GCPtr pGC);

// ---- the 24-bit target ----------------------------------------------------

// A 32-bit-per-pixel drawable of the screen's size and the GC that draws
// on it: ValidateGC, FillSpans (fills with fgPixel) and SetSpans (copies
// 32-bit words) draw for real; target pixel bits 0-7 red, 8-15 green,
// 16-23 blue.  Starts zeroed.
struct Target {
    PixmapPtr drawable;
    GCPtr gc;
};
Target GetTarget(ScreenPtr pScreen);
uint32_t TargetPixel(ScreenPtr pScreen, int x, int y);
// Row-major copy of the whole target, width × height words.
std::vector<uint32_t> TargetPixels(ScreenPtr pScreen);
// The boxes of the target written since the last call (all of it after the
// screen is made), for showing only what changed.  Empties the record.
std::vector<BoxRec> TakeTargetDamage(ScreenPtr pScreen);

// ---- frame buffer access ----------------------------------------------------

inline PixmapPtr FrameBuffer(ScreenPtr pScreen) {
    return static_cast<PixmapPtr>(pScreen->devPrivate);
}
uint8_t FrameBufferPixel(ScreenPtr pScreen, int x, int y);

// ---- fonts ----------------------------------------------------------------

// The server's built-in fixed-width bitmap font (printable ASCII at least).
FontPtr BuiltinFont();

}  // namespace em8::server

#include "colormaps.h"  // cells, planes, the windows of a colormap
#include "window_config.h"  // configure, reparent, visibility
#include "graphics.h"  // GCs of any depth, CopyGC
#include "window_copy.h"  // moved windows keep their contents
#include "resource_owners.h"  // what each range of resource ids holds
