// Floods of what no resource count covers, met by the per-client bounds of
// server/dispatch/client_limits.h: atoms one client adds, properties on one
// window, passive grabs one client holds.  Past each bound the request is
// BadAlloc with its own sequence number and nothing changes, what exists
// still works, and the survivor is intact.  And BIG-REQUESTS at its
// maximum: a request of exactly the announced length is served, one word
// more is BadLength and the client is dropped.
#include <gtest/gtest.h>

#include <xcb/xproto.h>

#include <string>

#include "support/raw_client.h"
#include "support/server_process.h"
#include "support/survivor.h"

namespace {

using em8::test::Outcome;
using em8::test::RawClient;
using em8::test::ReadyClient;

// The bounds of server/dispatch/client_limits.h.
constexpr int kAtoms = 16384, kPropertiesPerWindow = 1024, kPassiveGrabs = 4096;

class XserverHostileFloods : public em8::test::ServerWithSurvivor {
protected:
    void SetUp() override {
        ServerWithSurvivor::SetUp();
        if (HasFatalFailure()) return;
        flooder_ = em8::test::connectReady(server_->display());
        ASSERT_TRUE(flooder_.client);
    }
    RawClient &c() { return *flooder_.client; }

    // InternAtom, its reply's atom (0 after an error).
    uint32_t intern(RawClient &client, const std::string &name, bool onlyIfExists = false) {
        sendIntern(client, name, onlyIfExists);
        auto packet = client.receive();
        if (!packet || (*packet)[0] != em8::test::kReplyPacket) return 0;
        return client.wire(RawClient::as<xcb_intern_atom_reply_t>(*packet).atom);
    }
    void sendIntern(RawClient &client, const std::string &name, bool onlyIfExists = false) {
        xcb_intern_atom_request_t q{};
        q.major_opcode = XCB_INTERN_ATOM;
        q.only_if_exists = onlyIfExists;
        q.name_len = client.wire(static_cast<uint16_t>(name.size()));
        q.length = client.lengthOf(sizeof q + name.size());
        client.send(q, em8::test::paddedString(name));
    }
    // The errors of everything sent since the last round trip.
    Outcome roundTrip() { return em8::test::roundTripOutcome(c()); }

    ReadyClient flooder_;
};

// Whatever came between: replies are skipped until the round trip's.
std::vector<uint16_t> lastSequences(uint16_t last, int n) {
    std::vector<uint16_t> v;
    for (int i = n - 1; i >= 0; --i) v.push_back(static_cast<uint16_t>(last - i));
    return v;
}

TEST_F(XserverHostileFloods, AtomsPastTheClientsBoundAreBadAllocAndOthersStillIntern) {
    for (int i = 0; i < kAtoms + 3; ++i) sendIntern(c(), "FLOOD_" + std::to_string(i));
    const uint16_t last = c().sequence();
    const Outcome o = roundTrip();
    ASSERT_TRUE(o.replied);
    EXPECT_EQ(o.errors, lastSequences(last, 3));
    EXPECT_EQ(o.firstCode, XCB_ALLOC);
    // Atoms that exist are still the flooder's to name, and new ones
    // another client's to make.
    EXPECT_NE(intern(c(), "FLOOD_0"), 0u);
    EXPECT_EQ(intern(c(), "WM_NAME", true), uint32_t{XCB_ATOM_WM_NAME});
    EXPECT_EQ(intern(c(), "FLOOD_" + std::to_string(kAtoms + 1), true), 0u);  // never made
    ReadyClient other = em8::test::connectReady(server_->display());
    ASSERT_TRUE(other.client);
    EXPECT_NE(intern(*other.client, "ANOTHER_CLIENTS_ATOM"), 0u);
}

TEST_F(XserverHostileFloods, PropertiesPastTheWindowsBoundAreBadAllocAndReplacingStillWorks) {
    std::vector<uint32_t> atoms;
    for (int i = 0; i < kPropertiesPerWindow + 3; ++i) atoms.push_back(intern(c(), "PROP_" + std::to_string(i)));
    ASSERT_EQ(atoms.back() != 0, true);
    auto change = [&](uint32_t window, uint32_t atom) {
        xcb_change_property_request_t q{};
        q.major_opcode = XCB_CHANGE_PROPERTY;
        q.mode = XCB_PROP_MODE_REPLACE;
        q.window = c().wire(window);
        q.property = c().wire(atom);
        q.type = c().wire<uint32_t>(XCB_ATOM_STRING);
        q.format = 8;
        q.data_len = c().wire<uint32_t>(4);
        q.length = c().lengthOf(sizeof q + 4);
        c().send(q, {'d', 'a', 't', 'a'});
    };
    const uint32_t window = c().newId();
    xcb_create_window_request_t w{};
    w.major_opcode = XCB_CREATE_WINDOW;
    w.length = c().lengthOf(sizeof w);
    w.wid = c().wire(window);
    w.parent = c().wire(flooder_.info.root);
    w.width = w.height = c().wire<uint16_t>(4);
    w._class = c().wire<uint16_t>(XCB_WINDOW_CLASS_INPUT_ONLY);
    c().send(w);
    for (uint32_t atom : atoms) change(window, atom);
    const uint16_t last = c().sequence();
    Outcome o = roundTrip();
    ASSERT_TRUE(o.replied);
    EXPECT_EQ(o.errors, lastSequences(last, 3));
    EXPECT_EQ(o.firstCode, XCB_ALLOC);
    // A property that exists takes a new value; another window takes new ones.
    change(window, atoms.front());
    change(flooder_.info.root, atoms.back());
    o = roundTrip();
    EXPECT_TRUE(o.replied);
    EXPECT_TRUE(o.errors.empty());
}

TEST_F(XserverHostileFloods, PassiveGrabsPastTheClientsBoundAreBadAllocAndUngrabbingMakesRoom) {
    auto grabKey = [&](uint8_t key, uint16_t modifiers) {
        xcb_grab_key_request_t q{};
        q.major_opcode = XCB_GRAB_KEY;
        q.length = c().lengthOf(sizeof q);
        q.grab_window = c().wire(flooder_.info.root);
        q.modifiers = c().wire(modifiers);
        q.key = key;
        q.pointer_mode = q.keyboard_mode = XCB_GRAB_MODE_ASYNC;
        c().send(q);
    };
    // Distinct key and modifier combinations: none replaces another.
    for (int i = 0; i < kPassiveGrabs + 3; ++i) grabKey(static_cast<uint8_t>(8 + i % 248), static_cast<uint16_t>(i / 248));
    const uint16_t last = c().sequence();
    Outcome o = roundTrip();
    ASSERT_TRUE(o.replied);
    EXPECT_EQ(o.errors, lastSequences(last, 3));
    EXPECT_EQ(o.firstCode, XCB_ALLOC);
    // The same combination again replaces its grab; one released makes room.
    grabKey(8, 0);
    xcb_ungrab_key_request_t u{};
    u.major_opcode = XCB_UNGRAB_KEY;
    u.length = c().lengthOf(sizeof u);
    u.key = 9;
    u.grab_window = c().wire(flooder_.info.root);
    u.modifiers = 0;
    c().send(u);
    grabKey(255, 200);
    o = roundTrip();
    EXPECT_TRUE(o.replied);
    EXPECT_TRUE(o.errors.empty());
    // Another client is served while the grabs stand.
    ReadyClient other = em8::test::connectReady(server_->display());
    ASSERT_TRUE(other.client);
    EXPECT_TRUE(em8::test::roundTripOutcome(*other.client).replied);
}

// A PolyPoint of words words in the big form onto a pixmap of the client.
std::vector<uint8_t> bigPolyPoint(RawClient &c, uint32_t drawable, uint32_t gc, uint32_t words) {
    const std::vector<uint8_t> head = em8::test::wireWords(c, {0, words, drawable, gc});
    std::vector<uint8_t> b(size_t{words} * 4, 0);
    std::copy(head.begin(), head.end(), b.begin());
    b[0] = XCB_POLY_POINT;
    b[2] = b[3] = 0;  // the length word 0: the real one follows
    for (size_t i = head.size(); i + 4 <= b.size(); i += 4) {  // points spread over the pixmap
        b[i] = static_cast<uint8_t>(i / 4 % 32);
        b[i + 2] = static_cast<uint8_t>(i / 128 % 32);
    }
    return b;
}

TEST_F(XserverHostileFloods, BigRequestOfTheMaximumLengthIsServedOneWordMoreIsDropped) {
    const uint32_t maximum = em8::test::enableBigRequests(c());
    ASSERT_GT(maximum, 65535u);
    const uint32_t pixmap = c().newId(), gc = c().newId();
    xcb_create_pixmap_request_t p{};
    p.major_opcode = XCB_CREATE_PIXMAP;
    p.depth = 8;
    p.length = c().lengthOf(sizeof p);
    p.pid = c().wire(pixmap);
    p.drawable = c().wire(flooder_.info.root);
    p.width = p.height = c().wire<uint16_t>(32);
    c().send(p);
    xcb_create_gc_request_t g{};
    g.major_opcode = XCB_CREATE_GC;
    g.length = c().lengthOf(sizeof g);
    g.cid = c().wire(gc);
    g.drawable = c().wire(pixmap);
    c().send(g);
    const std::vector<uint8_t> largest = bigPolyPoint(c(), pixmap, gc, maximum);
    ASSERT_TRUE(c().sendBytes(largest.data(), largest.size()));
    c().countRequests(1);
    Outcome o = em8::test::roundTripOutcome(c(), 20000);
    ASSERT_TRUE(o.replied);
    EXPECT_TRUE(o.errors.empty()) << "error " << int(o.firstCode);
    survivor_->expectIntact();

    const std::vector<uint8_t> tooLong = bigPolyPoint(c(), pixmap, gc, maximum + 1);
    c().sendBytes(tooLong.data(), tooLong.size());  // the server may close midway
    auto error = c().receive(20000);
    ASSERT_TRUE(error);
    EXPECT_EQ((*error)[0], em8::test::kErrorPacket);
    EXPECT_EQ(RawClient::as<xcb_generic_error_t>(*error).error_code, XCB_LENGTH);
    EXPECT_TRUE(c().closedByServer());
}

}  // namespace
