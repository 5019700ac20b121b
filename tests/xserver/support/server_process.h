// An X server run by a test: started on a free display (-displayfd), its
// display number read back, stopped by its pid when the test is done.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace em8::test {

class ServerProcess {
public:
    // Starts program with args and "-displayfd FD"; null (with a message in
    // error) when it does not come up within a few seconds.
    static std::unique_ptr<ServerProcess> start(const std::string &program,
                                                const std::vector<std::string> &args,
                                                std::string &error);
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;
    ~ServerProcess();  // SIGTERM, then SIGKILL if it lingers

    int display() const { return display_; }
    std::string displayName() const { return ":" + std::to_string(display_); }
    pid_t pid() const { return pid_; }
    bool alive();
    // Sends a signal (SIGUSR1 for a screen shot, SIGSTOP...).
    void signal(int sig) const;
    // Stops the server and returns its exit status (-1 when killed).
    int stop();

private:
    ServerProcess(pid_t pid, int display) : pid_(pid), display_(display) {}
    pid_t pid_;
    int display_;
    bool reaped_ = false;
    int status_ = 0;
};

// The Xem8 of this build.
std::string xem8Program();
// Debian's Xvfb when installed (empty otherwise).
std::string xvfbProgram();

// Runs a command with DISPLAY set, returns its exit status; output goes to
// *output when given.  The command is passed to /bin/sh -c.
int runClient(const std::string &display, const std::string &command, std::string *output = nullptr);

}  // namespace em8::test
