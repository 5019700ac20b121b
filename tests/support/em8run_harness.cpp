/*
 * Runs a program as a child process with its three standard streams on pipes, and gives tests a
 * temporary directory and PNG pixels to check what the program left behind. One poll loop feeds
 * the input and collects both outputs until every pipe is finished, and only then is the child
 * reaped. Setup failures throw std::runtime_error, while the child's own failure is reported
 * through the status of the result.
 */
#include "em8run_harness.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

extern char **environ;

namespace em8test {

ToolResult runProgram(const std::string &binary, const std::vector<std::string> &args,
                      const std::string &input) {
    std::vector<std::string> argvStrings{binary};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    // These pointers go into argvStrings, which must be complete before they are taken: a later
    // insertion could move the strings.
    std::vector<char *> argv;
    for (std::string &s : argvStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe(inPipe) || pipe(outPipe) || pipe(errPipe)) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
        posix_spawn_file_actions_addclose(&actions, fd);
    pid_t pid;
    int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its copies of the child's ends. While it held a write end of the
    // output pipes, read would never report end of file and the loop below would not finish.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    if (rc != 0) throw std::runtime_error("cannot run " + binary);

    ToolResult result;
    size_t written = 0;
    int inFd = inPipe[1];
    // With no input the child sees end of file on its standard input at once.
    if (input.empty()) close(inFd), inFd = -1;
    fcntl(outPipe[0], F_SETFL, O_NONBLOCK);
    fcntl(errPipe[0], F_SETFL, O_NONBLOCK);
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen || inFd >= 0) {
        // poll skips a negative descriptor and sets its revents to 0, so finished streams keep
        // their slot and the indices 0, 1 and 2 stay fixed.
        pollfd fds[3] = {{outOpen ? outPipe[0] : -1, POLLIN, 0},
                         {errOpen ? errPipe[0] : -1, POLLIN, 0},
                         {inFd, POLLOUT, 0}};
        poll(fds, 3, -1);
        char buffer[65536];
        for (int k = 0; k < 2; ++k) {
            // POLLHUP counts as readable because a closed pipe may still hold data; the stream
            // ends only when read returns 0 or less.
            if (!(fds[k].revents & (POLLIN | POLLHUP))) continue;
            ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
            if (n > 0) (k == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
            else (k == 0 ? outOpen : errOpen) = false;
        }
        if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = write(inFd, input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<size_t>(n);
            if (n <= 0 || written == input.size()) close(inFd), inFd = -1;
        }
    }
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal has no exit status and yields -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "em8run-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> TempDir::entries() const {
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string TempDir::write(const std::string &name, const std::string &content) const {
    std::string p = file(name);
    FILE *f = fopen(p.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + p);
    fwrite(content.data(), 1, content.size(), f);
    fclose(f);
    return p;
}

uint32_t PngImage::rgbWord(int x, int y) const {
    // Needs a 3-channel image. With width 4, pixel (1, 2) starts at (2 * 4 + 1) * 3 = 27; bytes
    // 0x11, 0x22, 0x33 there give 0x332211.
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return uint32_t{samples[at]} | uint32_t{samples[at + 1]} << 8 | uint32_t{samples[at + 2]} << 16;
}

uint8_t PngImage::gray(int x, int y) const {
    return samples[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

PngImage readPng(const std::string &path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error("cannot read PNG " + path + ": " + image.message);
    PngImage out;
    const bool gray = (image.format & PNG_FORMAT_FLAG_COLOR) == 0;
    // The format set here is what libpng converts to, and PNG_IMAGE_SIZE depends on it, so it must
    // precede the resize: 5 x 2 RGB pixels take 30 bytes.
    image.format = gray ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.channels = gray ? 1 : 3;
    out.samples.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.samples.data(), 0, nullptr))
        throw std::runtime_error("cannot decode PNG " + path + ": " + image.message);
    return out;
}

}  // namespace em8test
