/*
 * Speaks the X protocol over a blocking UNIX socket, with poll bounding the reads. A client is
 * connected, then set up, and after that requests go out through sendBytes and packets come back
 * through receive, both converted by wire() where a field has several bytes. The sequence count
 * kept by send is what roundTripOutcome matches replies against, so requests sent as raw bytes
 * must be counted separately. The free functions build common exchanges and list encodings on top
 * of the class.
 */
#include "support/raw_client.h"

#include <xcb/bigreq.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>

namespace em8::test {

// Swapping depends on both orders: on a little-endian host an msbFirst client swaps and the other
// does not. The client owns fd from here on and closes it when destroyed.
RawClient::RawClient(int fd, bool msbFirst)
    : fd_(fd), msbFirst_(msbFirst), swapped_(msbFirst != (std::endian::native == std::endian::big)) {}

RawClient::~RawClient() { ::close(fd_); }

std::unique_ptr<RawClient> RawClient::connect(int display, bool msbFirst) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(display);
    // Copies at most one byte less than the field holds; addr was zeroed, so the path stays
    // null-terminated.
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<RawClient>(new RawClient(fd, msbFirst));
}

// A stream socket may take part of a block, so the loop sends on from where the last call stopped.
// MSG_NOSIGNAL turns a vanished server into a false return instead of a SIGPIPE that would kill
// the test.
bool RawClient::sendBytes(const void *data, size_t size) {
    const auto *p = static_cast<const uint8_t *>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd_, p, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool RawClient::shutdownWrite() { return ::shutdown(fd_, SHUT_WR) == 0; }

bool RawClient::readExactly(void *data, size_t size, int timeoutMs) {
    auto *p = static_cast<uint8_t *>(data);
    // One deadline covers all the pieces, so a server trickling bytes cannot extend the wait. On
    // false, bytes already taken are gone from the stream, which may then stand in the middle of a
    // packet.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (size > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd pfd{fd_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) return false;
        const ssize_t n = ::recv(fd_, p, size, 0);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool RawClient::setUp(SetupInfo &info, std::string &error) {
    xcb_setup_request_t q{};
    // The byte order mark is a single byte that tells the server how to read all that follows, so
    // it does not go through wire().
    q.byte_order = msbFirst_ ? 'B' : 'l';
    q.protocol_major_version = wire<uint16_t>(11);
    q.protocol_minor_version = wire<uint16_t>(0);
    if (!sendBytes(&q, sizeof q)) {
        error = "cannot send the set-up";
        return false;
    }
    uint8_t head[8];
    if (!readExactly(head, sizeof head, 5000)) {
        error = "no set-up reply";
        return false;
    }
    uint16_t words;
    // Bytes 6 and 7 of the reply count the 4-byte words after these first 8, whether the server
    // accepts or refuses.
    std::memcpy(&words, head + 6, 2);
    std::vector<uint8_t> all(head, head + 8);
    all.resize(8 + size_t{wire(words)} * 4);
    if (!readExactly(all.data() + 8, all.size() - 8, 5000)) {
        error = "set-up reply cut short";
        return false;
    }
    if (head[0] != 1) {
        // In a refusal, byte 1 is the length of the reason; it is capped at the bytes received so
        // that a false length cannot read past them.
        error = "set-up refused: " + std::string(all.begin() + 8, all.begin() + 8 + std::min<size_t>(head[1], all.size() - 8));
        return false;
    }
    xcb_setup_t s;
    if (all.size() < sizeof s) {
        error = "set-up reply shorter than its fixed part";
        return false;
    }
    std::memcpy(&s, all.data(), sizeof s);
    info.protocolMajor = wire(s.protocol_major_version);
    info.protocolMinor = wire(s.protocol_minor_version);
    info.resourceIdBase = wire(s.resource_id_base);
    info.resourceIdMask = wire(s.resource_id_mask);
    info.maximumRequestLength = wire(s.maximum_request_length);
    info.imageByteOrder = s.image_byte_order;
    info.bitmapBitOrder = s.bitmap_format_bit_order;
    const size_t vendorLen = wire(s.vendor_len);
    size_t at = sizeof s;
    if (at + vendorLen > all.size()) {
        error = "vendor past the end of the set-up reply";
        return false;
    }
    info.vendor.assign(all.begin() + static_cast<long>(at), all.begin() + static_cast<long>(at + vendorLen));
    // The vendor is padded to a multiple of 4 and the pixmap formats follow it, then the first
    // screen: a vendor of 10 bytes with 3 formats of 8 moves at by 12 + 24 = 36.
    at += (vendorLen + 3) / 4 * 4 + size_t{s.pixmap_formats_len} * sizeof(xcb_format_t);
    xcb_screen_t screen;
    if (s.roots_len == 0 || at + sizeof screen > all.size()) {
        error = "no screen in the set-up reply";
        return false;
    }
    std::memcpy(&screen, all.data() + at, sizeof screen);
    info.root = wire(screen.root);
    info.defaultColormap = wire(screen.default_colormap);
    info.whitePixel = wire(screen.white_pixel);
    info.blackPixel = wire(screen.black_pixel);
    info.rootVisual = wire(screen.root_visual);
    info.width = wire(screen.width_in_pixels);
    info.height = wire(screen.height_in_pixels);
    info.rootDepth = screen.root_depth;
    // newId() takes its base from this copy, so ids are meaningful only after a successful set-up.
    info_ = info;
    return true;
}

// Reads the 32 bytes that errors, events and replies start with, then a reply's extra data. Header
// and extra data get timeoutMs each, so a reply can take up to twice that.
std::optional<std::vector<uint8_t>> RawClient::receive(int timeoutMs) {
    std::vector<uint8_t> packet(32);
    if (!readExactly(packet.data(), packet.size(), timeoutMs)) return std::nullopt;
    if (packet[0] == kReplyPacket) {  // replies carry length words more
        uint32_t words;
        std::memcpy(&words, packet.data() + 4, 4);
        words = wire(words);
        // Refuses more than 64 MiB of extra data (16777216 words) before allocating, so a corrupt
        // length does not exhaust memory.
        if (words > (64u << 20) / 4) return std::nullopt;
        packet.resize(32 + size_t{words} * 4);
        if (!readExactly(packet.data() + 32, packet.size() - 32, timeoutMs)) return std::nullopt;
    }
    return packet;
}

// Reads and discards whatever still arrives, since the end of the stream shows only after the
// unread bytes. Packets waiting at the call are lost to receive().
bool RawClient::closedByServer(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    uint8_t sink[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd pfd{fd_, POLLIN, 0};
        if (::poll(&pfd, 1, 100) <= 0) continue;
        const ssize_t n = ::recv(fd_, sink, sizeof sink, 0);
        if (n <= 0) return true;  // end of stream (or reset)
    }
    return false;
}

bool RawClient::hungUpByServer(int timeoutMs) {
    pollfd pfd{fd_, POLLRDHUP, 0};
    // POLLHUP and POLLERR are reported without being asked for; only POLLRDHUP has to be in the
    // request.
    return ::poll(&pfd, 1, timeoutMs) > 0 && (pfd.revents & (POLLHUP | POLLRDHUP | POLLERR));
}

ReadyClient connectReady(int display, bool msbFirst) {
    ReadyClient ready;
    ready.client = RawClient::connect(display, msbFirst);
    std::string error;
    if (ready.client && !ready.client->setUp(ready.info, error)) ready.client.reset();
    return ready;
}

// The server answers one client's requests in order, so once the GetInputFocus reply arrives, the
// errors of earlier requests have arrived too. Events and replies to other requests met on the way
// are dropped. A timeout or closed stream leaves replied false, with the errors gathered so far.
Outcome roundTripOutcome(RawClient &c, int timeoutMs) {
    xcb_get_input_focus_request_t q{};
    q.major_opcode = XCB_GET_INPUT_FOCUS;
    q.length = c.lengthOf(sizeof q);
    c.send(q);
    // Taken after send(), which advances the count to this request's number.
    const uint16_t last = c.sequence();
    Outcome out;
    while (auto packet = c.receive(timeoutMs)) {
        if ((*packet)[0] == kErrorPacket) {
            auto e = RawClient::as<xcb_generic_error_t>(*packet);
            if (out.errors.empty()) out.firstCode = e.error_code;
            out.errors.push_back(c.wire(e.sequence));
            out.codes.push_back(e.error_code);
            out.badValues.push_back(c.wire(e.resource_id));
        } else if ((*packet)[0] == kReplyPacket &&
                   c.wire(RawClient::as<xcb_get_input_focus_reply_t>(*packet).sequence) == last) {
            out.replied = true;
            break;
        }
    }
    return out;
}

// Takes the next packet as the answer to each request, so nothing else may be waiting on the
// connection when this is called.
uint32_t enableBigRequests(RawClient &c) {
    const std::string name = "BIG-REQUESTS";
    xcb_query_extension_request_t q{};
    q.major_opcode = XCB_QUERY_EXTENSION;
    q.name_len = c.wire(static_cast<uint16_t>(name.size()));
    // The length counts the unpadded name and rounds up: 8 + 12 bytes give 5 words.
    q.length = c.lengthOf(sizeof q + name.size());
    c.send(q, em8::test::paddedString(name));
    auto rep = c.receive();
    if (!rep) return 0;
    const auto ext = RawClient::as<xcb_query_extension_reply_t>(*rep);
    xcb_big_requests_enable_request_t e{};
    e.major_opcode = ext.major_opcode;
    e.minor_opcode = XCB_BIG_REQUESTS_ENABLE;
    e.length = c.lengthOf(sizeof e);
    c.send(e);
    auto enabled = c.receive();
    if (!enabled) return 0;
    return c.wire(RawClient::as<xcb_big_requests_enable_reply_t>(*enabled).maximum_request_length);
}

std::vector<uint8_t> wireWords(const RawClient &c, const std::vector<uint32_t> &words) {
    std::vector<uint8_t> bytes(words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i) {
        const uint32_t v = c.wire(words[i]);
        std::memcpy(bytes.data() + 4 * i, &v, 4);
    }
    return bytes;
}

std::vector<uint8_t> paddedString(const std::string &s) {
    std::vector<uint8_t> bytes(s.begin(), s.end());
    // The added bytes are zero: 5 characters become 8 bytes, while 12 stay 12.
    bytes.resize((s.size() + 3) / 4 * 4);
    return bytes;
}

}  // namespace em8::test
