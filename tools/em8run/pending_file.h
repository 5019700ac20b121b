// Output files written completely under a temporary name in the same
// directory and renamed into place only when complete, so that a failed
// write leaves nothing half-written under the final name.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace em8run {

// A file written completely under a temporary name beside its final one;
// commit() renames it into place, and the destructor removes it if it was
// never committed.
class PendingFile {
public:
    PendingFile(std::string temp, std::string path) : temp_(std::move(temp)), path_(std::move(path)) {}
    PendingFile(PendingFile &&other) noexcept;
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;
    ~PendingFile();
    void commit();  // throws RunError

private:
    std::string temp_, path_;
};

// Writes a temporary file beside path with `encode`, which returns false
// and fills `error` (256 bytes) when it fails.  Throws RunError naming path
// when anything fails; nothing is left behind then.
PendingFile writePending(const std::string &path,
                         const std::function<bool(FILE *, char *error)> &encode);

}  // namespace em8run
