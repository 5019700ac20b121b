// The lock file of a display, /tmp/.X<n>-lock, as X servers keep it: it
// holds the owner's pid, so that two servers never take the same display
// (and one that finds a dead owner's lock takes it over).
#pragma once

#include <string>

namespace em8::os {

class DisplayLock {
public:
    DisplayLock() = default;
    // Takes the lock; on failure returns an unlocked object and a message.
    static DisplayLock take(int display, std::string &error, const std::string &dir = "/tmp");
    DisplayLock(DisplayLock &&other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
    DisplayLock &operator=(DisplayLock &&other) noexcept;
    DisplayLock(const DisplayLock &) = delete;
    DisplayLock &operator=(const DisplayLock &) = delete;
    ~DisplayLock();

    bool held() const { return !path_.empty(); }

private:
    explicit DisplayLock(std::string path) : path_(std::move(path)) {}
    std::string path_;
};

}  // namespace em8::os
