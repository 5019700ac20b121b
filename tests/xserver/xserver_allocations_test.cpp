// Heap allocations per request in Xem8's steady state, module and server
// together: Xem8 runs with a counting allocator preloaded; each kind of
// request is sent a while to warm up (buffers grow to their steady size),
// then kRequests more (three times, the least counts), and the
// allocations the server made meanwhile, less those of the round trip that
// ends the batch, are the kind's count.
// Each kind may allocate at most its entry in the table; the counts may
// only go down.  EM8_VERBOSE=1 prints every kind's figure;
// EM8_ALLOCS_KIND=text runs only the kinds whose name holds it;
// EM8_ALLOCS_DISPLAY=:N sends the mix to a server already running there
// (under heaptrack, say, to see where it allocates); nothing is checked.
// GoogleTest before Xlib: Xlib's None macro would break it.
// clang-format off
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/server_process.h"

#ifndef __has_feature
#define __has_feature(x) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
#define EM8_SANITIZED 1
#endif

namespace {

using em8::test::ServerProcess;

constexpr int kWarmUp = 100, kRequests = 200;

// The counter the preloaded allocator adds to, in a file both map.
class SharedCounter {
public:
    SharedCounter() {
        char path[] = "/tmp/em8-allocs-XXXXXX";
        const int fd = ::mkstemp(path);
        path_ = path;
        if (fd < 0) return;
        if (::ftruncate(fd, sizeof(uint64_t)) == 0) {
            void *p = ::mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (p != MAP_FAILED) value_ = static_cast<std::atomic<uint64_t> *>(p);
        }
        ::close(fd);
    }
    ~SharedCounter() {
        if (value_) ::munmap(value_, sizeof(uint64_t));
        ::unlink(path_.c_str());
    }
    bool ok() const { return value_ != nullptr; }
    const std::string &path() const { return path_; }
    uint64_t read() const { return value_->load(); }

private:
    std::string path_;
    std::atomic<uint64_t> *value_ = nullptr;
};

struct Scene {
    Display *dpy;
    Window window;
    Pixmap pixmap;
    GC gc;
    Font font;
    XImage *image;
};

struct Kind {
    const char *name;
    std::function<void(Scene &, int)> send;  // one request; i counts them
    uint64_t allowed;                         // over kRequests requests
};

short at(int i, int range) { return static_cast<short>(i * 7 % range); }

// The request mix, as x11perf draws: each kind with the GC state it needs
// set in the same batch (ChangeGC is a kind of its own).  Xlib merges
// rectangles drawn one after another into one request.  A GC made is a
// GC allocated: CreateGC's figure is what one costs.  On a loaded machine
// a loop turn now and then costs an allocation of its own, so a kind that
// makes none is allowed ten over its 200 requests (one in twenty).
const std::vector<Kind> &kinds() {
    static const std::vector<Kind> k = {
        {"PolyFillRectangle", [](Scene &s, int i) { XFillRectangle(s.dpy, s.window, s.gc, at(i, 200), at(i, 150), 100, 100); }, 220},
        {"PolyFillRectangle tiled", [](Scene &s, int i) {
             XSetFillStyle(s.dpy, s.gc, FillTiled);
             XFillRectangle(s.dpy, s.window, s.gc, at(i, 200), at(i, 150), 100, 100);
             XSetFillStyle(s.dpy, s.gc, FillSolid);
         }, 10},
        {"PolyFillRectangle stippled", [](Scene &s, int i) {
             XSetFillStyle(s.dpy, s.gc, FillOpaqueStippled);
             XFillRectangle(s.dpy, s.window, s.gc, at(i, 200), at(i, 150), 100, 100);
             XSetFillStyle(s.dpy, s.gc, FillSolid);
         }, 10},
        {"PolyPoint", [](Scene &s, int i) { XDrawPoint(s.dpy, s.window, s.gc, at(i, 300), at(i, 250)); }, 10},
        {"PolySegment", [](Scene &s, int i) { XDrawLine(s.dpy, s.window, s.gc, at(i, 200), 10, at(i, 200) + 100, 110); }, 10},
        {"PolyLine", [](Scene &s, int i) {
             XPoint p[] = {{at(i, 200), 10}, {static_cast<short>(at(i, 200) + 100), 60}, {10, 110}};
             XDrawLines(s.dpy, s.window, s.gc, p, 3, CoordModeOrigin);
         }, 10},
        {"PolyLine wide", [](Scene &s, int i) {
             XSetLineAttributes(s.dpy, s.gc, 10, LineSolid, CapButt, JoinMiter);
             XPoint p[] = {{at(i, 200), 10}, {static_cast<short>(at(i, 200) + 100), 60}, {10, 110}};
             XDrawLines(s.dpy, s.window, s.gc, p, 3, CoordModeOrigin);
             XSetLineAttributes(s.dpy, s.gc, 0, LineSolid, CapButt, JoinMiter);
         }, 420},
        {"PolyRectangle", [](Scene &s, int i) { XDrawRectangle(s.dpy, s.window, s.gc, at(i, 200), at(i, 150), 100, 100); }, 350},
        {"PolyArc", [](Scene &s, int i) { XDrawArc(s.dpy, s.window, s.gc, at(i, 200), at(i, 150), 100, 100, 0, 360 * 64); }, 10},
        {"PolyFillArc", [](Scene &s, int i) { XFillArc(s.dpy, s.window, s.gc, at(i, 200), at(i, 150), 100, 100, 0, 360 * 64); }, 10},
        {"FillPoly", [](Scene &s, int i) {
             XPoint p[] = {{at(i, 200), 10}, {static_cast<short>(at(i, 200) + 100), 60}, {10, 110}};
             XFillPolygon(s.dpy, s.window, s.gc, p, 3, Convex, CoordModeOrigin);
         }, 10},
        {"CopyArea window to window", [](Scene &s, int i) { XCopyArea(s.dpy, s.window, s.window, s.gc, at(i, 100), 0, 100, 100, 150, at(i, 100)); }, 10},
        {"CopyArea pixmap to window", [](Scene &s, int i) { XCopyArea(s.dpy, s.pixmap, s.window, s.gc, 0, 0, 100, 100, at(i, 200), at(i, 150)); }, 10},
        {"CopyArea window to pixmap", [](Scene &s, int i) { XCopyArea(s.dpy, s.window, s.pixmap, s.gc, at(i, 200), at(i, 150), 100, 100, 0, 0); }, 10},
        {"CopyPlane", [](Scene &s, int i) { XCopyPlane(s.dpy, s.pixmap, s.window, s.gc, 0, 0, 100, 100, at(i, 200), at(i, 150), 1); }, 420},
        {"PutImage", [](Scene &s, int i) { XPutImage(s.dpy, s.window, s.gc, s.image, 0, 0, at(i, 200), at(i, 150), 100, 100); }, 10},
        {"GetImage", [](Scene &s, int i) {
             XImage *img = XGetImage(s.dpy, s.window, at(i, 200), at(i, 150), 100, 100, AllPlanes, ZPixmap);
             if (img) XDestroyImage(img);
         }, 10},
        {"PolyText8", [](Scene &s, int i) { XDrawString(s.dpy, s.window, s.gc, at(i, 200), 50 + at(i, 150), "abcdefghij", 10); }, 10},
        {"ImageText8", [](Scene &s, int i) { XDrawImageString(s.dpy, s.window, s.gc, at(i, 200), 50 + at(i, 150), "abcdefghij", 10); }, 10},
        {"ChangeGC", [](Scene &s, int i) { XSetForeground(s.dpy, s.gc, static_cast<unsigned long>(i % 200)); XFlushGC(s.dpy, s.gc); }, 10},
        {"CreateGC and FreeGC", [](Scene &s, int) { XFreeGC(s.dpy, XCreateGC(s.dpy, s.window, 0, nullptr)); }, 1200},
    };
    return k;
}

class Allocations : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef EM8_SANITIZED
        GTEST_SKIP() << "the sanitizers' allocator counts nothing here";
#endif
        ASSERT_TRUE(counter_.ok());
        std::string display;
        if (const char *elsewhere = std::getenv("EM8_ALLOCS_DISPLAY")) {
            display = elsewhere;
        } else {
            std::string error;
            server_ = ServerProcess::start(
                "env",
                {"LD_PRELOAD=" ALLOC_COUNTER, "EM8_ALLOC_COUNTER=" + counter_.path(),
                 em8::test::xem8Program(), "-screen", "0", "400x300"},
                error);
            ASSERT_TRUE(server_) << error;
            display = server_->displayName();
        }
        s_.dpy = XOpenDisplay(display.c_str());
        ASSERT_TRUE(s_.dpy);
        Display *d = s_.dpy;
        const int screen = DefaultScreen(d);
        s_.window = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, 400, 300, 0, 0, 1);
        XMapWindow(d, s_.window);
        s_.pixmap = XCreatePixmap(d, s_.window, 100, 100, 8);
        s_.gc = XCreateGC(d, s_.window, 0, nullptr);
        s_.font = XLoadFont(d, "fixed");
        XSetFont(d, s_.gc, s_.font);
        XSetTile(d, s_.gc, s_.pixmap);
        static const char stipple[] = {0x5, 0xa, 0x5, 0xa, 0x5, 0xa, 0x5, 0xa};
        const Pixmap bits = XCreateBitmapFromData(d, s_.window, stipple, 8, 8);
        XSetStipple(d, s_.gc, bits);
        XFreePixmap(d, bits);
        XFillRectangle(d, s_.pixmap, s_.gc, 0, 0, 100, 100);
        s_.image = XGetImage(d, s_.pixmap, 0, 0, 100, 100, AllPlanes, ZPixmap);
        ASSERT_TRUE(s_.image);
        XSync(d, False);
    }
    void TearDown() override {
        if (s_.image) XDestroyImage(s_.image);
        if (s_.dpy) XCloseDisplay(s_.dpy);
    }

    // The allocations of the server over the round trip that follows n
    // requests of the kind.
    uint64_t batch(const Kind &k, int first, int n) {
        const uint64_t before = counter_.read();
        for (int i = first; i < first + n; ++i) k.send(s_, i);
        XSync(s_.dpy, False);
        return counter_.read() - before;
    }

    SharedCounter counter_;
    std::unique_ptr<ServerProcess> server_;
    Scene s_{};
};

TEST_F(Allocations, SteadyStateRequestsAllocateAtMostTheirTable) {
    const bool verbose = std::getenv("EM8_VERBOSE") != nullptr;
    const uint64_t roundTrip = [&] {
        uint64_t least = UINT64_MAX;
        for (int i = 0; i < 5; ++i) least = std::min(least, batch({"", [](Scene &, int) {}, 0}, 0, 0));
        return least;
    }();
    if (verbose) std::printf("round trip: %llu allocations\n", static_cast<unsigned long long>(roundTrip));
    const char *only = std::getenv("EM8_ALLOCS_KIND");
    for (const Kind &k : kinds()) {
        if (only && std::string(k.name).find(only) == std::string::npos) continue;
        batch(k, 0, kWarmUp);
        // The least of three batches: how requests fall into loop turns
        // varies with the machine's load, and some costs come a turn.
        uint64_t made = UINT64_MAX;
        for (int b = 0; b < 3; ++b) made = std::min(made, batch(k, kWarmUp + b * kRequests, kRequests));
        const uint64_t own = made > roundTrip ? made - roundTrip : 0;
        if (verbose)
            std::printf("%-28s %6llu allocations over %d requests (%.2f a request)\n", k.name,
                        static_cast<unsigned long long>(own), kRequests, double(own) / kRequests);
        if (server_) {
            EXPECT_LE(own, k.allowed) << k.name;
        }
    }
}

}  // namespace
