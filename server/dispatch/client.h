// A connected client: its connection, byte order, resource-id range and
// request sequence, and the ways the server writes to it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "dispatch/byte_order.h"
#include "dispatch/wire_writer.h"
#include "os/connection.h"

namespace em8::dispatch {

// Client resource ids: bits 21-28 are the client's index, bits 0-20 its
// own choice; index 0 is the server.
constexpr uint32_t kClientIdBits = 21;
constexpr uint32_t kClientIdMask = (1u << kClientIdBits) - 1;
constexpr int kMaxClients = 256;  // indices 1 .. 255

enum class CloseDown : uint8_t { Destroy = 0, RetainPermanent = 1, RetainTemporary = 2 };

class Client {
public:
    Client(int index, os::Connection connection);

    int index() const { return index_; }
    uint32_t resourceBase() const { return static_cast<uint32_t>(index_) << kClientIdBits; }
    bool owns(uint32_t id) const { return (id & ~kClientIdMask) == resourceBase(); }

    os::Connection &connection() { return connection_; }
    const ByteOrder &order() const { return order_; }
    void setOrder(ByteOrder order) { order_ = order; }

    bool running() const { return running_; }  // past the connection set-up
    void setRunning() { running_ = true; }
    bool bigRequests() const { return bigRequests_; }
    void enableBigRequests() { bigRequests_ = true; }

    // The sequence number of the request being (or last) handled.
    uint16_t sequence() const { return sequence_; }
    void nextRequest() { ++sequence_; }

    // Atoms this client added to the server's table.
    std::size_t atomsMade() const { return atomsMade_; }
    void countAtomMade() { ++atomsMade_; }

    CloseDown closeDownMode() const { return closeDown_; }
    void setCloseDownMode(CloseDown mode) { closeDown_ = mode; }

    // A reply: the writer holds the whole reply from its first byte; the
    // type, sequence number and length are filled in here.
    void sendReply(WireWriter &reply);
    // A reply whose list (an image) lies in the caller's storage: it is
    // written after the writer's bytes without being copied into them.
    void sendReply(WireWriter &reply, std::span<const uint8_t> list);
    // An event of 32 bytes in the client's order; the sequence number is
    // filled in (KeymapNotify has none).
    void sendEvent(std::span<const uint8_t, 32> event);
    void sendError(uint8_t code, uint32_t value, uint16_t minorOpcode, uint8_t majorOpcode);

    // Set when the server should drop the client once its output is sent
    // (or at once, for a broken connection).
    void markGone(std::string reason);
    bool gone() const { return !goneReason_.empty(); }
    // Its connection closed in a RetainPermanent or RetainTemporary mode:
    // the record stays, holding the id range of the resources it left.
    bool retained() const { return retained_; }
    void setRetained() { retained_ = true; }
    const std::string &goneReason() const { return goneReason_; }

private:
    int index_;
    os::Connection connection_;
    ByteOrder order_;
    bool running_ = false;
    bool retained_ = false;
    bool bigRequests_ = false;
    uint16_t sequence_ = 0;
    std::size_t atomsMade_ = 0;
    CloseDown closeDown_ = CloseDown::Destroy;
    std::string goneReason_;
};

}  // namespace em8::dispatch
