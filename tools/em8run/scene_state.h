// The state of a scene being replayed: its named objects, the work done so
// far, and one member function per request.  The request table and the
// name lookups are in scene_names.cpp; the requests in scene_resources.cpp
// (screens, visuals, colormaps, windows, pixmaps), scene_gcs.cpp (GCs),
// scene_drawing.cpp (drawing) and scene_xwd.cpp (window dumps).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scene_args.h"
#include "server/server.h"

namespace em8run {

enum class Kind { Screen, Visual, Colormap, Window, Pixmap, Gc, Pixel };
constexpr size_t kKinds = 7;
const char *kindName(Kind kind);

struct SceneObject {
    Kind kind = Kind::Screen;
    ScreenPtr screen = nullptr;
    VisualPtr visual = nullptr;
    ColormapPtr colormap = nullptr;
    WindowPtr window = nullptr;
    GCPtr gc = nullptr;
    PixmapPtr pixmap = nullptr;
    // Pixmaps: their depth, size and pixel values (row-major, one value a
    // pixel), kept to build image data from.
    int depth = 0, width = 0, height = 0;
    std::vector<uint8_t> values;
    uint32_t pixel = 0;
};

// Limits every request is checked against before the server sees it.
struct SceneLimits {
    static constexpr int kMaxScreenSide = 4096;
    static constexpr int64_t kMaxScreenPixels = int64_t{1} << 26;  // all screens together
    static constexpr int kMaxStride = 65536;
    static constexpr int kMaxPixmapSide = 4096;
    static constexpr int64_t kMaxPixmapBytes = int64_t{1} << 28;  // all pixmaps together
    static constexpr int kMaxWindows = 20000;
    // Objects of one kind a scene may hold at once (each costs the server a
    // record, whatever its size).
    static constexpr int kMaxColormaps = 4096;
    static constexpr int kMaxPixmaps = 16384;
    static constexpr int kMaxGcs = 16384;
    static constexpr int kMaxPixels = 65536;  // named pixels
    static constexpr int kMaxBorder = 1000;
    static constexpr size_t kMaxItems = 65536;  // points, rectangles, ... in one request
    static constexpr size_t kMaxText = 4096;
    static constexpr int64_t kMaxWork = int64_t{1} << 32;  // estimated pixel work of a scene
};

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    // Runs one request; throws RunError with a message (no file:line).
    void run(SceneArgs &args);
    // Where relative file names in requests are found.
    void setBaseDir(std::string dir) { baseDir_ = std::move(dir); }

    // Creates the screen `--xwd` shows a dump on.
    void showXwd(const std::string &path);

    const std::map<std::string, uint64_t> &requestCounts() const { return requestCounts_; }
    int64_t work() const { return work_; }

private:
    using Handler = void (Scene::*)(SceneArgs &);
    struct Request {
        Handler handler;
        std::vector<std::string_view> options;  // the key=value options it takes
    };
    static const std::map<std::string, Request, std::less<>> &requests();

    // Names.
    SceneObject &define(const std::string &name, Kind kind);
    SceneObject &find(const std::string &name, Kind kind);
    SceneObject &findAny(const std::string &name);
    void forget(const std::string &name);
    using ObjectMap = std::map<std::string, SceneObject, std::less<>>;
    ObjectMap::iterator forget(ObjectMap::iterator it);
    // How many objects of a kind may be named at once.
    static int maxLive(Kind kind);
    ScreenPtr screenArg(const std::string &name);
    WindowPtr windowArg(const std::string &name);   // a screen name means its root
    // map, unmap, raise and lower: one window that is not a root.
    void stackingRequest(SceneArgs &a, void (*request)(WindowPtr));
    ColormapPtr colormapArg(const std::string &name);  // a screen name: its default
    DrawablePtr drawableArg(const std::string &name, bool drawing);
    SceneObject &pixmapArg(const std::string &name);
    GCPtr gcArg(const std::string &name);
    uint32_t pixelArg(const std::string &text, const std::string &what, uint32_t max);
    void backgroundArg(const std::string &text, ScreenPtr pScreen,
                       em8::server::WindowAttributes &attrs);
    std::string pathArg(const std::string &text) const;
    void addWork(int64_t amount);
    void countRequest(const std::string &kind) { ++requestCounts_[kind]; }

    // Resources.
    void cmdScreen(SceneArgs &);
    void cmdReset(SceneArgs &);
    void cmdVisual(SceneArgs &);
    void cmdColormap(SceneArgs &);
    void cmdStore(SceneArgs &);
    void cmdStoreRamp(SceneArgs &);
    void cmdAllocCells(SceneArgs &);
    void cmdAllocColor(SceneArgs &);
    void cmdInstall(SceneArgs &);
    void cmdUninstall(SceneArgs &);
    void cmdFreeColormap(SceneArgs &);
    void cmdWindow(SceneArgs &);
    void cmdMap(SceneArgs &);
    void cmdUnmap(SceneArgs &);
    void cmdRaise(SceneArgs &);
    void cmdLower(SceneArgs &);
    void cmdMove(SceneArgs &);
    void cmdResize(SceneArgs &);
    void cmdDestroy(SceneArgs &);
    void cmdWindowColormap(SceneArgs &);
    void cmdWindowBackground(SceneArgs &);
    void cmdClear(SceneArgs &);
    void cmdSaveBacking(SceneArgs &);
    void cmdRestoreBacking(SceneArgs &);
    void cmdPixmap(SceneArgs &);
    void cmdFreePixmap(SceneArgs &);
    void cmdXwd(SceneArgs &);

    // GCs.
    void cmdGc(SceneArgs &);
    void cmdChange(SceneArgs &);
    void cmdClipRects(SceneArgs &);
    void cmdFreeGc(SceneArgs &);
    // Reads GC attribute options into values and mask.
    void readGcAttributes(SceneArgs &args, ScreenPtr pScreen, uint32_t &mask,
                          em8::server::GCValues &values);

    // Drawing.
    void cmdPoints(SceneArgs &);
    void cmdLines(SceneArgs &);
    void cmdSegments(SceneArgs &);
    void cmdRectangles(SceneArgs &);
    void cmdArcs(SceneArgs &);
    void cmdPolygon(SceneArgs &);
    void cmdFillRectangles(SceneArgs &);
    void cmdFillArcs(SceneArgs &);
    void cmdText(SceneArgs &);
    void cmdText16(SceneArgs &);
    void cmdImageText(SceneArgs &);
    void cmdImageText16(SceneArgs &);
    void cmdPutImage(SceneArgs &);
    void cmdCopyArea(SceneArgs &);
    void cmdCopyPlane(SceneArgs &);
    void cmdFillSpans(SceneArgs &);
    void cmdSetSpans(SceneArgs &);
    void cmdPushPixels(SceneArgs &);

    // Shared by the drawing requests: the GC and drawable of words 0 and 1,
    // checked to belong together, with the GC validated against it.
    struct Target {
        GCPtr gc;
        DrawablePtr drawable;
    };
    Target drawingTarget(SceneArgs &args);
    void drawText(SceneArgs &args, int kind);

    // Windows and colormaps made from a dump.
    ColormapPtr colormapFromXwd(ScreenPtr pScreen, const struct XwdImage &image);
    void putXwd(WindowPtr pWin, const struct XwdImage &image);

    // A system font by name (font=), opened once and closed with the scene.
    FontPtr fontArg(const std::string &name);

    ObjectMap objects_;
    std::map<std::string, FontPtr> fonts_;
    std::map<std::string, uint64_t> requestCounts_;
    std::string baseDir_ = ".";
    int64_t work_ = 0;
    int64_t screenPixels_ = 0;
    int64_t pixmapBytes_ = 0;
    std::array<int, kKinds> live_{};  // named objects of each kind
    int &live(Kind kind) { return live_[static_cast<size_t>(kind)]; }
};

}  // namespace em8run
