// Atoms and properties as clients see them: the predefined atoms, every
// ChangeProperty mode and format, GetProperty's offsets, lengths, types and
// delete, RotateProperties, their errors and PropertyNotify events,
// compared line by line with Debian's Xvfb running the same requests.
// GoogleTest before Xlib: Xlib's None macro would break it.
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "support/server_process.h"
#include "support/transcript.h"

namespace {

using em8::test::Transcript;

// Sends property requests through Xlib and turns what comes back, meaning replies, errors and
// events, into lines of text. The scenario is one fixed sequence on a single window, and its
// helpers write each step to the transcript they are given. Later steps depend on the values
// earlier ones left behind, so inserting or reordering a step changes the lines that follow. The
// same sequence runs on both servers and the two texts must be equal. Two further tests talk to
// xem8 alone, one for the numbering of the predefined atoms and one for a reply in which Xvfb
// differs.
constexpr const char *kPredefined[] = {
    "PRIMARY", "SECONDARY", "ARC", "ATOM", "BITMAP", "CARDINAL", "COLORMAP", "CURSOR",
    "CUT_BUFFER0", "CUT_BUFFER1", "CUT_BUFFER2", "CUT_BUFFER3", "CUT_BUFFER4", "CUT_BUFFER5",
    "CUT_BUFFER6", "CUT_BUFFER7", "DRAWABLE", "FONT", "INTEGER", "PIXMAP", "POINT", "RECTANGLE",
    "RESOURCE_MANAGER", "RGB_COLOR_MAP", "RGB_BEST_MAP", "RGB_BLUE_MAP", "RGB_DEFAULT_MAP",
    "RGB_GRAY_MAP", "RGB_GREEN_MAP", "RGB_RED_MAP", "STRING", "VISUALID", "WINDOW", "WM_COMMAND",
    "WM_HINTS", "WM_CLIENT_MACHINE", "WM_ICON_NAME", "WM_ICON_SIZE", "WM_NAME", "WM_NORMAL_HINTS",
    "WM_SIZE_HINTS", "WM_ZOOM_HINTS", "MIN_SPACE", "NORM_SPACE", "MAX_SPACE", "END_SPACE",
    "SUPERSCRIPT_X", "SUPERSCRIPT_Y", "SUBSCRIPT_X", "SUBSCRIPT_Y", "UNDERLINE_POSITION",
    "UNDERLINE_THICKNESS", "STRIKEOUT_ASCENT", "STRIKEOUT_DESCENT", "ITALIC_ANGLE", "X_HEIGHT",
    "QUAD_WIDTH", "WEIGHT", "POINT_SIZE", "RESOLUTION", "COPYRIGHT", "NOTICE", "FONT_NAME",
    "FAMILY_NAME", "FULL_NAME", "CAP_HEIGHT", "WM_CLASS", "WM_TRANSIENT_FOR",
};

// GetProperty as a line: type, format, items, bytes after, the values.
void get(Transcript &t, Window w, Atom prop, long offset, long length, bool del, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char *data = nullptr;
    // Offset and length go through unchanged as 32-bit units, while the returned count is in items
    // of the property's own format and the remainder is in bytes.
    XGetWindowProperty(t.display(), w, prop, offset, length, del, type, &actual, &format, &n, &after, &data);
    const int e = t.check("GetProperty " + t.atom(prop) + " " + std::to_string(offset) + "+" +
                          std::to_string(length) + (del ? " delete" : ""));
    // A failed request writes no value line, since the out variables would hold nothing but their
    // initial zeros.
    if (!e) {
        t.line() << "  type=" << t.atom(actual) << " format=" << format << " items=" << n << " after=" << after << " [";
        for (unsigned long i = 0; i < n && data; ++i) {
            if (format == 8) t.line() << static_cast<int>(data[i]) << " ";
            if (format == 16) t.line() << reinterpret_cast<short *>(data)[i] << " ";
            // Xlib hands 32-bit items to the client as an array of long, even where long is 64
            // bits wide, so stepping by four bytes would print wrong values there.
            if (format == 32) t.line() << reinterpret_cast<long *>(data)[i] << " ";
        }
        t.line() << "]\n";
    }
    if (data) XFree(data);
}

// Takes the values as long whatever the format, so a caller can write characters or numbers alike.
// The element count passed on is in items, not bytes.
void change(Transcript &t, Window w, Atom prop, Atom type, int format, int mode, const std::vector<long> &values) {
    std::vector<unsigned char> b8;
    std::vector<short> b16;
    for (long v : values) {
        b8.push_back(static_cast<unsigned char>(v));
        b16.push_back(static_cast<short>(v));
    }
    // Formats 8 and 16 need the narrowed copies, but for 32 Xlib expects an array of long, so the
    // caller's vector is passed as it is.
    const unsigned char *data = format == 8    ? b8.data()
                                : format == 16 ? reinterpret_cast<const unsigned char *>(b16.data())
                                               : reinterpret_cast<const unsigned char *>(values.data());
    XChangeProperty(t.display(), w, prop, type, format, mode, data, static_cast<int>(values.size()));
    t.check("ChangeProperty " + t.atom(prop) + " format " + std::to_string(format) + " mode " + std::to_string(mode));
}

void listProperties(Transcript &t, Window w) {
    int n = 0;
    Atom *atoms = XListProperties(t.display(), w, &n);
    // Xlib returns null when there are no properties or the request fails. The count is then 0,
    // the loop prints nothing and there is nothing to free.
    t.check("ListProperties");
    t.line() << " ";
    for (int i = 0; i < n; ++i) t.line() << " " << t.atom(atoms[i]);
    t.line() << "\n";
    if (atoms) XFree(atoms);
}

void propertyScenario(Display *d, Transcript &t) {
    const Window root = DefaultRootWindow(d);
    const Window w = XCreateSimpleWindow(d, root, 0, 0, 10, 10, 0, 0, 0);
    // Window ids may differ between the two servers, so the transcript is given a fixed name for
    // this one.
    t.name(w, "w");
    // Must come before the first change, or the PropertyNotify events of the early steps would
    // never be delivered.
    XSelectInput(d, w, PropertyChangeMask);
    const Atom a = XInternAtom(d, "EM8_A", False), b = XInternAtom(d, "EM8_B", False),
               c = XInternAtom(d, "EM8_C", False), type = XInternAtom(d, "EM8_TYPE", False);
    t.line() << "only-if-exists: " << t.atom(XInternAtom(d, "EM8_NEVER_MADE", True)) << "\n";

    // Modes and formats.
    change(t, w, a, XA_STRING, 8, PropModeReplace, {'h', 'e', 'l', 'l', 'o'});
    // Together with the prepend below, this turns "hello" into ">hello!?", 8 bytes or two 32-bit
    // units. The two mismatched appends after that must leave it untouched.
    change(t, w, a, XA_STRING, 8, PropModeAppend, {'!', '?'});
    change(t, w, a, XA_STRING, 8, PropModePrepend, {'>'});
    change(t, w, a, XA_INTEGER, 8, PropModeAppend, {1});   // BadMatch: another type
    change(t, w, a, XA_STRING, 16, PropModePrepend, {1});  // BadMatch: another format
    change(t, w, b, type, 16, PropModeAppend, {-2, 300, 7});  // appending to nothing
    change(t, w, c, XA_CARDINAL, 32, PropModeReplace, {1, -1, 0x12345678, 4, 5});
    // Leaves six items, 9 1 -1 0x12345678 4 5, which is 24 bytes.
    change(t, w, c, XA_CARDINAL, 32, PropModePrepend, {9});
    t.events();

    // Offsets and lengths count 32-bit units; bytes-after what is left.
    for (long offset : {0L, 1L, 2L})
        for (long length : {0L, 1L, 100L}) get(t, w, a, offset, length, false, AnyPropertyType);
    get(t, w, a, 3, 1, false, AnyPropertyType);  // BadValue: past the end
    get(t, w, b, 0, 1, false, type);
    get(t, w, a, 0, 1, false, XA_INTEGER);  // another type: the size only
    get(t, w, c, 1, 2, false, XA_CARDINAL);
    get(t, w, c, 0, 3, true, XA_CARDINAL);  // not deleted: values remain after
    get(t, w, XInternAtom(d, "EM8_NONE", False), 0, 10, false, AnyPropertyType);
    // Property c must still be listed: the read with delete took 12 of its 24 bytes. EM8_NONE is
    // an atom without a property, so it must not appear.
    listProperties(t, w);
    t.events();

    // Rotation moves values along the list of names.
    XRotateWindowProperties(d, w, std::vector<Atom>{a, b, c}.data(), 3, 1);
    // Each value moves to the next name and the last wraps round: b now holds the string of a, c
    // the shorts of b, and a the six numbers of c.
    t.check("Rotate +1");
    t.events();
    get(t, w, a, 0, 10, false, AnyPropertyType);
    get(t, w, b, 0, 10, false, AnyPropertyType);
    // With three names, -4 is the same as -1, so this undoes the first rotation and each name has
    // its own value again.
    XRotateWindowProperties(d, w, std::vector<Atom>{a, b, c}.data(), 3, -4);
    t.check("Rotate -4");
    // 2 modulo 2 is 0, so nothing moves and no PropertyNotify is due.
    XRotateWindowProperties(d, w, std::vector<Atom>{a, b}.data(), 2, 2);
    t.check("Rotate by the list's length");
    // A repeated name, like the missing property below, is a BadMatch and must leave the values
    // where they were.
    XRotateWindowProperties(d, w, std::vector<Atom>{a, a}.data(), 2, 1);
    t.check("Rotate a repeated name");
    XRotateWindowProperties(d, w, std::vector<Atom>{a, XInternAtom(d, "EM8_NONE", False)}.data(), 2, 1);
    t.check("Rotate a missing property");
    t.events();

    // Deletion, by request and by a complete GetProperty with delete.
    get(t, w, c, 0, 100, true, AnyPropertyType);
    XDeleteProperty(d, w, a);
    t.check("DeleteProperty");
    // Deleting a property that is already gone is no error and sends no event.
    XDeleteProperty(d, w, a);
    t.check("DeleteProperty again");
    // Just b remains: a was deleted by request, and c by the read that reached its end.
    listProperties(t, w);
    t.events();

    // Errors.
    XDeleteProperty(d, w, 0x7fffff);
    t.check("DeleteProperty of a bad atom");
    XChangeProperty(d, w, a, 0x7fffff, 8, PropModeReplace, reinterpret_cast<const unsigned char *>("x"), 1);
    t.check("ChangeProperty of a bad type");
    XChangeProperty(d, 0x7fffff, a, XA_STRING, 8, PropModeReplace, reinterpret_cast<const unsigned char *>("x"), 1);
    t.check("ChangeProperty on a bad window");
    t.atom(0x7fffff);
    t.check("GetAtomName of a bad atom");
    t.events();

    // A window's properties go with it.
    change(t, w, b, XA_STRING, 8, PropModeReplace, {'x'});
    XDestroyWindow(d, w);
    t.check("DestroyWindow");
    // The window no longer exists, so this records a BadWindow and an empty list.
    listProperties(t, w);
}

TEST(XserverProps, PropertiesAndTheirEventsAsOnXvfb) {
    auto both = em8::test::runOnBoth("320x200", propertyScenario);
    if (!both.haveXvfb) GTEST_SKIP() << "Xvfb is not installed\n" << both.xem8;
    EXPECT_EQ(both.xem8, both.xvfb);
    // The comparison only says something if the scenario ran.
    EXPECT_NE(both.xem8.find("  type=STRING format=8 items=8 after=0 [62 104 101 108 108 111 33 63 ]"),
              std::string::npos)
        << both.xem8;
}

TEST(XserverProps, PredefinedAtomsInTheProtocolsOrder) {
    std::string error;
    auto server = em8::test::ServerProcess::start(em8::test::xem8Program(), {"-screen", "0", "64x48"}, error);
    ASSERT_TRUE(server) << error;
    Display *d = XOpenDisplay(server->displayName().c_str());
    ASSERT_NE(d, nullptr);
    for (size_t i = 0; i < std::size(kPredefined); ++i) {
        // Atom 0 is None, so entry i has the value i + 1, from PRIMARY at 1 to WM_TRANSIENT_FOR at
        // 68. Asking only for an existing atom keeps a missing name from being created by the test
        // itself.
        EXPECT_EQ(XInternAtom(d, kPredefined[i], True), i + 1) << kPredefined[i];
        char *name = XGetAtomName(d, static_cast<Atom>(i + 1));
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, kPredefined[i]);
        XFree(name);
    }
    // New atoms follow the predefined ones.
    const Atom fresh = XInternAtom(d, "EM8_FRESH", False);
    EXPECT_GT(fresh, 68u);
    EXPECT_EQ(XInternAtom(d, "EM8_FRESH", True), fresh);
    XCloseDisplay(d);
}

// Asking for another type reports the property's size in bytes, as the
// protocol says, whatever its format (Xvfb reports it in items).
TEST(XserverProps, TypeMismatchReportsTheLengthInBytes) {
    std::string error;
    auto server = em8::test::ServerProcess::start(em8::test::xem8Program(), {"-screen", "0", "64x48"}, error);
    ASSERT_TRUE(server) << error;
    Display *d = XOpenDisplay(server->displayName().c_str());
    ASSERT_NE(d, nullptr);
    const Atom p = XInternAtom(d, "EM8_P", False);
    const short values[] = {1, 2, 3};
    XChangeProperty(d, DefaultRootWindow(d), p, XA_INTEGER, 16, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(values), 3);
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char *data = nullptr;
    // Ten units would cover the whole property, so the zero items come from the type alone. A
    // mismatch is still a successful request: it reports the real type and format, and three
    // 16-bit items give 6 bytes after. The shared scenario tries a mismatch just on an 8-bit
    // property, where bytes and items are the same number.
    ASSERT_EQ(XGetWindowProperty(d, DefaultRootWindow(d), p, 0, 10, False, XA_STRING, &type, &format, &n, &after,
                                 &data),
              Success);
    EXPECT_EQ(type, XA_INTEGER);
    EXPECT_EQ(format, 16);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(after, 6u);
    if (data) XFree(data);
    XCloseDisplay(d);
}

}  // namespace
