/*
 * Frames what the server writes to one client: replies, events and errors, each stamped with the
 * current request's sequence number. Multi-byte header fields pass through the client's byte order
 * just before the bytes go to the connection.
 */
#include "dispatch/client.h"

#include <xcb/xproto.h>

#include <cstring>

namespace em8::dispatch {

Client::Client(int index, os::Connection connection)
    : index_(index), connection_(std::move(connection)) {}

void Client::sendReply(WireWriter &reply) { sendReply(reply, {}); }

// The length field counts 4-byte units beyond the first 32 bytes. A 40-byte writer with a 5-byte
// list gets 3 bytes of list padding, so the length is (8 + 5 + 3) / 4 = 4.
void Client::sendReply(WireWriter &reply, std::span<const uint8_t> list) {
    reply.pad();
    std::vector<uint8_t> &b = reply.bytes();
    if (b.size() < 32) b.resize(32, 0);
    const size_t listPad = (4 - list.size() % 4) % 4;
    b[0] = 1;  // Reply
    const uint16_t seq = order_(sequence_);
    const uint32_t length = order_(static_cast<uint32_t>((b.size() - 32 + list.size() + listPad) / 4));
    std::memcpy(&b[2], &seq, 2);
    std::memcpy(&b[4], &length, 4);
    connection_.write(b);
    if (list.empty()) return;
    connection_.write(list);
    static constexpr uint8_t kZeros[4] = {};
    connection_.write({kZeros, listPad});
}

void Client::sendEvent(std::span<const uint8_t, 32> event) {
    std::array<uint8_t, 32> e;
    std::memcpy(e.data(), event.data(), 32);
    // The mask drops the top bit, which marks events sent by SendEvent. KeymapNotify carries key
    // bits where other events have the sequence number, so stamping it would corrupt them.
    if ((e[0] & 0x7f) != XCB_KEYMAP_NOTIFY) {
        const uint16_t seq = order_(sequence_);
        std::memcpy(&e[2], &seq, 2);
    }
    connection_.write(e);
}

void Client::sendError(uint8_t code, uint32_t value, uint16_t minorOpcode, uint8_t majorOpcode) {
    xcb_value_error_t e{};
    e.response_type = 0;
    e.error_code = code;
    e.sequence = order_(sequence_);
    e.bad_value = order_(value);
    e.minor_opcode = order_(minorOpcode);
    e.major_opcode = majorOpcode;
    // Errors are 32 bytes; the structure describes the meaningful head.
    std::array<uint8_t, 32> bytes{};
    std::memcpy(bytes.data(), &e, sizeof e);
    connection_.write(bytes);
}

// The first reason is kept. An empty one becomes "closed", because gone() tests for a non-empty
// string.
void Client::markGone(std::string reason) {
    if (goneReason_.empty()) goneReason_ = reason.empty() ? "closed" : std::move(reason);
}

}  // namespace em8::dispatch
