// Window records: creation with its attributes, destruction, the optional
// record and its inheritance, background changes.
#include "dix/window.h"

#include <cstdint>
#include <unordered_map>
#include <utility>

#include "dix/clip_region.h"
#include "dix/exposure.h"
#include "dix/serial.h"
#include "dix/sibling_index.h"
#include "observe/journal.h"
#include "server.h"

namespace em8::server {
namespace {

bool fits16(long v) { return v >= INT16_MIN && v <= INT16_MAX; }

// Dereferences the pixmap, so callers test for null first.
bool usablePixmap(PixmapPtr pPixmap, ScreenPtr pScreen) {
    return pPixmap->drawable.depth == 8 && pPixmap->drawable.pScreen == pScreen;
}

void holdPixmap(PixmapPtr pPixmap) {
    if (pPixmap) ++pPixmap->refcnt;
}
// Clears the caller's pointer as well, so dropping twice does nothing the second time.
void dropPixmap(PixmapPtr &pPixmap) {
    if (pPixmap) DestroyPixmap(pPixmap);
    pPixmap = nullptr;
}

bool attributesOk(const WindowAttributes &attrs, ScreenPtr pScreen, int c_class) {
    if (attrs.backingStore < NotUseful || attrs.backingStore > Always) return false;
    if (c_class == InputOnly) return true;  // background and border are ignored
    if (attrs.backgroundPixmap && !usablePixmap(attrs.backgroundPixmap, pScreen)) return false;
    if (attrs.borderPixmap && !usablePixmap(attrs.borderPixmap, pScreen)) return false;
    return true;
}

// Replaces the background with what attrs name: a pixel, else a pixmap,
// else None.  The pixmap is referenced while the window holds it.
void setBackground(WindowPtr pWin, const WindowAttributes &attrs) {
    dropPixmap(pWin->backgroundPixmap);
    if (attrs.backgroundPixel) {
        pWin->backgroundState = BackgroundPixel;
        pWin->backgroundPixel = *attrs.backgroundPixel;
    } else if (attrs.backgroundPixmap) {
        pWin->backgroundState = BackgroundPixmap;
        pWin->backgroundPixmap = attrs.backgroundPixmap;
        holdPixmap(pWin->backgroundPixmap);
    } else {
        pWin->backgroundState = None;
    }
}

void setBorder(WindowPtr pWin, const WindowAttributes &attrs) {
    dropPixmap(pWin->borderPixmap);
    pWin->borderPixel = attrs.borderPixel;
    // A pixmap takes precedence over the pixel, which is stored either way.
    pWin->borderIsPixel = attrs.borderPixmap == nullptr;
    pWin->borderPixmap = attrs.borderPixmap;
    holdPixmap(pWin->borderPixmap);
}

// The record starts unlinked, unmapped and without a size. The caller sets the size and links it
// before computeGeometry fills the regions. The four regions set up here are the ones
// freeWindowTree releases.
WindowPtr newWindowRecord(ScreenPtr pScreen, int c_class) {
    auto *pWin = new WindowRec{};
    pWin->drawable.type = c_class == InputOnly ? UNDRAWABLE_WINDOW : DRAWABLE_WINDOW;
    pWin->drawable.c_class = static_cast<uint8_t>(c_class);
    pWin->drawable.depth = 8;
    pWin->drawable.bitsPerPixel = 8;
    pWin->drawable.pScreen = pScreen;
    pWin->drawable.serialNumber = NextSerialNumber();
    pWin->drawable.id = NewResourceID();
    for (RegionRec *reg : {&pWin->clipList, &pWin->borderClip, &pWin->winSize, &pWin->borderSize})
        dix::initRecordRegion(*reg);
    pWin->borderIsPixel = 1;
    return pWin;
}

// The nearest record up the tree, the window's own included, decides. The root is created with
// one, so the walk ends there at the latest for a window in the tree.
VisualPtr inheritedVisual(WindowPtr pWin) {
    WindowPtr holder = pWin;
    while (holder && !holder->optional) holder = holder->parent;
    return holder ? holder->optional->visual : nullptr;
}

void giveOptional(WindowPtr pWin, XID colormap) {
    // The visual is looked up while the window still has no record, so the walk passes on to its
    // ancestors. The parent must therefore be set already.
    if (!pWin->optional) pWin->optional = new WindowOptRec{0, inheritedVisual(pWin)};
    pWin->optional->colormap = colormap;
}

}  // namespace

namespace dix {

// Reads the parent's position, so a parent must be computed before its children; the children are
// not updated here. With the parent at x 100, origin 12, border 2 and width 50, winSize spans 112
// to 162 and borderSize 110 to 164.
void computeGeometry(WindowPtr pWin) {
    DrawableRec &d = pWin->drawable;
    if (pWin->parent) {
        d.x = clampCoord(long{pWin->parent->drawable.x} + pWin->origin.x);
        d.y = clampCoord(long{pWin->parent->drawable.y} + pWin->origin.y);
    } else {
        d.x = d.y = 0;
    }
    const long bw = pWin->borderWidth;
    const BoxRec inside = makeBox(d.x, d.y, long{d.x} + d.width, long{d.y} + d.height);
    const BoxRec outer = makeBox(d.x - bw, d.y - bw, long{d.x} + d.width + bw, long{d.y} + d.height + bw);
    regions::reset(&pWin->winSize, &inside);
    regions::reset(&pWin->borderSize, &outer);
    // Comes after borderSize is set, because the index must hold that region's extents.
    SiblingIndex::moved(pWin);
}

namespace {

// Parents with InputOnly children, and how many.
std::unordered_map<WindowPtr, int> &inputOnlyChildren() {
    // An entry exists only while its count is not zero, so hasInputOnlyChildren needs just a test
    // for presence.
    static std::unordered_map<WindowPtr, int> counts;
    return counts;
}

// `by` is 1 on linking and -1 on unlinking. The count is kept under pWin->parent, which must be
// set at both times.
void countLinked(WindowPtr pWin, int by) {
    if (isInputOutput(pWin)) return;
    auto &counts = inputOnlyChildren();
    // Indexing creates a missing entry at 0. Erasing at 0 also keeps the address of a parent that
    // has lost its children from staying behind as a key.
    if ((counts[pWin->parent] += by) == 0) counts.erase(pWin->parent);
}

// Between prev and next (null at either end of the stack).
void linkBetween(WindowPtr pWin, WindowPtr parent, WindowPtr prev, WindowPtr next) {
    pWin->parent = parent;
    // Must follow the assignment of parent, which is the key it counts under.
    countLinked(pWin, 1);
    pWin->prevSib = prev;
    pWin->nextSib = next;
    if (prev) prev->nextSib = pWin;
    else parent->firstChild = pWin;
    if (next) next->prevSib = pWin;
    else parent->lastChild = pWin;
    SiblingIndex::linked(pWin);
}

}  // namespace

bool hasInputOnlyChildren(WindowPtr parent) { return inputOnlyChildren().count(parent) != 0; }

// Leaves pWin->parent set, so callers that link the window elsewhere must pass the new parent.
// Unlinking a window twice is harmless: the second call finds it not linked.
void unlinkWindow(WindowPtr pWin) {
    WindowPtr parent = pWin->parent;
    // An only child has no siblings either, so it is told from an unlinked window by the parent's
    // firstChild.
    if (!parent || !(pWin->prevSib || pWin->nextSib || parent->firstChild == pWin)) return;  // not linked
    countLinked(pWin, -1);
    if (pWin->prevSib) pWin->prevSib->nextSib = pWin->nextSib;
    else parent->firstChild = pWin->nextSib;
    if (pWin->nextSib) pWin->nextSib->prevSib = pWin->prevSib;
    else parent->lastChild = pWin->prevSib;
    pWin->prevSib = pWin->nextSib = nullptr;
    SiblingIndex::unlinked(pWin, parent);
}

// firstChild is the top of the stack and lastChild the bottom. The window must not be linked when
// any of these three is called.
void linkOnTop(WindowPtr pWin, WindowPtr parent) { linkBetween(pWin, parent, nullptr, parent->firstChild); }
void linkAtBottom(WindowPtr pWin, WindowPtr parent) { linkBetween(pWin, parent, parent->lastChild, nullptr); }
void linkAbove(WindowPtr pWin, WindowPtr parent, WindowPtr below) {
    // In a stack A, B from the top, linking X above B takes A as its upper neighbour and gives A,
    // X, B.
    linkBetween(pWin, parent, below ? below->prevSib : parent->lastChild, below);
}

// Having no parent, the root is placed at 0, 0. It is marked mapped before recomputeClips, as no
// MapWindow call follows here.
WindowPtr createRoot(ScreenPtr pScreen, VisualPtr pVisual, XID colormap) {
    WindowPtr pWin = newWindowRecord(pScreen, InputOutput);
    pWin->drawable.width = pScreen->width;
    pWin->drawable.height = pScreen->height;
    pWin->optional = new WindowOptRec{colormap, pVisual};
    pWin->backgroundState = BackgroundPixel;
    pWin->backgroundPixel = 0;
    pWin->mapped = 1;
    computeGeometry(pWin);
    AddResource(pWin->drawable.id, RT_WINDOW, pWin);
    recomputeClips(pWin);
    return pWin;
}

void freeWindowTree(WindowPtr pWin) {
    // Unlinking moves firstChild on to the next sibling, which ends the loop. It also takes the
    // child out of the InputOnly counts and the sibling index before its memory goes.
    while (WindowPtr child = pWin->firstChild) {
        unlinkWindow(child);
        freeWindowTree(child);
    }
    FreeResource(pWin->drawable.id);
    DeleteAllProperties(pWin);
    for (RegionRec *reg : {&pWin->clipList, &pWin->borderClip, &pWin->winSize, &pWin->borderSize})
        releaseRecordRegion(*reg);
    delete pWin->optional;
    dropPixmap(pWin->backgroundPixmap);
    dropPixmap(pWin->borderPixmap);
    dropPixmap(pWin->backingPixmap);
    delete pWin;
}

}  // namespace dix

// Every check precedes the allocation, so a refused request returns null with nothing to undo. The
// new window is on top of its siblings but unmapped, so nothing is painted yet.
WindowPtr CreateWindow(WindowPtr parent, int x, int y, int width, int height, int borderWidth,
                       int c_class, const WindowAttributes &attrs) {
    if (!parent) return nullptr;
    ScreenPtr pScreen = parent->drawable.pScreen;
    // Resolved first, because the border and parent rules below depend on the actual class.
    if (c_class == CopyFromParent) c_class = parent->drawable.c_class;
    if (c_class != InputOutput && c_class != InputOnly) return nullptr;
    if (width < 1 || height < 1 || width > UINT16_MAX || height > UINT16_MAX) return nullptr;
    if (borderWidth < 0 || borderWidth > INT16_MAX) return nullptr;
    if (c_class == InputOnly && borderWidth != 0) return nullptr;
    if (c_class == InputOutput && parent->drawable.c_class == InputOnly) return nullptr;
    // Both the outer corner and the inside's corner must fit 16 bits, since origin stores the
    // latter. With x 32760 and a border of 10 the sum is 32770, above 32767, and the window is
    // refused.
    if (!fits16(x) || !fits16(y) || !fits16(long{x} + borderWidth) || !fits16(long{y} + borderWidth))
        return nullptr;
    if (!attributesOk(attrs, pScreen, c_class)) return nullptr;

    WindowPtr pWin = newWindowRecord(pScreen, c_class);
    pWin->drawable.width = static_cast<uint16_t>(width);
    pWin->drawable.height = static_cast<uint16_t>(height);
    pWin->borderWidth = static_cast<uint16_t>(borderWidth);
    pWin->origin = DDXPointRec{static_cast<int16_t>(x + borderWidth), static_cast<int16_t>(y + borderWidth)};
    pWin->backingStore = static_cast<unsigned>(attrs.backingStore);
    // Linking sets the parent, which both giveOptional's search for a visual and computeGeometry
    // need. The index gets the window's real box only when computeGeometry runs.
    dix::linkOnTop(pWin, parent);
    // Without a colormap of its own the window gets no optional record and goes on inheriting from
    // its ancestors.
    if (attrs.colormap) giveOptional(pWin, *attrs.colormap);
    if (c_class == InputOutput) {
        setBackground(pWin, attrs);
        setBorder(pWin, attrs);
    } else {
        pWin->backgroundState = None;
    }
    dix::computeGeometry(pWin);
    AddResource(pWin->drawable.id, RT_WINDOW, pWin);
    return pWin;
}

void DestroyWindow(WindowPtr pWin) {
    if (!pWin || !pWin->parent) return;  // the root goes only with its screen
    dix::TreeUpdate update;
    // The update is told of the window while it is still linked, and the records are freed only
    // after finish, so the update does not work on freed memory.
    update.changing(pWin);
    dix::unlinkWindow(pWin);
    update.finish();
    dix::freeWindowTree(pWin);
}

// A new colormap changes how every pixel of the window, and of the
// descendants that inherit it, must be shown: give them new serial numbers
// so that nothing that caches per drawable takes them for what they were.
static void renewSerials(WindowPtr pWin) {
    pWin->drawable.serialNumber = NextSerialNumber();
    // A child with its own record has its own colormap, and its descendants inherit from it, so
    // that whole branch is skipped.
    for (WindowPtr child = pWin->firstChild; child; child = child->nextSib)
        if (!child->optional) renewSerials(child);
}

void SetWindowColormap(WindowPtr pWin, XID colormap) {
    if (!pWin) return;
    giveOptional(pWin, colormap);
    renewSerials(pWin);
}

void SetWindowBackground(WindowPtr pWin, const WindowAttributes &attrs) {
    if (!pWin || !dix::isInputOutput(pWin)) return;
    // The pixmap is checked even when a pixel is given too, although setBackground would then
    // ignore it. A refused call leaves the old background in place.
    if (attrs.backgroundPixmap && !usablePixmap(attrs.backgroundPixmap, pWin->drawable.pScreen)) return;
    setBackground(pWin, attrs);
}

void SetWindowBorder(WindowPtr pWin, const WindowAttributes &attrs) {
    if (!pWin || !dix::isInputOutput(pWin)) return;
    if (attrs.borderPixmap && !usablePixmap(attrs.borderPixmap, pWin->drawable.pScreen)) return;
    setBorder(pWin, attrs);
    // A new border shows at once; a new background only where exposed.
    ScreenPtr pScreen = pWin->drawable.pScreen;
    // Taking the inside away from borderClip leaves the visible part of the border, which is empty
    // when the window is fully covered.
    dix::Region border(pWin->borderClip);
    border.subtract(pWin->winSize);
    if (pWin->borderWidth && !border.empty() && pScreen->PaintWindowBorder)
        pScreen->PaintWindowBorder(pWin, border.ptr(), PW_BORDER);
}

void SetWindowBackgroundParentRelative(WindowPtr pWin) {
    // The root has no parent to be relative to, so the call leaves it as it was.
    if (!pWin || !dix::isInputOutput(pWin) || !pWin->parent) return;
    dropPixmap(pWin->backgroundPixmap);
    pWin->backgroundState = ParentRelative;
}

}  // namespace em8::server

WindowPtr FindWindowWithOptional(WindowPtr pWin) {
    WindowPtr holder = pWin;
    while (holder && !holder->optional) holder = holder->parent;
    // Recording only notes the call and its result; the window returned is the same either way. A
    // null argument gives null and is recorded too.
    if (em8::observe::recording()) {
        em8::observe::Entry e;
        e.name = "FindWindowWithOptional";
        e.args = {reinterpret_cast<std::intptr_t>(pWin)};
        e.result = reinterpret_cast<std::intptr_t>(holder);
        em8::observe::journal().record(std::move(e));
    }
    return holder;
}
