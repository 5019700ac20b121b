/*
 * Starts an Xvfb server as a child process and replays drawing requests on it through Xlib, giving
 * back the pixels of a depth-8 pixmap. Construction forks the server, reads its display number
 * from a pipe, then connects and creates the one pixmap and GC that later draws share. A failure
 * on the way leaves a reason in why_ and no connection, and drawing then yields zeros. Each draw
 * clears the pixmap, applies the requests in order and reads the result back.
 */
#include "xvfb/xvfb_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fcntl.h>

namespace em8::test {

// Setup can end halfway, so members still null or zero are skipped; the GC and pixmap go first
// because freeing them needs the open display.
struct XvfbScreen::Connection {
    Display *display = nullptr;
    Pixmap pixmap = 0;
    GC gc = nullptr;
    ~Connection() {
        if (!display) return;
        if (gc) XFreeGC(display, gc);
        if (pixmap) XFreePixmap(display, pixmap);
        XCloseDisplay(display);
    }
};

namespace {

// Where a request's protocol error is kept: Xlib's default handler would
// end the program.
int lastError = 0;
int keepError(Display *, XErrorEvent *e) {
    lastError = e->error_code;
    return 0;
}

// The display number Xvfb writes to the pipe, or -1 when it ends or stays
// silent for ten seconds.
int readDisplayNumber(int fd) {
    std::string text;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) return -1;
        char c;
        if (read(fd, &c, 1) != 1) return -1;
        if (c == '\n') break;
        // The length is tested before the digit is added, so at most seven digits are kept, which
        // std::stoi can hold.
        if (c < '0' || c > '9' || text.size() > 6) return -1;
        text += c;
    }
    return text.empty() ? -1 : std::stoi(text);
}

}  // namespace

XvfbScreen::XvfbScreen(int width, int height) : width_(width), height_(height) {
    start(width, height);
}

XvfbScreen::~XvfbScreen() {
    stop();
}

void XvfbScreen::start(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) {
        why_ = "pipe failed";
        return;
    }
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x8";
    std::string fd = std::to_string(fds[1]);
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_WRONLY);
        // Only the server's own output is silenced; the pipe's write end stays open across exec,
        // and -displayfd names it.
        if (null >= 0) dup2(null, 1), dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", static_cast<char *>(nullptr));
        // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // With the parent's copy of the write end closed, a child that dies gives end of file at once
    // instead of a ten-second wait.
    close(fds[1]);
    int number = pid_ > 0 ? readDisplayNumber(fds[0]) : -1;
    close(fds[0]);
    if (number < 0) {
        why_ = "Xvfb did not start (is it installed?)";
        stop();
        return;
    }
    auto c = std::make_unique<Connection>();
    std::string name = ":" + std::to_string(number);
    c->display = XOpenDisplay(name.c_str());
    if (!c->display) {
        why_ = "cannot connect to Xvfb on " + name;
        stop();
        return;
    }
    XSetErrorHandler(keepError);
    Window root = DefaultRootWindow(c->display);
    c->pixmap = XCreatePixmap(c->display, root, unsigned(width), unsigned(height), 8);
    c->gc = XCreateGC(c->display, c->pixmap, 0, nullptr);
    // Xlib queues requests and errors arrive later; this round trip brings any error from the two
    // creations to keepError before lastError is read.
    XSync(c->display, False);
    if (lastError != 0) {
        why_ = "Xvfb refused a depth-8 pixmap";
        // Handed over first so that stop() closes the connection while the server still runs.
        connection_ = std::move(c);
        stop();
        return;
    }
    connection_ = std::move(c);
}

void XvfbScreen::stop() {
    // The connection must go before the server: Xlib ends the program when it finds its connection
    // broken.
    connection_.reset();
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    // Makes a second stop() harmless, as when the destructor follows a failed start.
    pid_ = -1;
}

namespace {

void setGC(Display *d, GC gc, const DrawRequest &r) {
    XGCValues v;
    v.function = r.function;
    v.foreground = r.foreground;
    v.background = r.background;
    v.line_width = r.lineWidth;
    v.line_style = r.lineStyle;
    v.cap_style = r.capStyle;
    v.join_style = r.joinStyle;
    v.fill_rule = r.fillRule;
    v.arc_mode = r.arcMode;
    v.dash_offset = r.dashOffset;
    XChangeGC(d, gc,
              GCFunction | GCForeground | GCBackground | GCLineWidth | GCLineStyle | GCCapStyle |
                  GCJoinStyle | GCFillRule | GCArcMode | GCDashOffset,
              &v);
    // The protocol refuses an empty dash list.
    if (!r.dashes.empty()) {
        std::vector<char> list(r.dashes.begin(), r.dashes.end());
        XSetDashes(d, gc, r.dashOffset, list.data(), int(list.size()));
    }
}

std::vector<XPoint> pointsOf(const std::vector<int> &v) {
    std::vector<XPoint> out;
    // An odd value left at the end is dropped: {10, 20, 30} gives one point.
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) out.push_back({short(v[i]), short(v[i + 1])});
    return out;
}

}  // namespace

void XvfbScreen::drawOne(const DrawRequest &r) {
    Display *d = connection_->display;
    GC gc = connection_->gc;
    Drawable p = connection_->pixmap;
    setGC(d, gc, r);
    const std::vector<int> &v = r.values;
    switch (r.kind) {
    case DrawRequest::Kind::polyline: {
        std::vector<XPoint> pts = pointsOf(v);
        XDrawLines(d, p, gc, pts.data(), int(pts.size()), r.coordMode);
        break;
    }
    case DrawRequest::Kind::polygon: {
        std::vector<XPoint> pts = pointsOf(v);
        XFillPolygon(d, p, gc, pts.data(), int(pts.size()), r.shape, r.coordMode);
        break;
    }
    case DrawRequest::Kind::segments: {
        std::vector<XSegment> segs;
        for (std::size_t i = 0; i + 3 < v.size(); i += 4)
            segs.push_back({short(v[i]), short(v[i + 1]), short(v[i + 2]), short(v[i + 3])});
        XDrawSegments(d, p, gc, segs.data(), int(segs.size()));
        break;
    }
    case DrawRequest::Kind::arcs:
    case DrawRequest::Kind::fillArcs: {
        std::vector<XArc> arcs;
        // Six values an arc: x, y, width, height, start angle and extent in 64ths of a degree, so
        // a whole turn is 23040 and fits a short.
        for (std::size_t i = 0; i + 5 < v.size(); i += 6)
            arcs.push_back({short(v[i]), short(v[i + 1]), static_cast<unsigned short>(v[i + 2]),
                            static_cast<unsigned short>(v[i + 3]), short(v[i + 4]),
                            short(v[i + 5])});
        if (r.kind == DrawRequest::Kind::arcs)
            XDrawArcs(d, p, gc, arcs.data(), int(arcs.size()));
        else
            XFillArcs(d, p, gc, arcs.data(), int(arcs.size()));
        break;
    }
    }
}

std::vector<uint8_t> XvfbScreen::draw(const std::vector<DrawRequest> &requests) {
    std::vector<uint8_t> pixels(std::size_t(width_) * std::size_t(height_), 0);
    if (!connection_) return pixels;
    Display *d = connection_->display;
    Drawable p = connection_->pixmap;
    // The GC still holds the last request's function and foreground; under a leftover xor, filling
    // with 0 would clear nothing.
    XSetFunction(d, connection_->gc, GXcopy);
    XSetForeground(d, connection_->gc, 0);
    XFillRectangle(d, p, connection_->gc, 0, 0, unsigned(width_), unsigned(height_));
    for (const DrawRequest &r : requests) drawOne(r);
    XImage *image = XGetImage(d, p, 0, 0, unsigned(width_), unsigned(height_), AllPlanes, ZPixmap);
    if (!image) return pixels;
    // XGetPixel allows for row padding in the image, so the result is packed at width_ bytes a
    // row.
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            pixels[std::size_t(y) * std::size_t(width_) + std::size_t(x)] =
                static_cast<uint8_t>(XGetPixel(image, x, y));
    XDestroyImage(image);
    return pixels;
}

}  // namespace em8::test
