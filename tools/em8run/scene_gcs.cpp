// Scene requests that make, change and free GCs.
#include <array>

#include "scene_error.h"
#include "scene_state.h"

namespace em8run {
namespace srv = em8::server;

namespace {

// A keyword of a closed set, or its number.
int choice(const std::string &key, const std::string &text,
           std::initializer_list<std::pair<const char *, int>> names) {
    // Names match exactly, case included. Zero is a real answer here (GXclear is 0, and "off" maps
    // to 0), so a word outside the set throws instead of returning a special value.
    for (const auto &[name, value] : names)
        if (text == name) return value;
    // The list of accepted words is built only once the search has failed; for arc-mode it reads
    // "chord, pie-slice".
    std::string known;
    for (const auto &n : names) known += std::string(known.empty() ? "" : ", ") + n.first;
    throw RunError(key + " must be one of " + known + ", not '" + text + "'");
}

// Reads two comma-separated signed 16-bit numbers, the protocol's range for an origin: "3,-4"
// gives {3, -4}. One number or three is an error, and a number out of range is reported under the
// option's name with " x" or " y" added.
std::pair<int, int> pairArg(const std::string &key, const std::string &text) {
    std::vector<std::string_view> parts = splitCommas(text);
    if (parts.size() != 2) throw RunError(key + " takes X,Y, not '" + text + "'");
    return {static_cast<int>(parseBounded(parts[0], key + " x", -32768, 32767)),
            static_cast<int>(parseBounded(parts[1], key + " y", -32768, 32767))};
}

}  // namespace

// Turns the options of a gc or change line into a value list. Each option given sets its mask bit
// and its field; an option left out touches neither, so bits and values the caller put in
// beforehand survive. A bad option throws with v partly filled, which does no harm because both
// callers pass locals and call the server only after this returns.
void Scene::readGcAttributes(SceneArgs &a, ScreenPtr pScreen, uint32_t &mask,
                             srv::GCValues &v) {
    if (auto s = a.option("function")) {
        mask |= GCFunction;
        v.function = choice("function", *s,
                            {{"clear", GXclear}, {"and", GXand}, {"and-reverse", GXandReverse},
                             {"copy", GXcopy}, {"and-inverted", GXandInverted}, {"noop", GXnoop},
                             {"xor", GXxor}, {"or", GXor}, {"nor", GXnor}, {"equiv", GXequiv},
                             {"invert", GXinvert}, {"or-reverse", GXorReverse},
                             {"copy-inverted", GXcopyInverted}, {"or-inverted", GXorInverted},
                             {"nand", GXnand}, {"set", GXset}});
    }
    if (auto n = a.optionInteger("plane-mask", 0, 0xffffffff)) {
        mask |= GCPlaneMask;
        v.planemask = static_cast<uint32_t>(*n);
    }
    if (auto s = a.option("foreground")) {
        mask |= GCForeground;
        // pixelArg also takes a name made by alloc-color, so a colour can be given by name;
        // background works the same way.
        v.foreground = pixelArg(*s, "foreground", 0xffffffff);
    }
    if (auto s = a.option("background")) {
        mask |= GCBackground;
        v.background = pixelArg(*s, "background", 0xffffffff);
    }
    if (auto n = a.optionInteger("line-width", 0, 32767)) {
        mask |= GCLineWidth;
        v.lineWidth = static_cast<int>(*n);
    }
    if (auto s = a.option("line-style")) {
        mask |= GCLineStyle;
        v.lineStyle = choice("line-style", *s,
                             {{"solid", LineSolid}, {"on-off-dash", LineOnOffDash},
                              {"double-dash", LineDoubleDash}});
    }
    if (auto s = a.option("cap-style")) {
        mask |= GCCapStyle;
        v.capStyle = choice("cap-style", *s,
                            {{"not-last", CapNotLast}, {"butt", CapButt}, {"round", CapRound},
                             {"projecting", CapProjecting}});
    }
    if (auto s = a.option("join-style")) {
        mask |= GCJoinStyle;
        v.joinStyle = choice("join-style", *s,
                             {{"miter", JoinMiter}, {"round", JoinRound}, {"bevel", JoinBevel}});
    }
    if (auto s = a.option("fill-style")) {
        mask |= GCFillStyle;
        v.fillStyle = choice("fill-style", *s,
                             {{"solid", FillSolid}, {"tiled", FillTiled},
                              {"stippled", FillStippled}, {"opaque-stippled", FillOpaqueStippled}});
    }
    if (auto s = a.option("fill-rule")) {
        mask |= GCFillRule;
        v.fillRule = choice("fill-rule", *s, {{"even-odd", EvenOddRule}, {"winding", WindingRule}});
    }
    if (auto s = a.option("tile")) {
        mask |= GCTile;
        SceneObject &p = pixmapArg(*s);
        // A tile supplies whole pixels, so it must have the depth 8 that cmdGc demands of the
        // drawable; stipples and clip masks are bitmaps and must have depth 1.
        if (p.depth != 8) throw RunError("wrong depth: tile '" + *s + "' must be of depth 8");
        if (p.pixmap->drawable.pScreen != pScreen)
            throw RunError("tile '" + *s + "' is on another screen");
        v.tile = p.pixmap;
    }
    if (auto s = a.option("stipple")) {
        mask |= GCStipple;
        SceneObject &p = pixmapArg(*s);
        if (p.depth != 1) throw RunError("wrong depth: stipple '" + *s + "' must be of depth 1");
        if (p.pixmap->drawable.pScreen != pScreen)
            throw RunError("stipple '" + *s + "' is on another screen");
        v.stipple = p.pixmap;
    }
    if (auto s = a.option("ts-origin")) {
        // One option carries two protocol attributes, so both bits are set together; clip-origin
        // does the same.
        mask |= GCTileStipXOrigin | GCTileStipYOrigin;
        std::tie(v.tsXOrigin, v.tsYOrigin) = pairArg("ts-origin", *s);
    }
    if (auto s = a.option("subwindow-mode")) {
        mask |= GCSubwindowMode;
        v.subwindowMode = choice("subwindow-mode", *s,
                                 {{"clip-by-children", ClipByChildren},
                                  {"include-inferiors", IncludeInferiors}});
    }
    if (auto s = a.option("graphics-exposures")) {
        mask |= GCGraphicsExposures;
        v.graphicsExposures = choice("graphics-exposures", *s, {{"on", 1}, {"off", 0}}) != 0;
    }
    if (auto s = a.option("clip-origin")) {
        mask |= GCClipXOrigin | GCClipYOrigin;
        std::tie(v.clipXOrigin, v.clipYOrigin) = pairArg("clip-origin", *s);
    }
    if (auto s = a.option("clip-mask")) {
        mask |= GCClipMask;
        // Here "none" is a request of its own: the mask bit is set with a null pixmap, which
        // removes a clip mask, while leaving the option out keeps the one in place. No pixmap can
        // be called "none", since define refuses reserved words.
        if (*s == "none") {
            v.clipMask = nullptr;
        } else {
            SceneObject &p = pixmapArg(*s);
            if (p.depth != 1) throw RunError("wrong depth: clip-mask '" + *s + "' must be of depth 1");
            if (p.pixmap->drawable.pScreen != pScreen)
                throw RunError("clip-mask '" + *s + "' is on another screen");
            v.clipMask = p.pixmap;
        }
    }
    if (auto n = a.optionInteger("dash-offset", 0, 65535)) {
        mask |= GCDashOffset;
        v.dashOffset = static_cast<int>(*n);
    }
    // From 1 to 64 dash lengths of 1 to 255 each; the protocol forbids a zero length, and each has
    // to fit a byte.
    if (auto list = a.optionList("dashes", 1, 255, 1, 64)) {
        mask |= GCDashList;
        v.dashes.assign(list->begin(), list->end());
    }
    if (auto s = a.option("font")) {
        mask |= GCFont;
        v.font = fontArg(*s);
    }
    if (auto s = a.option("arc-mode")) {
        mask |= GCArcMode;
        v.arcMode = choice("arc-mode", *s, {{"chord", ArcChord}, {"pie-slice", ArcPieSlice}});
    }
}

// Opens a font at its first use and keeps it in fonts_ under the name asked for, so later GCs
// share it and the Scene destructor closes it once. A failed open is not stored: the next request
// for that name tries again.
FontPtr Scene::fontArg(const std::string &name) {
    if (auto it = fonts_.find(name); it != fonts_.end()) return it->second;
    srv::OpenFontResult r = srv::OpenFont(name);
    if (!r.font) throw RunError("no font named '" + name + "' on the font path");
    fonts_.emplace(name, r.font);
    return r.font;
}

void Scene::cmdGc(SceneArgs &a) {
    a.expectCount(2, "NAME DRAWABLE");
    DrawablePtr pDraw = drawableArg(a.text(1), true);
    // Checked before the options are read, so a depth-1 drawable is reported as such and not
    // through some later refusal. The `true` above has already turned away InputOnly windows.
    if (pDraw->depth != 8)
        throw RunError("wrong depth: GCs draw on depth-8 drawables, '" + a.text(1) + "' has depth " +
                       std::to_string(pDraw->depth));
    // The font bit is set from the start with the built-in font as its value, so a GC made without
    // font= still has one. A font= option replaces the value and sets the same bit again.
    uint32_t mask = GCFont;
    srv::GCValues values;
    values.font = srv::BuiltinFont();
    readGcAttributes(a, pDraw->pScreen, mask, values);
    // The name is taken only after the options have been read, so a bad option leaves no entry
    // behind. From here on a refusal has to undo it with forget.
    SceneObject &o = define(a.text(0), Kind::Gc);
    o.gc = srv::CreateGC(pDraw, mask, values);
    if (!o.gc) {
        forget(a.text(0));
        throw RunError("the server refused the GC");
    }
    countRequest("gc");
}

// Tiles, stipples and clip masks are checked against the screen of the GC itself, as no drawable
// is named. The mask starts at zero, unlike in cmdGc, so a font is changed only when asked for,
// and a line without attributes is an error.
void Scene::cmdChange(SceneArgs &a) {
    a.expectCount(1, "GC");
    GCPtr pGC = gcArg(a.text(0));
    uint32_t mask = 0;
    srv::GCValues values;
    readGcAttributes(a, pGC->pScreen, mask, values);
    if (!mask) throw RunError("change: no attribute given");
    if (!srv::ChangeGC(pGC, mask, values)) throw RunError("the server refused the GC change");
    countRequest("change");
}

// With just the three leading arguments the rectangle list is empty, which is accepted; in the
// protocol an empty list clips away all output, unlike clip-mask=none.
void Scene::cmdClipRects(SceneArgs &a) {
    a.expectAtLeast(3, "GC X-ORIGIN Y-ORIGIN [X Y WIDTH HEIGHT]...");
    GCPtr pGC = gcArg(a.text(0));
    int xOrigin = static_cast<int>(a.integer(1, "clip x origin", -32768, 32767));
    int yOrigin = static_cast<int>(a.integer(2, "clip y origin", -32768, 32767));
    size_t n = a.count() - 3;
    if (n % 4) throw RunError("clip-rects takes rectangles of four numbers (X Y WIDTH HEIGHT)");
    if (n / 4 > SceneLimits::kMaxItems) throw RunError("too many clip rectangles");
    std::vector<xRectangle> rects(n / 4);
    for (size_t i = 0; i < rects.size(); ++i) {
        // Rectangles start after the GC and the two origins: the first takes arguments 3 to 6, the
        // second (i = 1) 7 to 10.
        size_t k = 3 + 4 * i;
        rects[i].x = static_cast<int16_t>(a.integer(k, "x", -32768, 32767));
        rects[i].y = static_cast<int16_t>(a.integer(k + 1, "y", -32768, 32767));
        // The upper bound keeps the right edge at or below 32767: x = 32767 allows only width 0,
        // and x = -32768 allows up to 65535, the most a uint16_t holds. x must therefore be read
        // first, as y must before the height.
        rects[i].width = static_cast<uint16_t>(a.integer(k + 2, "width", 0, 32767 - rects[i].x));
        rects[i].height = static_cast<uint16_t>(a.integer(k + 3, "height", 0, 32767 - rects[i].y));
    }
    srv::SetClipRects(pGC, xOrigin, yOrigin, rects);
    countRequest("clip-rects");
}

// gcArg throws for an unknown name or another kind before anything is freed. The name goes
// afterwards and may then be used again.
void Scene::cmdFreeGc(SceneArgs &a) {
    a.expectCount(1, "GC");
    srv::FreeGC(gcArg(a.text(0)));
    forget(a.text(0));
    countRequest("free-gc");
}

}  // namespace em8run
