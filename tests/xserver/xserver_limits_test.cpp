// A client that tries to exhaust the server's memory meets the per-client
// limits: past them each creation fails with BadAlloc (the request's own
// sequence number, nothing made), the server stays small and responsive,
// and another client keeps creating and drawing as before.  Freeing one
// resource makes room for one more; a client that leaves frees its share.
#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <functional>
#include <string>

#include "support/raw_client.h"
#include "support/server_process.h"

namespace {

using em8::test::RawClient;
using em8::test::ServerProcess;
using em8::test::SetupInfo;

// The limits of server/dispatch/client_limits.h, as a client meets them.
constexpr int kWindows = 4096, kPixmaps = 16384, kGCs = 16384, kColormaps = 1024, kFonts = 1024,
              kCursors = 4096;
constexpr size_t kPixmapBytes = size_t{256} << 20;

using Connected = em8::test::ReadyClient;

Connected connect(const ServerProcess &server) { return em8::test::connectReady(server.display()); }

using em8::test::Outcome;
Outcome roundTrip(RawClient &c) { return em8::test::roundTripOutcome(c); }

// One creation request of a kind, for a new id of the client.
using Maker = void (*)(RawClient &, const SetupInfo &, uint32_t id);

void makePixmap(RawClient &c, const SetupInfo &info, uint32_t id) {
    xcb_create_pixmap_request_t q{};
    q.major_opcode = XCB_CREATE_PIXMAP;
    q.depth = 1;
    q.length = c.lengthOf(sizeof q);
    q.pid = c.wire(id);
    q.drawable = c.wire(info.root);
    q.width = c.wire<uint16_t>(1);
    q.height = c.wire<uint16_t>(1);
    c.send(q);
}

void makeGC(RawClient &c, const SetupInfo &info, uint32_t id) {
    xcb_create_gc_request_t q{};
    q.major_opcode = XCB_CREATE_GC;
    q.length = c.lengthOf(sizeof q);
    q.cid = c.wire(id);
    q.drawable = c.wire(info.root);
    c.send(q);
}

void makeColormap(RawClient &c, const SetupInfo &info, uint32_t id) {
    xcb_create_colormap_request_t q{};
    q.major_opcode = XCB_CREATE_COLORMAP;
    q.alloc = XCB_COLORMAP_ALLOC_NONE;
    q.length = c.lengthOf(sizeof q);
    q.mid = c.wire(id);
    q.window = c.wire(info.root);
    q.visual = c.wire(info.rootVisual);
    c.send(q);
}

void makeWindow(RawClient &c, const SetupInfo &info, uint32_t id) {
    xcb_create_window_request_t q{};
    q.major_opcode = XCB_CREATE_WINDOW;
    q.length = c.lengthOf(sizeof q);
    q.wid = c.wire(id);
    q.parent = c.wire(info.root);
    q.width = c.wire<uint16_t>(1);
    q.height = c.wire<uint16_t>(1);
    q._class = c.wire<uint16_t>(XCB_WINDOW_CLASS_INPUT_ONLY);
    c.send(q);
}

void makeFont(RawClient &c, const SetupInfo &, uint32_t id) {
    xcb_open_font_request_t q{};
    q.major_opcode = XCB_OPEN_FONT;
    const std::vector<uint8_t> name = em8::test::paddedString("fixed");
    q.length = c.lengthOf(sizeof q + name.size());
    q.fid = c.wire(id);
    q.name_len = c.wire<uint16_t>(5);
    c.send(q, name);
}

// Cursors from one bitmap the client made first (its id is base | 0x1fffff).
void makeCursor(RawClient &c, const SetupInfo &info, uint32_t id) {
    xcb_create_cursor_request_t q{};
    q.major_opcode = XCB_CREATE_CURSOR;
    q.length = c.lengthOf(sizeof q);
    q.cid = c.wire(id);
    q.source = c.wire(info.resourceIdBase | 0x1fffff);
    c.send(q);
}

struct Kind {
    const char *name;
    Maker make;
    int limit;
    uint8_t freeOpcode;
};

const Kind kKinds[] = {
    {"Pixmaps", makePixmap, kPixmaps, XCB_FREE_PIXMAP},
    {"GCs", makeGC, kGCs, XCB_FREE_GC},
    {"Colormaps", makeColormap, kColormaps, XCB_FREE_COLORMAP},
    {"Windows", makeWindow, kWindows, XCB_DESTROY_WINDOW},
    {"Fonts", makeFont, kFonts, XCB_CLOSE_FONT},
    {"Cursors", makeCursor, kCursors, XCB_FREE_CURSOR},
};

class XserverLimits : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        std::string error;
        server_ = ServerProcess::start(em8::test::xem8Program(), {"-screen", "0", "200x150"}, error);
        ASSERT_TRUE(server_) << error;
    }
    // A well-behaved client makes one of the kind and draws: it works.
    void expectOtherClientServed(const Kind &kind) {
        // The server may still be freeing a departed client's share (4096
        // windows take it a while): a set-up that times out is tried again.
        Connected other = connect(*server_);
        for (int tries = 1; !other.client && tries < 8; ++tries) other = connect(*server_);
        ASSERT_TRUE(other.client);
        RawClient &c = *other.client;
        if (kind.make == makeCursor) makePixmap(c, other.info, other.info.resourceIdBase | 0x1fffff);
        kind.make(c, other.info, c.newId());
        const uint32_t gc = c.newId();
        makeGC(c, other.info, gc);
        xcb_poly_fill_rectangle_request_t fill{};
        fill.major_opcode = XCB_POLY_FILL_RECTANGLE;
        fill.length = c.lengthOf(sizeof fill + 8);
        fill.drawable = c.wire(other.info.root);
        fill.gc = c.wire(gc);
        const xcb_rectangle_t rect{0, 0, c.wire<uint16_t>(10), c.wire<uint16_t>(10)};
        std::vector<uint8_t> tail(8);
        std::memcpy(tail.data(), &rect, 8);
        c.send(fill, tail);
        Outcome o = roundTrip(c);
        EXPECT_TRUE(o.replied);
        EXPECT_TRUE(o.errors.empty()) << "error " << int(o.firstCode);
    }
    std::unique_ptr<ServerProcess> server_;
};

TEST_P(XserverLimits, PastTheLimitCreationFailsWithBadAllocAndOthersAreServed) {
    const Kind &kind = GetParam();
    Connected hostile = connect(*server_);
    ASSERT_TRUE(hostile.client);
    RawClient &c = *hostile.client;
    if (kind.make == makeCursor) makePixmap(c, hostile.info, hostile.info.resourceIdBase | 0x1fffff);
    std::vector<uint32_t> ids;
    for (int i = 0; i < kind.limit + 3; ++i) {
        ids.push_back(c.newId());
        kind.make(c, hostile.info, ids.back());
    }
    const uint16_t lastMade = c.sequence();
    Outcome o = roundTrip(c);
    ASSERT_TRUE(o.replied);
    EXPECT_EQ(o.firstCode, XCB_ALLOC);
    // Exactly the three past the limit, each with its own sequence number.
    EXPECT_EQ(o.errors, (std::vector<uint16_t>{static_cast<uint16_t>(lastMade - 2),
                                               static_cast<uint16_t>(lastMade - 1), lastMade}));
    expectOtherClientServed(kind);

    // One freed makes room for one: the refused ids are still free to use.
    c.sendWithId(kind.freeOpcode, ids.front());
    kind.make(c, hostile.info, ids.back());
    kind.make(c, hostile.info, ids[ids.size() - 2]);
    const uint16_t refused = c.sequence();
    o = roundTrip(c);
    ASSERT_TRUE(o.replied);
    EXPECT_EQ(o.errors, std::vector<uint16_t>{refused});

    // Its share goes with it: a client in its slot starts from nothing.
    hostile.client.reset();
    expectOtherClientServed(kind);
    EXPECT_TRUE(server_->alive());
}

INSTANTIATE_TEST_SUITE_P(Kinds, XserverLimits, ::testing::ValuesIn(kKinds),
                         [](const auto &p) { return std::string(p.param.name); });

class XserverPixmapBudget : public XserverLimits {};

TEST_F(XserverPixmapBudget, PixmapStoragePastTheBudgetIsRefusedBeforeItIsAllocated) {
    Connected hostile = connect(*server_);
    ASSERT_TRUE(hostile.client);
    RawClient &c = *hostile.client;
    // The largest pixmap the protocol can name: 1 GiB at depth 8.
    auto huge = [&](uint16_t side, uint8_t depth) {
        xcb_create_pixmap_request_t q{};
        q.major_opcode = XCB_CREATE_PIXMAP;
        q.depth = depth;
        q.length = c.lengthOf(sizeof q);
        q.pid = c.wire(c.newId());
        q.drawable = c.wire(hostile.info.root);
        q.width = c.wire(side);
        q.height = c.wire(side);
        c.send(q);
        return c.sequence();
    };
    const uint16_t tooLarge = huge(32767, 8);
    Outcome o = roundTrip(c);
    ASSERT_TRUE(o.replied);
    EXPECT_EQ(o.firstCode, XCB_ALLOC);
    EXPECT_EQ(o.errors, std::vector<uint16_t>{tooLarge});
    // 16 MiB pixmaps up to the budget, then no more.
    const size_t each = size_t{4096} * 4096;
    for (size_t i = 0; i < kPixmapBytes / each; ++i) huge(4096, 8);
    const uint16_t past = huge(4096, 8);
    o = roundTrip(c);
    EXPECT_EQ(o.errors, std::vector<uint16_t>{past});
    expectOtherClientServed(kKinds[0]);
}

}  // namespace
