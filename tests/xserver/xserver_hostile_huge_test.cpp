// Huge drawing requests through BIG-REQUESTS, each far more work than the
// screen could show: polygons whose two million edges all cross every
// row, wide lines of a million round joins, wide double-dashed arcs around
// the screen, millions of glyphs laid over each other.  The drawing
// layer's budget per request stops each part-way and the request is
// BadAlloc with its own sequence number; meanwhile another client is
// served, the server stays up, the survivor is intact and the target is
// still the colormap translation of the 8-bit screen (what was drawn
// before the stop was recorded as damage).  Nothing here is timed.
// GoogleTest before Xlib: Xlib's None macro would break it.
// clang-format off
#include <gtest/gtest.h>
#include <xcb/xproto.h>
// clang-format on
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/raw_client.h"
#include "support/server_process.h"
#include "support/survivor.h"

namespace {

using em8::test::RawClient;
using em8::test::ReadyClient;

constexpr int kWidth = 200, kHeight = 150;

// The bytes after a request's length word, in the client's order.
class Body {
public:
    explicit Body(const RawClient &c) : c_(c) {}
    Body &u8(uint8_t v) { return bytes_.push_back(v), *this; }
    Body &u16(uint16_t v) { return put(c_.wire(v)); }
    Body &u32(uint32_t v) { return put(c_.wire(v)); }
    Body &point(int x, int y) { return u16(static_cast<uint16_t>(x)).u16(static_cast<uint16_t>(y)); }
    // A request in the big form: the 16-bit length 0, then the real one.
    std::vector<uint8_t> bigRequest(uint8_t opcode, uint8_t data = 0) {
        bytes_.resize((bytes_.size() + 3) & ~size_t{3});
        const uint32_t words = c_.wire(static_cast<uint32_t>(2 + bytes_.size() / 4));
        std::vector<uint8_t> b(8 + bytes_.size());
        b[0] = opcode;
        b[1] = data;
        std::memcpy(b.data() + 4, &words, 4);
        std::copy(bytes_.begin(), bytes_.end(), b.begin() + 8);
        return b;
    }

private:
    template <class T>
    Body &put(T v) {
        const auto *p = reinterpret_cast<const uint8_t *>(&v);
        bytes_.insert(bytes_.end(), p, p + sizeof v);
        return *this;
    }
    const RawClient &c_;
    std::vector<uint8_t> bytes_;
};

// The line attributes a case draws with (GC value-list order).
struct Line {
    uint32_t width = 0, style = XCB_LINE_STYLE_SOLID, cap = XCB_CAP_STYLE_BUTT, join = XCB_JOIN_STYLE_MITER;
};

struct HugeCase {
    const char *name;
    Line line;
    std::function<std::vector<uint8_t>(const RawClient &, uint32_t root, uint32_t gc)> bytes;
};

// Points zigzagging between far left and far right of the screen, from
// its top row to its bottom row and back: every edge crosses every row.
Body &zigzag(Body &b, size_t n) {
    for (size_t i = 0; i < n; ++i) b.point(i % 2 ? kWidth + 1000 : -1000, (i / 2) % 2 ? kHeight - 1 : 0);
    return b;
}

std::vector<uint8_t> pathRequest(uint8_t opcode, const RawClient &c, uint32_t root, uint32_t gc, size_t n) {
    Body b(c);
    b.u32(root).u32(gc);
    if (opcode == XCB_FILL_POLY) b.u8(XCB_POLY_SHAPE_COMPLEX).u8(XCB_COORD_MODE_ORIGIN).u16(0);
    return zigzag(b, n).bigRequest(opcode, opcode == XCB_FILL_POLY ? 0 : XCB_COORD_MODE_ORIGIN);
}

// Arcs n times around the screen, 30,000 pixels across.
std::vector<uint8_t> arcsAround(uint8_t opcode, const RawClient &c, uint32_t root, uint32_t gc, size_t n, int sweep) {
    Body b(c);
    b.u32(root).u32(gc);
    for (size_t i = 0; i < n; ++i)
        b.point(kWidth / 2 - 15000 + static_cast<int>(i % 7), kHeight / 2 - 15000)
            .u16(30000)
            .u16(30000)
            .u16(static_cast<uint16_t>(i % 5 * 64))
            .u16(static_cast<uint16_t>(sweep));
    return b.bigRequest(opcode);
}

// Text items of 254 characters, each followed by empty items whose deltas
// bring the next back over the screen.
std::vector<uint8_t> textOverItself(const RawClient &c, uint32_t root, uint32_t gc, size_t items) {
    Body b(c);
    b.u32(root).u32(gc).point(0, 20);
    for (size_t i = 0; i < items; ++i) {
        b.u8(254).u8(0);
        for (int k = 0; k < 254; ++k) b.u8(static_cast<uint8_t>('A' + k % 26));
        for (int k = 0; k < 12; ++k) b.u8(0).u8(static_cast<uint8_t>(-127));
    }
    return b.bigRequest(XCB_POLY_TEXT_8);
}

const HugeCase kCases[] = {
    {"FillPolyOfTwoMillionEdgesAcrossEveryRow", {},
     [](const RawClient &c, uint32_t root, uint32_t gc) { return pathRequest(XCB_FILL_POLY, c, root, gc, 2'000'000); }},
    {"WidePolyLineOfAMillionRoundJoins", {30, XCB_LINE_STYLE_SOLID, XCB_CAP_STYLE_ROUND, XCB_JOIN_STYLE_ROUND},
     [](const RawClient &c, uint32_t root, uint32_t gc) { return pathRequest(XCB_POLY_LINE, c, root, gc, 1'000'000); }},
    {"ThinPolyLineOfTwoMillionPointsAcrossTheScreen", {},
     [](const RawClient &c, uint32_t root, uint32_t gc) { return pathRequest(XCB_POLY_LINE, c, root, gc, 2'000'000); }},
    {"WideDoubleDashedArcsAroundTheScreen", {8000, XCB_LINE_STYLE_DOUBLE_DASH, XCB_CAP_STYLE_ROUND, XCB_JOIN_STYLE_ROUND},
     [](const RawClient &c, uint32_t root, uint32_t gc) { return arcsAround(XCB_POLY_ARC, c, root, gc, 100'000, 32767); }},
    {"ThinArcsAroundTheScreen", {},
     [](const RawClient &c, uint32_t root, uint32_t gc) { return arcsAround(XCB_POLY_ARC, c, root, gc, 1'000'000, 32767); }},
    {"PartialFilledArcsOverTheScreen", {},
     [](const RawClient &c, uint32_t root, uint32_t gc) { return arcsAround(XCB_POLY_FILL_ARC, c, root, gc, 1'000'000, 300 * 64); }},
    {"PolyTextOfMillionsOfGlyphsOverEachOther", {},
     [](const RawClient &c, uint32_t root, uint32_t gc) { return textOverItself(c, root, gc, 40'000); }},
};

class XserverHostileHuge : public ::testing::TestWithParam<HugeCase> {
protected:
    static void SetUpTestSuite() {
        shot_ = testing::TempDir() + "hostile_huge_" + std::to_string(::getpid()) + ".png";
        std::string error;
        server_ = em8::test::ServerProcess::start(
            em8::test::xem8Program(),
            {"-screen", "0", std::to_string(kWidth) + "x" + std::to_string(kHeight), "-noreset", "-shot", shot_},
            error);
        ASSERT_TRUE(server_) << error;
        survivor_ = std::make_unique<em8::test::Survivor>(server_->displayName());
        ASSERT_TRUE(survivor_->connected());
    }
    static void TearDownTestSuite() {
        survivor_.reset();
        server_.reset();
        std::remove(shot_.c_str());
    }

    // A GC on the root (drawing clipped by the survivor's window) with the
    // case's line attributes, dashes of one pixel.
    static uint32_t makeGC(RawClient &c, uint32_t root, const Line &l) {
        const uint32_t gc = c.newId();
        Body b(c);
        b.u32(gc).u32(root);
        b.u32(XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_LINE_WIDTH | XCB_GC_LINE_STYLE | XCB_GC_CAP_STYLE |
              XCB_GC_JOIN_STYLE);
        b.u32(5).u32(9).u32(l.width).u32(l.style).u32(l.cap).u32(l.join);
        std::vector<uint8_t> bytes = b.bigRequest(XCB_CREATE_GC);
        c.sendBytes(bytes.data(), bytes.size());
        Body d(c);
        d.u32(gc).u16(0).u16(2).u8(1).u8(1);
        bytes = d.bigRequest(XCB_SET_DASHES);
        c.sendBytes(bytes.data(), bytes.size());
        c.countRequests(2);
        return gc;
    }

    static inline std::unique_ptr<em8::test::ServerProcess> server_;
    static inline std::unique_ptr<em8::test::Survivor> survivor_;
    static inline std::string shot_;
};

TEST_P(XserverHostileHuge, StoppedWithBadAllocWhileOthersAreServed) {
    const HugeCase &hc = GetParam();
    ReadyClient hostile = em8::test::connectReady(server_->display());
    ASSERT_TRUE(hostile.client);
    ReadyClient other = em8::test::connectReady(server_->display());
    ASSERT_TRUE(other.client);
    RawClient &c = *hostile.client;
    ASSERT_GT(em8::test::enableBigRequests(c), 2'100'000u);
    const uint32_t gc = makeGC(c, hostile.info.root, hc.line);
    const std::vector<uint8_t> huge = hc.bytes(c, hostile.info.root, gc);
    ASSERT_TRUE(c.sendBytes(huge.data(), huge.size()));
    c.countRequests(1);
    const uint16_t hugeSequence = c.sequence();

    // Another client's round trip, sent while the request is drawn, is
    // answered (a set-up, with its own short time-out, might wait longer
    // than a sanitizer build draws).
    EXPECT_TRUE(em8::test::roundTripOutcome(*other.client, 60000).replied);

    const em8::test::Outcome o = em8::test::roundTripOutcome(c, 60000);
    ASSERT_TRUE(o.replied);
    ASSERT_EQ(o.errors.size(), 1u);
    EXPECT_EQ(o.errors[0], hugeSequence);
    EXPECT_EQ(o.firstCode, XCB_ALLOC);
    EXPECT_TRUE(server_->alive());
    survivor_->expectIntact();
    std::string out;
    EXPECT_EQ(em8::test::runClient(server_->displayName(),
                                   std::string(TARGET_CHECK) + " -display " + server_->displayName() + " -pid " +
                                       std::to_string(server_->pid()) + " -shot " + shot_,
                                   &out),
              0)
        << out;
}

// The same request in the ordinary form (the length in bytes 2-3).
std::vector<uint8_t> ordinaryForm(const RawClient &c, std::vector<uint8_t> big) {
    big.erase(big.begin() + 4, big.begin() + 8);
    const uint16_t words = c.wire(static_cast<uint16_t>(big.size() / 4));
    std::memcpy(big.data() + 2, &words, 2);
    return big;
}

// Small requests that each run out (600 partial filled arcs over the
// screen), as many as the server reads at once: the flooder's turn ends
// after about one of them, so that another client's round trip is answered
// while most of the flood still waits.
class XserverHugeFlood : public XserverHostileHuge {};

TEST_F(XserverHugeFlood, AnotherClientIsServedBetweenRequestsThatRunOut) {
    constexpr int kFlood = 8;
    ReadyClient flooder = em8::test::connectReady(server_->display());
    ReadyClient other = em8::test::connectReady(server_->display());
    ASSERT_TRUE(flooder.client && other.client);
    RawClient &c = *flooder.client;
    ASSERT_GT(em8::test::enableBigRequests(c), 65535u);  // for makeGC's requests
    const uint32_t gc = makeGC(c, flooder.info.root, {});
    ASSERT_TRUE(em8::test::roundTripOutcome(c).errors.empty());
    std::vector<uint8_t> flood;
    for (int i = 0; i < kFlood; ++i) {
        const std::vector<uint8_t> one = ordinaryForm(c, arcsAround(XCB_POLY_FILL_ARC, c, flooder.info.root, gc, 600, 300 * 64));
        flood.insert(flood.end(), one.begin(), one.end());
    }
    ASSERT_LT(flood.size(), size_t{64} << 10);  // read by the server in one go
    ASSERT_TRUE(c.sendBytes(flood.data(), flood.size()));
    c.countRequests(kFlood);
    ASSERT_TRUE(em8::test::roundTripOutcome(*other.client, 60000).replied);
    int arrived = 0;
    // Those sent with the reply, not those still to come: a request that
    // runs out takes far longer than this wait, even on a fast machine.
    while (c.receive(5)) ++arrived;
    EXPECT_LT(arrived, kFlood / 2);
    const em8::test::Outcome o = em8::test::roundTripOutcome(c, 60000);
    ASSERT_TRUE(o.replied);
    EXPECT_EQ(arrived + static_cast<int>(o.errors.size()), kFlood);
    EXPECT_EQ(o.firstCode, XCB_ALLOC);
    EXPECT_TRUE(server_->alive());
}

INSTANTIATE_TEST_SUITE_P(Requests, XserverHostileHuge, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HugeCase> &i) { return std::string(i.param.name); });

}  // namespace
