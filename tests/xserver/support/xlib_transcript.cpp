/*
 * Records a client's view of a server as a list of lines, with known ids written as names. The
 * error handler only collects; errors() makes a round trip and writes out what has gathered, and
 * events() does that first and then empties the event queue. The collected errors are shared by
 * the whole process, so one transcript should be in use at a time.
 */
#include "support/xlib_transcript.h"

#include <cstdio>

namespace em8::test {
namespace {

// Xlib reports errors through one global handler: the errors of the
// display being recorded gather here until the next errors() line.
std::vector<XErrorEvent> &caught() {
    static std::vector<XErrorEvent> errors;
    return errors;
}

int catchError(Display *, XErrorEvent *e) {
    // Copied because the event belongs to Xlib and is only valid during the call.
    caught().push_back(*e);
    return 0;
}

}  // namespace

XlibTranscript::XlibTranscript(Display *dpy) : dpy_(dpy) {
    XSetErrorHandler(catchError);
    caught().clear();
    name(DefaultRootWindow(dpy), "root");
    name(DefaultColormap(dpy, 0), "defaultColormap");
}

XlibTranscript::~XlibTranscript() {
    if (dpy_) XCloseDisplay(dpy_);
}

// Ids without a name are written in hexadecimal, so any that servers may choose differently should
// be named first.
std::string XlibTranscript::id(unsigned long value) const {
    auto it = names_.find(value);
    if (it != names_.end()) return it->second;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%#lx", value);
    return buf;
}

void XlibTranscript::line(const char *format, ...) {
    char buf[1024];
    va_list args;
    va_start(args, format);
    // Text beyond 1023 characters is cut off, still terminated.
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    lines_.emplace_back(buf);
}

void XlibTranscript::errors(const std::string &label) {
    int n = 0;
    // The list is not used: waiting for its reply ensures that the errors of earlier requests have
    // arrived.
    Colormap *maps = XListInstalledColormaps(dpy_, DefaultRootWindow(dpy_), &n);
    if (maps) XFree(maps);
    std::string text = label + ": errors";
    // A MapWindow on a missing window adds "[code 3 request 8 value 0x1234]", all errors sharing
    // one line.
    for (const XErrorEvent &e : caught())
        text += " [code " + std::to_string(e.error_code) + " request " + std::to_string(e.request_code) +
                " value " + id(e.resourceid) + "]";
    if (caught().empty()) text += " none";
    caught().clear();
    lines_.push_back(text);
}

void XlibTranscript::events(const std::string &label) {
    errors(label);
    while (XPending(dpy_)) {
        XEvent e;
        XNextEvent(dpy_, &e);
        if (e.type == ColormapNotify) {
            const XColormapEvent &c = e.xcolormap;
            line("%s: ColormapNotify window %s colormap %s new %d state %d", label.c_str(), id(c.window).c_str(),
                 id(c.colormap).c_str(), c.c_new, c.state);
        } else {
            line("%s: event %d", label.c_str(), e.type);
        }
    }
}

}  // namespace em8::test
