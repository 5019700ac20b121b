/*
 * Runs an X server as a child process and learns its display number through a pipe whose write end
 * the server inherits. start() hands back an object that owns the child, alive() collects its exit
 * status once it ends, and stop(), also run by the destructor, ends it and reports that status.
 * Once the child is reaped, alive() and stop() leave its pid alone, as the system may give it to
 * another process. runClient runs a shell command against such a display.
 */
#include "support/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace em8::test {

std::unique_ptr<ServerProcess> ServerProcess::start(const std::string &program,
                                                    const std::vector<std::string> &args,
                                                    std::string &error) {
    int fds[2];
    // Close-on-exec keeps both ends out of other programs this process starts; a stray copy of the
    // write end would hide the server's exit from the reader.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = "pipe failed";
        return nullptr;
    }
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    // An 8-bit Xvfb is the reference for Xem8, which offers no RENDER: like
    // for like, since RENDER also fills the default colormap with a cube.
    const bool eightBitXvfb = program == xvfbProgram() && std::any_of(args.begin(), args.end(), [](const std::string &a) {
        // Matches a screen argument such as 800x600x8, but not 800x600x24.
        return a.size() > 2 && a.compare(a.size() - 2, 2, "x8") == 0;
    });
    if (eightBitXvfb) {
        argv.push_back("-extension");
        argv.push_back("RENDER");
    }
    argv.push_back("-displayfd");
    argv.push_back(std::to_string(fds[1]));
    const pid_t pid = ::fork();
    if (pid < 0) {
        error = "fork failed";
        return nullptr;
    }
    if (pid == 0) {
        // A test that dies (Xlib's default error handler exits) takes its
        // server with it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::close(fds[0]);
        ::fcntl(fds[1], F_SETFD, 0);  // the server keeps the write end
        std::vector<char *> cargv;
        // The pointers lead into argv's strings, which must stay unchanged until the exec.
        for (auto &a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        ::execvp(cargv[0], cargv.data());
        std::perror(cargv[0]);
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The number may come in pieces, so reading goes on to its newline. An early end of the pipe
    // means the server closed it or exited, and ends the wait before the 20 seconds are up.
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[32];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    // Made before the number is checked, so that the failure return below also stops and reaps the
    // child.
    std::unique_ptr<ServerProcess> server(new ServerProcess(pid, -1));
    if (number.find('\n') == std::string::npos) {
        error = program + " did not report a display number";
        return nullptr;  // the destructor stops it
    }
    server->display_ = std::atoi(number.c_str());
    return server;
}

bool ServerProcess::alive() {
    if (reaped_) return false;
    int status;
    // WNOHANG returns at once; a child that has ended is reaped here, and its status is kept for
    // stop().
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        status_ = status;
        return false;
    }
    return true;
}

void ServerProcess::signal(int sig) const { ::kill(pid_, sig); }

// A suspended server would not act on SIGTERM, so it is continued first. It then has about 5
// seconds (100 waits of 50 ms) before SIGKILL. Gives the exit code, or -1 when a signal ended the
// server; a repeated call gives the same result.
int ServerProcess::stop() {
    if (!reaped_) {
        ::kill(pid_, SIGCONT);
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 100 && alive(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status_, 0);
            reaped_ = true;
        }
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

ServerProcess::~ServerProcess() { stop(); }

std::string xem8Program() { return XEM8_PROGRAM; }

std::string xvfbProgram() {
    for (const char *dir : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
        if (::access(dir, X_OK) == 0) return dir;
    return {};
}

int runClient(const std::string &display, const std::string &command, std::string *output) {
    const std::string full = "DISPLAY=" + display + " " + command + " 2>&1";
    FILE *p = ::popen(full.c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buf;
    size_t n;
    // Reads to the end even without output, so that a talkative client does not block on a full
    // pipe.
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        if (output) output->append(buf.data(), n);
    const int status = ::pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace em8::test
