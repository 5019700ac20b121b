// Output files written completely under a temporary name in the same
// directory and renamed into place only when complete, so that a failed
// write leaves nothing half-written under the final name.
//
// An output path that is a symbolic link is written through: the file the
// link names is replaced and the link stays, as a shell's redirection would
// leave it.  Renaming over the link itself would silently cut it loose from
// the file a user (or a web directory, a build tree) points at.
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

// The file an output path writes: path with its symbolic links followed
// (a dangling link names the file to create).  Throws RunError when the
// file exists and is not a regular file (a directory, a device), or the
// links loop.
std::string outputTarget(const std::string &path);

// Writes a temporary file beside outputTarget(path) with `encode`, which returns false
// and fills `error` (256 bytes) when it fails.  Throws RunError naming path
// when anything fails; nothing is left behind then.
PendingFile writePending(const std::string &path,
                         const std::function<bool(FILE *, char *error)> &encode);

}  // namespace em8run
