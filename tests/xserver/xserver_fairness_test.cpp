// No client can hold the others up: one that never reads what it is sent
// is dropped once 64 MiB wait for it (and the server holds no more than
// that for it); one that floods requests is served a turn at a time, so that
// another's round trips go on while the flood runs; one that grabs the
// server freezes the others, as the protocol says, until it leaves or is
// dropped, and then they go on.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "support/raw_client.h"
#include "support/server_process.h"

namespace {

using em8::test::kErrorPacket;
using em8::test::kReplyPacket;
using em8::test::RawClient;
using em8::test::ServerProcess;
using em8::test::SetupInfo;

constexpr size_t kMaxPendingOutput = size_t{64} << 20;  // dispatch/xserver.h

using Connected = em8::test::ReadyClient;

Connected connect(const ServerProcess &server) { return em8::test::connectReady(server.display()); }

// GetInputFocus, then its reply (errors and events before it are skipped).
bool roundTrip(RawClient &c, int timeoutMs = 5000) {
    xcb_get_input_focus_request_t q{};
    q.major_opcode = XCB_GET_INPUT_FOCUS;
    q.length = c.lengthOf(sizeof q);
    c.send(q);
    const uint16_t sent = c.sequence();
    while (auto packet = c.receive(timeoutMs))
        if ((*packet)[0] == kReplyPacket &&
            c.wire(RawClient::as<xcb_get_input_focus_reply_t>(*packet).sequence) == sent)
            return true;
    return false;
}

// The whole root as a ZPixmap image: a reply of width × height bytes.
void getRootImage(RawClient &c, const SetupInfo &info) {
    xcb_get_image_request_t q{};
    q.major_opcode = XCB_GET_IMAGE;
    q.format = XCB_IMAGE_FORMAT_Z_PIXMAP;
    q.length = c.lengthOf(sizeof q);
    q.drawable = c.wire(info.root);
    q.width = c.wire(info.width);
    q.height = c.wire(info.height);
    q.plane_mask = c.wire(0xffffffffu);
    c.send(q);
}

// Requests for replies that add up well past the limit (the sockets'
// buffers take some of them), never read.
void askPastTheOutputLimit(RawClient &c, const SetupInfo &info) {
    const size_t each = size_t{info.width} * info.height;
    for (size_t i = 0; i <= (kMaxPendingOutput + (size_t{16} << 20)) / each; ++i) getRootImage(c, info);
}

class XserverFairness : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        server_ = ServerProcess::start(em8::test::xem8Program(), {"-screen", "0", "320x240"}, error);
        ASSERT_TRUE(server_) << error;
    }
    std::unique_ptr<ServerProcess> server_;
};

TEST_F(XserverFairness, AClientThatNeverReadsIsDroppedAtTheOutputLimit) {
    Connected other = connect(*server_);
    Connected slow = connect(*server_);
    ASSERT_TRUE(other.client && slow.client);
    // Some output waiting for it does not hold anyone up.
    for (int i = 0; i < 64; ++i) getRootImage(*slow.client, slow.info);
    EXPECT_TRUE(roundTrip(*other.client));
    askPastTheOutputLimit(*slow.client, slow.info);
    EXPECT_TRUE(slow->hungUpByServer(20000));
    EXPECT_TRUE(roundTrip(*other.client));
}

TEST_F(XserverFairness, AFloodOfRequestsLeavesOthersTheirRoundTrips) {
    Connected flood = connect(*server_);
    Connected other = connect(*server_);
    ASSERT_TRUE(flood.client && other.client);
    // The flood: appends of one word to a property of the root, in one
    // stream written from a thread of its own; the property's length says
    // how far the server has got with it.
    constexpr uint32_t kAppends = 400000;
    constexpr uint32_t kAtom = XCB_ATOM_CUT_BUFFER0;
    std::thread writer([&] {
        xcb_change_property_request_t q{};
        q.major_opcode = XCB_CHANGE_PROPERTY;
        q.mode = XCB_PROP_MODE_APPEND;
        q.length = flood->lengthOf(sizeof q + 4);
        q.window = flood->wire(flood.info.root);
        q.property = flood->wire(kAtom);
        q.type = flood->wire<uint32_t>(XCB_ATOM_INTEGER);
        q.format = 32;
        q.data_len = flood->wire<uint32_t>(1);
        std::vector<uint8_t> one(4, 1);
        for (uint32_t i = 0; i < kAppends; ++i) flood->send(q, one);
    });
    // The other client's view of the flood's progress: the property's
    // length, read by a request that waits its turn like the flood's own.
    auto progress = [&]() -> uint32_t {
        xcb_get_property_request_t q{};
        q.major_opcode = XCB_GET_PROPERTY;
        q.length = other->lengthOf(sizeof q);
        q.window = other->wire(other.info.root);
        q.property = other->wire(kAtom);
        q.type = 0;  // AnyPropertyType
        q.long_length = 0;
        other->send(q);
        while (auto packet = other->receive(10000))
            if ((*packet)[0] == kReplyPacket)
                return other->wire(RawClient::as<xcb_get_property_reply_t>(*packet).bytes_after) / 4;
        return UINT32_MAX;
    };
    // Answers that came while the flood was under way (begun, not done):
    // the other client was served between the flood's turns, not after it.
    size_t duringFlood = 0;
    for (int asked = 0; asked < 1000000; ++asked) {
        const uint32_t done = progress();
        ASSERT_NE(done, UINT32_MAX) << "no reply while the flood ran";
        if (done == kAppends) break;
        duringFlood += done > 0;
    }
    writer.join();
    EXPECT_TRUE(roundTrip(*flood.client, 20000));
    EXPECT_EQ(progress(), kAppends);
    EXPECT_GE(duringFlood, 20u);
}

// How the grabbing client goes away.
struct Departure {
    const char *name;
    void (*leave)(Connected &grabber);
};

const Departure kDepartures[] = {
    {"Disconnects", [](Connected &g) { g.client.reset(); }},
    {"IsDroppedForNotReading", [](Connected &g) {
         askPastTheOutputLimit(*g.client, g.info);
         g->hungUpByServer(20000);
     }},
};

class XserverGrab : public XserverFairness, public ::testing::WithParamInterface<Departure> {};

TEST_P(XserverGrab, OthersWaitWhileAClientGrabsAndGoOnWhenItIsGone) {
    Connected grabber = connect(*server_);
    Connected other = connect(*server_);
    ASSERT_TRUE(grabber.client && other.client);
    xcb_grab_server_request_t grab{};
    grab.major_opcode = XCB_GRAB_SERVER;
    grab.length = grabber->lengthOf(sizeof grab);
    grabber->send(grab);
    ASSERT_TRUE(roundTrip(*grabber.client));
    // Frozen while the grab holds (the protocol's behaviour)...
    EXPECT_FALSE(roundTrip(*other.client, 300));
    // ...and served, the waiting request first, once the grabber is gone.
    GetParam().leave(grabber);
    bool answered = false;
    while (auto packet = other->receive(5000))
        if ((*packet)[0] == kReplyPacket) {
            answered = true;
            break;
        }
    EXPECT_TRUE(answered);
    EXPECT_TRUE(roundTrip(*other.client));
    // A later client is not held up either.
    Connected later = connect(*server_);
    ASSERT_TRUE(later.client);
    EXPECT_TRUE(roundTrip(*later.client));
}

INSTANTIATE_TEST_SUITE_P(Departures, XserverGrab, ::testing::ValuesIn(kDepartures),
                         [](const auto &p) { return std::string(p.param.name); });

}  // namespace
