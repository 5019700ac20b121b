// Core fonts on Xem8 and on Debian's Xvfb at depth 8, given the same font
// path and the same Xlib calls: a font closed while GCs hold it keeps
// drawing (the pixels compared through GetImage), glyph cursors from the
// cursor font, hostile names, and font paths with directories that do not
// exist or hold a corrupt font file.  Errors are compared by code and
// request; both servers must still serve afterwards.
// GoogleTest before Xlib: Xlib's None macro would break it.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/server_process.h"
#include "xvfb/font_reference.h"

namespace {

using em8::test::ServerProcess;

const std::string kMisc = "/usr/share/fonts/X11/misc";

std::vector<std::string> *caught = nullptr;

int recordError(Display *, XErrorEvent *e) {
    std::ostringstream s;
    s << "error " << int(e->error_code) << " in request " << int(e->request_code);
    if (caught) caught->push_back(s.str());
    return 0;
}

// What a step did on one server: its errors, then what it chose to report.
using Step = std::function<void(Display *, std::vector<std::string> &)>;

struct Server {
    std::unique_ptr<ServerProcess> process;
    Display *dpy = nullptr;
};

Server startServer(const std::string &program, std::vector<std::string> args) {
    Server s;
    std::string error;
    s.process = ServerProcess::start(program, args, error);
    if (!s.process) return s;
    s.dpy = XOpenDisplay(s.process->displayName().c_str());
    return s;
}

// Runs a step on a display and returns what it saw, errors first.
std::vector<std::string> observe(Display *dpy, const Step &step) {
    std::vector<std::string> errors, seen;
    caught = &errors;
    step(dpy, seen);
    XSync(dpy, False);
    caught = nullptr;
    errors.insert(errors.end(), seen.begin(), seen.end());
    return errors;
}

// The names a listing gave, less those only one server has: the scalable
// names Xvfb makes of bitmap fonts and both servers' built-in fonts.
std::set<std::string> comparableNames(Display *dpy, const char *pattern) {
    int count = 0;
    char **names = XListFonts(dpy, pattern, 100000, &count);
    std::set<std::string> out;
    for (int i = 0; i < count; ++i) {
        std::string n = names[i];
        if (!em8::test::scalableName(n) && n.find("-builtin-") == std::string::npos) out.insert(n);
    }
    if (names) XFreeFontNames(names);
    return out;
}

std::vector<std::string> fontPath(Display *dpy) {
    int count = 0;
    char **path = XGetFontPath(dpy, &count);
    std::vector<std::string> out(path, path + count);
    if (path) XFreeFontPath(path);
    return out;
}

class FontsVsXvfb : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::vector<std::string> args{"-screen", "0", "320x240", "-noreset", "-fp", kMisc + ",built-ins"};
        xem8_ = new Server(startServer(em8::test::xem8Program(), args));
        // Without RENDER, as Xem8: Xlib then makes font cursors from glyphs on both.
        std::vector<std::string> xvfbArgs{"-screen", "0", "320x240x8", "-noreset", "-nolisten", "tcp", "-extension", "RENDER",
                                          "-fp", kMisc + ",built-ins"};
        if (!em8::test::xvfbProgram().empty()) xvfb_ = new Server(startServer(em8::test::xvfbProgram(), xvfbArgs));
        XSetErrorHandler(recordError);
    }
    static void TearDownTestSuite() {
        for (Server *s : {xem8_, xvfb_}) {
            if (s && s->dpy) XCloseDisplay(s->dpy);
            delete s;
        }
        xem8_ = xvfb_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(xem8_ && xem8_->dpy) << "Xem8 did not start";
        if (!xvfb_ || !xvfb_->dpy) GTEST_SKIP() << "Xvfb is not installed";
    }

    // The step on both servers: what Xem8 saw must be what Xvfb saw, and
    // both must answer afterwards.
    static void expectSame(const Step &step) {
        std::vector<std::string> theirs = observe(xvfb_->dpy, step);
        std::vector<std::string> mine = observe(xem8_->dpy, step);
        EXPECT_EQ(mine, theirs);
        for (Server *s : {xem8_, xvfb_}) {
            EXPECT_TRUE(s->process->alive());
            XFontStruct *fixed = XLoadQueryFont(s->dpy, "fixed");
            EXPECT_NE(fixed, nullptr) << "the server still serves";
            if (fixed) XFreeFont(s->dpy, fixed);
        }
    }

    static Server *xem8_, *xvfb_;
};

Server *FontsVsXvfb::xem8_ = nullptr;
Server *FontsVsXvfb::xvfb_ = nullptr;

// The pixels of a depth-8 pixmap, row by row, one character per pixel
// value class ('#' foreground, '.' anything else).
std::string pixelsOf(Display *dpy, Pixmap p, int w, int h) {
    XImage *img = XGetImage(dpy, p, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    std::string out;
    for (int y = 0; img && y < h; ++y) {
        for (int x = 0; x < w; ++x) out += XGetPixel(img, x, y) == 1 ? '#' : '.';
        out += '\n';
    }
    if (img) XDestroyImage(img);
    return out;
}

// The protocol frees a font when no longer referenced: GCs that hold a
// font whose id was closed keep drawing with it, through ChangeGC,
// CopyGC and a PolyText font shift alike; the GC answers QueryFont with it.
TEST_F(FontsVsXvfb, AClosedFontKeepsDrawingInTheGCsThatHoldIt) {
    expectSame([](Display *dpy, std::vector<std::string> &seen) {
        constexpr int w = 240, h = 90;
        Window root = DefaultRootWindow(dpy);
        Pixmap canvas = XCreatePixmap(dpy, root, w, h, 8);
        GC gc = XCreateGC(dpy, canvas, 0, nullptr);
        XSetForeground(dpy, gc, 0);
        XFillRectangle(dpy, canvas, gc, 0, 0, w, h);
        XSetForeground(dpy, gc, 1);
        Font big = XLoadFont(dpy, "10x20");
        XSetFont(dpy, gc, big);
        XUnloadFont(dpy, big);
        XDrawString(dpy, canvas, gc, 2, 18, "Hello, gj", 9);
        GC copy = XCreateGC(dpy, canvas, 0, nullptr);
        XCopyGC(dpy, gc, GCFont | GCForeground, copy);
        XFreeGC(dpy, gc);
        XDrawImageString(dpy, canvas, copy, 2, 40, "copied", 6);
        Font bold = XLoadFont(dpy, "9x15bold");
        XTextItem items[] = {{const_cast<char *>("ab"), 2, 0, None}, {const_cast<char *>("cd"), 2, 4, bold}};
        XDrawText(dpy, canvas, copy, 2, 62, items, 2);
        XUnloadFont(dpy, bold);
        XDrawString(dpy, canvas, copy, 2, 84, "still bold", 10);
        XFontStruct *held = XQueryFont(dpy, XGContextFromGC(copy));
        seen.push_back("the GC's font: ascent " + std::to_string(held ? held->ascent : -1) + " width " +
                       std::to_string(held ? held->max_bounds.width : -1));
        if (held) XFreeFontInfo(nullptr, held, 1);
        XUnloadFont(dpy, big);  // the id is gone: BadFont
        XSync(dpy, False);
        seen.push_back(pixelsOf(dpy, canvas, w, h));
        XFreeGC(dpy, copy);
        XFreePixmap(dpy, canvas);
    });
}

// Cursors from the cursor font's glyphs (the shapes xsetroot -cursor_name
// and xterm ask for); a glyph the font lacks is BadValue, a bad font BadFont.
TEST_F(FontsVsXvfb, GlyphCursorsComeFromTheCursorFont) {
    expectSame([](Display *dpy, std::vector<std::string> &seen) {
        for (unsigned shape : {XC_left_ptr, XC_xterm, XC_watch, XC_X_cursor, XC_crosshair}) {
            Cursor c = XCreateFontCursor(dpy, shape);
            XSync(dpy, False);
            seen.push_back("shape " + std::to_string(shape) + (c ? " made" : " none"));
            XDefineCursor(dpy, DefaultRootWindow(dpy), c);
            XFreeCursor(dpy, c);
        }
        Font cursorFont = XLoadFont(dpy, "cursor");
        XColor black{}, white{};
        white.red = white.green = white.blue = 0xffff;
        XFreeCursor(dpy, XCreateGlyphCursor(dpy, cursorFont, cursorFont, 200, 201, &black, &white));
        XSync(dpy, False);
        XFreeCursor(dpy, XCreateGlyphCursor(dpy, cursorFont, None, XC_left_ptr, 0, &black, &white));
        XSync(dpy, False);
        XFreeCursor(dpy, XCreateGlyphCursor(dpy, cursorFont + 77, None, XC_left_ptr, 0, &black, &white));
        XSync(dpy, False);
        XUnloadFont(dpy, cursorFont);
    });
}

// Names no font has, patterns that match everything, bytes past ASCII: the
// protocol's errors, and the listings as the font path has them.
TEST_F(FontsVsXvfb, HostileNamesAreTheProtocolsErrors) {
    const std::string names[] = {
        std::string(4096, 'a'),
        std::string(4096, '*'),
        "*",
        std::string(2000, '-') + "fixed",
        "-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*",
        "\xe9\xff\xfe-latin-1",
        "FiXeD",
        "?",
        "",
    };
    for (const std::string &name : names) {
        SCOPED_TRACE(name.substr(0, 40));
        expectSame([&](Display *dpy, std::vector<std::string> &seen) {
            Font f = XLoadFont(dpy, name.c_str());
            XSync(dpy, False);
            XFontStruct *info = XQueryFont(dpy, f);
            seen.push_back(info ? "opened, ascent " + std::to_string(info->ascent) : "not opened");
            if (info) XFreeFontInfo(nullptr, info, 1);
            XUnloadFont(dpy, f);
            XSync(dpy, False);
        });
        std::set<std::string> mine = comparableNames(xem8_->dpy, name.c_str());
        std::set<std::string> theirs = comparableNames(xvfb_->dpy, name.c_str());
        std::vector<std::string> onlyOne;
        std::set_symmetric_difference(mine.begin(), mine.end(), theirs.begin(), theirs.end(),
                                      std::back_inserter(onlyOne));
        EXPECT_EQ(onlyOne, std::vector<std::string>{}) << "names listed by one server of " << mine.size();
    }
}

// A font directory of the test's own: a good font beside files that are no
// fonts (random bytes, a gzip stream of nothing, a cut-off file) and a name
// whose file is missing.
class FontDirectoryFixture {
public:
    FontDirectoryFixture() {
        dir_ = std::filesystem::temp_directory_path() / ("xem8-fonts-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        std::filesystem::copy_file(kMisc + "/6x13-ISO8859-1.pcf.gz", dir_ / "good.pcf.gz",
                                   std::filesystem::copy_options::overwrite_existing);
        write("noise.pcf", std::string(3000, '\x5a'));
        write("empty.pcf.gz", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00", 20));
        std::ifstream in(kMisc + "/10x20-ISO8859-1.pcf.gz", std::ios::binary);
        std::string whole((std::istreambuf_iterator<char>(in)), {});
        write("cut.pcf.gz", whole.substr(0, 600));
        write("fonts.dir",
              "5\n"
              "good.pcf.gz -test-good-medium-r-normal--13-120-75-75-c-60-iso8859-1\n"
              "noise.pcf -test-noise-medium-r-normal--13-120-75-75-c-60-iso8859-1\n"
              "empty.pcf.gz -test-empty-medium-r-normal--13-120-75-75-c-60-iso8859-1\n"
              "cut.pcf.gz -test-cut-medium-r-normal--20-200-75-75-c-100-iso8859-1\n"
              "gone.pcf -test-gone-medium-r-normal--13-120-75-75-c-60-iso8859-1\n");
    }
    ~FontDirectoryFixture() { std::filesystem::remove_all(dir_); }
    std::string path() const { return dir_.string(); }

private:
    void write(const char *name, const std::string &bytes) { std::ofstream(dir_ / name, std::ios::binary) << bytes; }
    std::filesystem::path dir_;
};

TEST_F(FontsVsXvfb, FontPathsOfMissingDirectoriesAndCorruptFiles) {
    FontDirectoryFixture fixture;
    const std::string dir = fixture.path();
    expectSame([&](Display *dpy, std::vector<std::string> &seen) {
        const std::vector<std::string> before = fontPath(dpy);
        char missing[] = "/nonexistent/fonts";
        char *bad[] = {missing};
        XSetFontPath(dpy, bad, 1);
        XSync(dpy, False);
        seen.push_back(fontPath(dpy) == before ? "path kept" : "path changed");

        std::string element = dir;
        char *mine[] = {element.data()};
        XSetFontPath(dpy, mine, 1);
        XSync(dpy, False);
        for (const char *name : {"-test-good-*", "-test-noise-*", "-test-empty-*", "-test-cut-*", "-test-gone-*"}) {
            XFontStruct *f = XLoadQueryFont(dpy, name);
            seen.push_back(std::string(name) + (f ? " opens" : " does not open"));
            if (f) XFreeFont(dpy, f);
            Font id = XLoadFont(dpy, name);
            XSync(dpy, False);
            XUnloadFont(dpy, id);
            XSync(dpy, False);
        }
        for (const std::string &n : comparableNames(dpy, "*")) seen.push_back("listed " + n);
        int count = 0;
        XFontStruct *infos = nullptr;
        char **named = XListFontsWithInfo(dpy, "-test-*", 100, &count, &infos);
        std::set<std::string> withInfo;
        // Xvfb lists the empty file with information on some runs and
        // not on others: that one is not compared.
        for (int i = 0; i < count; ++i)
            if (!em8::test::scalableName(named[i]) && !std::string(named[i]).starts_with("-test-empty-"))
                withInfo.insert(named[i]);
        for (const std::string &n : withInfo) seen.push_back("listed with its information " + n);
        if (named) XFreeFontInfo(named, infos, count);

        XSetFontPath(dpy, nullptr, 0);  // the default path
        XSync(dpy, False);
        char *restore[] = {const_cast<char *>(kMisc.c_str()), const_cast<char *>("built-ins")};
        XSetFontPath(dpy, restore, 2);
        XSync(dpy, False);
        seen.push_back(fontPath(dpy) == before ? "path restored" : "path not restored");
    });
}

// -fp on the command line: elements that are no font directories are left
// out and the built-in fonts come last, as Xvfb does.
TEST_F(FontsVsXvfb, CommandLineFontPathsLeaveOutWhatIsNoDirectory) {
    const std::string paths[] = {"/nonexistent/a," + kMisc + ",/nonexistent/b", "/nonexistent/only"};
    for (const std::string &fp : paths) {
        SCOPED_TRACE(fp);
        Server mine = startServer(em8::test::xem8Program(), {"-screen", "0", "64x48", "-fp", fp});
        Server theirs =
            startServer(em8::test::xvfbProgram(), {"-screen", "0", "64x48x8", "-nolisten", "tcp", "-fp", fp});
        ASSERT_TRUE(mine.dpy && theirs.dpy);
        EXPECT_EQ(fontPath(mine.dpy), fontPath(theirs.dpy));
        for (Server *s : {&mine, &theirs}) {
            XFontStruct *f = XLoadQueryFont(s->dpy, "fixed");
            EXPECT_NE(f, nullptr) << "fixed opens from the built-in fonts";
            if (f) XFreeFont(s->dpy, f);
            XCloseDisplay(s->dpy);
        }
    }
}

}  // namespace
