// Clients that stop halfway or end oddly: requests after a KillClient of
// oneself are never served, a client that shut its side of the connection
// (shutdown SHUT_WR) still gets every reply, and clients that connect and
// send nothing, half a set-up or half a request block nobody and cost the
// server nothing while they wait.  Xem8 keeps such clients connected with
// no time-out, as Xvfb does (it still held a silent client after 200 s).
#include <gtest/gtest.h>

#include <unistd.h>
#include <xcb/xproto.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/raw_client.h"
#include "support/server_process.h"
#include "support/survivor.h"

namespace {

using em8::test::RawClient;
using em8::test::ReadyClient;

// CPU seconds (user and system) a process has used.
double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream rest(all.substr(all.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stol(field);
    return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

class XserverHostileClients : public em8::test::ServerWithSurvivor {
protected:
    // Another client connects, sets up and has a round trip answered.
    void expectOthersServed() {
        ReadyClient other = em8::test::connectReady(server_->display());
        ASSERT_TRUE(other.client);
        EXPECT_TRUE(em8::test::roundTripOutcome(*other.client, 5000).replied);
        XSync(survivor_->display(), False);
    }
};

void createWindow(RawClient &c, uint32_t id, uint32_t parent) {
    xcb_create_window_request_t q{};
    q.major_opcode = XCB_CREATE_WINDOW;
    q.length = c.lengthOf(sizeof q);
    q.wid = c.wire(id);
    q.parent = c.wire(parent);
    q.width = q.height = c.wire<uint16_t>(10);
    q._class = c.wire<uint16_t>(XCB_WINDOW_CLASS_INPUT_ONLY);
    c.send(q);
}

TEST_F(XserverHostileClients, RequestsAfterKillingOneselfAreNeverServed) {
    const int before = survivor_->children();
    ReadyClient hostile = em8::test::connectReady(server_->display());
    ASSERT_TRUE(hostile.client);
    RawClient &c = *hostile.client;
    const uint32_t first = c.newId();
    createWindow(c, first, hostile.info.root);
    c.sendWithId(XCB_KILL_CLIENT, first);  // its own id: it kills itself
    for (int i = 0; i < 20; ++i) {
        const uint32_t w = c.newId();
        createWindow(c, w, hostile.info.root);
        c.sendWithId(XCB_MAP_WINDOW, w);
    }
    em8::test::roundTripOutcome(c, 3000);
    EXPECT_TRUE(c.closedByServer());
    XSync(survivor_->display(), False);
    EXPECT_EQ(survivor_->children(), before);  // its first window went with it, no other came
    expectOthersServed();
}

TEST_F(XserverHostileClients, AHalfClosedClientGetsEveryReply) {
    ReadyClient hostile = em8::test::connectReady(server_->display());
    ASSERT_TRUE(hostile.client);
    RawClient &c = *hostile.client;
    // Replies far larger than a socket's buffer: 40 images of the whole
    // screen, then a last round trip.
    constexpr int kImages = 40;
    for (int i = 0; i < kImages; ++i) {
        xcb_get_image_request_t q{};
        q.major_opcode = XCB_GET_IMAGE;
        q.format = XCB_IMAGE_FORMAT_Z_PIXMAP;
        q.length = c.lengthOf(sizeof q);
        q.drawable = c.wire(hostile.info.root);
        q.width = c.wire(hostile.info.width);
        q.height = c.wire(hostile.info.height);
        q.plane_mask = c.wire(~0u);
        c.send(q);
    }
    xcb_get_input_focus_request_t last{};
    last.major_opcode = XCB_GET_INPUT_FOCUS;
    last.length = c.lengthOf(sizeof last);
    c.send(last);
    ASSERT_TRUE(c.shutdownWrite());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the server sees the end first
    int images = 0;
    bool lastCame = false;
    while (auto packet = c.receive(5000)) {
        ASSERT_EQ((*packet)[0], em8::test::kReplyPacket);
        const auto seq = c.wire(RawClient::as<xcb_get_image_reply_t>(*packet).sequence);
        if (seq == c.sequence()) {
            lastCame = true;
            break;
        }
        EXPECT_EQ(packet->size(), 32u + size_t{hostile.info.width} * hostile.info.height);
        ++images;
    }
    EXPECT_EQ(images, kImages);
    EXPECT_TRUE(lastCame);
    EXPECT_TRUE(c.closedByServer());  // and then it is let go
    expectOthersServed();
}

// What a waiting client has sent: nothing, half a set-up, a set-up and half
// a request.
struct Stall {
    const char *name;
    int setUpBytes;    // of the 12 of a set-up request (12: all, and a reply read)
    int requestBytes;  // of a CreateWindow after it
};

class XserverStalledClients : public XserverHostileClients, public ::testing::WithParamInterface<Stall> {};

TEST_P(XserverStalledClients, BlockNobodyAndCostNothingWhileTheyWait) {
    const Stall &stall = GetParam();
    std::vector<std::unique_ptr<RawClient>> waiting;
    for (int i = 0; i < 20; ++i) {
        std::unique_ptr<RawClient> c;
        if (stall.setUpBytes == 12) {
            ReadyClient ready = em8::test::connectReady(server_->display());
            c = std::move(ready.client);
        } else {
            c = RawClient::connect(server_->display(), false);
            const uint8_t setUp[12] = {'l', 0, 11, 0};
            if (c && stall.setUpBytes) c->sendBytes(setUp, static_cast<size_t>(stall.setUpBytes));
        }
        ASSERT_TRUE(c);
        if (stall.requestBytes) {
            xcb_create_window_request_t q{};
            q.major_opcode = XCB_CREATE_WINDOW;
            q.length = c->lengthOf(sizeof q);
            c->sendBytes(&q, static_cast<size_t>(stall.requestBytes));
        }
        waiting.push_back(std::move(c));
    }
    expectOthersServed();
    // While they wait the server sleeps: a loop that spins on them would
    // take the whole second.
    const double before = cpuSeconds(server_->pid());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LT(cpuSeconds(server_->pid()) - before, 0.3);
    expectOthersServed();
    for (auto &c : waiting) EXPECT_FALSE(c->hungUpByServer(10)) << "a waiting client was dropped";
}

const Stall kStalls[] = {
    {"Silent", 0, 0},
    {"HalfASetUp", 5, 0},
    {"HalfARequest", 12, 16},
    {"OnlyARequestHeader", 12, 4},
};

INSTANTIATE_TEST_SUITE_P(Waits, XserverStalledClients, ::testing::ValuesIn(kStalls),
                         [](const auto &p) { return std::string(p.param.name); });

}  // namespace
