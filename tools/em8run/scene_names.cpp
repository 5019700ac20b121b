// Named objects of a scene, the request table, and the argument readers
// that turn names into server records.
#include <algorithm>
#include <cctype>
#include <limits>

#include "nearest_name.h"
#include "scene_error.h"
#include "scene_state.h"
#include "server/mi/draw_budget.h"

namespace em8run {

// Gives the word used in error messages. A kind without a case of its own would come out as
// "object", so a new Kind needs a line here.
const char *kindName(Kind kind) {
    switch (kind) {
    case Kind::Screen: return "screen";
    case Kind::Visual: return "visual";
    case Kind::Colormap: return "colormap";
    case Kind::Window: return "window";
    case Kind::Pixmap: return "pixmap";
    case Kind::Gc: return "GC";
    case Kind::Pixel: return "pixel";
    }
    return "object";
}

namespace {

// One to 64 characters, the first a letter or '_'. That first character is what lets pixelArg tell
// a name from a number. The casts to unsigned char are needed because the cctype functions are
// undefined for negative char values.
bool validName(const std::string &name) {
    if (name.empty() || name.size() > 64) return false;
    if (!std::isalpha(static_cast<unsigned char>(name[0])) && name[0] != '_') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    });
}

// Words that mean something themselves wherever a name may stand.
bool reservedName(const std::string &name) {
    // A new keyword that can stand where a name is expected belongs in this list; otherwise an
    // object of that name could be made and the keyword would hide it, as "none" would in
    // backgroundArg.
    static const char *const reserved[] = {"none", "parent", "default", "input-only"};
    return std::any_of(std::begin(reserved), std::end(reserved),
                       [&](const char *r) { return name == r; });
}

}  // namespace

Scene::Scene() = default;

// fonts_ holds one entry for each font name opened by fontArg, so each of those opens gets one
// close here. The closing is done before the server is reset.
Scene::~Scene() {
    for (const auto &[name, font] : fonts_) em8::server::CloseFont(font);
    em8::server::ResetServer();
}

// Maps each command word to its handler and to the option names it accepts. run hands that list to
// checkOptions before the handler starts, so an option has to be named here as well as read in the
// handler.
const std::map<std::string, Scene::Request, std::less<>> &Scene::requests() {
    // gc and change share one list because both read their options through readGcAttributes; an
    // attribute added there must be added here too.
    const std::vector<std::string_view> kGcAttributes = {
        "function",   "plane-mask",     "foreground",         "background",  "line-width",
        "line-style", "cap-style",      "join-style",         "fill-style",  "fill-rule",
        "tile",       "stipple",        "ts-origin",          "subwindow-mode",
        "graphics-exposures",           "clip-origin",        "clip-mask",   "dash-offset",
        "dashes",     "arc-mode",       "font"};
    // Being static, the table is built on the first call and lives until the program ends, so run
    // can keep references and string views into it.
    static const std::map<std::string, Request, std::less<>> table = {
        {"screen", {&Scene::cmdScreen, {"stride", "background"}}},
        {"reset", {&Scene::cmdReset, {}}},
        {"visual", {&Scene::cmdVisual, {"entries", "masks", "offsets"}}},
        {"colormap", {&Scene::cmdColormap, {"alloc"}}},
        {"store", {&Scene::cmdStore, {"flags"}}},
        {"store-ramp", {&Scene::cmdStoreRamp, {"flags"}}},
        {"alloc-cells", {&Scene::cmdAllocCells, {}}},
        {"alloc-color", {&Scene::cmdAllocColor, {}}},
        {"install", {&Scene::cmdInstall, {}}},
        {"uninstall", {&Scene::cmdUninstall, {}}},
        {"free-colormap", {&Scene::cmdFreeColormap, {}}},
        {"window", {&Scene::cmdWindow, {"border", "border-pixel", "border-tile", "background", "colormap", "backing"}}},
        {"map", {&Scene::cmdMap, {}}},
        {"unmap", {&Scene::cmdUnmap, {}}},
        {"raise", {&Scene::cmdRaise, {}}},
        {"lower", {&Scene::cmdLower, {}}},
        {"move", {&Scene::cmdMove, {}}},
        {"resize", {&Scene::cmdResize, {}}},
        {"destroy", {&Scene::cmdDestroy, {}}},
        {"window-colormap", {&Scene::cmdWindowColormap, {}}},
        {"window-background", {&Scene::cmdWindowBackground, {"border-pixel"}}},
        {"clear", {&Scene::cmdClear, {}}},
        {"save-backing", {&Scene::cmdSaveBacking, {}}},
        {"restore-backing", {&Scene::cmdRestoreBacking, {}}},
        {"pixmap", {&Scene::cmdPixmap, {"file"}}},
        {"free-pixmap", {&Scene::cmdFreePixmap, {}}},
        {"xwd", {&Scene::cmdXwd, {"border", "border-pixel"}}},
        {"gc", {&Scene::cmdGc, kGcAttributes}},
        {"change", {&Scene::cmdChange, kGcAttributes}},
        {"clip-rects", {&Scene::cmdClipRects, {}}},
        {"free-gc", {&Scene::cmdFreeGc, {}}},
        {"points", {&Scene::cmdPoints, {"mode"}}},
        {"lines", {&Scene::cmdLines, {"mode"}}},
        {"segments", {&Scene::cmdSegments, {}}},
        {"rectangles", {&Scene::cmdRectangles, {}}},
        {"arcs", {&Scene::cmdArcs, {}}},
        {"polygon", {&Scene::cmdPolygon, {"mode", "shape"}}},
        {"fill-rectangles", {&Scene::cmdFillRectangles, {}}},
        {"fill-arcs", {&Scene::cmdFillArcs, {}}},
        {"text", {&Scene::cmdText, {}}},
        {"text16", {&Scene::cmdText16, {}}},
        {"image-text", {&Scene::cmdImageText, {}}},
        {"image-text16", {&Scene::cmdImageText16, {}}},
        {"put-image", {&Scene::cmdPutImage, {"left-pad"}}},
        {"copy-area", {&Scene::cmdCopyArea, {}}},
        {"copy-plane", {&Scene::cmdCopyPlane, {}}},
        {"fill-spans", {&Scene::cmdFillSpans, {}}},
        {"set-spans", {&Scene::cmdSetSpans, {}}},
        {"push-pixels", {&Scene::cmdPushPixels, {}}},
    };
    return table;
}

// Runs one parsed line: finds the command, checks its options, then calls the handler. Errors
// leave as RunError without a position; replayScene catches them and adds the file name and line
// number.
void Scene::run(SceneArgs &args) {
    const auto &table = requests();
    auto it = table.find(args.command());
    if (it == table.end()) {
        std::vector<std::string_view> commands;
        // These views point at the keys of the static table, so they stay valid while the
        // suggestion is worked out.
        for (const auto &entry : table) commands.push_back(entry.first);
        throw RunError("unknown command '" + args.command() + "'" +
                       didYouMean(args.command(), commands));
    }
    args.checkOptions(it->second.options);
    // Each line is one request to the drawing layer, stopped part-way when
    // it runs out of work (past what the estimate above it let through).
    const em8::draw::RequestBudget budget;
    (this->*(it->second.handler))(args);
    // Asked after the handler has returned, while the budget is still in scope. A handler that
    // throws skips this test, and its own message is the one reported.
    if (budget.exceeded())
        throw RunError("the request needs more drawing work than one request may do (" +
                       std::to_string(budget.limit()) + " steps); nothing is written");
}

// Claims a name for a new object and counts it against its kind's limit. The handler must then
// fill in the record, or call forget if the server refuses; otherwise the name stays taken and the
// count too high.
SceneObject &Scene::define(const std::string &name, Kind kind) {
    if (!validName(name) || reservedName(name))
        throw RunError("bad name '" + name + "' (letters, digits, '_', '-', '.'; not a keyword)");
    // try_emplace leaves an existing entry untouched, so a duplicate name can be reported with the
    // kind it already has. To reuse a name, its object must be freed first.
    auto [it, inserted] = objects_.try_emplace(name);
    if (!inserted)
        throw RunError("name '" + name + "' is already a " + kindName(it->second.kind));
    // The entry is already in the map at this point, so it is erased before throwing. forget would
    // be wrong here: it lowers a count that has not been raised yet.
    if (live(kind) >= maxLive(kind)) {
        objects_.erase(it);
        throw RunError(std::string("too many ") + kindName(kind) + "s (at most " +
                       std::to_string(maxLive(kind)) + ")");
    }
    ++live(kind);
    it->second.kind = kind;
    return it->second;
}

// The most objects of a kind that may exist at once, not the number made over a scene: forget
// lowers the count, so freeing one makes room for another. Screens and visuals get the largest
// int, which makes the test in define pass for them.
int Scene::maxLive(Kind kind) {
    switch (kind) {
    case Kind::Colormap: return SceneLimits::kMaxColormaps;
    case Kind::Window: return SceneLimits::kMaxWindows;
    case Kind::Pixmap: return SceneLimits::kMaxPixmaps;
    case Kind::Gc: return SceneLimits::kMaxGcs;
    case Kind::Pixel: return SceneLimits::kMaxPixels;
    case Kind::Screen:
    case Kind::Visual: break;  // bounded by the screens' own limits
    }
    return std::numeric_limits<int>::max();
}

// Looks a name up whatever its kind, for readers that accept several kinds. It throws instead of
// adding an entry, so a misspelt name leaves nothing behind.
SceneObject &Scene::findAny(const std::string &name) {
    auto it = objects_.find(name);
    if (it == objects_.end()) throw RunError("unknown name '" + name + "'");
    return it->second;
}

// For arguments where only one kind will do. A screen name is not taken as its root window or
// default colormap here, unlike in windowArg and colormapArg.
SceneObject &Scene::find(const std::string &name, Kind kind) {
    SceneObject &o = findAny(name);
    if (o.kind != kind)
        throw RunError("'" + name + "' is a " + kindName(o.kind) + ", not a " + kindName(kind));
    return o;
}

// Drops the name and its count but does not free the server's object, which is up to the caller.
// An unknown name is ignored.
void Scene::forget(const std::string &name) {
    auto it = objects_.find(name);
    if (it != objects_.end()) forget(it);
}

// Returns the entry after the erased one, so cmdDestroy can go on walking the map. The kind is
// read first because erase ends the life of the entry.
Scene::ObjectMap::iterator Scene::forget(ObjectMap::iterator it) {
    --live(it->second.kind);
    return objects_.erase(it);
}

ScreenPtr Scene::screenArg(const std::string &name) { return find(name, Kind::Screen).screen; }

// A screen's name stands for its root window, so a scene can use it as a parent or draw on it.
// Requests that must not touch a root call requireNotRoot or use find instead.
WindowPtr Scene::windowArg(const std::string &name) {
    SceneObject &o = findAny(name);
    if (o.kind == Kind::Screen) return o.screen->root;
    if (o.kind != Kind::Window)
        throw RunError("'" + name + "' is a " + kindName(o.kind) + ", not a window");
    return o.window;
}

// A screen's name stands for its default colormap, looked up by its resource ID at each use, so a
// map that no longer exists gives an error and not a stale pointer.
ColormapPtr Scene::colormapArg(const std::string &name) {
    SceneObject &o = findAny(name);
    if (o.kind == Kind::Screen) {
        auto *pmap = static_cast<ColormapPtr>(LookupIDByType(o.screen->defColormap, RT_COLORMAP));
        if (!pmap) throw RunError("screen '" + name + "' has no default colormap");
        return pmap;
    }
    if (o.kind != Kind::Colormap)
        throw RunError("'" + name + "' is a " + kindName(o.kind) + ", not a colormap");
    return o.colormap;
}

// Pixmaps, windows and screens qualify, a screen meaning its root. With `drawing` set an InputOnly
// window is refused, since it has no pixels; without it such a window is let through.
DrawablePtr Scene::drawableArg(const std::string &name, bool drawing) {
    SceneObject &o = findAny(name);
    if (o.kind == Kind::Pixmap) return &o.pixmap->drawable;
    if (o.kind != Kind::Window && o.kind != Kind::Screen)
        throw RunError("'" + name + "' is a " + kindName(o.kind) + ", not a window or pixmap");
    WindowPtr pWin = windowArg(name);
    if (drawing && pWin->drawable.c_class == InputOnly)
        throw RunError("window '" + name + "' is InputOnly and cannot be drawn on");
    return &pWin->drawable;
}

SceneObject &Scene::pixmapArg(const std::string &name) { return find(name, Kind::Pixmap); }

GCPtr Scene::gcArg(const std::string &name) { return find(name, Kind::Gc).gc; }

// Text that starts with a letter or '_' is the name of an allocated pixel; the rest is parsed as a
// number. validName lets no name start with a digit, so the two cannot be confused. A named pixel
// is held to `max` as well: one of 200 fails where the limit is 100.
uint32_t Scene::pixelArg(const std::string &text, const std::string &what, uint32_t max) {
    if (!text.empty() && (std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) {
        uint32_t pixel = find(text, Kind::Pixel).pixel;
        if (pixel > max) throw RunError(what + " '" + text + "' out of range");
        return pixel;
    }
    return static_cast<uint32_t>(parseBounded(text, what, 0, max));
}

// Names starting with '/' are used as they are; others are joined to baseDir_, so with baseDir_
// "scenes", "a.png" becomes "scenes/a.png".
std::string Scene::pathArg(const std::string &text) const {
    if (text.empty()) throw RunError("empty file name");
    if (text[0] == '/') return text;
    return baseDir_ + "/" + text;
}

// Adds a request's estimated cost to the scene's total, and is to be called before the work is
// done. Comparing with what is left, not with the sum, avoids overflow for a huge amount: with 10
// left, 10 passes and 11 throws. A refused amount is not added.
void Scene::addWork(int64_t amount) {
    if (amount < 0 || amount > SceneLimits::kMaxWork - work_)
        throw RunError("the scene asks for too much drawing work (limit " +
                       std::to_string(SceneLimits::kMaxWork) + " pixel operations)");
    work_ += amount;
}

}  // namespace em8run
