/*
 * Runs one scenario against a fresh server of each kind and writes down what the client saw as
 * text. The scenario issues Xlib calls and asks the Transcript to record: check() turns pending
 * errors into a line, events() drains the event queue, and both write to one stream in call order.
 * Ids that a server chooses are replaced by names, so equal behaviour gives equal text. Errors
 * arrive through Xlib's process-wide handler and wait in a file-level variable, which all
 * transcripts share.
 */
#include "support/transcript.h"

#include <X11/Xutil.h>

#include <memory>

#include "support/server_process.h"

namespace em8::test {
namespace {

// Xlib hands its error handler no user data, so the code is passed on through this variable. Zero
// can mean no error because X error codes start at 1.
int lastError = 0;

// Keeps the first error and drops those that follow until the variable is cleared: BadWindow (3)
// and then BadDrawable (9) leaves 3. Installing a handler also matters because Xlib's default one
// ends the process.
int recordError(Display *, XErrorEvent *e) {
    if (!lastError) lastError = e->error_code;
    return 0;
}

const char *eventName(int type) {
    // The position is the event type. Types 0 and 1 are errors and replies on the wire, so two
    // empty entries put KeyPress at 2.
    static const char *const names[] = {"", "", "KeyPress", "KeyRelease", "ButtonPress", "ButtonRelease",
                                        "MotionNotify", "EnterNotify", "LeaveNotify", "FocusIn", "FocusOut",
                                        "KeymapNotify", "Expose", "GraphicsExpose", "NoExpose",
                                        "VisibilityNotify", "CreateNotify", "DestroyNotify", "UnmapNotify",
                                        "MapNotify", "MapRequest", "ReparentNotify", "ConfigureNotify",
                                        "ConfigureRequest", "GravityNotify", "ResizeRequest",
                                        "CirculateNotify", "CirculateRequest", "PropertyNotify",
                                        "SelectionClear", "SelectionRequest", "SelectionNotify",
                                        "ColormapNotify", "ClientMessage", "MappingNotify"};
    return type >= 0 && type < LASTEvent ? names[type] : "?";
}

}  // namespace

Transcript::Transcript(Display *display) : display_(display) {
    XSetErrorHandler(recordError);
    for (int s = 0; s < ScreenCount(display); ++s) names_[RootWindow(display, s)] = "root";
}

// A null handler brings back Xlib's default, not whatever was installed before, so transcripts
// should not overlap in time.
Transcript::~Transcript() { XSetErrorHandler(nullptr); }

std::string Transcript::window(Window w) const {
    if (w == 0) return "None";
    auto it = names_.find(w);
    if (it != names_.end()) return it->second;
    std::ostringstream s;
    // The number is left out on purpose, as it may differ between servers. A scenario has to call
    // name() before recording events if it wants to tell its windows apart.
    s << "win?";
    return s.str();
}

std::string Transcript::atom(Atom a) const {
    if (a == 0) return "None";
    lastError = 0;
    char *n = XGetAtomName(display_, a);
    std::string s = n ? n : "?";
    if (n) XFree(n);
    return s;
}

int Transcript::check(const std::string &what) {
    // Errors are asynchronous: only after this round trip have those of all earlier requests
    // reached the handler. False keeps the queued events for events().
    XSync(display_, False);
    const int e = lastError;
    lastError = 0;
    out_ << what << ": " << (e ? "error " + std::to_string(e) : "ok") << "\n";
    return e;
}

void Transcript::events() {
    XSync(display_, False);
    // Looking up an atom's name below can itself bring in more events; asking XPending again each
    // time picks those up too.
    while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
        out_ << "  " << (e.xany.send_event ? "sent " : "") << eventName(e.type);
        switch (e.type) {
        // The key, button and motion structures have the same fields up to state, so xkey can read
        // all five types.
        case KeyPress: case KeyRelease: case ButtonPress: case ButtonRelease: case MotionNotify:
            out_ << " " << window(e.xkey.window) << " child=" << window(e.xkey.subwindow) << " at " << e.xkey.x_root
                 << "," << e.xkey.y_root << " rel " << e.xkey.x << "," << e.xkey.y << " state=" << e.xkey.state;
            break;
        case EnterNotify: case LeaveNotify:
            out_ << " " << window(e.xcrossing.window) << " detail=" << e.xcrossing.detail
                 << " mode=" << e.xcrossing.mode << " child=" << window(e.xcrossing.subwindow) << " at "
                 << e.xcrossing.x_root << "," << e.xcrossing.y_root << " rel " << e.xcrossing.x << ","
                 << e.xcrossing.y << " focus=" << e.xcrossing.focus;
            break;
        case FocusIn: case FocusOut:
            out_ << " " << window(e.xfocus.window) << " detail=" << e.xfocus.detail << " mode=" << e.xfocus.mode;
            break;
        case PropertyNotify:
            out_ << " " << window(e.xproperty.window) << " " << atom(e.xproperty.atom)
                 << (e.xproperty.state == PropertyNewValue ? " NewValue" : " Deleted");
            break;
        case SelectionClear:
            out_ << " " << window(e.xselectionclear.window) << " " << atom(e.xselectionclear.selection);
            break;
        case SelectionRequest:
            out_ << " owner=" << window(e.xselectionrequest.owner) << " requestor="
                 << window(e.xselectionrequest.requestor) << " " << atom(e.xselectionrequest.selection) << " "
                 << atom(e.xselectionrequest.target) << " " << atom(e.xselectionrequest.property)
                 << " time=" << e.xselectionrequest.time;
            break;
        case SelectionNotify:
            out_ << " " << window(e.xselection.requestor) << " " << atom(e.xselection.selection) << " "
                 << atom(e.xselection.target) << " " << atom(e.xselection.property) << " time=" << e.xselection.time;
            break;
        case ClientMessage:
            // Only the first two of the five data longs are written; a difference in the others
            // does not show.
            out_ << " " << window(e.xclient.window) << " " << atom(e.xclient.message_type) << " format "
                 << e.xclient.format << " " << e.xclient.data.l[0] << " " << e.xclient.data.l[1];
            break;
        case MappingNotify:
            out_ << " request=" << e.xmapping.request << " first=" << e.xmapping.first_keycode
                 << " count=" << e.xmapping.count;
            break;
        // Other types are recorded by name alone, for instance "  Expose", so differences in their
        // fields are not seen.
        default: break;
        }
        out_ << "\n";
    }
}

TwoTranscripts runOnBoth(const std::string &screen, void (*scenario)(Display *, Transcript &)) {
    TwoTranscripts result;
    auto run = [&](const std::string &program, std::vector<std::string> args, std::string &into) {
        std::string error;
        auto server = ServerProcess::start(program, args, error);
        if (!server) {
            // A failure becomes the transcript itself, so the caller finds the reason in the text
            // it compares.
            into = "server did not start: " + error;
            return;
        }
        Display *d = XOpenDisplay(server->displayName().c_str());
        if (!d) {
            into = "no display";
            return;
        }
        {
            // The inner block ends the transcript, and with it the error handler, while the
            // display is still open; the text is copied out before that.
            Transcript t(d);
            scenario(d, t);
            into = t.text();
        }
        XCloseDisplay(d);
    };
    run(xem8Program(), {"-screen", "0", screen}, result.xem8);
    const std::string xvfb = xvfbProgram();
    if (!xvfb.empty()) {
        // Set before the run: it says that Xvfb is installed, not that it started.
        result.haveXvfb = true;
        // Xvfb takes the depth as a third number, so "320x200" becomes "320x200x8".
        run(xvfb, {"-screen", "0", screen + "x8", "-nolisten", "tcp"}, result.xvfb);
    }
    return result;
}

}  // namespace em8::test
