// The drawing routines against a real 8-bit server: every case of the shape
// table is drawn on `Xvfb -screen 0 WxHx8` (into a depth-8 pixmap, read
// back with XGetImage) and on our screen's frame buffer, and the two are
// compared byte for byte.  The figures per kind of request (pixels
// touched, pixels differing) are printed.  Without Xvfb the test is
// skipped, except in CI, where its absence is a failure.
//
// EM8_XVFB_CASE=n prints case n of the table: both pictures and where
// they differ.  EM8_VERBOSE=1 lists every case that differs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>

#include "support/server_fixture.h"
#include "xvfb/shape_table.h"
#include "xvfb/xvfb_screen.h"

namespace em8::test {
namespace {

// The same size serves the shape table, the Xvfb screen and our screen, so index y * W + x means
// the same pixel in both pictures.
constexpr int W = kTableWidth, H = kTableHeight;

// Pixels that still differ per kind, as measured; a kind not named here is
// pixel-exact.  Lower a figure when the drawing gets closer; never raise it.
const std::map<std::string, long> kAllowedDifferences = {
    {"wide arc", 1},   {"wide dash", 4}, {"dashed arc", 7},
};

// Sums over the cases of one kind. They are printed at the end of its test, and differing is held
// against the allowance.
struct Figures {
    long touched = 0, differing = 0;
    int cases = 0, casesDiffering = 0;
};

// Each parameter is one kind of request, and its test runs the table's cases of that kind. The
// table and the Xvfb connection are shared by the suite, while our server and the GC are made anew
// for each test.
class AgainstXvfb : public ServerFixture, public ::testing::WithParamInterface<std::string> {
protected:
    static void SetUpTestSuite() {
        // The table is built and Xvfb set up once here, not per kind. Both live behind pointers so
        // that TearDownTestSuite decides when they end.
        table_ = new std::vector<ShapeCase>(shapeTable());
        xvfb_ = new XvfbScreen(W, H);
    }
    static void TearDownTestSuite() {
        delete xvfb_;
        delete table_;
        xvfb_ = nullptr;
        table_ = nullptr;
    }
    server::ScreenConfig screenConfig() const override { return {W, H, 0}; }

    void SetUp() override {
        // This check comes before the base SetUp, so a skipped or failed test has neither a server
        // fixture nor a GC set up.
        if (!xvfb_->ok()) {
            if (std::getenv("CI")) FAIL() << xvfb_->why();
            GTEST_SKIP() << xvfb_->why();
        }
        ServerFixture::SetUp();
        gc = makeGC(rootDrawable());
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp skipped or failed, so gc may still be null. It
        // is freed before the base fixture is torn down.
        if (gc) server::FreeGC(gc);
        gc = nullptr;
        ServerFixture::TearDown();
    }

    std::vector<uint8_t> drawHere(const ShapeCase &c);
    void drawRequest(const DrawRequest &r);

    static std::vector<ShapeCase> *table_;
    static XvfbScreen *xvfb_;
    GCPtr gc = nullptr;
};

std::vector<ShapeCase> *AgainstXvfb::table_ = nullptr;
XvfbScreen *AgainstXvfb::xvfb_ = nullptr;

std::vector<DDXPointRec> pointsOf(const std::vector<int> &v) {
    std::vector<DDXPointRec> out;
    // Values are taken in pairs, and an odd one at the end is dropped: five values give two
    // points.
    for (std::size_t i = 0; i + 1 < v.size(); i += 2)
        out.push_back({int16_t(v[i]), int16_t(v[i + 1])});
    return out;
}

// One GC serves each request of a test, so the eleven fields are set every time. A field left out
// would keep its value from the request before, and the picture would depend on the order of
// cases.
void AgainstXvfb::drawRequest(const DrawRequest &r) {
    server::GCValues v;
    v.function = r.function;
    v.foreground = r.foreground;
    v.background = r.background;
    v.lineWidth = r.lineWidth;
    v.lineStyle = r.lineStyle;
    v.capStyle = r.capStyle;
    v.joinStyle = r.joinStyle;
    v.fillRule = r.fillRule;
    v.arcMode = r.arcMode;
    v.dashOffset = r.dashOffset;
    v.dashes = r.dashes;
    // Fields take effect through their mask bits. A field added to the values above needs its bit
    // here too, or the GC keeps the old setting.
    ASSERT_TRUE(server::ChangeGC(gc,
                                 GCFunction | GCForeground | GCBackground | GCLineWidth |
                                     GCLineStyle | GCCapStyle | GCJoinStyle | GCFillRule |
                                     GCArcMode | GCDashOffset | GCDashList,
                                 v));
    DrawablePtr d = rootDrawable();
    // Validation has to follow ChangeGC and precede the calls through gc->ops, because it is what
    // brings the drawing functions in line with the new state.
    server::ValidateGC(d, gc);
    const std::vector<int> &n = r.values;
    switch (r.kind) {
    case DrawRequest::Kind::polyline: {
        std::vector<DDXPointRec> pts = pointsOf(n);
        gc->ops->Polylines(d, gc, r.coordMode, int(pts.size()), pts.data());
        break;
    }
    case DrawRequest::Kind::polygon: {
        std::vector<DDXPointRec> pts = pointsOf(n);
        gc->ops->FillPolygon(d, gc, r.shape, r.coordMode, int(pts.size()), pts.data());
        break;
    }
    case DrawRequest::Kind::segments: {
        std::vector<xSegment> segs;
        // Four values make a segment: x1, y1, x2, y2. The bound i + 3 leaves out an incomplete
        // group at the end.
        for (std::size_t i = 0; i + 3 < n.size(); i += 4)
            segs.push_back({int16_t(n[i]), int16_t(n[i + 1]), int16_t(n[i + 2]), int16_t(n[i + 3])});
        gc->ops->PolySegment(d, gc, int(segs.size()), segs.data());
        break;
    }
    case DrawRequest::Kind::arcs:
    // Outlined and filled arcs use the same six values: x, y, width, height, start angle and
    // extent. Sizes are unsigned, while angles are signed and count 64ths of a degree, as in the X
    // protocol.
    case DrawRequest::Kind::fillArcs: {
        std::vector<xArc> arcs;
        for (std::size_t i = 0; i + 5 < n.size(); i += 6)
            arcs.push_back({int16_t(n[i]), int16_t(n[i + 1]), uint16_t(n[i + 2]), uint16_t(n[i + 3]),
                            int16_t(n[i + 4]), int16_t(n[i + 5])});
        if (r.kind == DrawRequest::Kind::arcs)
            gc->ops->PolyArc(d, gc, int(arcs.size()), arcs.data());
        else
            gc->ops->PolyFillArc(d, gc, int(arcs.size()), arcs.data());
        break;
    }
    }
}

std::vector<uint8_t> AgainstXvfb::drawHere(const ShapeCase &c) {
    PixmapPtr fb = server::FrameBuffer(screen);
    auto *bytes = static_cast<uint8_t *>(fb->devPrivate);
    // Each case starts on zeros, the value that later counts as untouched. Rows are found through
    // devKind because it may be larger than W, and just the W visible bytes are cleared.
    for (int y = 0; y < H; ++y) std::fill_n(bytes + std::size_t(y) * std::size_t(fb->devKind), W, 0);
    // The requests of a case draw over one another in order, so functions that combine with
    // existing pixels depend on this sequence.
    for (const DrawRequest &r : c.requests) drawRequest(r);
    std::vector<uint8_t> out(std::size_t(W) * H);
    // The copy is packed to W bytes a row without padding, so it can be compared by index with the
    // picture from Xvfb.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) out[std::size_t(y) * W + std::size_t(x)] = server::FrameBufferPixel(screen, x, y);
    return out;
}

// Both pictures and their difference, cropped to where anything is drawn.
void printCase(std::size_t index, const ShapeCase &c, const std::vector<uint8_t> &real,
               const std::vector<uint8_t> &ours) {
    // The box starts inside out. If neither picture has a nonzero pixel, y1 stays at H and y2 at
    // -1, and the row loop below prints nothing.
    int x1 = W, y1 = H, x2 = -1, y2 = -1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (real[std::size_t(y) * W + std::size_t(x)] || ours[std::size_t(y) * W + std::size_t(x)])
                x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
    // The label comes from the first request, so a case must have at least one.
    std::cout << "case " << index << " (" << c.kind << "): " << c.requests.front().label << "\n";
    for (const DrawRequest &r : c.requests) {
        std::cout << "  values";
        for (int v : r.values) std::cout << " " << v;
        std::cout << "; function " << r.function << " width " << r.lineWidth << " style " << r.lineStyle
                  << " cap " << r.capStyle << " join " << r.joinStyle << " dashes";
        for (int d : r.dashes) std::cout << " " << d;
        std::cout << " offset " << r.dashOffset << "\n";
    }
    std::cout << "  differing:";
    int shown = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            std::size_t i = std::size_t(y) * W + std::size_t(x);
            // The counter moves just on differing pixels, because && stops before it on equal
            // ones. The first 24 are printed, row by row.
            if (real[i] != ours[i] && shown++ < 24)
                std::cout << " (" << x << "," << y << ") real " << int(real[i]) << " ours " << int(ours[i]) << ";";
        }
    std::cout << "\n";
    std::cout << "  x from " << x1 << ", y from " << y1 << "; real | ours | diff (+ ours only, - real only, * values)\n";
    for (int y = y1; y <= y2; ++y) {
        std::string a, b, d;
        for (int x = x1; x <= x2; ++x) {
            uint8_t r = real[std::size_t(y) * W + std::size_t(x)], o = ours[std::size_t(y) * W + std::size_t(x)];
            // Pixels show as their last decimal digit, so 5 and 15 look alike. The third picture
            // compares full values and marks such a pair with '*'.
            a += r ? char('0' + r % 10) : '.';
            b += o ? char('0' + o % 10) : '.';
            // Equal pixels show as '#' when drawn and '.' when zero in both. Of the differing
            // ones, a zero on the real side gives '+', a zero on ours '-', and two nonzero values
            // '*'.
            d += r == o ? (r ? '#' : '.') : (r == 0 ? '+' : (o == 0 ? '-' : '*'));
        }
        std::cout << "  " << a << " | " << b << " | " << d << "\n";
    }
}

TEST_P(AgainstXvfb, DrawsWhatTheRealServerDraws) {
    const std::string &kind = GetParam();
    const char *only = std::getenv("EM8_XVFB_CASE");
    bool verbose = std::getenv("EM8_VERBOSE") != nullptr;
    Figures f;
    for (std::size_t i = 0; i < table_->size(); ++i) {
        const ShapeCase &c = (*table_)[i];
        if (c.kind != kind) continue;
        // The index counts through the whole table, not within a kind, so a chosen case runs in
        // the test of its own kind and the other kinds report 0 cases. The texts are compared, so
        // "07" matches nothing.
        if (only && std::to_string(i) != only) continue;
        std::vector<uint8_t> real = xvfb_->draw(c.requests);
        std::vector<uint8_t> ours = drawHere(c);
        long touched = 0, differing = 0;
        for (std::size_t p = 0; p < real.size(); ++p) {
            // Each comparison adds 0 or 1. A pixel counts as touched if either picture has it
            // nonzero, so drawing in colour 0 on the cleared background does not show.
            touched += real[p] != 0 || ours[p] != 0;
            differing += real[p] != ours[p];
        }
        f.touched += touched;
        f.differing += differing;
        ++f.cases;
        f.casesDiffering += differing != 0;
        if (only) printCase(i, c, real, ours);
        if (verbose && differing)
            std::cout << "  case " << i << ": " << c.requests.front().label << ": " << differing << " of "
                      << touched << " differ\n";
    }
    std::cout << kind << ": " << f.cases << " cases, " << f.touched << " pixels touched, "
              << f.differing << " differ (" << f.casesDiffering << " cases)\n";
    auto allowed = kAllowedDifferences.find(kind);
    // A kind without an entry may not differ at all. The allowance is for the sum over the kind's
    // cases: "wide dash" passes with 4 differing pixels in total and fails with 5.
    EXPECT_LE(f.differing, allowed == kAllowedDifferences.end() ? 0 : allowed->second);
}

// The parameters are worked out when tests are registered, before SetUpTestSuite has filled
// table_, so the table is built separately here.
INSTANTIATE_TEST_SUITE_P(Table, AgainstXvfb, ::testing::ValuesIn(shapeKinds(shapeTable())),
                         [](const ::testing::TestParamInfo<std::string> &param) {
                             std::string name;
                             // GoogleTest takes letters, digits and underscores in parameter
                             // names, so "wide arc" becomes "wide_arc". Names must stay unique:
                             // two kinds that differ just in punctuation would collide. The cast
                             // is needed because isalnum is undefined for negative char values.
                             for (char ch : param.param) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

}  // namespace
}  // namespace em8::test
