// Scene requests that make and change screens, visuals, colormaps, windows
// and pixmaps.  Window geometry is relative to the parent's inside, as in
// the protocol; absolute positions are checked to stay within 16 bits.
#include <algorithm>
#include <cctype>

#include "png_io.h"
#include "scene_error.h"
#include "scene_state.h"
#include "tools/host_wiring.h"

namespace em8run {
namespace srv = em8::server;

namespace {

// These are int64_t so that sums of coordinates, sizes and borders are compared in 64 bits, before
// they are narrowed for the server.
constexpr int64_t kInt16Min = -32768;
constexpr int64_t kInt16Max = 32767;

// Compares without regard to case and returns the position in the list, which is the protocol's
// number for the class: StaticGray is 0, PseudoColor 3, DirectColor 5. The order of the names must
// therefore stay as it is.
int visualClassArg(const std::string &text) {
    static const char *const names[] = {"StaticGray", "GrayScale", "StaticColor",
                                        "PseudoColor", "TrueColor", "DirectColor"};
    for (int c = 0; c < 6; ++c) {
        std::string n = names[c];
        if (text.size() == n.size() &&
            std::equal(text.begin(), text.end(), n.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return c;
    }
    // Not an error yet: cmdColormap takes a word that is no class as the name of a visual, while
    // cmdVisual reports it.
    return -1;
}

// The default offset of a colour mask: 0xe0 gives 5, 0x1c gives 2, 0x03 gives 0. An empty mask
// gives 0 too.
int lowestBit(uint32_t mask) {
    for (int b = 0; b < 32; ++b)
        if (mask & (1u << b)) return b;
    return 0;
}

// Every window of the subtree rooted at pWin, the root first.
void collectSubtree(WindowPtr pWin, std::vector<WindowPtr> &out) {
    out.push_back(pWin);
    for (WindowPtr c = pWin->firstChild; c; c = c->nextSib) collectSubtree(c, out);
}

// Follows the parent links upwards, so a window counts as inside itself; cmdDestroy relies on that
// to drop the name of the window it was given.
bool isInside(WindowPtr pWin, WindowPtr ancestor) {
    for (WindowPtr w = pWin; w; w = w->parent)
        if (w == ancestor) return true;
    return false;
}

// True when the outside of a window (border included), moved by dx, dy,
// stays within 16-bit screen coordinates.
bool outsideFits(WindowPtr pWin, int64_t dx, int64_t dy) {
    // drawable.x and y are the inside's corner, so the border is added on both sides. An inside at
    // x 100, 50 wide with a border of 2, moved by 10, reaches from 108 to 162.
    int64_t bw = pWin->borderWidth;
    int64_t x1 = pWin->drawable.x - bw + dx, y1 = pWin->drawable.y - bw + dy;
    int64_t x2 = int64_t{pWin->drawable.x} + pWin->drawable.width + bw + dx;
    int64_t y2 = int64_t{pWin->drawable.y} + pWin->drawable.height + bw + dy;
    return x1 >= kInt16Min && y1 >= kInt16Min && x2 <= kInt16Max && y2 <= kInt16Max;
}

}  // namespace

// Arguments, limits and the background are checked before the name is taken, so a bad line leaves
// neither a name nor a screen behind. From define on, each failure gives the name back.
void Scene::cmdScreen(SceneArgs &a) {
    a.expectCount(3, "NAME WIDTH HEIGHT");
    if (srv::ScreenCount() >= MAXSCREENS)
        throw RunError("too many screens (at most " + std::to_string(MAXSCREENS) + ")");
    int64_t width = a.integer(1, "screen width", 1, SceneLimits::kMaxScreenSide);
    int64_t height = a.integer(2, "screen height", 1, SceneLimits::kMaxScreenSide);
    // The stride may be larger than the width but not smaller, or rows would overlap; without the
    // option it equals the width.
    int64_t stride = a.optionInteger("stride", width, SceneLimits::kMaxStride).value_or(width);
    std::optional<std::string> background = a.option("background");
    // The limit covers all screens together and counts the padding of each row: a 640x480 screen
    // with stride 1024 costs 1024 * 480 = 491520 bytes.
    if (screenPixels_ + stride * height > SceneLimits::kMaxScreenPixels)
        throw RunError("screens too large together (at most " +
                       std::to_string(SceneLimits::kMaxScreenPixels) + " frame-buffer bytes)");
    uint32_t bg = background ? pixelArg(*background, "background", 255) : 0;
    SceneObject &o = define(a.text(0), Kind::Screen);
    ScreenPtr pScreen = srv::AddScreen(
        {static_cast<int>(width), static_cast<int>(height), static_cast<int>(stride)});
    if (!pScreen) {
        forget(a.text(0));
        throw RunError("the server refused the screen");
    }
    if (!em8::wireModule(pScreen)) {
        forget(a.text(0));
        throw RunError("the module refused screen " + std::to_string(pScreen->myNum));
    }
    o.screen = pScreen;
    // Charged only once the screen is made and wired, so a refused one uses up none of the
    // allowance.
    screenPixels_ += stride * height;
    // The root was painted before the module was wired; paint it again so
    // the target shows it too.
    srv::WindowAttributes attrs;
    // Without background= this is pixel 0. The clear below passes zero for width and height, which
    // in the protocol means up to the window's edge, so the whole root is painted.
    attrs.backgroundPixel = bg;
    srv::SetWindowBackground(pScreen->root, attrs);
    srv::ClearArea(pScreen->root, 0, 0, 0, 0);
    countRequest("screen");
}

// Drops all names at once after the server's reset, without freeing the objects one by one. As
// forget does not run for these entries, the counts in live_ and the screen and pixmap totals are
// zeroed here by hand.
void Scene::cmdReset(SceneArgs &a) {
    a.expectCount(0, "no arguments");
    srv::ResetServer();
    objects_.clear();
    screenPixels_ = 0;
    pixmapBytes_ = 0;
    live_ = {};
    countRequest("reset");
}

// Fills in an 8-plane visual and hands it to the server. TrueColor and DirectColor split a pixel
// into three fields and need masks; the other four classes use the pixel as one index, so masks or
// offsets are refused for them.
void Scene::cmdVisual(SceneArgs &a) {
    a.expectCount(3, "NAME SCREEN CLASS");
    ScreenPtr pScreen = screenArg(a.text(1));
    int c_class = visualClassArg(a.text(2));
    if (c_class < 0) throw RunError("unknown visual class '" + a.text(2) + "'");
    VisualRec v{};
    v.c_class = static_cast<int16_t>(c_class);
    v.bitsPerRGBValue = 8;
    v.nplanes = 8;
    std::optional<int64_t> entries = a.optionInteger("entries", 1, 256);
    if (!entries) throw RunError("visual: entries=N is required");
    v.ColormapEntries = static_cast<int16_t>(*entries);
    auto masks = a.optionList("masks", 0, 0xff, 3, 3);
    auto offsets = a.optionList("offsets", 0, 31, 3, 3);
    bool decomposed = c_class == TrueColor || c_class == DirectColor;
    if (decomposed && !masks) throw RunError("visual: a decomposed class needs masks=R,G,B");
    if (!decomposed && (masks || offsets))
        throw RunError("visual: masks and offsets belong to TrueColor and DirectColor");
    if (masks) {
        v.redMask = static_cast<uint32_t>((*masks)[0]);
        v.greenMask = static_cast<uint32_t>((*masks)[1]);
        v.blueMask = static_cast<uint32_t>((*masks)[2]);
        // A pixel bit can belong to one colour only. Masks 224,28,3 pass, as they share no bit.
        if ((v.redMask & v.greenMask) || (v.redMask & v.blueMask) || (v.greenMask & v.blueMask))
            throw RunError("visual: the masks overlap");
        // Offsets that are not given follow from the masks: 224,28,3 gives 5, 2 and 0. Given
        // offsets are taken as they are and not compared with the masks.
        v.offsetRed = offsets ? static_cast<int>((*offsets)[0]) : lowestBit(v.redMask);
        v.offsetGreen = offsets ? static_cast<int>((*offsets)[1]) : lowestBit(v.greenMask);
        v.offsetBlue = offsets ? static_cast<int>((*offsets)[2]) : lowestBit(v.blueMask);
    }
    SceneObject &o = define(a.text(0), Kind::Visual);
    o.visual = srv::AddVisual(pScreen, v);
    if (!o.visual) {
        forget(a.text(0));
        throw RunError("the server refused the visual");
    }
    o.screen = pScreen;
    countRequest("visual");
}

// The third argument is tried as a class name first, then as a visual defined in the scene. A
// visual that has a class's name, in whatever case, thus cannot be reached here.
void Scene::cmdColormap(SceneArgs &a) {
    a.expectCount(3, "NAME SCREEN CLASS-or-VISUAL");
    ScreenPtr pScreen = screenArg(a.text(1));
    VisualPtr pVisual = nullptr;
    int c_class = visualClassArg(a.text(2));
    if (c_class >= 0) {
        pVisual = srv::FindVisual(pScreen, c_class);
    } else {
        SceneObject &v = find(a.text(2), Kind::Visual);
        // A colormap and its visual must belong to the same screen; FindVisual is given the
        // screen, but a named visual can come from another.
        if (v.screen != pScreen) throw RunError("visual '" + a.text(2) + "' is on another screen");
        pVisual = v.visual;
    }
    std::optional<std::string> alloc = a.option("alloc");
    if (alloc && *alloc != "all" && *alloc != "none")
        throw RunError("alloc must be all or none, not '" + *alloc + "'");
    SceneObject &o = define(a.text(0), Kind::Colormap);
    // pVisual may be null when the screen has no visual of the class. That case takes the same way
    // out as a refusal by the server, so the name is released. Leaving out alloc means the same as
    // alloc=none.
    o.colormap = pVisual ? srv::CreateColormap(pScreen, pVisual, alloc && *alloc == "all") : nullptr;
    if (!o.colormap) {
        forget(a.text(0));
        throw RunError("the server refused the colormap");
    }
    countRequest("colormap");
}

namespace {

// Chooses which of the three components a store changes; without the option it is all three. "rb"
// gives DoRed | DoBlue, and order and repeated letters make no difference.
uint8_t colorFlagsArg(const std::optional<std::string> &text) {
    if (!text) return DoRed | DoGreen | DoBlue;
    uint8_t flags = 0;
    for (char c : *text) {
        if (c == 'r') flags |= DoRed;
        else if (c == 'g') flags |= DoGreen;
        else if (c == 'b') flags |= DoBlue;
        else throw RunError("flags takes the letters r, g and b, not '" + *text + "'");
    }
    // A store that changes no component would do nothing, so it is taken for a mistake.
    if (!flags) throw RunError("flags must name at least one of r, g, b");
    return flags;
}

}  // namespace

// Components are 16-bit, as in the protocol, even though a pixel has 8 bits. With flags=r, green
// and blue must still be given but are marked as not to be stored.
void Scene::cmdStore(SceneArgs &a) {
    a.expectCount(5, "COLORMAP PIXEL RED GREEN BLUE");
    ColormapPtr pmap = colormapArg(a.text(0));
    xColorItem item{};
    item.pixel = pixelArg(a.text(1), "pixel", 255);
    item.red = static_cast<uint16_t>(a.integer(2, "red", 0, 0xffff));
    item.green = static_cast<uint16_t>(a.integer(3, "green", 0, 0xffff));
    item.blue = static_cast<uint16_t>(a.integer(4, "blue", 0, 0xffff));
    item.flags = colorFlagsArg(a.option("flags"));
    if (!srv::StoreColors(pmap, std::span(&item, 1)))
        throw RunError("pixel " + std::to_string(item.pixel) + " is not a writable cell of '" +
                       a.text(0) + "'");
    countRequest("store");
}

// Stores a run of cells whose colours go in equal steps from R0 G0 B0 to R1 G1 B1. All cells go to
// the server in one call, and the request is counted under "store", like a single cell.
void Scene::cmdStoreRamp(SceneArgs &a) {
    a.expectCount(9, "COLORMAP FIRST COUNT R0 G0 B0 R1 G1 B1");
    ColormapPtr pmap = colormapArg(a.text(0));
    int64_t first = a.integer(1, "first pixel", 0, 255);
    // The bound depends on `first`, so the last pixel is at most 255: starting at 250, no more
    // than 6 cells may be asked for.
    int64_t count = a.integer(2, "count", 1, 256 - first);
    int64_t from[3], to[3];
    for (int c = 0; c < 3; ++c) {
        from[c] = a.integer(static_cast<size_t>(3 + c), "colour component", 0, 0xffff);
        to[c] = a.integer(static_cast<size_t>(6 + c), "colour component", 0, 0xffff);
    }
    uint8_t flags = colorFlagsArg(a.option("flags"));
    std::vector<xColorItem> items(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        // Linear from the first colour to the last, truncated toward zero.
        auto at = [&](int c) {
            // From 0 to 100 in four cells gives 0, 33, 66, 100. The signed type lets a ramp fall
            // as well: 100 to 0 gives 100, 67, 34, 0. One cell takes the first colour, which also
            // avoids dividing by zero.
            return static_cast<uint16_t>(count == 1 ? from[c]
                                                    : from[c] + (to[c] - from[c]) * i / (count - 1));
        };
        xColorItem &item = items[static_cast<size_t>(i)];
        item.pixel = static_cast<uint32_t>(first + i);
        item.red = at(0), item.green = at(1), item.blue = at(2);
        item.flags = flags;
    }
    if (!srv::StoreColors(pmap, items))
        throw RunError("pixels " + std::to_string(first) + " to " + std::to_string(first + count - 1) +
                       " are not all writable cells of '" + a.text(0) + "'");
    countRequest("store");
}

// Only a number is asked for and no names are made; the cells are then addressed by pixel number,
// for example in store.
void Scene::cmdAllocCells(SceneArgs &a) {
    a.expectCount(2, "COLORMAP COUNT");
    ColormapPtr pmap = colormapArg(a.text(0));
    int64_t count = a.integer(1, "count", 1, 256);
    if (!srv::AllocColorCells(pmap, static_cast<int>(count)))
        throw RunError("cannot allocate " + std::to_string(count) + " writable cells in '" +
                       a.text(0) + "'");
    countRequest("alloc-cells");
}

void Scene::cmdAllocColor(SceneArgs &a) {
    a.expectCount(5, "NAME COLORMAP RED GREEN BLUE");
    ColormapPtr pmap = colormapArg(a.text(1));
    auto r = static_cast<uint16_t>(a.integer(2, "red", 0, 0xffff));
    auto g = static_cast<uint16_t>(a.integer(3, "green", 0, 0xffff));
    auto b = static_cast<uint16_t>(a.integer(4, "blue", 0, 0xffff));
    // The name is claimed before the cell is, so a bad or duplicate name or a full table fails
    // without leaving an allocated cell that nothing refers to.
    SceneObject &o = define(a.text(0), Kind::Pixel);
    std::optional<uint32_t> pixel = srv::AllocColor(pmap, r, g, b);
    // Screens here are 8 planes deep, so a pixel above 255 could not be drawn and counts as a
    // failure.
    if (!pixel || *pixel > 255) {
        forget(a.text(0));
        throw RunError("cannot allocate a read-only cell in '" + a.text(1) + "'");
    }
    o.pixel = *pixel;
    countRequest("alloc-color");
}

void Scene::cmdInstall(SceneArgs &a) {
    a.expectCount(1, "COLORMAP");
    srv::InstallColormap(colormapArg(a.text(0)));
    countRequest("install");
}

void Scene::cmdUninstall(SceneArgs &a) {
    a.expectCount(1, "COLORMAP");
    srv::UninstallColormap(colormapArg(a.text(0)));
    countRequest("uninstall");
}

void Scene::cmdFreeColormap(SceneArgs &a) {
    a.expectCount(1, "COLORMAP");
    // find is used and not colormapArg, so a screen's name is refused: a scene cannot free a
    // default colormap this way.
    ColormapPtr pmap = find(a.text(0), Kind::Colormap).colormap;
    srv::FreeColormap(pmap);
    forget(a.text(0));
    countRequest("free-colormap");
}

// A background: "none", a pixel (number or allocated colour) or a depth-8
// pixmap of the screen as a tile.
void Scene::backgroundArg(const std::string &v, ScreenPtr pScreen, srv::WindowAttributes &attrs) {
    // Leaves attrs as the caller set it up, so no background is chosen. "none" is a reserved name,
    // so no object can be meant by it.
    if (v == "none") return;
    auto it = objects_.find(v);
    // A word that names no object goes to pixelArg as well: it is either a number or gets the
    // "unknown name" error there. Only a name of another kind reaches pixmapArg, which rejects
    // what is not a pixmap.
    if (it == objects_.end() || it->second.kind == Kind::Pixel) {
        attrs.backgroundPixel = pixelArg(v, "background", 255);
        return;
    }
    SceneObject &p = pixmapArg(v);
    if (p.depth != 8 || p.pixmap->drawable.pScreen != pScreen)
        throw RunError("background '" + v + "' must be a depth-8 pixmap of the same screen");
    attrs.backgroundPixmap = p.pixmap;
}

// Makes a window in three stages: the geometry is checked against the parent, the options are
// turned into attributes, and only then is the name taken and the server called. An error in the
// first two stages leaves the scene as it was.
void Scene::cmdWindow(SceneArgs &a) {
    bool inputOnly = a.flag("input-only");
    a.expectCount(6, "NAME PARENT X Y WIDTH HEIGHT");
    WindowPtr parent = windowArg(a.text(1));
    if (live(Kind::Window) >= SceneLimits::kMaxWindows)
        throw RunError("too many windows (at most " + std::to_string(SceneLimits::kMaxWindows) + ")");
    int64_t x = a.integer(2, "x", kInt16Min, kInt16Max);
    int64_t y = a.integer(3, "y", kInt16Min, kInt16Max);
    int64_t width = a.integer(4, "width", 1, kInt16Max);
    int64_t height = a.integer(5, "height", 1, kInt16Max);
    int64_t border = a.optionInteger("border", 0, SceneLimits::kMaxBorder).value_or(0);
    // The protocol's rule: InputOnly windows may sit inside either class, but an InputOutput
    // window needs an InputOutput parent.
    if (!inputOnly && parent->drawable.c_class == InputOnly)
        throw RunError("an InputOnly window can have only InputOnly children");
    // The outside of the window in screen coordinates must fit 16 bits.
    int64_t ax = parent->drawable.x + x, ay = parent->drawable.y + y;
    // x and y place the outer corner, so both borders add to the far side. In a parent whose
    // inside starts at 100, x = -5, width 50 and border 3 reach from 95 to 151.
    if (ax < kInt16Min || ay < kInt16Min || ax + width + 2 * border > kInt16Max ||
        ay + height + 2 * border > kInt16Max)
        throw RunError("window outside the 16-bit coordinate space");

    srv::WindowAttributes attrs;
    ScreenPtr pScreen = parent->drawable.pScreen;
    if (auto v = a.option("border-pixel")) attrs.borderPixel = pixelArg(*v, "border-pixel", 255);
    if (auto v = a.option("border-tile")) {
        SceneObject &p = pixmapArg(*v);
        // Tiles are copied onto the window's pixels, so depth and screen must agree with the
        // window's.
        if (p.depth != 8 || p.pixmap->drawable.pScreen != pScreen)
            throw RunError("border-tile '" + *v + "' must be a depth-8 pixmap of the same screen");
        attrs.borderPixmap = p.pixmap;
    }
    if (auto v = a.option("background")) backgroundArg(*v, pScreen, attrs);
    if (auto v = a.option("colormap")) {
        // "none" sets the ID to 0. "parent" sets nothing, so the attribute keeps its default, just
        // as when the option is left out.
        if (*v == "none") {
            attrs.colormap = 0;
        } else if (*v != "parent") {
            ColormapPtr pmap = colormapArg(*v);
            if (pmap->pScreen != pScreen) throw RunError("colormap '" + *v + "' is on another screen");
            attrs.colormap = pmap->mid;
        }
    }
    if (auto v = a.option("backing")) {
        if (*v == "not-useful") attrs.backingStore = NotUseful;
        else if (*v == "when-mapped") attrs.backingStore = WhenMapped;
        else if (*v == "always") attrs.backingStore = Always;
        else throw RunError("backing must be not-useful, when-mapped or always, not '" + *v + "'");
    }
    // border-pixel is tested by its presence, so that even border-pixel=0 is refused for an
    // InputOnly window. border=0 is let through, as it asks for nothing.
    if (inputOnly && (border || attrs.backgroundPixel || attrs.backgroundPixmap ||
                      attrs.borderPixmap || a.has("border-pixel")))
        throw RunError("an InputOnly window has no border or background");

    // All names in the options have been looked up by now, so a window cannot refer to itself.
    SceneObject &o = define(a.text(0), Kind::Window);
    o.window = srv::CreateWindow(parent, static_cast<int>(x), static_cast<int>(y),
                                 static_cast<int>(width), static_cast<int>(height),
                                 static_cast<int>(border), inputOnly ? InputOnly : InputOutput, attrs);
    if (!o.window) {
        forget(a.text(0));
        throw RunError("the server refused the window");
    }
    countRequest("window");
}

namespace {

// A root is known by having no parent. It must be kept from requests that restack, move or resize,
// which make sense only within a parent.
void requireNotRoot(WindowPtr pWin, const std::string &name) {
    if (!pWin->parent) throw RunError("'" + name + "' is a root window");
}

}  // namespace

// The common part of map, unmap, raise and lower: one window, not a root, handed to the server
// function given. The callers count the request afterwards, so a failed one is not counted.
void Scene::stackingRequest(SceneArgs &a, void (*request)(WindowPtr)) {
    a.expectCount(1, "WINDOW");
    WindowPtr w = windowArg(a.text(0));
    requireNotRoot(w, a.text(0));
    request(w);
}

void Scene::cmdMap(SceneArgs &a) {
    stackingRequest(a, srv::MapWindow);
    countRequest("map");
}

void Scene::cmdUnmap(SceneArgs &a) {
    stackingRequest(a, srv::UnmapWindow);
    countRequest("unmap");
}

void Scene::cmdRaise(SceneArgs &a) {
    stackingRequest(a, srv::RaiseWindow);
    countRequest("raise");
}

void Scene::cmdLower(SceneArgs &a) {
    stackingRequest(a, srv::LowerWindow);
    countRequest("lower");
}

// The shift is worked out for the inside corner and tested on the whole subtree, since children
// move along. With a border of 2 and the inside at 12 in the parent, a move to x = 30 shifts by 30
// + 2 - 12 = 20.
void Scene::cmdMove(SceneArgs &a) {
    a.expectCount(3, "WINDOW X Y");
    WindowPtr w = windowArg(a.text(0));
    requireNotRoot(w, a.text(0));
    int64_t x = a.integer(1, "x", kInt16Min, kInt16Max);
    int64_t y = a.integer(2, "y", kInt16Min, kInt16Max);
    // x, y place the border's outer corner; origin is the inside's.
    int64_t dx = x + w->borderWidth - w->origin.x, dy = y + w->borderWidth - w->origin.y;
    std::vector<WindowPtr> subtree;
    collectSubtree(w, subtree);
    // A child may stick out of its parent, so the parent fitting does not prove that the child
    // does. All are tested before the server moves the first.
    for (WindowPtr c : subtree)
        if (!outsideFits(c, dx, dy)) throw RunError("move takes a window outside the 16-bit coordinate space");
    srv::MoveWindow(w, static_cast<int>(x), static_cast<int>(y));
    countRequest("move");
}

void Scene::cmdResize(SceneArgs &a) {
    a.expectCount(3, "WINDOW WIDTH HEIGHT");
    WindowPtr w = windowArg(a.text(0));
    requireNotRoot(w, a.text(0));
    int64_t width = a.integer(1, "width", 1, kInt16Max);
    int64_t height = a.integer(2, "height", 1, kInt16Max);
    int64_t bw = w->borderWidth;
    // Only the right and bottom edges are tested, because a resize leaves the top left corner
    // where it is. The border is added once, as drawable.x already lies inside the left one.
    if (w->drawable.x + width + bw > kInt16Max || w->drawable.y + height + bw > kInt16Max)
        throw RunError("resize takes a window outside the 16-bit coordinate space");
    srv::ResizeWindow(w, static_cast<int>(width), static_cast<int>(height));
    countRequest("resize");
}

void Scene::cmdDestroy(SceneArgs &a) {
    a.expectCount(1, "WINDOW");
    // find takes only names of kind window, so a screen's name, which would mean its root, is
    // refused.
    WindowPtr w = find(a.text(0), Kind::Window).window;
    // The names of the window and of every window inside it go with it.
    for (auto it = objects_.begin(); it != objects_.end();) {
        if (it->second.kind == Kind::Window && isInside(it->second.window, w))
            it = forget(it);
        else
            ++it;
    }
    // Comes after the walk over the names because isInside follows parent links through windows
    // that this call destroys.
    srv::DestroyWindow(w);
    countRequest("destroy");
}

void Scene::cmdWindowColormap(SceneArgs &a) {
    a.expectCount(2, "WINDOW COLORMAP");
    WindowPtr w = windowArg(a.text(0));
    // "none" leaves this at 0, the ID that cmdWindow also uses for a window without a colormap.
    XID id = 0;
    if (a.text(1) != "none") {
        ColormapPtr pmap = colormapArg(a.text(1));
        if (pmap->pScreen != w->drawable.pScreen)
            throw RunError("colormap '" + a.text(1) + "' is on another screen");
        id = pmap->mid;
    }
    if (w->drawable.c_class == InputOnly) throw RunError("an InputOnly window has no colormap");
    srv::SetWindowColormap(w, id);
    countRequest("window-colormap");
}

// Sets background and border pixel in one server call. A border-pixel that is not given is filled
// in from the window, so that changing the background does not change the border's colour.
void Scene::cmdWindowBackground(SceneArgs &a) {
    a.expectCount(2, "WINDOW PIXEL-or-PIXMAP-or-none");
    WindowPtr w = windowArg(a.text(0));
    if (w->drawable.c_class == InputOnly) throw RunError("an InputOnly window has no background");
    srv::WindowAttributes attrs;
    backgroundArg(a.text(1), w->drawable.pScreen, attrs);
    if (auto v2 = a.option("border-pixel")) attrs.borderPixel = pixelArg(*v2, "border-pixel", 255);
    else attrs.borderPixel = w->borderPixel;
    srv::SetWindowBackground(w, attrs);
    countRequest("window-background");
}

namespace {

// Reads the area arguments shared by clear and restore-backing, starting at 1 because argument 0
// is the window. Sizes may be 0 and go up to 65535, the protocol's unsigned 16-bit range;
// positions are signed.
void readArea(const SceneArgs &a, int &x, int &y, int &w, int &h) {
    x = static_cast<int>(a.integer(1, "x", kInt16Min, kInt16Max));
    y = static_cast<int>(a.integer(2, "y", kInt16Min, kInt16Max));
    w = static_cast<int>(a.integer(3, "width", 0, 65535));
    h = static_cast<int>(a.integer(4, "height", 0, 65535));
}

}  // namespace

namespace {

// What painting a window can touch: its size within the screen's.
int64_t visibleArea(WindowPtr w) {
    // A window of 2000x100 on a 640x480 screen counts as 640 * 100 + 1 = 64001. The added 1 gives
    // even the smallest window a cost, so endless small requests still reach the limit.
    const ScreenRec &s = *w->drawable.pScreen;
    return std::min<int64_t>(w->drawable.width, s.width) * std::min<int64_t>(w->drawable.height, s.height) + 1;
}

}  // namespace

void Scene::cmdClear(SceneArgs &a) {
    a.expectCount(5, "WINDOW X Y WIDTH HEIGHT");
    WindowPtr w = windowArg(a.text(0));
    if (w->drawable.c_class == InputOnly) throw RunError("an InputOnly window has no background");
    int x, y, width, height;
    readArea(a, x, y, width, height);
    // The charge is for the whole window and not for the area asked for, so it is an upper
    // estimate. It comes before the clear, so a request over the limit paints nothing.
    addWork(visibleArea(w));
    srv::ClearArea(w, x, y, width, height);
    countRequest("clear");
}

void Scene::cmdSaveBacking(SceneArgs &a) {
    a.expectCount(1, "WINDOW");
    WindowPtr w = windowArg(a.text(0));
    if (w->drawable.c_class == InputOnly) throw RunError("an InputOnly window has no contents");
    // Charged like a clear, since saving goes over the window's pixels.
    addWork(visibleArea(w));
    srv::SaveToBacking(w);
    countRequest("save-backing");
}

void Scene::cmdRestoreBacking(SceneArgs &a) {
    a.expectCount(5, "WINDOW X Y WIDTH HEIGHT");
    WindowPtr w = windowArg(a.text(0));
    if (w->drawable.c_class == InputOnly) throw RunError("an InputOnly window has no contents");
    int x, y, width, height;
    readArea(a, x, y, width, height);
    addWork(visibleArea(w));
    srv::RestoreFromBacking(w, x, y, width, height);
    countRequest("restore-backing");
}

namespace {

// Returns -1 for a character that is no hex digit, which readRow turns into an error naming the
// row. 'b' and 'B' both give 11.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One inline row: depth 8 takes two hex digits a pixel, depth 1 one of
// '.' or '0' (clear) and '#', 'x' or '1' (set) a pixel.
void readRow(const std::string &row, int depth, int width, uint8_t *out) {
    if (depth == 8) {
        // The length is checked before the loop, which then indexes the row without further tests.
        // A width of 3 needs 6 digits.
        if (row.size() != static_cast<size_t>(width) * 2)
            throw RunError("row '" + row + "' must have " + std::to_string(width * 2) +
                           " hex digits (two a pixel)");
        for (int x = 0; x < width; ++x) {
            int hi = hexValue(row[static_cast<size_t>(2 * x)]);
            int lo = hexValue(row[static_cast<size_t>(2 * x + 1)]);
            if (hi < 0 || lo < 0) throw RunError("row '" + row + "' is not hex");
            // The first digit is the high one: "1f" becomes 1 * 16 + 15 = 31.
            out[x] = static_cast<uint8_t>(hi * 16 + lo);
        }
        return;
    }
    // At depth 1 each pixel is still written to a byte of its own, 0 or 1; the packing into bits
    // happens in cmdPixmap.
    if (row.size() != static_cast<size_t>(width))
        throw RunError("row '" + row + "' must have " + std::to_string(width) + " pixels");
    for (int x = 0; x < width; ++x) {
        char c = row[static_cast<size_t>(x)];
        if (c == '.' || c == '0') out[x] = 0;
        else if (c == '#' || c == 'x' || c == '1') out[x] = 1;
        else throw RunError("row '" + row + "' may hold only '.', '0', '#', 'x' and '1'");
    }
}

}  // namespace

// Collects the pixels in `values`, one byte each and row by row, from an image file or from inline
// rows. It then makes the pixmap and copies them into the server's memory, so both sources share
// the size checks and the copy.
void Scene::cmdPixmap(SceneArgs &a) {
    std::optional<std::string> file = a.option("file");
    a.expectAtLeast(3, "NAME SCREEN DEPTH [WIDTH HEIGHT [ROW...]]");
    ScreenPtr pScreen = screenArg(a.text(1));
    int64_t depth = a.integer(2, "depth", 1, 8);
    // The range above still lets 2 to 7 through, so the two supported depths are tested by
    // themselves.
    if (depth != 1 && depth != 8) throw RunError("wrong depth " + a.text(2) + " (pixmaps are of depth 1 or 8)");
    int width, height;
    std::vector<uint8_t> values;
    if (file) {
        if (a.count() != 3) throw RunError("pixmap: give either file= or WIDTH HEIGHT ROWS");
        // The factor is widened to 64 bits before multiplying, so the product cannot overflow an
        // int.
        GrayImage image = readGrayPng(pathArg(*file), uint64_t{SceneLimits::kMaxPixmapSide} *
                                                          SceneLimits::kMaxPixmapSide);
        // A product of two sides would still admit a long, thin image, so each side is held to the
        // limit as well.
        if (image.width > SceneLimits::kMaxPixmapSide || image.height > SceneLimits::kMaxPixmapSide)
            throw RunError("image " + *file + " is larger than " +
                           std::to_string(SceneLimits::kMaxPixmapSide) + " pixels a side");
        width = image.width;
        height = image.height;
        values = std::move(image.pixels);
        // In a bitmap every grey level but 0 counts as set: 1 and 255 both become 1.
        if (depth == 1)
            for (uint8_t &v : values) v = v ? 1 : 0;
    } else {
        a.expectAtLeast(5, "NAME SCREEN DEPTH WIDTH HEIGHT [ROW...]");
        width = static_cast<int>(a.integer(3, "width", 1, SceneLimits::kMaxPixmapSide));
        height = static_cast<int>(a.integer(4, "height", 1, SceneLimits::kMaxPixmapSide));
        // The rows are optional as a whole: none leaves the pixmap all zero, otherwise there must
        // be exactly one for each line of the height.
        size_t rows = a.count() - 5;
        if (rows != 0 && rows != static_cast<size_t>(height))
            throw RunError("pixmap has " + std::to_string(height) + " rows, got " +
                           std::to_string(rows));
        values.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        for (size_t r = 0; r < rows; ++r)
            readRow(a.text(5 + r), static_cast<int>(depth), width,
                    values.data() + r * static_cast<size_t>(width));
    }
    // Counts one byte a pixel at either depth, so a 100x10 bitmap costs 1000. The sum is tested
    // before the name is taken and charged only after the server has made the pixmap.
    int64_t bytes = int64_t{width} * height;
    if (pixmapBytes_ + bytes > SceneLimits::kMaxPixmapBytes)
        throw RunError("pixmaps too large together");
    SceneObject &o = define(a.text(0), Kind::Pixmap);
    o.pixmap = srv::CreatePixmap(pScreen, width, height, static_cast<int>(depth));
    if (!o.pixmap) {
        forget(a.text(0));
        throw RunError("the server refused the pixmap");
    }
    pixmapBytes_ += bytes;
    o.depth = static_cast<int>(depth);
    o.width = width;
    o.height = height;
    // Pixel memory: depth 8 a byte a pixel; depth 1 bit (x & 7) of byte x >> 3.
    auto *mem = static_cast<uint8_t *>(o.pixmap->devPrivate);
    // Rows in the server's memory are devKind bytes apart, which may be more than the pixels need,
    // while rows in `values` follow each other directly. The two must not be mixed up in the
    // index.
    const size_t stride = static_cast<size_t>(o.pixmap->devKind);
    for (size_t y = 0; y < static_cast<size_t>(height); ++y)
        for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
            uint8_t v = values[y * static_cast<size_t>(width) + x];
            // At depth 1 the lowest bit is the leftmost pixel: x = 10 goes to byte 1, bit 2, which
            // is the value 4. The |= keeps the neighbours already set in the same byte.
            if (depth == 8) mem[y * stride + x] = v;
            else if (v) mem[y * stride + (x >> 3)] |= static_cast<uint8_t>(1u << (x & 7));
        }
    // Moved only after the copy, which reads `values`. The object thus keeps the pixels unpacked,
    // with their width and height, beside the server's own form.
    o.values = std::move(values);
    countRequest("pixmap");
}

void Scene::cmdFreePixmap(SceneArgs &a) {
    a.expectCount(1, "PIXMAP");
    // Windows and GCs that use the pixmap hold references of their own.
    srv::DestroyPixmap(pixmapArg(a.text(0)).pixmap);
    // Must follow the line above, which still looks the pixmap up by its name.
    forget(a.text(0));
    countRequest("free-pixmap");
}

}  // namespace em8run
