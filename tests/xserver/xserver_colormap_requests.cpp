// The colormap and colour requests as Xlib sees them, against Debian's
// Xvfb at depth 8: each case runs the same calls on both servers (a fresh
// connection each, so a case also frees its cells by disconnecting) and
// the transcripts of replies, statuses, errors and events must be equal,
// including which pixels the cells get.
// GoogleTest before Xlib: Xlib's None macro would break it.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "support/server_process.h"
#include "support/xlib_transcript.h"

namespace {

using em8::test::ServerProcess;
using em8::test::XlibTranscript;

// Returns the first visual of a class on screen 0, or null when the server lists none. Freeing the
// info array is fine here because XVisualInfo merely points at a Visual that belongs to the
// Display.
Visual *visualOfClass(Display *dpy, int c_class) {
    XVisualInfo templ{};
    templ.screen = 0;
    templ.c_class = c_class;
    int n = 0;
    XVisualInfo *infos = XGetVisualInfo(dpy, VisualScreenMask | VisualClassMask, &templ, &n);
    Visual *v = n > 0 ? infos[0].visual : nullptr;
    if (infos) XFree(infos);
    return v;
}

// The index is the X.h class number itself, StaticGray 0 up to DirectColor 5, so the array order
// must stay as it is. A number outside that range gives "?".
const char *className(int c_class) {
    static const char *names[] = {"StaticGray", "GrayScale", "StaticColor", "PseudoColor", "TrueColor", "DirectColor"};
    return c_class >= 0 && c_class < 6 ? names[c_class] : "?";
}

// Puts a space before each number, so {75, 76} becomes " 75 76" and an empty list becomes "". That
// is why the callers' formats have no space before their %s.
std::string pixelList(const unsigned long *pixels, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += " " + std::to_string(pixels[i]);
    return s;
}

// XAllocColor overwrites c with the pixel and the colour really granted, so the request is printed
// from the parameters and the result from c. On failure zeros are printed instead of the leftover
// input. Errors are not collected here; callers that want them follow up with t.errors.
void allocColor(XlibTranscript &t, Colormap cmap, const char *label, unsigned short r, unsigned short g,
                unsigned short b) {
    XColor c{};
    c.red = r;
    c.green = g;
    c.blue = b;
    const Status s = XAllocColor(t.display(), cmap, &c);
    t.line("%s: AllocColor %04x %04x %04x -> status %d pixel %lu %04x %04x %04x", label, r, g, b, s,
           s ? c.pixel : 0, s ? c.red : 0, s ? c.green : 0, s ? c.blue : 0);
}

// The fixed arrays limit callers to 32 planes and 256 colours. Each returned pixel can be combined
// with any subset of the masks, so 2 planes and 3 colours take 3 * 4 = 12 cells, though the line
// shows just 3 pixels and 2 masks. Both lists are printed on success alone, as a failed call
// returns nothing to show.
void allocCells(XlibTranscript &t, Colormap cmap, const char *label, bool contig, int planes, int colors) {
    unsigned long masks[32] = {}, pixels[256] = {};
    const Status s = XAllocColorCells(t.display(), cmap, contig, masks, planes, pixels, colors);
    t.line("%s: AllocColorCells contig %d planes %d colors %d -> status %d masks%s pixels%s", label, contig, planes,
           colors, s, s ? pixelList(masks, planes).c_str() : "", s ? pixelList(pixels, colors).c_str() : "");
}

// Like allocCells, but with separate plane counts per primary. On a PseudoColor map 2 colours with
// planes 1, 2, 1 take 2 * 2^4 = 32 cells; on DirectColor the counts apply to each channel on its
// own. The pixel array holds at most 256 colours.
void allocPlanes(XlibTranscript &t, Colormap cmap, const char *label, bool contig, int colors, int r, int g,
                 int b) {
    unsigned long pixels[256] = {}, rm = 0, gm = 0, bm = 0;
    const Status s = XAllocColorPlanes(t.display(), cmap, contig, pixels, colors, r, g, b, &rm, &gm, &bm);
    t.line("%s: AllocColorPlanes contig %d colors %d rgb %d %d %d -> status %d masks %#lx %#lx %#lx pixels%s", label,
           contig, colors, r, g, b, s, s ? rm : 0, s ? gm : 0, s ? bm : 0, s ? pixelList(pixels, colors).c_str() : "");
}

// XQueryColors fills in the components in place, next to the pixel each entry asks about. They
// start at zero so that a refused query, such as pixel 300, still prints fixed values before its
// error is recorded.
void query(XlibTranscript &t, Colormap cmap, const char *label, std::initializer_list<unsigned long> pixels) {
    std::vector<XColor> colours;
    for (unsigned long p : pixels) colours.push_back(XColor{p, 0, 0, 0, 0, 0});
    XQueryColors(t.display(), cmap, colours.data(), static_cast<int>(colours.size()));
    std::string s;
    // Large enough for the longest entry: a space, 20 digits of a 64-bit pixel, "=" and 14
    // characters of colour make 36, plus the terminator.
    char buf[40];
    for (const XColor &c : colours) {
        std::snprintf(buf, sizeof buf, " %lu=%04x,%04x,%04x", c.pixel, c.red, c.green, c.blue);
        s += buf;
    }
    t.line("%s: QueryColors%s", label, s.c_str());
    t.errors(label);
}

// StoreColors has no reply, so the outcome shows through t.errors here and through a later query.
// Components whose flag is missing keep their old value in the cell.
void store(XlibTranscript &t, Colormap cmap, const char *label, unsigned long pixel, unsigned short r,
           unsigned short g, unsigned short b, char flags = DoRed | DoGreen | DoBlue) {
    XColor c{pixel, r, g, b, flags, 0};
    XStoreColor(t.display(), cmap, &c);
    t.errors(label);
}

// Frees the pixel combined with every subset of planes: pixel 8 with planes 0x3 covers 8, 9, 10
// and 11. With the default of 0 it is that single pixel.
void freePixels(XlibTranscript &t, Colormap cmap, const char *label, unsigned long pixel, unsigned long planes = 0) {
    XFreeColors(t.display(), cmap, &pixel, 1, planes);
    t.errors(label);
}

// Every cell of a map in one line (a whole-map digest would hide where).
void queryAll(XlibTranscript &t, Colormap cmap, const char *label) {
    std::vector<XColor> all(256);
    for (unsigned long p = 0; p < 256; ++p) all[p].pixel = p;
    XQueryColors(t.display(), cmap, all.data(), 256);
    std::string s;
    char buf[24];
    for (const XColor &c : all) {
        // Just the high byte of each component is kept, to hold 256 cells on one line. A
        // difference in the low bytes does not show here; query prints the full 16 bits.
        std::snprintf(buf, sizeof buf, " %02x%02x%02x", c.red >> 8, c.green >> 8, c.blue >> 8);
        s += buf;
    }
    t.line("%s: all cells%s", label, s.c_str());
    t.errors(label);
}

// The label given to t.name is what ties later transcript lines to this map, so a new map is named
// before anything else is recorded about it. The id is returned even when the server refuses the
// request, and the refusal is then part of the transcript.
Colormap newColormap(XlibTranscript &t, int c_class, int alloc, const std::string &as) {
    Display *d = t.display();
    Colormap m = XCreateColormap(d, DefaultRootWindow(d), visualOfClass(d, c_class), alloc);
    t.name(m, as);
    t.errors("CreateColormap " + as + " " + className(c_class) + (alloc == AllocAll ? " AllocAll" : " AllocNone"));
    return m;
}

// The name also becomes part of the GoogleTest name through caseName, so it must be unique and
// made of letters, digits or underscores.
struct Case {
    const char *name;
    std::function<void(XlibTranscript &)> run;
};

// Many cases use literal pixel numbers that follow from the allocations before them and from the
// map's starting state. Adding, dropping or reordering a call can make later lines act on a
// different cell than their label says.
const Case kCases[] = {
    {"DefaultMapReadOnlyCells",
     [](XlibTranscript &t) {
         Display *d = t.display();
         const Colormap def = DefaultColormap(d, 0);
         queryAll(t, def, "fresh default map");
         allocColor(t, def, "new colour", 0x1234, 0x5678, 0x9abc);
         allocColor(t, def, "same colour", 0x1234, 0x5678, 0x9abc);
         // 0x12f0, 0x56ff and 0x9a00 share the high bytes 12, 56 and 9a with the colour above and
         // differ in the low ones. The line shows whether the server matches colours at 8 bits per
         // channel.
         allocColor(t, def, "equal in 8 bits", 0x12f0, 0x56ff, 0x9a00);
         allocColor(t, def, "palette red", 0xffff, 0, 0);
         XColor screen{}, exact{};
         Status s = XAllocNamedColor(d, def, "Light Goldenrod", &screen, &exact);
         t.line("AllocNamedColor: status %d pixel %lu %04x %04x %04x exact %04x %04x %04x", s, screen.pixel,
                screen.red, screen.green, screen.blue, exact.red, exact.green, exact.blue);
         // XLookupColor returns the exact colour first and the screen's second, the reverse of
         // XAllocNamedColor, hence the swapped arguments. The odd capitals check that names are
         // matched without regard to case.
         s = XLookupColor(d, def, "NaVy BlUe", &exact, &screen);
         t.line("LookupColor: status %d exact %04x %04x %04x visual %04x %04x %04x", s, exact.red, exact.green,
                exact.blue, screen.red, screen.green, screen.blue);
         s = XAllocNamedColor(d, def, "no such colour", &screen, &exact);
         // Just the status is printed, because screen and exact still hold values from the earlier
         // calls.
         t.line("AllocNamedColor unknown: status %d", s);
         t.errors("unknown name");
         query(t, def, "after", {0, 1, 2, 49, 64, 72, 73, 74, 75});
         freePixels(t, def, "free the server's black", 0);
         freePixels(t, def, "free a free cell", 200);
         freePixels(t, def, "free a pixel past the map", 300);
         query(t, def, "query a pixel past the map", {300});
         store(t, def, "store into a read-only cell", 2, 1, 2, 3);
         store(t, def, "store into a free cell", 200, 1, 2, 3);
         store(t, def, "store past the map", 300, 1, 2, 3);
     }},
    {"DefaultMapWritableCells",
     [](XlibTranscript &t) {
         const Colormap def = DefaultColormap(t.display(), 0);
         allocCells(t, def, "five", false, 0, 5);
         allocCells(t, def, "contiguous planes", true, 2, 3);
         allocCells(t, def, "planes", false, 2, 3);
         allocColor(t, def, "read-only after", 0x1111, 0x2222, 0x3333);
         // Plane mask 0 releases this one pixel while the rest of its group stays allocated. The
         // number depends on the counts requested above, as do 75, 76 and 93 below.
         freePixels(t, def, "free one pixel of a plane group", 92);
         allocCells(t, def, "the freed cell again", false, 0, 1);
         store(t, def, "store", 75, 0x1234, 0xabcd, 0xffff);
         // The 0xffff values for green and blue must have no effect, as DoRed is the sole flag.
         store(t, def, "store red only", 76, 0x8080, 0xffff, 0xffff, DoRed);
         query(t, def, "stored", {75, 76, 93});
         allocCells(t, def, "zero colours", false, 0, 0);
         // allocCells does not collect errors, so the one for a count of zero is picked up here.
         t.errors("zero colours");
     }},
    {"PrivateMapsPreferTheDefaultMapsPixels",
     [](XlibTranscript &t) {
         Colormap m = newColormap(t, PseudoColor, AllocNone, "private");
         allocColor(t, m, "a palette gray", 0x8000, 0x8000, 0x8000);
         allocColor(t, m, "not in the palette", 0x1234, 0x5678, 0x9abc);
         allocCells(t, m, "three", false, 0, 3);
         allocCells(t, m, "contiguous planes", true, 3, 2);
         allocPlanes(t, m, "contiguous planes", true, 2, 1, 2, 1);
         allocPlanes(t, m, "planes", false, 2, 1, 1, 1);
         // If everything above succeeded, 2 + 3 + 2 * 8 + 2 * 16 + 2 * 8 = 69 cells are taken and
         // 187 are left, so 250 cannot fit. Such a request is refused as a whole.
         allocCells(t, m, "more than are free", false, 0, 250);
         allocColor(t, m, "palette red", 0xffff, 0, 0);
         freePixels(t, m, "free with planes", 8, 0x3);
         // The free above names four cells, 8 to 11, and this asks for five, so at least one has
         // to come from elsewhere.
         allocCells(t, m, "the freed cells again", false, 0, 5);
         // Only the read-only cell: writable cells nobody stored into hold
         // whatever the server left there.
         query(t, m, "after", {0});
         Display *d = t.display();
         XInstallColormap(d, m);
         int n = 0;
         // Requests on one connection are handled in order, so this list already reflects the
         // install without an XSync.
         Colormap *list = XListInstalledColormaps(d, DefaultRootWindow(d), &n);
         t.line("installed: %d %s", n, n ? t.id(list[0]).c_str() : "");
         XFree(list);
         XUninstallColormap(d, m);
         list = XListInstalledColormaps(d, DefaultRootWindow(d), &n);
         t.line("after uninstall: %d %s", n, n ? t.id(list[0]).c_str() : "");
         XFree(list);
         t.errors("install");
     }},
    {"EveryVisualClass",
     [](XlibTranscript &t) {
         for (int c_class : {StaticGray, GrayScale, StaticColor, PseudoColor, TrueColor, DirectColor}) {
             const std::string name = className(c_class);
             Colormap m = newColormap(t, c_class, AllocNone, name);
             queryAll(t, m, name.c_str());
             allocColor(t, m, name.c_str(), 0x1234, 0x5678, 0x9abc);
             // The repeat shows whether a second request for the same colour gets the same pixel.
             allocColor(t, m, name.c_str(), 0x1234, 0x5678, 0x9abc);
             allocColor(t, m, name.c_str(), 0xffff, 0, 0);
             XColor exact{}, shown{};
             const Status s = XLookupColor(t.display(), m, "sky blue", &exact, &shown);
             t.line("%s: LookupColor status %d visual %04x %04x %04x", name.c_str(), s, shown.red, shown.green,
                    shown.blue);
             allocCells(t, m, name.c_str(), false, 0, 2);
             allocPlanes(t, m, name.c_str(), false, 1, 1, 1, 1);
             store(t, m, (name + " store red").c_str(), 5, 0xffff, 0, 0);
             store(t, m, (name + " store red only").c_str(), 5, 0x1234, 0, 0, DoRed);
             query(t, m, name.c_str(), {0, 5, 73, 146});
             // The protocol allows AllocAll just for the classes with writable cells: GrayScale,
             // PseudoColor and DirectColor. For the static ones the BadMatch error is what gets
             // compared.
             newColormap(t, c_class, AllocAll, name + "-all");
         }
     }},
    {"AllocAllAndCopyColormapAndFree",
     [](XlibTranscript &t) {
         Display *d = t.display();
         Colormap all = newColormap(t, PseudoColor, AllocAll, "all");
         // AllocAll hands every cell to the client as writable, so neither a shared colour nor a
         // private cell can be had from this map, and its cells cannot be released one by one.
         allocColor(t, all, "full map", 1, 2, 3);
         allocCells(t, all, "full map", false, 0, 1);
         freePixels(t, all, "free in an AllocAll map", 5);
         store(t, all, "store", 7, 0x7777, 0x8888, 0x9999);
         // The copy takes over this client's allocations with their pixel numbers and colours, and
         // the source map gives them up. The source stays a valid map, which is why it can be
         // allocated from again below.
         Colormap copyAll = XCopyColormapAndFree(d, all);
         t.name(copyAll, "copyOfAll");
         t.errors("copy AllocAll");
         query(t, copyAll, "copy", {6, 7});
         allocCells(t, all, "the old map is free", false, 0, 2);

         Colormap m = newColormap(t, PseudoColor, AllocNone, "m");
         allocColor(t, m, "read-only", 0x1111, 0x2222, 0x3333);
         allocCells(t, m, "writable", false, 0, 2);
         store(t, m, "store", 2, 0x4444, 0x5555, 0x6666);
         Colormap copy = XCopyColormapAndFree(d, m);
         t.name(copy, "copy");
         t.errors("copy");
         // Querying both maps at the same pixels shows what moved and what the old map still
         // displays once its cells are released.
         query(t, copy, "copy", {0, 1, 2});
         query(t, m, "old", {0, 1, 2});
         store(t, copy, "store read-only in the copy", 0, 1, 2, 3);
         store(t, copy, "store writable in the copy", 1, 1, 2, 3);
         store(t, m, "store in the old map", 1, 1, 2, 3);
         allocCells(t, m, "the old map's cells are free", false, 0, 3);
     }},
    {"DirectColorChannels",
     [](XlibTranscript &t) {
         Colormap m = newColormap(t, DirectColor, AllocNone, "direct");
         allocColor(t, m, "read-only", 0x1234, 0x5678, 0x9abc);
         // In a DirectColor map a pixel is made of separate red, green and blue indices. The red
         // value repeats the one above, so that channel can share an entry while green and blue
         // need new ones.
         allocColor(t, m, "sharing red", 0x1234, 0x1111, 0x2222);
         allocPlanes(t, m, "planes", false, 2, 1, 1, 1);
         allocPlanes(t, m, "more planes", true, 1, 2, 1, 0);
         allocCells(t, m, "cells", false, 1, 1);
         store(t, m, "store", 1, 0xabcd, 0x1234, 0x5678);
         store(t, m, "store green only", 0x08, 0, 0xffff, 0, DoGreen);
         query(t, m, "after", {0, 1, 8, 9, 0x40, 0x49, 146});
         // 0x49 is 0x40 | 0x08 | 0x01, so this covers the eight combinations of those bits with
         // pixel 0, from 0 up to 0x49.
         freePixels(t, m, "free the planes", 0, 0x49);
         freePixels(t, m, "free the read-only one", 0x49);
         allocCells(t, m, "cells again", false, 0, 2);
     }},
    {"ErrorsNameTheirValues",
     [](XlibTranscript &t) {
         Display *d = t.display();
         XFreeColormap(d, DefaultColormap(d, 0));
         t.errors("free the default map");
         XFreeColormap(d, 0x1234);
         t.errors("free no colormap");
         XInstallColormap(d, 0x1234);
         t.errors("install no colormap");
         Colormap m = newColormap(t, PseudoColor, AllocNone, "m");
         allocPlanes(t, m, "zero colours", false, 0, 1, 1, 1);
         t.errors("zero colours");
         // A depth of 8 uses bits 0 to 7; 0x100 is bit 8, the first one outside.
         freePixels(t, m, "plane mask past the depth", 0, 0x100);
         allocColor(t, m, "read-only", 0x1111, 0x2222, 0x3333);
         XStoreNamedColor(d, m, "no such colour", 0, DoRed | DoGreen | DoBlue);
         t.errors("store an unknown name");
         XStoreNamedColor(d, m, "red", 0, DoRed | DoGreen | DoBlue);
         t.errors("store a name into a read-only cell");
         unsigned long cell = 0, masks[1];
         // With 0 planes no mask is written, but Xlib still takes an array. The pixel goes into
         // cell, which the named store and the query below both use.
         XAllocColorCells(d, m, False, masks, 0, &cell, 1);
         XStoreNamedColor(d, m, "ForestGreen", cell, DoGreen | DoBlue);
         t.errors("store a name");
         query(t, m, "named", {cell});
     }},
    {"ColormapNotifyOnInstallAndFree",
     [](XlibTranscript &t) {
         Display *d = t.display();
         Colormap m = newColormap(t, PseudoColor, AllocNone, "m");
         XSetWindowAttributes a{};
         a.colormap = m;
         Window w = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, CopyFromParent, InputOutput,
                                  CopyFromParent, CWColormap, &a);
         t.name(w, "w");
         XSelectInput(d, w, ColormapChangeMask);
         // XCreateSimpleWindow inherits the parent's colormap, so this child also uses m and can
         // be notified along with w.
         Window inside = XCreateSimpleWindow(d, w, 0, 0, 5, 5, 0, 0, 0);
         t.name(inside, "inside");
         XSelectInput(d, inside, ColormapChangeMask);
         // Records whatever the setup produced, to keep it apart from the events of the first
         // install.
         t.events("windows");
         XInstallColormap(d, m);
         t.events("install");
         XInstallColormap(d, m);
         t.events("install again");
         XUninstallColormap(d, m);
         t.events("uninstall");
         XInstallColormap(d, m);
         // No events are taken between the install and the free, so those of both requests appear
         // under "free".
         XFreeColormap(d, m);
         t.events("free");
         XWindowAttributes wa{};
         XGetWindowAttributes(d, w, &wa);
         t.line("colormap after free: %s", t.id(wa.colormap).c_str());
         XGetWindowAttributes(d, inside, &wa);
         t.line("colormap inside after free: %s", t.id(wa.colormap).c_str());
     }},
};

// Both servers start once and are shared by the cases, while transcriptOn opens a new connection
// per run. State a case leaves in a server beyond its connection would therefore reach the next
// one.
class ColormapRequests : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() {
        std::string error;
        xem8_ = ServerProcess::start(em8::test::xem8Program(), {"-screen", "0", "640x480"}, error).release();
        // Without Xvfb the pointer stays null and the test skips itself. Depth 8 is requested
        // explicitly so that both servers hand out 256-cell maps.
        if (!em8::test::xvfbProgram().empty())
            xvfb_ = ServerProcess::start(em8::test::xvfbProgram(), {"-screen", "0", "640x480x8", "-nolisten", "tcp"},
                                         error)
                        .release();
    }
    static void TearDownTestSuite() {
        delete xem8_;
        delete xvfb_;
        xem8_ = xvfb_ = nullptr;
    }
    static std::vector<std::string> transcriptOn(ServerProcess &server, const Case &c) {
        Display *dpy = XOpenDisplay(server.displayName().c_str());
        // A failed connection becomes a transcript line, so it shows up as a mismatch against the
        // server that did answer.
        if (!dpy) return {"cannot connect"};
        XlibTranscript t(dpy);
        c.run(t);
        // Collects errors that a case has not asked for itself, so they cannot go unnoticed.
        t.errors("end");
        return t.lines();
    }
    static ServerProcess *xem8_;
    static ServerProcess *xvfb_;
};
ServerProcess *ColormapRequests::xem8_ = nullptr;
ServerProcess *ColormapRequests::xvfb_ = nullptr;

TEST_P(ColormapRequests, AsDebiansXvfbAnswers) {
    ASSERT_NE(xem8_, nullptr);
    if (!xvfb_) GTEST_SKIP() << "Xvfb is not installed";
    const std::vector<std::string> want = transcriptOn(*xvfb_, GetParam());
    const std::vector<std::string> got = transcriptOn(*xem8_, GetParam());
    auto at = [](const std::vector<std::string> &lines, size_t i) { return i < lines.size() ? lines[i] : "(none)"; };
    // Runs to the end of the longer transcript, with "(none)" standing in for the shorter one, so
    // missing and extra lines both fail. EXPECT keeps going, and one extra line early on shifts
    // the rest and makes them differ too.
    for (size_t i = 0; i < std::max(got.size(), want.size()); ++i) EXPECT_EQ(at(got, i), at(want, i)) << "line " << i;
    EXPECT_TRUE(xem8_->alive());
}

std::string caseName(const ::testing::TestParamInfo<Case> &c) { return c.param.name; }
// Turns each case into a test of its own that can be filtered by name, for example
// Cases/ColormapRequests.AsDebiansXvfbAnswers/DirectColorChannels.
INSTANTIATE_TEST_SUITE_P(Cases, ColormapRequests, ::testing::ValuesIn(kCases), caseName);

}  // namespace
