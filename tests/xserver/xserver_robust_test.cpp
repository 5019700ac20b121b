// A client that misbehaves harms nobody else: requests cut short by a
// closed socket, garbage after a valid set-up, set-ups that are not, lengths
// that lie, and many clients coming and going leave the server running and
// a well-behaved client's windows where they were, their pixels unchanged.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <xcb/bigreq.h>

#include <functional>
#include <random>

#include "support/raw_client.h"
#include "support/server_process.h"
#include "support/survivor.h"

namespace {

using em8::test::RawClient;
using em8::test::ServerProcess;
using em8::test::Survivor;

// Bytes a misbehaving client sends; set-up first when afterSetUp.
struct Abuse {
    const char *name;
    bool afterSetUp;
    std::function<std::vector<uint8_t>(const RawClient &)> bytes;
    bool dropped;  // the server must close the connection
};

template <class T>
std::vector<uint8_t> bytesOf(const T &v) {
    std::vector<uint8_t> b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}

std::vector<uint8_t> randomBytes(unsigned seed, size_t n) {
    std::mt19937 random(seed);
    std::vector<uint8_t> b(n);
    for (auto &x : b) x = static_cast<uint8_t>(random());
    return b;
}

std::vector<uint8_t> halfCreateWindow(const RawClient &c) {
    xcb_create_window_request_t q{};
    q.major_opcode = XCB_CREATE_WINDOW;
    q.length = c.wire<uint16_t>(10);  // two values announced, none sent
    q.value_mask = c.wire<uint32_t>(XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK);
    auto b = bytesOf(q);
    b.resize(b.size() / 2);
    return b;
}

std::vector<uint8_t> setUpBytes(uint8_t order, uint16_t major, uint16_t authNameLength) {
    xcb_setup_request_t q{};
    q.byte_order = order;
    q.protocol_major_version = major;
    q.authorization_protocol_name_len = authNameLength;
    return bytesOf(q);
}

// A request header: opcode, a byte, the 16-bit length.
std::vector<uint8_t> header(const RawClient &c, uint8_t opcode, uint16_t words) {
    std::vector<uint8_t> b{opcode, 0, 0, 0};
    const uint16_t w = c.wire(words);
    std::memcpy(b.data() + 2, &w, 2);
    return b;
}

std::vector<uint8_t> hugeBigRequest(const RawClient &c) {
    // Length 0 and a 32-bit length far past the server's maximum; the
    // client asked for BIG-REQUESTS first (opcode from QueryExtension, done
    // by the test before these bytes).
    auto b = header(c, XCB_GET_INPUT_FOCUS, 0);
    const auto words = em8::test::wireWords(c, {0x7fffffffu});
    b.insert(b.end(), words.begin(), words.end());
    return b;
}

const Abuse kAbuses[] = {
    {"HalfSetUpThenClose", false, [](const RawClient &) { return std::vector<uint8_t>{'l', 0, 11, 0, 0}; }, false},
    {"HalfRequestThenClose", true, halfCreateWindow, false},
    {"GarbageAfterSetUpSeed1", true, [](const RawClient &) { return randomBytes(1, 8192); }, false},
    {"GarbageAfterSetUpSeed2", true, [](const RawClient &) { return randomBytes(2, 8192); }, false},
    {"GarbageAfterSetUpSeed3", true, [](const RawClient &) { return randomBytes(3, 65536); }, false},
    {"SetUpWithUnknownByteOrder", false, [](const RawClient &) { return setUpBytes('X', 11, 0); }, true},
    {"SetUpOfAnotherProtocolVersion", false, [](const RawClient &) { return setUpBytes('l', 12, 0); }, true},
    {"SetUpAnnouncingMoreThanItSends", false, [](const RawClient &) { return setUpBytes('l', 11, 0xffff); }, false},
    {"SetUpOfGarbage", false, [](const RawClient &) { return randomBytes(4, 4096); }, true},
    {"RequestLongerThanTheMaximum", true, [](const RawClient &c) { return header(c, XCB_NO_OPERATION, 0xffff); }, false},
    {"LengthZeroWithoutBigRequests", true, [](const RawClient &c) { return header(c, XCB_NO_OPERATION, 0); }, true},
    {"BigRequestFarPastTheMaximum", true, hugeBigRequest, true},
};

class XserverRobust : public em8::test::ServerWithSurvivor, public ::testing::WithParamInterface<Abuse> {};

TEST_P(XserverRobust, OtherClientsAreUnharmed) {
    const Abuse &abuse = GetParam();
    auto client = RawClient::connect(server_->display(), false);
    ASSERT_TRUE(client);
    if (abuse.afterSetUp) {
        em8::test::SetupInfo info;
        std::string error;
        ASSERT_TRUE(client->setUp(info, error)) << error;
        if (std::string(abuse.name).starts_with("BigRequest")) {
            ASSERT_GT(em8::test::enableBigRequests(*client), 0u);
        }
    }
    const auto bytes = abuse.bytes(*client);
    client->sendBytes(bytes.data(), bytes.size());  // may fail: the server can drop it midway
    if (abuse.dropped) {
        EXPECT_TRUE(client->closedByServer()) << "the server kept a client that sent " << abuse.name;
    }
    client.reset();
    survivor_->expectIntact();
}

INSTANTIATE_TEST_SUITE_P(Abuses, XserverRobust, ::testing::ValuesIn(kAbuses),
                         [](const auto &test) { return std::string(test.param.name); });

TEST_F(XserverRobust, FiftyClientsComingAndGoingLeaveNothingBehind) {
    const int before = survivor_->children();
    for (int i = 0; i < 50; ++i) {
        Display *dpy = XOpenDisplay(server_->displayName().c_str());
        ASSERT_NE(dpy, nullptr) << "connection " << i;
        const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), i, i, 30, 30, 1, 0, 1);
        XMapWindow(dpy, w);
        if (i % 2) XSync(dpy, False);  // half of them leave with requests still unanswered
        XCloseDisplay(dpy);
    }
    // The last disconnections may still be in the server's queue when the
    // survivor asks: a loaded machine can hold them back a while.
    EXPECT_EQ(survivor_->childrenSettlingAt(before), before);
    survivor_->expectIntact();
}

}  // namespace
