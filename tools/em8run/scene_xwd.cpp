// Showing window dumps: a colormap made from a dump's colour entries and a
// window that holds its pixels, put through a GC as a client would.
#include <algorithm>

#include "scene_error.h"
#include "scene_state.h"
#include "tools/host_wiring.h"
#include "xwd_reader.h"

namespace em8run {
namespace srv = em8::server;

namespace {

// The shift that brings a channel's field down to bit 0: mask 0x38 gives 3. A zero mask would give
// 0, but parseXwd refuses one for the two classes whose masks are used here.
int lowestBit(uint32_t mask) {
    for (int b = 0; b < 32; ++b)
        if (mask & (1u << b)) return b;
    return 0;
}

// A dump may be as large as the largest screen a scene can have. The first factor is widened to 64
// bits so that the product is not formed in a narrower type.
XwdLimits dumpLimits() {
    XwdLimits limits;
    limits.maxWidth = SceneLimits::kMaxScreenSide;
    limits.maxHeight = SceneLimits::kMaxScreenSide;
    limits.maxPixels = uint64_t{SceneLimits::kMaxScreenSide} * SceneLimits::kMaxScreenSide;
    return limits;
}

}  // namespace

// Adds a visual of the dump's class to the screen and makes a colormap for it, throwing RunError
// when either is refused. A writable map is filled through the server's StoreColors, a static one
// by writing its cells directly. The caller must do this before creating the window, which names
// the colormap by id.
ColormapPtr Scene::colormapFromXwd(ScreenPtr pScreen, const XwdImage &image) {
    const bool decomposed = image.visualClass == TrueColor || image.visualClass == DirectColor;
    // In X's numbering the changeable classes are the odd ones: GrayScale 1, PseudoColor 3,
    // DirectColor 5.
    const bool writable = (image.visualClass & 1) != 0;
    VisualRec templ{};
    templ.c_class = static_cast<int16_t>(image.visualClass);
    templ.bitsPerRGBValue = 8;
    templ.nplanes = 8;
    // A header count of 0 becomes 256 here. That can happen only for the indexed classes, since
    // parseXwd refuses 0 for TrueColor and DirectColor and more than 256 for any class.
    templ.ColormapEntries = static_cast<int16_t>(
        image.colormapEntries >= 1 && image.colormapEntries <= 256 ? image.colormapEntries : 256);
    if (decomposed) {
        templ.redMask = image.redMask;
        templ.greenMask = image.greenMask;
        templ.blueMask = image.blueMask;
        // A red mask of 0xe0 gives offset 5, so in the static case below pixel 0xa0 sets red cell
        // (0xa0 & 0xe0) >> 5 = 5.
        templ.offsetRed = lowestBit(image.redMask);
        templ.offsetGreen = lowestBit(image.greenMask);
        templ.offsetBlue = lowestBit(image.blueMask);
    }
    VisualPtr pVisual = srv::AddVisual(pScreen, templ);
    if (!pVisual) throw RunError("the server refused the dump's visual");
    ColormapPtr pmap = srv::CreateColormap(pScreen, pVisual, writable);
    if (!pmap) throw RunError("the server refused the dump's colormap");

    if (writable) {
        // Cells the dump names beyond the colormap are left out.
        std::vector<xColorItem> items;
        for (const XwdColor &c : image.colors) {
            // Only an indexed pixel is itself a cell number. A decomposed one packs three channel
            // indexes, so pixel 0xff can be valid in a map of 8 cells and must not be compared
            // with the count.
            if (!decomposed && c.pixel >= static_cast<uint32_t>(templ.ColormapEntries)) continue;
            xColorItem item{};
            item.pixel = c.pixel;
            item.red = c.red, item.green = c.green, item.blue = c.blue;
            item.flags = c.flags & (DoRed | DoGreen | DoBlue);
            // An entry that selects no channel would store nothing.
            if (!item.flags) continue;
            // One at a time: a colour that names a cell beyond a channel's
            // range must not keep the others out.
            srv::StoreColors(pmap, std::span(&item, 1));
        }
        return pmap;
    }
    // A static colormap's cells are fixed when it is made: here the dump's.
    for (const XwdColor &c : image.colors) {
        // These writes do not pass through the StoreColors hook, which makes the module rebuild
        // its translation table. They take effect because no window uses the new colormap yet, so
        // no table has been built from it.
        if (!decomposed) {
            if (c.pixel >= static_cast<uint32_t>(templ.ColormapEntries)) continue;
            Entry &e = pmap->red[c.pixel];
            // With fShared clear, the module's table builder reads the colour from co.local
            // instead of following the pointers in co.shco.
            e.fShared = 0;
            e.co.local = LOCOLOR{c.red, c.green, c.blue};
            continue;
        }
        // Cell arrays hold at least 256 cells and every index is below 256.
        if (c.flags & DoRed)
            pmap->red[(c.pixel & templ.redMask) >> templ.offsetRed].co.local.red = c.red;
        if (c.flags & DoGreen)
            pmap->green[(c.pixel & templ.greenMask) >> templ.offsetGreen].co.local.green = c.green;
        if (c.flags & DoBlue)
            pmap->blue[(c.pixel & templ.blueMask) >> templ.offsetBlue].co.local.blue = c.blue;
    }
    return pmap;
}

// Copies the dump's tightly packed rows into a padded ZPixmap buffer and puts it at the window's
// origin through a temporary GC. The window must already be mapped, since X discards output to an
// unviewable window.
void Scene::putXwd(WindowPtr pWin, const XwdImage &image) {
    GCPtr pGC = srv::CreateGC(&pWin->drawable);
    if (!pGC) throw RunError("cannot create a GC to put the dump");
    // ZPixmap rows are padded to 32 bits.
    const size_t width = static_cast<size_t>(image.width);
    // Rounds up to a multiple of 4: width 5 gives 8, width 8 stays 8. The padding bytes keep the
    // zeros the buffer starts with.
    const size_t stride = (width + 3) / 4 * 4;
    std::vector<char> data(stride * static_cast<size_t>(image.height), 0);
    for (size_t y = 0; y < static_cast<size_t>(image.height); ++y)
        std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y * width), width,
                    data.begin() + static_cast<std::ptrdiff_t>(y * stride));
    // Validation has to come before any drawing, because it fits the GC's ops and clip to this
    // drawable.
    srv::ValidateGC(&pWin->drawable, pGC);
    pGC->ops->PutImage(&pWin->drawable, pGC, 8, 0, 0, image.width, image.height, 0, ZPixmap,
                       data.data());
    srv::FreeGC(pGC);
    countRequest("put-image");
}

// Arguments, the file and the limits are checked before the name is defined, so a bad dump leaves
// no object behind. After that point a failure must take the name back.
void Scene::cmdXwd(SceneArgs &a) {
    a.expectCount(5, "NAME PARENT X Y FILE");
    WindowPtr parent = windowArg(a.text(1));
    if (parent->drawable.c_class == InputOnly)
        throw RunError("an InputOnly window can have only InputOnly children");
    int64_t x = a.integer(2, "x", -32768, 32767);
    int64_t y = a.integer(3, "y", -32768, 32767);
    int64_t border = a.optionInteger("border", 0, SceneLimits::kMaxBorder).value_or(0);
    std::optional<std::string> borderPixel = a.option("border-pixel");
    uint32_t bp = borderPixel ? pixelArg(*borderPixel, "border-pixel", 255) : 0;
    XwdImage image = readXwd(pathArg(a.text(4)), dumpLimits());
    // The drawable's x and y are screen positions, so the sums place the new window on the screen.
    // With the parent at 100, x 32000, width 640 and border 5, the right edge is 32100 + 640 + 10
    // = 32750, which fits. With x 32100 it would be 32850 and is refused.
    int64_t ax = parent->drawable.x + x, ay = parent->drawable.y + y;
    if (ax < -32768 || ay < -32768 || ax + image.width + 2 * border > 32767 ||
        ay + image.height + 2 * border > 32767)
        throw RunError("window outside the 16-bit coordinate space");
    if (live(Kind::Window) >= SceneLimits::kMaxWindows) throw RunError("too many windows");
    ScreenPtr pScreen = parent->drawable.pScreen;
    SceneObject &o = define(a.text(0), Kind::Window);
    try {
        ColormapPtr pmap = colormapFromXwd(pScreen, image);
        srv::WindowAttributes attrs;
        // The window refers to its colormap by resource id, and the module later looks the map up
        // by that id.
        attrs.colormap = pmap->mid;
        attrs.borderPixel = bp;
        o.window = srv::CreateWindow(parent, static_cast<int>(x), static_cast<int>(y), image.width,
                                     image.height, static_cast<int>(border), InputOutput, attrs);
        if (!o.window) throw RunError("the server refused the window");
    } catch (...) {
        // Drops the name defined above, then passes the same error on; o must not be used after
        // this.
        forget(a.text(0));
        throw;
    }
    addWork(int64_t{image.width} * image.height);
    srv::MapWindow(o.window);
    putXwd(o.window, image);
    countRequest("xwd");
}

// Builds a whole scene from one dump: a screen of the dump's size, wired to the module, and a
// borderless window covering it. The objects get the fixed names "screen" and "dump".
void Scene::showXwd(const std::string &path) {
    XwdImage image = readXwd(path, dumpLimits());
    ScreenPtr pScreen = srv::AddScreen({image.width, image.height, 0});
    if (!pScreen) throw RunError("the server refused a screen of the dump's size");
    // The hooks must be in place before the window is painted and putXwd creates its GC, or that
    // drawing would go to the plain renderer and miss the module.
    if (!em8::wireModule(pScreen)) throw RunError("the module refused the screen");
    SceneObject &s = define("screen", Kind::Screen);
    s.screen = pScreen;
    ColormapPtr pmap = colormapFromXwd(pScreen, image);
    srv::WindowAttributes attrs;
    attrs.colormap = pmap->mid;
    WindowPtr pWin = srv::CreateWindow(pScreen->root, 0, 0, image.width, image.height, 0,
                                       InputOutput, attrs);
    if (!pWin) throw RunError("the server refused the dump's window");
    SceneObject &w = define("dump", Kind::Window);
    w.window = pWin;
    srv::MapWindow(pWin);
    putXwd(pWin, image);
    countRequest("xwd");
}

}  // namespace em8run
