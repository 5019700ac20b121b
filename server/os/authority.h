// Authorisation of new connections.  With a file (-auth FILE, in the
// Xauthority format) a client must present one of its MIT-MAGIC-COOKIE-1
// cookies; without one, only local connections are accepted.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace em8::os {

class Authority {
public:
    Authority() = default;  // no cookies: local connections only
    // Reads the cookies of FILE.  On failure returns false with a message.
    bool load(const std::string &path, std::string &error);

    bool usesCookies() const { return !cookies_.empty() || loaded_; }
    // Whether a connection with this protocol name and data may proceed.
    bool accepts(bool local, std::string_view protocolName, std::span<const uint8_t> data) const;

private:
    bool loaded_ = false;
    std::vector<std::vector<uint8_t>> cookies_;
};

}  // namespace em8::os
