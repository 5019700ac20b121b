// A client that speaks the wire protocol itself over the display's UNIX
// socket, in the byte order it chooses: for what Xlib never sends (the
// other byte order, broken set-ups, lengths that lie, requests cut short).
// Wire structures are xcb's (xcb/xproto.h); every multi-byte field goes
// through wire() on the way out and in.
#pragma once

#include <xcb/xproto.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace em8::test {

// The first byte of what the server sends: an error, a reply, else an event.
constexpr uint8_t kErrorPacket = 0;
constexpr uint8_t kReplyPacket = 1;

// What a client needs of the set-up reply.
struct SetupInfo {
    uint16_t protocolMajor = 0, protocolMinor = 0;
    uint32_t resourceIdBase = 0, resourceIdMask = 0;
    uint16_t maximumRequestLength = 0;
    uint8_t imageByteOrder = 0, bitmapBitOrder = 0;
    std::string vendor;
    uint32_t root = 0, defaultColormap = 0, whitePixel = 0, blackPixel = 0, rootVisual = 0;
    uint16_t width = 0, height = 0;
    uint8_t rootDepth = 0;
};

class RawClient {
public:
    // Connects to display's UNIX socket; null when nobody listens.
    static std::unique_ptr<RawClient> connect(int display, bool msbFirst);
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;
    ~RawClient();

    bool msbFirst() const { return msbFirst_; }
    // A value converted between this client's order and the host's (the
    // same call both ways).
    template <class T>
    T wire(T v) const {
        if (!swapped_ || sizeof(T) == 1) return v;
        if constexpr (sizeof(T) == 2) return static_cast<T>(__builtin_bswap16(static_cast<uint16_t>(v)));
        else return static_cast<T>(__builtin_bswap32(static_cast<uint32_t>(v)));
    }

    // The set-up request without authorisation, then its reply; false with
    // a message when the server refuses or the reply is malformed.
    bool setUp(SetupInfo &info, std::string &error);
    // Ids of this client: base | n.
    uint32_t newId() { return info_.resourceIdBase | ++lastId_; }

    bool sendBytes(const void *data, size_t size);
    // Shuts this side of the connection: the server sees the end of the
    // requests while its replies can still come back.
    bool shutdownWrite();
    template <class T>
    bool send(const T &fixed, const std::vector<uint8_t> &tail = {}) {
        std::vector<uint8_t> bytes(sizeof fixed);
        std::memcpy(bytes.data(), &fixed, sizeof fixed);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        ++sequence_;
        return sendBytes(bytes.data(), bytes.size());
    }
    // A request made of its opcode and one id, as many are (MapWindow,
    // GetGeometry, GetAtomName, ...).
    bool sendWithId(uint8_t opcode, uint32_t id) {
        xcb_map_window_request_t q{};  // the layout all of them share
        q.major_opcode = opcode;
        q.length = lengthOf(sizeof q);
        q.window = wire(id);
        return send(q);
    }
    // The length field of a request of size bytes, in this order.
    uint16_t lengthOf(size_t size) const { return wire(static_cast<uint16_t>((size + 3) / 4)); }
    // Requests sent as bytes (sendBytes) count towards the sequence.
    void countRequests(uint16_t n) { sequence_ = static_cast<uint16_t>(sequence_ + n); }
    // The sequence number of the last request sent.
    uint16_t sequence() const { return sequence_; }

    // One error, event or reply (a reply with its extra data); nullopt at
    // the end of the stream or after timeoutMs without one.
    std::optional<std::vector<uint8_t>> receive(int timeoutMs = 5000);
    // Waits for the server to close the connection; false on timeout.
    bool closedByServer(int timeoutMs = 5000);
    // The same without reading anything (for a client that must be seen
    // not to read): the hang-up shows while unread bytes still wait.
    bool hungUpByServer(int timeoutMs = 5000);

    template <class T>
    static T as(const std::vector<uint8_t> &packet) {
        T v{};
        std::memcpy(&v, packet.data(), std::min(sizeof v, packet.size()));
        return v;
    }

private:
    RawClient(int fd, bool msbFirst);
    bool readExactly(void *data, size_t size, int timeoutMs);

    int fd_;
    bool msbFirst_;
    bool swapped_;
    SetupInfo info_;
    uint32_t lastId_ = 0;
    uint16_t sequence_ = 0;
};

// A client connected and set up, with what the set-up said; client is null
// when either failed.
struct ReadyClient {
    std::unique_ptr<RawClient> client;
    SetupInfo info;
    RawClient *operator->() const { return client.get(); }
};
ReadyClient connectReady(int display, bool msbFirst = false);

// What came back for the requests sent since the last round trip: the
// errors (sequence numbers, codes, bad values, in order) up to the reply to
// the GetInputFocus that ends it.
struct Outcome {
    std::vector<uint16_t> errors;  // sequence numbers
    std::vector<uint8_t> codes;
    std::vector<uint32_t> badValues;
    uint8_t firstCode = 0;
    bool replied = false;
};
Outcome roundTripOutcome(RawClient &c, int timeoutMs = 10000);

// BIG-REQUESTS enabled as Xlib enables it (QueryExtension, then Enable):
// the maximum request length it announces, 0 when it failed.
uint32_t enableBigRequests(RawClient &c);

// 32-bit words as the bytes of a list in a client's order.
std::vector<uint8_t> wireWords(const RawClient &c, const std::vector<uint32_t> &words);
// A string padded to a multiple of 4.
std::vector<uint8_t> paddedString(const std::string &s);

}  // namespace em8::test
