#include "pending_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "scene_error.h"

namespace em8run {

PendingFile::PendingFile(PendingFile &&other) noexcept
    : temp_(std::move(other.temp_)), path_(std::move(other.path_)) {
    other.temp_.clear();
}

PendingFile::~PendingFile() {
    if (!temp_.empty()) unlink(temp_.c_str());
}

void PendingFile::commit() {
    if (temp_.empty()) return;
    if (rename(temp_.c_str(), path_.c_str()) != 0)
        throw RunError("cannot write " + path_ + ": " + strerror(errno));
    temp_.clear();
}

PendingFile writePending(const std::string &path,
                         const std::function<bool(FILE *, char *error)> &encode) {
    std::string temp = path + ".tmp-XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) throw RunError("cannot write " + path + ": " + strerror(errno));
    // mkstemp makes the file private; the image gets the usual mode.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE *f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        unlink(temp.c_str());
        throw RunError("cannot write " + path + ": " + strerror(errno));
    }
    char error[256] = "write failed";
    bool ok = encode(f, error);
    if (ok && fflush(f) != 0) {
        ok = false;
        snprintf(error, sizeof error, "%s", strerror(errno));
    }
    if (fclose(f) != 0 && ok) {
        ok = false;
        snprintf(error, sizeof error, "%s", strerror(errno));
    }
    if (!ok) {
        unlink(temp.c_str());
        throw RunError("cannot write " + path + ": " + error);
    }
    return PendingFile(temp, path);
}

}  // namespace em8run
