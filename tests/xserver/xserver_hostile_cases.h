// Hostile requests run as cases against Xem8 and Debian's Xvfb at depth 8:
// each case is sent by a fresh raw client that first made one resource of
// each kind, and what comes back (the error codes, the bad values named as
// the resources they are, and whether the connection still answers) must be
// the same on both servers.  A well-behaved Xlib client on Xem8 must keep
// its window and pixels through all of it.
#pragma once

#include <gtest/gtest.h>
#include <xcb/xproto.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/raw_client.h"
#include "support/server_process.h"
#include "support/survivor.h"

namespace em8::test {

// One of each kind, made by the case's client before the case (the window
// unmapped, so that nothing a case does shows on the survivor).
struct Resources {
    uint32_t root = 0, defaultColormap = 0, visual = 0;
    uint32_t window = 0, gc = 0, pixmap = 0, font = 0, colormap = 0, cursor = 0;
    // A value named as the resource it is ("window", "gc", ...), else in hex.
    std::string nameOf(uint32_t value) const;
};

// The bytes of one request in the client's order: the fixed part as its
// xcb structure, the tail after it; the length word says words (the real
// size when not given), and as many words are sent.
template <class T>
std::vector<uint8_t> request(const RawClient &c, T q, const std::vector<uint8_t> &tail = {},
                             std::optional<uint16_t> words = std::nullopt) {
    std::vector<uint8_t> b((sizeof q + tail.size() + 3) & ~size_t{3});
    q.length = words ? c.wire(*words) : c.lengthOf(sizeof q + tail.size());
    std::memcpy(b.data(), &q, sizeof q);
    if (!tail.empty()) std::memcpy(b.data() + sizeof q, tail.data(), tail.size());
    if (words) b.resize(size_t{*words} * 4);  // what the length word frames
    return b;
}

// A request made of an opcode and one id (MapWindow, FreeGC, CloseFont...).
std::vector<uint8_t> withId(const RawClient &c, uint8_t opcode, uint32_t id);

struct HostileCase {
    const char *name;
    std::function<std::vector<uint8_t>(const RawClient &, const Resources &)> bytes;
    // The bad value Xem8 must name where Xvfb names none (0: a GC's value
    // list), as the protocol has the error carry the id; else as on Xvfb.
    const char *protocolValue = nullptr;
};

// What a case brought back, comparable across servers.
struct CaseOutcome {
    std::vector<uint8_t> codes;
    std::vector<std::string> values;  // empty for errors whose value means nothing
    bool answered = false;  // the round trip after the case came back
    bool operator==(const CaseOutcome &) const = default;
};
std::string describe(const CaseOutcome &o);

// Xem8 and Xvfb for a whole suite, and the survivor on Xem8.
class HostileServers {
public:
    // Null with a message when either does not start.
    static std::unique_ptr<HostileServers> start(std::string &error);
    CaseOutcome run(const HostileCase &c, bool onXvfb);
    const Survivor &survivor() const { return *survivor_; }
    bool alive() { return xem8_->alive(); }

private:
    std::unique_ptr<ServerProcess> xem8_, xvfb_;
    std::unique_ptr<Survivor> survivor_;
};

// A suite of cases on one Xem8 and one Xvfb.
class HostileCaseTest : public ::testing::TestWithParam<HostileCase> {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite() { servers_.reset(); }
    // The case on both: an error on Xvfb, the same outcome on Xem8, the
    // server alive and the survivor intact.
    void expectAnsweredAsOnXvfb();
    static inline std::unique_ptr<HostileServers> servers_;
};

}  // namespace em8::test
