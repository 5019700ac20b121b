/*
 * Runs a private Xvfb with a given font path and asks it, as an ordinary Xlib client, how it
 * measures, draws and lists fonts. The constructor starts the process, learns its display number
 * through a pipe and connects; if any step fails the display stays null. The other methods use
 * that one connection without checking it, so ok() must be true before they are called. Answers
 * are copied into plain values and the fonts, pixmaps and lists behind them released before each
 * return.
 */
#include "xvfb/font_reference.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace em8::test {

struct FontReference::Server {
    pid_t pid = -1;
    Display *display = nullptr;

    ~Server() {
        if (display) XCloseDisplay(display);
        // The connection is closed before its server is stopped. After a failed fork pid is -1,
        // which kill would take as every process it may signal, hence the test; waitpid leaves no
        // zombie.
        if (pid > 0) kill(pid, SIGTERM), waitpid(pid, nullptr, 0);
    }
};

namespace {

RefCharInfo charInfo(const XCharStruct &c) {
    return {c.lbearing, c.rbearing, c.width, c.ascent, c.descent, c.attributes};
}

// High byte first, as the protocol indexes fonts: 0x2591 becomes byte1 0x25, byte2 0x91.
std::vector<XChar2b> char2b(const std::vector<uint16_t> &codes) {
    std::vector<XChar2b> out;
    for (uint16_t c : codes) out.push_back({uint8_t(c >> 8), uint8_t(c & 0xff)});
    return out;
}

}  // namespace

FontReference::FontReference(const std::string &fontPath) : server_(std::make_unique<Server>()) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string fd = std::to_string(fds[1]);
    server_->pid = fork();
    if (server_->pid == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1), dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "64x64x8", "-nolisten",
               "tcp", "-fp", fontPath.c_str(), static_cast<char *>(nullptr));
        // Reached only when exec fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // With the parent's write end still open, read would never see end of file if the child died,
    // and the loop would sit out its timeout.
    close(fds[1]);
    // Xvfb writes the display number it took, then a newline.
    std::string number;
    // Up to ten seconds for each character; "7" and a newline open display ":7".
    for (char c; server_->pid > 0 && number.size() < 8;) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0 || read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (!number.empty()) server_->display = XOpenDisplay((":" + number).c_str());
}

FontReference::~FontReference() = default;

bool FontReference::ok() const { return server_->display != nullptr; }

std::unique_ptr<RefFont> FontReference::query(const std::string &name) {
    Display *d = server_->display;
    XFontStruct *f = XLoadQueryFont(d, name.c_str());
    if (!f) return nullptr;
    auto r = std::make_unique<RefFont>();
    r->direction = f->direction;
    r->minByte1 = f->min_byte1, r->maxByte1 = f->max_byte1;
    r->minChar = f->min_char_or_byte2, r->maxChar = f->max_char_or_byte2;
    r->defaultChar = f->default_char;
    r->allCharsExist = f->all_chars_exist;
    r->ascent = f->ascent, r->descent = f->descent;
    r->minBounds = charInfo(f->min_bounds), r->maxBounds = charInfo(f->max_bounds);
    // Xlib leaves per_char null when all glyphs share the bounds' metrics; perChar is then empty.
    if (f->per_char) {
        // Row by row, both ends included: columns 0-255 in rows 0-1 make 512 entries.
        size_t n = size_t(f->max_char_or_byte2 - f->min_char_or_byte2 + 1) *
                   size_t(f->max_byte1 - f->min_byte1 + 1);
        for (size_t i = 0; i < n; ++i) r->perChar.push_back(charInfo(f->per_char[i]));
    }
    for (int i = 0; i < f->n_properties; ++i) {
        char *n = XGetAtomName(d, f->properties[i].name);
        r->properties[n ? n : ""] = uint32_t(f->properties[i].card32);
        XFree(n);
    }
    XFreeFont(d, f);
    return r;
}

RefExtents FontReference::textExtents(const std::string &name, const std::vector<uint16_t> &codes) {
    Display *d = server_->display;
    RefExtents e;
    Font fid = XLoadFont(d, name.c_str());
    std::vector<XChar2b> chars = char2b(codes);
    XCharStruct o{};
    // The server computes these extents, not Xlib from its own copy of the metrics.
    XQueryTextExtents16(d, fid, chars.data(), int(chars.size()), &e.direction, &e.fontAscent,
                        &e.fontDescent, &o);
    e.ascent = o.ascent, e.descent = o.descent, e.width = o.width;
    e.left = o.lbearing, e.right = o.rbearing;
    XUnloadFont(d, fid);
    return e;
}

std::vector<uint8_t> FontReference::draw(const std::string &name, int width, int height,
                                         const std::vector<RefText> &texts) {
    Display *d = server_->display;
    Font fid = XLoadFont(d, name.c_str());
    Pixmap pix = XCreatePixmap(d, DefaultRootWindow(d), unsigned(width), unsigned(height), 8);
    XGCValues v;
    // A new pixmap's contents are undefined, so it is first filled with 0. Glyph pixels then
    // become 5, and image strings also paint their background as 9.
    v.foreground = 0;
    v.background = 9;
    v.font = fid;
    GC gc = XCreateGC(d, pix, GCForeground | GCBackground | GCFont, &v);
    XFillRectangle(d, pix, gc, 0, 0, unsigned(width), unsigned(height));
    XSetForeground(d, gc, 5);
    for (const RefText &t : texts) {
        std::vector<XChar2b> chars = char2b(t.codes);
        if (t.image)
            XDrawImageString16(d, pix, gc, t.x, t.y, chars.data(), int(chars.size()));
        else
            XDrawString16(d, pix, gc, t.x, t.y, chars.data(), int(chars.size()));
    }
    XImage *img = XGetImage(d, pix, 0, 0, unsigned(width), unsigned(height), 0xff, ZPixmap);
    // Pixel (x, y) lands at y * width + x; without an image the result is empty.
    std::vector<uint8_t> out;
    for (int y = 0; img && y < height; ++y)
        for (int x = 0; x < width; ++x) out.push_back(uint8_t(XGetPixel(img, x, y)));
    if (img) XDestroyImage(img);
    XFreeGC(d, gc);
    XFreePixmap(d, pix);
    XUnloadFont(d, fid);
    return out;
}

std::vector<std::string> FontReference::list(const std::string &pattern) {
    int n = 0;
    char **names = XListFonts(server_->display, pattern.c_str(), 65535, &n);
    std::vector<std::string> out(names, names + n);
    if (names) XFreeFontNames(names);
    return out;
}

uint32_t FontReference::atom(const std::string &name) {
    return uint32_t(XInternAtom(server_->display, name.c_str(), False));
}

}  // namespace em8::test
