/*
 * Writes an output file under a temporary name and renames it on request. writePending resolves
 * the path through outputTarget, lets the caller's encode function fill a temporary file beside
 * the target, and returns a PendingFile that owns it. From then on either commit() moves it into
 * place or the destructor deletes it.
 */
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
    // A moved-from string has an unspecified value, and a name left here would make the source's
    // destructor delete the file the new object owns.
    other.temp_.clear();
}

PendingFile::~PendingFile() {
    if (!temp_.empty()) unlink(temp_.c_str());
}

void PendingFile::commit() {
    if (temp_.empty()) return;
    if (rename(temp_.c_str(), path_.c_str()) != 0)
        throw RunError("cannot write " + path_ + ": " + strerror(errno));
    // Clearing the name disarms the destructor and makes a second commit() do nothing. When rename
    // fails the name stays, so the temporary file is still removed.
    temp_.clear();
}

namespace {

// As many links as the kernel follows before it reports a loop.
constexpr int kMaxLinks = 40;

std::string directoryPart(const std::string &path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string outputTarget(const std::string &path) {
    std::string target = path;
    for (int links = 0;; ++links) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0) return target;  // to be created
        if (S_ISREG(st.st_mode)) return target;
        if (!S_ISLNK(st.st_mode))
            throw RunError("cannot write " + path + ": " +
                           (S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file"));
        if (links == kMaxLinks) throw RunError("cannot write " + path + ": " + strerror(ELOOP));
        // The spare byte reveals truncation: a 10-byte link gets an 11-byte buffer, and a read
        // that fills it is refused. A reported size of zero falls back to 4096.
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = readlink(target.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<size_t>(n) >= link.size())
            throw RunError("cannot write " + path + ": cannot read the link " + target);
        link.resize(static_cast<size_t>(n));
        // A relative link counts from its own directory: "out/a.png" linking to "b.png" gives
        // "out/b.png".
        target = link[0] == '/' ? link : directoryPart(target) + link;
    }
}

PendingFile writePending(const std::string &outputPath,
                         const std::function<bool(FILE *, char *error)> &encode) {
    const std::string path = outputTarget(outputPath);
    std::string temp = path + ".tmp-XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) throw RunError("cannot write " + outputPath + ": " + strerror(errno));
    // mkstemp makes the file private; the image gets the usual mode.
    mode_t mask = umask(0);
    // umask can only be read by setting it, so the old value goes straight back. A mask of 022
    // gives mode 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE *f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        unlink(temp.c_str());
        throw RunError("cannot write " + outputPath + ": " + strerror(errno));
    }
    char error[256] = "write failed";
    bool ok = encode(f, error);
    if (ok && fflush(f) != 0) {
        ok = false;
        snprintf(error, sizeof error, "%s", strerror(errno));
    }
    // The file is closed even after a failure, but the first error message is kept.
    if (fclose(f) != 0 && ok) {
        ok = false;
        snprintf(error, sizeof error, "%s", strerror(errno));
    }
    if (!ok) {
        unlink(temp.c_str());
        throw RunError("cannot write " + outputPath + ": " + error);
    }
    return PendingFile(temp, path);
}

}  // namespace em8run
