/*
 * Reads cookies from an authority file and decides whether a client's setup data matches one of
 * them. Loading walks the file entry by entry through a reader that checks the remaining length
 * before each read, and keeps the entries of one protocol. Until a load has succeeded, the
 * decision rests on whether the client is local.
 */
#include "os/authority.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace em8::os {
namespace {

constexpr std::string_view kCookieName = "MIT-MAGIC-COOKIE-1";

// Compares without an early exit, so that timing tells nothing of a cookie.
bool sameBytes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    // The loop indexes b by a's size, so the sizes must agree first.
    if (a.size() != b.size()) return false;
    uint8_t diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<uint8_t>(a[i] ^ b[i]);
    return diff == 0;
}

// Xauthority entries: family (2 bytes), then address, display number,
// protocol name and data, each a 2-byte big-endian length and the bytes.
class EntryReader {
public:
    explicit EntryReader(const std::vector<uint8_t> &bytes) : bytes_(bytes) {}
    bool atEnd() const { return pos_ == bytes_.size(); }
    bool card16(uint16_t &v) {
        // pos_ never passes the size, so this subtraction cannot wrap.
        if (bytes_.size() - pos_ < 2) return false;
        // High byte first: 0x01 0x02 gives 258.
        v = static_cast<uint16_t>(bytes_[pos_] << 8 | bytes_[pos_ + 1]);
        pos_ += 2;
        return true;
    }
    bool field(std::vector<uint8_t> &out) {
        uint16_t n;
        // card16 must run first, as it sets n; a length of zero gives an empty field.
        if (!card16(n) || bytes_.size() - pos_ < n) return false;
        out.assign(bytes_.begin() + static_cast<long>(pos_), bytes_.begin() + static_cast<long>(pos_ + n));
        pos_ += n;
        return true;
    }

private:
    const std::vector<uint8_t> &bytes_;
    size_t pos_ = 0;
};

}  // namespace

bool Authority::load(const std::string &path, std::string &error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EntryReader reader(bytes);
    std::vector<std::vector<uint8_t>> cookies;
    while (!reader.atEnd()) {
        uint16_t family;
        std::vector<uint8_t> address, number, name, data;
        if (!reader.card16(family) || !reader.field(address) || !reader.field(number) ||
            !reader.field(name) || !reader.field(data)) {
            error = path + ": not an authority file (entry " + std::to_string(cookies.size() + 1) + " is cut short)";
            return false;
        }
        if (std::string_view(reinterpret_cast<const char *>(name.data()), name.size()) == kCookieName)
            cookies.push_back(std::move(data));
    }
    // Replaced only once the whole file has parsed, so a failed load leaves the earlier cookies
    // and loaded_ as they were.
    cookies_ = std::move(cookies);
    loaded_ = true;
    return true;
}

bool Authority::accepts(bool local, std::string_view protocolName, std::span<const uint8_t> data) const {
    if (!loaded_) return local;
    if (protocolName != kCookieName) return false;
    bool match = false;
    // Goes on after a match, so the position of the matching cookie does not change the work; an
    // empty list refuses local clients too.
    for (const auto &cookie : cookies_) match |= sameBytes(cookie, data);
    return match;
}

}  // namespace em8::os
