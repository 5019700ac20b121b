/*
 * Runs window-request scenes against an X server and turns the events that come back into text
 * lines a test can compare. A scene opens its connections, creates named windows and issues
 * requests; take() then flushes them through the server, drains the event queues and formats the
 * events with describe() and nameOf(). Protocol errors take a separate path: a handler stores them
 * per display until error() fetches them. runOnBoth() plays the same scene on Xem8 and, where
 * available, on Xvfb, and expects equal lines.
 */
#include "xserver_window_scene.h"

#include <unistd.h>

#include <cstdio>
#include <sstream>

namespace em8::test {
namespace {

// Errors are kept per display instead of ending the test program.
std::map<Display *, XErrorSeen> &errors() {
    static std::map<Display *, XErrorSeen> e;
    return e;
}

// Keeps one error per display, so a later error replaces one not yet fetched with Scene::error().
int recordError(Display *dpy, XErrorEvent *e) {
    errors()[dpy] = XErrorSeen{e->error_code, e->resourceid, e->request_code};
    return 0;
}

}  // namespace

// A failed start is recorded as a test failure but does not stop the test, so callers must check
// for null.
std::unique_ptr<ServerProcess> startServer(bool xvfb) {
    std::string error;
    auto s = xvfb ? ServerProcess::start(xvfbProgram(), {"-screen", "0", "640x480x8", "-nolisten", "tcp"}, error)
                  : ServerProcess::start(xem8Program(), {"-screen", "0", "640x480"}, error);
    EXPECT_TRUE(s) << error;
    return s;
}

// The error handler is global to the process, not per connection, which is why the errors are
// keyed by display.
Scene::Scene(const std::string &display, int clients) {
    XSetErrorHandler(recordError);
    for (int i = 0; i < clients; ++i) {
        Display *d = XOpenDisplay(display.c_str());
        EXPECT_NE(d, nullptr) << display;
        if (d) clients_.push_back(d);
    }
    if (!clients_.empty()) names_[DefaultRootWindow(clients_[0])] = "root";
}

Scene::~Scene() {
    for (Display *d : clients_)
        if (d) XCloseDisplay(d);
}

// The window is left unmapped. Input is selected after creation, and a mask of 0 sends no
// selection at all.
Window Scene::make(const std::string &n, Window parent, int x, int y, unsigned w, unsigned h, unsigned bw, long mask,
                   int client) {
    Display *d = dpy(client);
    Window win = XCreateSimpleWindow(d, parent, x, y, w, h, bw, BlackPixel(d, 0), WhitePixel(d, 0));
    if (mask) XSelectInput(d, win, mask);
    XSync(d, False);  // known to the other clients' requests
    names_[win] = n;
    return win;
}

// Returns the events grouped by client, c0 first, so the order of lines between different clients
// says nothing about time. Events taken here are gone from the queues; scenes call this once after
// setup to discard the noise.
std::vector<std::string> Scene::take() {
    std::vector<std::string> lines;
    // Every client's requests must be processed before any queue is read, since a request of
    // client 1 can raise an event for client 0.
    for (Display *d : clients_)
        if (d) XSync(d, False);
    for (size_t i = 0; i < clients_.size(); ++i) {
        Display *d = clients_[i];
        if (!d) continue;
        // A second round trip fetches events that other clients' requests caused after this
        // client's sync in the first loop.
        XSync(d, False);
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            lines.push_back("c" + std::to_string(i) + " " + describe(e));
        }
    }
    return lines;
}

// The sync makes the server answer all pending requests first. Reading clears the entry, so code 0
// means no error since the last call.
XErrorSeen Scene::error(int client) {
    XSync(dpy(client), False);
    XErrorSeen e = errors()[dpy(client)];
    errors()[dpy(client)] = {};
    return e;
}

void Scene::close(int client) {
    // The slot is set to null rather than erased, so the other clients keep their numbers and the
    // loops skip this one.
    Display *&d = clients_[static_cast<size_t>(client)];
    XCloseDisplay(d);
    d = nullptr;
    // A round trip of another client comes back after the server has seen
    // the connection close (its requests are served in turn).
    for (int i = 0; i < 3; ++i) {
        usleep(50000);
        for (Display *other : clients_)
            if (other) XSync(other, False);
    }
}

// Names stand in for window ids, which may differ between two servers; an unnamed window shows its
// raw id in hex.
std::string Scene::nameOf(Window w) const {
    if (w == 0) return "None";
    auto it = names_.find(w);
    if (it != names_.end()) return it->second;
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lx", w);
    return buf;
}

std::string Scene::describe(const XEvent &e) const {
    std::ostringstream s;
    switch (e.type) {
    case CreateNotify: {
        const auto &v = e.xcreatewindow;
        s << "Create " << nameOf(v.parent) << " " << nameOf(v.window) << " " << v.x << "," << v.y << " " << v.width
          << "x" << v.height << " bw" << v.border_width << " or" << v.override_redirect;
        break;
    }
    case DestroyNotify: s << "Destroy " << nameOf(e.xdestroywindow.event) << " " << nameOf(e.xdestroywindow.window); break;
    case UnmapNotify:
        s << "Unmap " << nameOf(e.xunmap.event) << " " << nameOf(e.xunmap.window) << " fc" << e.xunmap.from_configure;
        break;
    case MapNotify:
        s << "Map " << nameOf(e.xmap.event) << " " << nameOf(e.xmap.window) << " or" << e.xmap.override_redirect;
        break;
    case MapRequest: s << "MapRequest " << nameOf(e.xmaprequest.parent) << " " << nameOf(e.xmaprequest.window); break;
    case ReparentNotify: {
        const auto &v = e.xreparent;
        s << "Reparent " << nameOf(v.event) << " " << nameOf(v.window) << " to " << nameOf(v.parent) << " " << v.x
          << "," << v.y << " or" << v.override_redirect;
        break;
    }
    case ConfigureNotify: {
        const auto &v = e.xconfigure;
        s << "Configure " << nameOf(v.event) << " " << nameOf(v.window) << " above " << nameOf(v.above) << " " << v.x
          << "," << v.y << " " << v.width << "x" << v.height << " bw" << v.border_width << " or"
          << v.override_redirect;
        break;
    }
    // Detail and mask are printed as raw numbers: width plus stack mode Below gives "mode1
    // mask68", from CWWidth 4 and CWStackMode 64.
    case ConfigureRequest: {
        const auto &v = e.xconfigurerequest;
        s << "ConfigureRequest " << nameOf(v.parent) << " " << nameOf(v.window) << " sib " << nameOf(v.above) << " "
          << v.x << "," << v.y << " " << v.width << "x" << v.height << " bw" << v.border_width << " mode" << v.detail
          << " mask" << v.value_mask;
        break;
    }
    case GravityNotify:
        s << "Gravity " << nameOf(e.xgravity.event) << " " << nameOf(e.xgravity.window) << " " << e.xgravity.x << ","
          << e.xgravity.y;
        break;
    case ResizeRequest:
        s << "ResizeRequest " << nameOf(e.xresizerequest.window) << " " << e.xresizerequest.width << "x"
          << e.xresizerequest.height;
        break;
    case CirculateNotify:
        s << "Circulate " << nameOf(e.xcirculate.event) << " " << nameOf(e.xcirculate.window) << " place"
          << e.xcirculate.place;
        break;
    case CirculateRequest:
        s << "CirculateRequest " << nameOf(e.xcirculaterequest.parent) << " " << nameOf(e.xcirculaterequest.window)
          << " place" << e.xcirculaterequest.place;
        break;
    case Expose: {
        const auto &v = e.xexpose;
        s << "Expose " << nameOf(v.window) << " " << v.x << "," << v.y << " " << v.width << "x" << v.height << " #"
          << v.count;
        break;
    }
    case VisibilityNotify: s << "Visibility " << nameOf(e.xvisibility.window) << " " << e.xvisibility.state; break;
    case ColormapNotify:
        s << "Colormap " << nameOf(e.xcolormap.window) << " new" << e.xcolormap.c_new << " state"
          << e.xcolormap.state;
        break;
    default: s << "event " << e.type; break;
    }
    return s.str();
}

// The scene runs up to twice, so it must build all its state from the Scene it is given. The
// result is always the Xem8 lines, or empty if that server did not start.
std::vector<std::string> runOnBoth(int clients, const std::function<std::vector<std::string>(Scene &)> &scene) {
    std::vector<std::string> ours;
    {
        auto server = startServer(false);
        if (!server) return {};
        // Declared after the server, so its connections close before the server handle is
        // released.
        Scene s(server->displayName(), clients);
        ours = scene(s);
    }
    // Without an Xvfb program the comparison is skipped, and only the caller's own expectations
    // check the lines.
    if (xvfbProgram().empty()) return ours;
    auto reference = startServer(true);
    if (!reference) return ours;
    Scene s(reference->displayName(), clients);
    const std::vector<std::string> theirs = scene(s);
    EXPECT_EQ(ours, theirs) << "Xem8 (left) and Xvfb (right) differ";
    return ours;
}

}  // namespace em8::test
